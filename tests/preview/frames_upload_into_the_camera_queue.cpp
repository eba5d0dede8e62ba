// The frame of the current key is copied into the caller's SurfaceTexture queue once per key, row by
// row at the buffer's stride, into an input of the frame's own size (padded and cropped where the
// vendor's GPU wants aligned rows), and shown upright; a surface of type 1 gets its sticky transform.
#include <dlfcn.h>

#include <cstdlib>

#include <cutils/properties.h>
#include <hardware/gralloc.h>

#include "PreviewRig.h"

namespace {

bool upright(const vexhost::ScreenFrame& f) {
    return rig::cornerQuadrants(f.rgba, f.width, f.height) == rig::kUpright;
}

// Whether the consumer's current buffer holds the frame: every luma and chroma row at the buffer's
// strides.
bool bufferHolds(const android::sp<android::GLConsumer>& consumer, const std::vector<uint8_t>& nv21, int w, int h) {
    android::sp<android::GraphicBuffer> buffer = consumer->getCurrentBuffer();
    if (buffer == nullptr) return false;
    android_ycbcr planes;
    if (buffer->lockYCbCr(GRALLOC_USAGE_SW_READ_OFTEN, &planes) != 0) return false;
    bool same = true;
    const uint8_t* y = static_cast<const uint8_t*>(planes.y);
    for (int row = 0; row < h && same; ++row) {
        same = memcmp(y + row * planes.ystride, nv21.data() + static_cast<size_t>(row) * w, w) == 0;
    }
    const size_t chromaRow = 2 * static_cast<size_t>((w + 1) / 2);
    const uint8_t* vu = static_cast<const uint8_t*>(planes.cr);
    for (int row = 0; row < (h + 1) / 2 && same; ++row) {
        same = memcmp(vu + row * planes.cstride, nv21.data() + static_cast<size_t>(w) * h + row * chromaRow,
                      chromaRow) == 0;
    }
    buffer->unlock();
    return same;
}

struct VendorCase {
    const char* board;
    const char* library;  // a stand-in GPU library loaded first, or null
    int width;
    uint32_t bufferWidth;
    int format;
    bool cropped;
};

enum VendorFault {
    kNotShown = 1,
    kWrongWidth = 2,
    kWrongFormat = 4,
    kWrongCrop = 8,
    kWrongContent = 16,
};

// In a child process (the vendor is worked out once per process): one frame of the case's width.
[[noreturn]] void showOnVendor(const VendorCase& c) {
    if (c.library != nullptr && dlopen(c.library, RTLD_NOW | RTLD_GLOBAL) == nullptr) std::exit(100);
    property_set("ro.board.platform", c.board);
    int faults = 0;
    {
        preview::Running r(160, 120);
        const int h = 480;
        const std::vector<uint8_t> nv21 = rig::makeNv21(c.width, h);
        if (r.feedFrame(1, nv21, c.width, h) != 0) std::exit(101);
        if (!r.showsUntil(upright)) faults |= kNotShown;
        const preview::QueueProbe::Seen seen = r.texture.probe->seen();
        if (seen.lastWidth != c.bufferWidth || seen.lastHeight != static_cast<uint32_t>(h)) faults |= kWrongWidth;
        if (seen.lastFormat != c.format) faults |= kWrongFormat;
        const android_native_rect_t crop = seen.lastInput.crop;
        const bool cropped = crop.left == 0 && crop.top == 0 && crop.right == c.width && crop.bottom == h;
        const bool uncropped = crop.right == 0 && crop.bottom == 0;
        if (c.cropped ? !cropped : !uncropped) faults |= kWrongCrop;
        if (!bufferHolds(r.texture.glConsumer, nv21, c.width, h)) faults |= kWrongContent;
    }
    std::exit(faults);
}

TEST(FramesUploadIntoTheCameraQueue, RowsArePaddedToTheVendorAlignmentAndCropped) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const VendorCase cases[] = {
        {"sm8150", ADRENO_WITHOUT_QUERY, 641, 672, HAL_PIXEL_FORMAT_YCrCb_420_SP, true},
        {"sm8150", ADRENO_WITHOUT_QUERY, 640, 640, HAL_PIXEL_FORMAT_YCrCb_420_SP, false},
        {"taliom01", nullptr, 641, 641, HAL_PIXEL_FORMAT_VENDOR_NV21, false},
        {"exynos990", nullptr, 641, 641, HAL_PIXEL_FORMAT_YCrCb_420_SP, false},
    };
    for (const VendorCase& c : cases) {
        EXPECT_EXIT(showOnVendor(c), ::testing::ExitedWithCode(0), "") << c.board << " " << c.width;
    }
}

