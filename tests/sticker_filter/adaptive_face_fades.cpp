// adaptive_face packages: the opacity (1 shows the camera alone, 0 the sticker layer alone) follows the
// roll fade, which runs its whole length once started, over the package's fade time in milliseconds;
// a slot hidden by a package switch without faces shows the camera whatever the fade says (the larger
// of the two values counts); the camera shows under the faded-in stickers and where no face is.
#include <string>

#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "StickerFilterFixture.h"

using stickerfilter::Picture;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int64_t kMs = 1000000;  // nanoseconds
constexpr int kUpright = 270;

const char* kAdaptive = R"({ "name": "fade",
  "camera": { "type": "adaptive_face", "face_num": 1, "face_roll": [30, 400] } })";

class AdaptiveFace : public stickerfilter::FilterTest {
  protected:
    void SetUp() override {
        vexhost::setManualClock(true);
        FilterTest::SetUp();
        start(5014, kWidth, kHeight);
        mPackage.writeDescription("a", kAdaptive);
        mPackage.writeDescription("b", kAdaptive);
    }
    void TearDown() override {
        FilterTest::TearDown();
        vexhost::setManualClock(false);
    }
    // A face whose record says roll degrees, from a device held so that the interface is upright (the
    // record's device orientation 270 is the interface's 0), or no face at all.
    void face(float roll) {
        canonicalface::FaceEntry f = stickerfilter::faceAt(kWidth, kHeight, 32.0f, 24.0f, 30.0f);
        f.placement.roll = roll;
        send("faceinfo", canonicalface::FaceRecordBuilder().version(1).orientation(kUpright).addFace(f).build());
    }
    void noFace() { send("faceinfo", canonicalface::FaceRecordBuilder().version(1).count(0).build()); }
    float after(int ms) {
        vexhost::advanceClock(ms * kMs);
        frame();
        return mFilter->getOpacity();
    }

    stickerfilter::Package mPackage;
};

TEST_F(AdaptiveFace, TheRollFadeRunsLinearlyAndToItsEnd) {
    select(mPackage.spec("a"));
    face(0.0f);
    EXPECT_FLOAT_EQ(1.0f, after(0));  // shown: the camera alone, and the fade out starts
    EXPECT_NEAR(0.5f, after(200), 1e-3f);
    EXPECT_FLOAT_EQ(0.0f, after(200));  // the fade has run its 400 ms
    EXPECT_FLOAT_EQ(0.0f, after(100));

    face(45.0f);  // rolled beyond 30 degrees: the camera fades back in
    EXPECT_FLOAT_EQ(0.0f, after(0));
    EXPECT_NEAR(0.25f, after(100), 1e-3f);
    face(0.0f);  // upright again, but a started fade completes
    EXPECT_NEAR(0.75f, after(200), 1e-3f);
    EXPECT_FLOAT_EQ(1.0f, after(100));
}

TEST_F(AdaptiveFace, AHiddenSlotShowsTheCameraWhateverTheFade) {
    select(mPackage.spec("a"));
    face(0.0f);
    after(0);
    EXPECT_NEAR(0.5f, after(200), 1e-3f);
    noFace();
    select(mPackage.spec("b"));  // no face: the slot is hidden until one comes
    EXPECT_FLOAT_EQ(1.0f, after(50));
    face(0.0f);
    const float opacity = after(50);
    EXPECT_FALSE(opacity == 1.0f);  // the fade decides again
    EXPECT_TRUE(mFilter->getSequenceGroup(0).getComponentVisibility());
}

TEST_F(AdaptiveFace, TheCameraShowsUnderTheStickersAndWhenTheFaceGoes) {
    // No face slot to draw gives no visibility value: the roll fade alone decides.
    mPackage.writeDescription("nose", R"({ "name": "nose",
      "camera": { "type": "adaptive_face", "face_num": 0, "face_roll": [30, 400] },
      "componentList": [ {"category": "nose", "index": 0, "size": [80, 80]} ],
      "sequenceList": [ {"order": 0, "scene": [ {"type": "default",
        "component": [ {"category": "nose", "index": 0} ]} ]} ] })");
    mPackage.writeFrame("nose/nose_0", 0, stickergl::solid(80, 80, gltest::kRed));
    select(mPackage.spec("nose"));
    face(0.0f);
    settled();
    const int pixels = kWidth * kHeight;
    EXPECT_EQ(pixels, stickerfilter::countOf(frame(), stickerfilter::kGrey)) << "opacity 1: the camera alone";

    EXPECT_NEAR(0.5f, after(200), 1e-3f);
    const Picture half = frame();
    EXPECT_EQ(stickerfilter::kGrey, half.at(0, 0));

    EXPECT_FLOAT_EQ(0.0f, after(200));
    const Picture shown = frame();
    const stickerfilter::Box red = stickerfilter::boxOf(shown, gltest::kRed);
    ASSERT_FALSE(red.empty()) << "opacity 0: the sticker itself";
    EXPECT_EQ(stickerfilter::kGrey, shown.at(0, 0)) << "and the camera beside it, not black";
    EXPECT_EQ(stickerfilter::kGrey, shown.at(kWidth - 1, kHeight - 1));
    EXPECT_EQ(0, stickerfilter::countOf(shown, gltest::Rgba{0, 0, 0, 255}));
    // Half way the sticker's middle was red and grey half and half: (255 + 128) / 2, 128 / 2.
    const gltest::Rgba mixed = half.at((red.x0 + red.x1) / 2, (red.y0 + red.y1) / 2);
    EXPECT_NEAR(191.5, mixed.r, 1.5);
    EXPECT_NEAR(64, mixed.g, 1.5);
    EXPECT_NEAR(64, mixed.b, 1.5);

    noFace();
    EXPECT_FLOAT_EQ(0.0f, after(100));
    EXPECT_EQ(pixels, stickerfilter::countOf(frame(), stickerfilter::kGrey)) << "no face: the camera, not black";
}

}  // namespace
