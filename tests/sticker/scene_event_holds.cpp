// Scene events: which scene a face slot and a gesture slot show record by record, with the hold after an
// event, the open-mouth re-arming, the durations a package gives, and which sequence each slot follows.
#include <vector>

#include "FaceFixture.h"

using canonicalface::FaceEntry;
using canonicalface::FaceRecordBuilder;
using S = StickerInfo;

namespace {

S::Scene scene(S::SceneType type, int ms) {
    S::Scene s;
    s.type = type;
    s.extra_play_time = ms;
    return s;
}

S::Sequence sequence(int order, std::vector<S::Scene> scenes) {
    S::Sequence s;
    s.order = order;
    s.scene = std::move(scenes);
    return s;
}

class SceneEvents : public FaceFixture {
  protected:
    void SetUp() override { prepare(1000, 1000); }
    // One record with one face per (id, events) pair; the scenes of the faces in order.
    std::vector<S::SceneType> record(const std::vector<std::pair<int, int>>& entries) {
        FaceRecordBuilder b;
        b.version(1);
        for (const auto& [id, events] : entries) {
            FaceEntry f;
            f.id = id;
            f.events = events;
            f.placement = placement(1000, 1000, 500, 500, 200, 0);
            b.addFace(f);
        }
        std::vector<S::SceneType> scenes;
        for (const auto& face : feed(b.build())) scenes.push_back(face.scene);
        return scenes;
    }
    S::SceneType one(int events) { return record({{0, events}}).at(0); }
    S::SceneType gesture(int slot) {
        S::SceneType s;
        FaceInfo::FaceRect hand;
        faces->getGesture(slot, s, hand);
        return s;
    }
};

TEST_F(SceneEvents, HoldAfterTheEvent) {
    struct Case {
        int ms;
        int held;  // records without the event that still show the scene
    } cases[] = {{0, 36}, {500, 6}, {1000, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        SetUp();
        faces->setSequenceInfo({sequence(0, {scene(S::SCENE_WINK, c.ms)})});
        EXPECT_EQ(one(1), S::SCENE_WINK);
        for (int i = 0; i < c.held; ++i) ASSERT_EQ(one(0), S::SCENE_WINK) << i;
        EXPECT_EQ(one(0), S::SCENE_DEFAULT);
    }
}

TEST_F(SceneEvents, OpenMouthIsReArmedOtherScenesAreNot) {
    faces->setSequenceInfo({sequence(0, {scene(S::SCENE_OPEN_MOUTH, 1000), scene(S::SCENE_WINK, 1000)})});
    for (int i = 0; i < 20; ++i) ASSERT_EQ(one(32), S::SCENE_OPEN_MOUTH);
    for (int i = 0; i < 14; ++i) ASSERT_EQ(one(0), S::SCENE_OPEN_MOUTH);  // 15 records from the last event
    EXPECT_EQ(one(0), S::SCENE_DEFAULT);

    // A continued wink neither re-arms nor counts down; the count starts when it ends.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(one(2), S::SCENE_WINK);
    for (int i = 0; i < 14; ++i) ASSERT_EQ(one(0), S::SCENE_WINK);
    EXPECT_EQ(one(0), S::SCENE_DEFAULT);
}

TEST_F(SceneEvents, UnlistedOrCombinedEventsCountDown) {
    faces->setSequenceInfo({sequence(0, {scene(S::SCENE_WINK, 500)})});
    EXPECT_EQ(one(4), S::SCENE_WINK);
    EXPECT_EQ(one(3), S::SCENE_WINK);   // two bits at once: no event
    EXPECT_EQ(one(64), S::SCENE_WINK);  // raise_eyebrow is not in the package
    EXPECT_EQ(one(-1), S::SCENE_WINK);
    EXPECT_EQ(one(32), S::SCENE_WINK);
    EXPECT_EQ(one(0), S::SCENE_WINK);
    EXPECT_EQ(one(0), S::SCENE_WINK);
    EXPECT_EQ(one(0), S::SCENE_DEFAULT);
}

TEST_F(SceneEvents, SlotsFollowTheSequenceOfTheirOrder) {
    faces->setSequenceInfo({sequence(1, {scene(S::SCENE_LIKE, 0)}), sequence(0, {scene(S::SCENE_WINK, 0)})});
    EXPECT_EQ(record({{0, 1}, {1, 1}, {2, 1}}),
              (std::vector<S::SceneType>{S::SCENE_WINK, S::SCENE_DEFAULT, S::SCENE_WINK}));
    SetUp();
    faces->setSequenceInfo({sequence(1, {scene(S::SCENE_LIKE, 0)}), sequence(0, {scene(S::SCENE_WINK, 0)})});
    EXPECT_EQ(record({{0, 128}, {1, 128}, {2, 128}}),
              (std::vector<S::SceneType>{S::SCENE_DEFAULT, S::SCENE_LIKE, S::SCENE_DEFAULT}));
    // No sequence of order 2 mod 3: the slot takes the first sequence, as its group shows it.
    SetUp();
    faces->setSequenceInfo({sequence(5, {scene(S::SCENE_SURPRISE, 0)}), sequence(0, {scene(S::SCENE_WINK, 0)}),
                            sequence(1, {scene(S::SCENE_LIKE, 0)})});
    EXPECT_EQ(record({{0, 512}, {1, 512}, {2, 512}}),
              (std::vector<S::SceneType>{S::SCENE_DEFAULT, S::SCENE_DEFAULT, S::SCENE_SURPRISE}));
}

TEST_F(SceneEvents, PackageChangeKeepsTheCurrentHold) {
    faces->setSequenceInfo({sequence(0, {scene(S::SCENE_WINK, 500)})});
    EXPECT_EQ(one(1), S::SCENE_WINK);
    faces->setSequenceInfo({sequence(0, {scene(S::SCENE_LIKE, 0)})});
    EXPECT_EQ(one(0), S::SCENE_WINK);
    faces->setSequenceInfo({});  // an empty list changes nothing
    EXPECT_EQ(one(1), S::SCENE_WINK);
}

TEST_F(SceneEvents, SlotsBeyondTheFaceCountAreReset) {
    faces->setSequenceInfo({sequence(0, {scene(S::SCENE_WINK, 1000)})});
    EXPECT_EQ(record({{0, 0}, {1, 1}}).at(1), S::SCENE_WINK);
    record({{0, 0}});  // slot 1 is reset here
    EXPECT_EQ(record({{0, 0}, {1, 0}}).at(1), S::SCENE_DEFAULT);
}

TEST_F(SceneEvents, GestureSlotsFollowTheirLayer) {
    S::OverlayFrame top;
    top.layer = S::LAYER_TOP;
    top.scene = {scene(S::SCENE_VICTORY, 500)};
    S::OverlayFrame bottom;
    bottom.layer = S::LAYER_BOTTOM;
    bottom.scene = {scene(S::SCENE_VICTORY, 0), scene(S::SCENE_HEART, 0)};
    faces->setOverlayFrameInfo({top, bottom});
    faces->setSequenceInfo({sequence(0, {scene(S::SCENE_VICTORY, 0)})});

    const auto victory = canonicalface::gestureRecord(2, 0, 0, 10, 10);
    faces->setGestureInfo(victory.data(), static_cast<uint32_t>(victory.size()));
    EXPECT_EQ(one(0), S::SCENE_VICTORY);  // the pending gesture replaces the face's own bits
    EXPECT_EQ(gesture(0), S::SCENE_VICTORY);
    EXPECT_EQ(gesture(1), S::SCENE_VICTORY);
    for (int i = 0; i < 6; ++i) one(0);  // the pending bits were cleared: both slots count down
    EXPECT_EQ(gesture(1), S::SCENE_VICTORY);
    one(0);
    EXPECT_EQ(gesture(1), S::SCENE_DEFAULT);
    EXPECT_EQ(gesture(0), S::SCENE_VICTORY);
    for (int i = 0; i < 29; ++i) one(0);
    EXPECT_EQ(gesture(0), S::SCENE_VICTORY);
    one(0);
    EXPECT_EQ(gesture(0), S::SCENE_DEFAULT);

    // Gesture slots advance on records without faces too; face bits never arm them.
    const auto heart = canonicalface::gestureRecord(5, 0, 0, 0, 0);
    faces->setGestureInfo(heart.data(), static_cast<uint32_t>(heart.size()));
    feed(FaceRecordBuilder().version(1).count(0).build());
    EXPECT_EQ(gesture(0), S::SCENE_HEART);
    EXPECT_EQ(gesture(1), S::SCENE_DEFAULT);
    one(2048);
    EXPECT_EQ(gesture(0), S::SCENE_HEART);

    // A new package resets both slots.
    faces->setOverlayFrameInfo({});
    EXPECT_EQ(gesture(0), S::SCENE_DEFAULT);
}

}  // namespace
