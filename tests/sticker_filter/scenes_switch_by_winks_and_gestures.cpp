// A wink switches a face to its sequence's wink scene, whose components replace the default scene's,
// and the scene holds for its extra play time (counted in face records) before the default returns;
// a scene the sequence lacks shows the default one. A hand gesture switches the top overlay layer to
// its scene, whose hand sprite sits at the centre of the hand rectangle.
#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "StickerFilterFixture.h"

namespace {

using stickerfilter::Picture;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kWinkBits = 1;
constexpr int kOpenMouthBits = 32;
constexpr int kThumbUp = 1;
constexpr int kHoldRecords = 7;  // 500 ms at 15 records a second

const char* kDescription = R"({
  "name": "wink",
  "componentList": [
    {"category": "nose", "index": 0, "size": [40, 40]},
    {"category": "nose", "index": 1, "size": [40, 40]},
    {"category": "gesture", "index": 0, "size": [20, 20]}
  ],
  "sequenceList": [ {"order": 0, "scene": [
    {"type": "default", "component": [ {"category": "nose", "index": 0} ]},
    {"type": "wink", "extra_play_time": 500, "component": [ {"category": "nose", "index": 1} ]}
  ]} ],
  "overlayFrameList": [ {"layer": "top", "scene": [
    {"type": "default", "component": []},
    {"type": "thumbup", "component": [ {"category": "gesture", "index": 0} ]}
  ]} ]
})";

class Scenes : public stickerfilter::FilterTest {
  protected:
    void SetUp() override {
        FilterTest::SetUp();
        start(5014, kWidth, kHeight);
        mPackage.writeDescription("wink", kDescription);
        mPackage.writeFrame("wink/nose_0", 0, stickergl::solid(40, 40, gltest::kRed));
        mPackage.writeFrame("wink/nose_1", 0, stickergl::solid(40, 40, gltest::kBlue));
        mPackage.writeFrame("wink/gesture_0", 0, stickergl::solid(20, 20, gltest::kGreen));
        select(mPackage.spec("wink"));
        mFace = stickerfilter::faceAt(kWidth, kHeight, 160.0f, 120.0f, 150.0f);
        mNose = canonicalface::toPixels(canonicalface::point(98), mFace.placement);
    }
    /// One face record with the event bits and the frame that shows it.
    Picture record(int events) {
        canonicalface::FaceEntry face = mFace;
        face.events = events;
        sendFaces({face});
        return settled();
    }
    gltest::Rgba atNose(const Picture& p) const { return stickerfilter::atPreview(p, mNose.x, mNose.y); }

    stickerfilter::Package mPackage;
    canonicalface::FaceEntry mFace;
    glm::vec2 mNose;
};

TEST_F(Scenes, AWinkShowsItsSceneWhichHoldsForItsExtraPlayTime) {
    EXPECT_EQ(gltest::kRed, atNose(record(0)));
    EXPECT_EQ(1u, mFilter->getSequenceGroup(0).getComponentCount());

    Picture p = record(kWinkBits);
    EXPECT_EQ(gltest::kBlue, atNose(p));
    EXPECT_EQ(0, stickerfilter::countOf(p, gltest::kRed));  // the default scene's sprite has left
    EXPECT_EQ(StickerInfo::SCENE_WINK, mFilter->getSequenceGroup(0).getScene());
    EXPECT_EQ(1u, mFilter->getSequenceGroup(0).getComponentCount());

    for (int i = 1; i < kHoldRecords; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gltest::kBlue, atNose(record(0)));
    }
    for (int i = 0; i < 2; ++i) record(0);
    p = record(0);
    EXPECT_EQ(gltest::kRed, atNose(p));
    EXPECT_EQ(0, stickerfilter::countOf(p, gltest::kBlue));
}

TEST_F(Scenes, ASceneTheSequenceLacksShowsTheDefault) {
    const Picture p = record(kOpenMouthBits);
    EXPECT_EQ(gltest::kRed, atNose(p));
    EXPECT_EQ(StickerInfo::SCENE_DEFAULT, mFilter->getSequenceGroup(0).getScene());
}

TEST_F(Scenes, AThumbUpShowsTheHandSpriteAtTheHandOnTheTopLayer) {
    EXPECT_EQ(0, stickerfilter::countOf(record(0), gltest::kGreen));
    EXPECT_EQ(0u, mFilter->getOverlayGroup(StickerInfo::LAYER_TOP).getComponentCount());

    const float left = 40.0f, top = 50.0f, right = 80.0f, bottom = 110.0f;  // centre (60, 80)
    send("gestureinfo", canonicalface::gestureRecord(kThumbUp, left, top, right, bottom));
    const Picture p = record(0);
    EXPECT_EQ(StickerInfo::SCENE_THUMBUP, mFilter->getOverlayGroup(StickerInfo::LAYER_TOP).getScene());
    EXPECT_EQ(0u, mFilter->getOverlayGroup(StickerInfo::LAYER_BOTTOM).getComponentCount());
    // Drawn at twice its size: 40 x 40 around the centre, the face sprite untouched.
    const stickerfilter::Box box = stickerfilter::boxOf(p, gltest::kGreen);
    ASSERT_FALSE(box.empty());
    EXPECT_NEAR(60.0f - 20.0f, box.x0, 1.0f);
    EXPECT_NEAR(60.0f + 20.0f, box.x1, 1.0f);
    EXPECT_NEAR(kHeight - 80.0f - 20.0f, box.y0, 1.0f);
    EXPECT_NEAR(kHeight - 80.0f + 20.0f, box.y1, 1.0f);
    EXPECT_EQ(gltest::kRed, atNose(p));
}

}  // namespace
