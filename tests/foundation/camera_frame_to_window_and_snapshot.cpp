// The foundation end to end, without a processor: a camera frame pushed into a buffer queue is latched
// into the external texture, drawn through the program manager with the pass-through effect, swapped to
// a window, and captured through a snapshot whose pixels reach a listener on the converter's thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <gui/BufferQueue.h>
#include <gui/GLConsumer.h>
#include <vexhost/CameraFeeder.h>
#include <vexhost/Screen.h>

#include "PxImage.h"
#include "egl/EglEnvironment.h"
#include "egl/EglImage.h"
#include "egl/EglProgramManager.h"
#include "egl/EglSnapShot.h"
#include "egl/EglSurface.h"
#include "filter/VexFilter.h"
#include "platform/window/SurfaceWrapper.h"
#include "platform/work/ImageConverter.h"
#include <veximaging/OnFrameListener.h>
#include "support/Bt601.h"
#include "support/Nv21Quadrants.h"

using android::sp;

namespace {

constexpr int kWidth = 70;  // not a multiple of the buffers' row alignment: their stride is padded
constexpr int kHeight = 48;

struct Rgb {
    int r, g, b;
};

// The four quadrants of the camera picture: top-left, top-right, bottom-left, bottom-right.
constexpr Rgb kQuadrants[4] = {{220, 40, 40}, {40, 200, 60}, {50, 60, 230}, {240, 230, 60}};

// Full-range BT.601 (JPEG) in both directions.
void toYuv(const Rgb& c, uint8_t* y, uint8_t* u, uint8_t* v) {
    const bt601::Yuv p = bt601::yuvOf(c.r, c.g, c.b);
    *y = static_cast<uint8_t>(bt601::level(p.y));
    *u = static_cast<uint8_t>(bt601::level(p.u));
    *v = static_cast<uint8_t>(bt601::level(p.v));
}
Rgb expectedColour(int quadrant) {
    uint8_t y, u, v;
    toYuv(kQuadrants[quadrant], &y, &u, &v);
    const bt601::Rgb c = bt601::rgbOf(y, u, v);
    return {bt601::level(c.r), bt601::level(c.g), bt601::level(c.b)};
}

std::vector<uint8_t> quadrantPicture() {
    testsupport::Quadrants samples;
    for (int q = 0; q < 4; ++q) {
        uint8_t y, u, v;
        toYuv(kQuadrants[q], &y, &u, &v);
        samples.yuv[q][0] = y;
        samples.yuv[q][1] = u;
        samples.yuv[q][2] = v;
    }
    return testsupport::makeNv21(kWidth, kHeight, samples);
}

// Checks the centre of each quadrant of an RGBA picture; flipped: row 0 holds the picture's bottom.
void expectQuadrants(const uint8_t* rgba, bool flipped) {
    for (int q = 0; q < 4; ++q) {
        const int x = (q % 2) * kWidth / 2 + kWidth / 4;
        int y = (q / 2) * kHeight / 2 + kHeight / 4;
        if (flipped) y = kHeight - 1 - y;
        const uint8_t* p = rgba + (y * kWidth + x) * 4;
        const Rgb want = expectedColour(q);
        EXPECT_NEAR(want.r, p[0], 3) << "quadrant " << q;
        EXPECT_NEAR(want.g, p[1], 3) << "quadrant " << q;
        EXPECT_NEAR(want.b, p[2], 3) << "quadrant " << q;
        EXPECT_EQ(255, p[3]) << "quadrant " << q;
    }
}

// Keeps the one RGBA picture a snapshot delivers on the converter's thread.
class PictureListener : public OnFrameListener {
  public:
    void onFrameProcessed(const PxImage& image, long long timestamp) override {
        std::lock_guard<std::mutex> l(mLock);
        mWidth = image.width;
        mHeight = image.height;
        mTimestamp = timestamp;
        mPixels.assign(image.data, image.data + static_cast<size_t>(image.width) * image.height * 4);
        ++mCount;
        mCond.notify_all();
    }
    int requiredFormat() const override { return kPxFourccRGBA; }
    void onProcessingError(int, const char*) override {}

    bool waitForPicture() {
        std::unique_lock<std::mutex> l(mLock);
        return mCond.wait_for(l, std::chrono::seconds(10), [this] { return mCount > 0; });
    }

