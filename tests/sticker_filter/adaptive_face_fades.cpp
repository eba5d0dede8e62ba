// adaptive_face packages: the opacity (1 shows the camera alone, 0 the sticker layer alone) follows the
// roll fade, which runs its whole length once started, over the package's fade time in milliseconds;
// a slot hidden by a package switch without faces shows the camera whatever the fade says (the larger
// of the two values counts).
#include <string>

#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "StickerFilterFixture.h"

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

}  // namespace
