// A face slot's group lets its components go on request: one by category and index (the first match
// only, an absent one changes nothing), all at once, or with the whole group back at its start values.
// Every component that leaves is released; the next update brings the scene's components back.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StickerFilterFixture.h"

namespace {

struct Member {
    StickerInfo::Category category;
    int index;
    bool operator==(const Member& o) const { return category == o.category && index == o.index; }
};

std::vector<Member> members(const SequenceGroup& group) {
    std::vector<Member> out;
    group.forEachComponent([&out](IComponent& c) { out.push_back({c.getCategory(), c.getIndex()}); });
    return out;
}

std::vector<float> identity() {
    std::vector<float> m(16, 0.0f);
    for (int i = 0; i < 16; i += 5) m[i] = 1.0f;
    return m;
}

bool contains(const std::vector<Member>& list, Member m) {
    for (const Member& x : list) {
        if (x == m) return true;
    }
    return false;
}

class GroupsLetComponentsGo : public stickerfilter::FilterTest {
  protected:
    static constexpr int kWidth = 320, kHeight = 240;

    // Slot 0 shows nose 0, nose 1 and the hair on one face; returns the settled group.
    SequenceGroup& showThree() {
        start(5014, kWidth, kHeight);
        mPackage.writeDescription("three", R"({
          "name": "three",
          "componentList": [ {"category": "nose", "index": 0, "size": [20, 20]},
                             {"category": "nose", "index": 1, "size": [20, 20]},
                             {"category": "hair", "index": 0, "size": [20, 20]} ],
          "sequenceList": [ {"order": 0, "scene": [ {"type": "default", "component": [
            {"category": "nose", "index": 0}, {"category": "nose", "index": 1},
            {"category": "hair", "index": 0} ]} ]} ]
        })");
        for (const char* name : {"three/nose_0", "three/nose_1", "three/hair_0"}) {
            mPackage.writeFrame(name, 0, stickergl::solid(20, 20, gltest::kRed));
        }
        select(mPackage.spec("three"));
        sendFaces({stickerfilter::faceAt(kWidth, kHeight, 160.0f, 120.0f, 120.0f)});
        settled();
        return mFilter->getSequenceGroup(0);
    }
    // Keeps a reference to every component of group so that a released one can still be asked.
    static std::vector<android::sp<IComponent>> hold(const SequenceGroup& group) {
        std::vector<android::sp<IComponent>> out;
        group.forEachComponent([&out](IComponent& c) { out.emplace_back(&c); });
        return out;
    }

    stickerfilter::Package mPackage;
};

TEST_F(GroupsLetComponentsGo, OneByCategoryAndIndex) {
    SequenceGroup& group = showThree();
    ASSERT_EQ(3u, group.getComponentCount());
    const std::vector<android::sp<IComponent>> held = hold(group);
    for (const auto& c : held) ASSERT_TRUE(c->isInitialized());

    group.removeComponent(StickerInfo::CATEGORY_NOSE, 1);
    const std::vector<Member> left = members(group);
    ASSERT_EQ(2u, left.size());
    EXPECT_FALSE(contains(left, {StickerInfo::CATEGORY_NOSE, 1}));
    EXPECT_TRUE(contains(left, {StickerInfo::CATEGORY_NOSE, 0}));
    EXPECT_TRUE(contains(left, {StickerInfo::CATEGORY_HAIR, 0}));
    for (const auto& c : held) {
        const bool removed = c->getCategory() == StickerInfo::CATEGORY_NOSE && c->getIndex() == 1;
        EXPECT_EQ(!removed, c->isInitialized()) << c->getCategory() << "_" << c->getIndex();
    }

    // Neither an index nor a category the group does not hold removes anything.
    group.removeComponent(StickerInfo::CATEGORY_NOSE, 5);
    group.removeComponent(StickerInfo::CATEGORY_CHIN, 0);
    EXPECT_EQ(2u, group.getComponentCount());

    // The scene still lists nose 1: the next frame makes it again.
    frame();
    EXPECT_EQ(3u, group.getComponentCount());
    EXPECT_TRUE(contains(members(group), {StickerInfo::CATEGORY_NOSE, 1}));
}

TEST_F(GroupsLetComponentsGo, AllAtOnceOrBackToTheStart) {
    SequenceGroup& group = showThree();
    std::vector<android::sp<IComponent>> held = hold(group);
    ASSERT_EQ(3u, held.size());
    const int faceId = group.getFaceId();
    ASSERT_EQ(0, faceId);
    const std::vector<float> placed(group.getMatrix2D(), group.getMatrix2D() + 16);
    ASSERT_NE(identity(), placed) << "the face must be placed for the reset to show";

    // removeAllComponent: every component released, the face and its matrix stay.
    group.removeAllComponent();
    EXPECT_EQ(0u, group.getComponentCount());
    for (const auto& c : held) EXPECT_FALSE(c->isInitialized());
    EXPECT_EQ(faceId, group.getFaceId());
    EXPECT_EQ(placed, std::vector<float>(group.getMatrix2D(), group.getMatrix2D() + 16));

    frame();
    ASSERT_EQ(3u, group.getComponentCount());
    held = hold(group);

    // clearComponent: the same, and the group forgets the face, the scene and the placement.
    group.clearComponent();
    EXPECT_EQ(0u, group.getComponentCount());
    for (const auto& c : held) EXPECT_FALSE(c->isInitialized());
    EXPECT_EQ(-1, group.getFaceId());
    EXPECT_EQ(StickerInfo::SCENE_DEFAULT, group.getScene());
    EXPECT_EQ(identity(), std::vector<float>(group.getMatrix2D(), group.getMatrix2D() + 16));

    frame();
    EXPECT_EQ(3u, group.getComponentCount());
    EXPECT_EQ(0, group.getFaceId());
}

}  // namespace
