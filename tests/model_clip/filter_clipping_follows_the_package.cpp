// The sticker filter's clipping step: a package with face_clipping and a face makes the mask from the
// first face's matrix; a frame without a face keeps the mask as it was; a package without face_clipping
// releases it, and after the manager's next draw none of its GL objects is left. The filter's GL
// release lets it go too.
#include "ClipFixture.h"
#include "GlObjectCount.h"
#include "StickerFilterFixture.h"

namespace {

using gltest::Picture;
using stickerfilter::countGlObjects;
using stickerfilter::GlObjects;

constexpr const char* kClipping = R"({ "name": "clip", "camera": { "type": "enable", "face_clipping": 1 } })";
constexpr const char* kPlain = R"({ "name": "plain", "camera": { "type": "enable" } })";

class FilterClipping : public stickerfilter::FilterTest {
  protected:
    void SetUp() override {
        FilterTest::SetUp();
        mPackage.writeDescription("clip", kClipping);
        mPackage.writeDescription("plain", kPlain);
        start(5014, modelclip::kWidth, modelclip::kHeight);
        mReader = std::make_unique<modelclip::MaskReader>();
    }
    void TearDown() override {
        mReader = nullptr;
        FilterTest::TearDown();
    }
    void sendCanonicalFace() { send("faceinfo", devicefiles::makeExampleFace3DRecord(0.0f)); }
    void sendNoFace() { send("faceinfo", canonicalface::FaceRecordBuilder().version(4).build()); }
    ClipHelper* clip() const { return mFilter->getDrawInfo().mClipHelper.get(); }
    float centreRed() {
        const Picture mask = mReader->read(*clip(), mWidth, mHeight);
        return modelclip::redAt(mask, modelclip::landmark(99).x, modelclip::landmark(99).y);
    }

    stickerfilter::Package mPackage;
    std::unique_ptr<modelclip::MaskReader> mReader;
};

TEST_F(FilterClipping, AFaceMakesTheMaskAFrameWithoutOneKeepsItAPackageWithoutClippingReleasesIt) {
    select(mPackage.spec("plain"));
    sendCanonicalFace();
    frame();
    frame();
    EXPECT_EQ(nullptr, clip());
    const GlObjects before = countGlObjects();

    select(mPackage.spec("clip"));
    frame();
    ASSERT_NE(nullptr, clip());
    const android::sp<EglImage> image = clip()->getMaskImage();
    ASSERT_NE(nullptr, image.get());
    EXPECT_EQ(modelclip::kWidth, image->getWidth());  // the preview's size
    EXPECT_EQ(modelclip::kHeight, image->getHeight());
    EXPECT_GE(centreRed(), 0.98f);

    // No face: the same mask, still showing the face that was last seen.
    sendNoFace();
    const ClipHelper* same = clip();
    frame();
    frame();
    EXPECT_EQ(same, clip());
    EXPECT_EQ(image.get(), clip()->getMaskImage().get());
    EXPECT_GE(centreRed(), 0.98f);

    select(mPackage.spec("plain"));
    frame();
    EXPECT_EQ(nullptr, clip());
    frame();
    EXPECT_EQ(before, countGlObjects());
}

TEST_F(FilterClipping, WithoutAnyFaceNoMaskIsMade) {
    select(mPackage.spec("clip"));
    frame();
    frame();
    EXPECT_EQ(nullptr, clip());
    sendCanonicalFace();
    frame();
    EXPECT_NE(nullptr, clip());
}

TEST_F(FilterClipping, TheFiltersGlReleaseLetsTheMaskGo) {
    select(mPackage.spec("clip"));
    sendCanonicalFace();
    frame();
    ASSERT_NE(nullptr, clip());
    EXPECT_EQ(0, mFilter->releaseGL(*mManager));
    EXPECT_EQ(nullptr, clip());
}

}  // namespace