    std::mutex mLock;
    std::condition_variable mCond;
    std::vector<uint8_t> mPixels;
    int mWidth = 0, mHeight = 0, mCount = 0;
    long long mTimestamp = 0;
};

TEST(Foundation, CameraFrameIsLatchedDrawnSwappedAndCaptured) {
    // Camera side: a buffer queue whose consumer is detached until the render thread attaches it.
    sp<android::IGraphicBufferProducer> producer;
    sp<android::IGraphicBufferConsumer> consumer;
    android::BufferQueue::createBufferQueue(&producer, &consumer);
    sp<android::GLConsumer> glConsumer = new android::GLConsumer(consumer, GL_TEXTURE_EXTERNAL_OES, true, false);
    glConsumer->setDefaultBufferSize(kWidth, kHeight);
    vexhost::CameraFeeder camera(producer);
    vexhost::Screen screen(kWidth, kHeight);

    // GL side, on this thread: environment, preview window surface, camera input, manager with no effect.
    sp<EglEnvironment> env = EglEnvironment::create();
    ASSERT_EQ(0, env->initialize());
    sp<EglSurface> surface = EglSurface::create(env, screen.surface(), EglSurface::SURFACE_TYPE_PREVIEW);
    ASSERT_EQ(0, surface->initialize());
    ASSERT_EQ(0, surface->bindSurface());
    sp<SurfaceWrapper> input = new SurfaceWrapper(0, glConsumer, producer, SurfaceWrapper::WINDOW_TYPE_EXTERNAL);
    ASSERT_EQ(0, input->initialize());
    ASSERT_EQ(0, input->rebindingTexImage());

    VexFilter* filter = VexFilter::create(400, nullptr);
    ASSERT_NE(nullptr, filter);
    sp<EglProgramManager> manager = EglProgramManager::create(0);
    manager->setFilter(filter);
    ASSERT_EQ(0, manager->setCameraGeometry(kWidth, kHeight, 0, 0));
    ASSERT_EQ(0, manager->setPreviewGeometry(kWidth, kHeight, EglProgramManager::DRAW_TYPE_PREVIEW));
    ASSERT_EQ(0, manager->initialize(10, false));

    const std::vector<uint8_t> picture = quadrantPicture();
    ASSERT_EQ(android::OK, camera.push(picture.data(), picture.size(), 1000));
    glActiveTexture(GL_TEXTURE0);
    ASSERT_EQ(0, input->updateTexImage(0));  // waits for the frame, then latches it

    // Preview: drawn with the flip geometry, the window shows the picture upright.
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(0, manager->onDrawFrame());
    ASSERT_EQ(0, surface->swapSurface());
    vexhost::ScreenFrame frame;
    ASSERT_TRUE(screen.nextFrame(5000, &frame));
    ASSERT_EQ(kWidth, frame.width);
    ASSERT_EQ(kHeight, frame.height);
    expectQuadrants(frame.rgba.data(), false);

    // Snapshot of the same frame into a graphic-buffer render target, delivered by the converter. The
    // target's row 0 is GL's bottom row, so the flip geometry leaves the picture's bottom in row 0.
    sp<ImageConverter> converter = ImageConverter::createAsyncConverter();
    PictureListener listener;
    sp<EglSnapShot> snapshot =
        EglSnapShot::create(env->getEGLDisplay(), kWidth, kHeight, converter, EglImage::IMAGE_TYPE_EGLIMAGE_OUTPUT);
    ASSERT_EQ(0, snapshot->initialize());
    EXPECT_EQ(0, snapshot->snapShot(manager, listener));
    ASSERT_TRUE(listener.waitForPicture());
    EXPECT_EQ(1, listener.mCount);
    EXPECT_EQ(256, listener.mTimestamp);
    ASSERT_EQ(kWidth, listener.mWidth);
    ASSERT_EQ(kHeight, listener.mHeight);
    expectQuadrants(listener.mPixels.data(), true);

    // Tear down on the GL thread: the filter leaves the manager before its owner deletes it.
    converter.clear();
    manager->setFilter(nullptr);
    delete filter;
    manager->release();
    manager.clear();
    input->release();
    surface->unbindSurface();
    surface->release();
    env->release();
}

}  // namespace