TEST(FramesUploadIntoTheCameraQueue, EachKeyIsCopiedOnce) {
    preview::Running r;
    ASSERT_EQ(r.feedKeyFrame(3), 0);
    ASSERT_TRUE(r.showsUntil([](const vexhost::ScreenFrame& f) { return preview::shownIn(f).frame == 3; }));
    ASSERT_TRUE(r.nextFrames(3, nullptr));
    EXPECT_EQ(r.texture.probe->seen().queued, 1);
    // The same key again: the first frame stays and nothing new is copied.
    ASSERT_EQ(r.feedKeyFrame(3), 0);
    ASSERT_TRUE(r.nextFrames(3, nullptr));
    EXPECT_EQ(r.texture.probe->seen().queued, 1);
    ASSERT_EQ(r.feedKeyFrame(4), 0);
    ASSERT_TRUE(r.showsUntil([](const vexhost::ScreenFrame& f) { return preview::shownIn(f).frame == 4; }));
    ASSERT_TRUE(r.nextFrames(2, nullptr));
    EXPECT_EQ(r.texture.probe->seen().queued, 2);
    EXPECT_EQ(r.texture.probe->seen().cancelled, 0);
}

TEST(FramesUploadIntoTheCameraQueue, AFrameOfAnotherSizeGetsAnInputOfItsSize) {
    preview::Running r(120, 80);
    const struct {
        int32_t key;
        int width, height;
    } sizes[] = {{1, 96, 64}, {2, 64, 48}, {3, 97, 65}, {4, 96, 64}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.width);
        const std::vector<uint8_t> nv21 = rig::makeNv21(s.width, s.height);
        ASSERT_EQ(r.feedFrame(s.key, nv21, s.width, s.height), 0);
        EXPECT_TRUE(r.showsUntil([&](const vexhost::ScreenFrame& f) {
            return r.texture.probe->seen().lastWidth == static_cast<uint32_t>(s.width) && upright(f);
        }));
        ASSERT_TRUE(r.nextFrames(1, nullptr));
        const preview::QueueProbe::Seen seen = r.texture.probe->seen();
        EXPECT_EQ(seen.lastWidth, static_cast<uint32_t>(s.width));
        EXPECT_EQ(seen.lastHeight, static_cast<uint32_t>(s.height));
        EXPECT_TRUE(bufferHolds(r.texture.glConsumer, nv21, s.width, s.height));
    }
}

TEST(FramesUploadIntoTheCameraQueue, AFirstFrameOfKeyZeroIsShown) {
    preview::Running r;
    ASSERT_EQ(r.feedFrame(0, rig::makeNv21(96, 64), 96, 64), 0);
    EXPECT_TRUE(r.showsUntil(upright));
}

TEST(FramesUploadIntoTheCameraQueue, SurfaceTypeOneGetsTheStickyTransformOfItsCameraMode) {
    vexhost::Screen screen(96, 64);
    android::sp<preview::QueueProbe> probe = new preview::QueueProbe(rig::producerOf(screen));
    android::sp<ANativeWindow> window = new android::Surface(probe);
    preview::Running r(32, 32, nullptr, 1, 0, window);
    ASSERT_EQ(r.feedFrame(1, rig::makeNv21(96, 64), 96, 64), 0);
    vexhost::ScreenFrame f;
    auto showsWith = [&](vexhost::Screen& on, preview::QueueProbe& seenBy, uint32_t transform) {
        for (int i = 0; i < 40; ++i) {
            if (!on.nextFrame(2000, &f)) return false;
            if (upright(f) && seenBy.seen().lastInput.stickyTransform == transform) return true;
        }
        return false;
    };
    EXPECT_TRUE(showsWith(screen, *probe, 4));
    EXPECT_EQ(r.processor->getCameraMode(), 10);
    r.processor->setCameraMode(1);
    EXPECT_TRUE(showsWith(screen, *probe, 5));
    EXPECT_EQ(r.processor->getCameraMode(), 10);  // surface type 1 reports one camera

    // A second window given while running gets the transform too.
    vexhost::Screen second(96, 64);
    android::sp<preview::QueueProbe> secondProbe = new preview::QueueProbe(rig::producerOf(second));
    r.processor->setPreviewTarget(android::sp<ANativeWindow>(new android::Surface(secondProbe)), 1);
    EXPECT_TRUE(showsWith(second, *secondProbe, 5));
}

}  // namespace
