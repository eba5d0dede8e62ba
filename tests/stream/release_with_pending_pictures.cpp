// Pictures that were handed over but not yet drawn are freed by release (LSan reports a leak), nothing
// arrives after release, and picture requests that cannot be served are refused.
#include "StreamRig.h"

#include <vexhost/TestHooks.h>

namespace {

constexpr int kW = 64, kH = 48;

PxImage* decodedPicture(int width, int height) {
    const std::vector<uint8_t> jpeg = jpeg::encode(width, height);
    PxImage* picture = new PxImage(kPxFourccNV21);
    EXPECT_EQ(PxImage_decodeFromJpeg(picture, jpeg.data(), static_cast<int32_t>(jpeg.size())), 0);
    return picture;
}

TEST(ReleaseWithPendingPictures, HeldAndRequestedPicturesAreFreed) {
    stream::Running r(kW, kH, kW, kH);
    ASSERT_TRUE(r.shows(rig::kUpright));
    // Held without a request, then replaced: the first one is freed at once, the second by release.
    EXPECT_EQ(r.processor->applyToPicture(decodedPicture(32, 24)), 0);
    EXPECT_EQ(r.processor->applyToPicture(decodedPicture(40, 30)), 0);
    // A decoded request that the render thread cannot serve without a listener.
    const std::vector<uint8_t> jpeg = jpeg::encode(48, 36);
    EXPECT_EQ(r.processor->startPictureCapture(jpeg.data(), static_cast<int64_t>(jpeg.size())), 0);
    r.processor->setListener(nullptr);
    const size_t before = r.listener.results().size();
    EXPECT_EQ(r.processor->release(), 0);
    EXPECT_EQ(r.listener.results().size(), before);
    EXPECT_EQ(r.processor->release(), 0);  // twice is harmless
}

TEST(ReleaseWithPendingPictures, PictureRequestWaitsForItsPicture) {
    stream::Running r(kW, kH, kW, kH);
    ASSERT_TRUE(r.shows(rig::kUpright));
    r.processor->onTakePicture(KelFilterStreamProcessorImpl::CAPTURE_MODE_PICTURE);
    EXPECT_FALSE(StreamProcessorProbe::capturePending(*r.processor));
    EXPECT_EQ(r.processor->applyToPicture(decodedPicture(40, 30)), 0);
    ASSERT_TRUE(r.flowUntil(1));
    int w = 0, h = 0;
    EXPECT_EQ(stream::cornersOf(r.listener.results()[0].bytes, &w, &h), rig::kUpright);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    // A picture held after that waits for the next request.
    EXPECT_EQ(r.processor->applyToPicture(decodedPicture(32, 24)), 0);
    EXPECT_FALSE(StreamProcessorProbe::capturePending(*r.processor));
    r.processor->onTakePicture(KelFilterStreamProcessorImpl::CAPTURE_MODE_PICTURE);
    ASSERT_TRUE(r.flowUntil(2));
    EXPECT_EQ(stream::cornersOf(r.listener.results()[1].bytes, &w, &h), rig::kUpright);
    EXPECT_EQ(w, 32);
}

TEST(ReleaseWithPendingPictures, RefusedPicturesAreLoggedAndNothingArrives) {
    vexhost::LogCapture log;
    const std::vector<uint8_t> good = jpeg::encode(32, 24);
    {
        KelFilterStreamProcessorImpl idle;
        idle.setListener(nullptr);
        // No render thread: refused, and applyToPicture leaves the picture to its caller.
        EXPECT_EQ(idle.startPictureCapture(good.data(), static_cast<int64_t>(good.size())), 0);
        PxImage* picture = decodedPicture(16, 12);
        EXPECT_EQ(idle.applyToPicture(picture), KelFilterStreamProcessorImpl::kStopped);
        PxImage_destroy(picture);
    }
    EXPECT_TRUE(
        log.contains("In applyToPicture, KelFilterStreamProcessor is already stopped! Can not take a picture."));

    stream::Running r(kW, kH, kW, kH);
    ASSERT_TRUE(r.shows(rig::kUpright));
    log.clear();
    const std::vector<uint8_t> notJpeg(200, 0x5a);
    EXPECT_LT(r.processor->startPictureCapture(notJpeg.data(), static_cast<int64_t>(notJpeg.size())), 0);
    EXPECT_TRUE(log.contains("Failed to decode the jpeg image! Returned"));
    EXPECT_LT(r.processor->startPictureCapture(nullptr, 100), 0);
    EXPECT_LT(r.processor->startPictureCapture(good.data(), -1), 0);
    r.processor->setListener(nullptr);
    EXPECT_EQ(r.processor->startPictureCapture(good.data(), static_cast<int64_t>(good.size())), 0);
    EXPECT_TRUE(log.contains("In applyToPicture, no picture listener was set. Aborting."));
    r.processor->setListener(&r.listener);
    // A snapshot asked for now is served within these frames: nothing else may come before it.
    r.processor->startSnapshot();
    ASSERT_TRUE(r.flowUntil(1));
    const std::vector<stream::Result> results = r.listener.results();
    ASSERT_EQ(results.size(), 1u);
    int w = 0;
    stream::cornersOf(results[0].bytes, &w);
    EXPECT_EQ(w, kW);  // the preview size, not one of the pictures
}

// A listener may release the processor from inside its callback.
TEST(ReleaseWithPendingPictures, ReleaseFromInsideTheListener) {
    stream::Running r(kW, kH, kW, kH);
    ASSERT_TRUE(r.shows(rig::kUpright));
    r.listener.hook = [&] { r.processor->release(); };
    r.processor->startSnapshot();
    ASSERT_TRUE(r.flowUntil(1));
    EXPECT_EQ(r.listener.results().size(), 1u);
}

}  // namespace
