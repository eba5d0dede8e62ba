#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <future>
#include <thread>

#include <android/native_window.h>
#include <gui/BufferQueue.h>
#include <gui/GLConsumer.h>
#include <vexhost/CameraFeeder.h>
#include <vexhost/TestHooks.h>

#include "GlTestContext.h"
#include "PxImage.h"
#include "platform/window/SurfaceWaiter.h"
#include "platform/window/SurfaceWrapper.h"

using android::sp;
using namespace hostgfx;

namespace {

constexpr int64_t kMs = 1000000;

// A caller's camera queue (as a Java SurfaceTexture has it): consumer of a default size and a feeder.
struct CallerQueue {
    CallerQueue(int w, int h) {
        android::BufferQueue::createBufferQueue(&producer, &consumer);
        glConsumer = new android::GLConsumer(consumer, 0, GL_TEXTURE_EXTERNAL_OES, true, false);
        glConsumer->setDefaultBufferSize(w, h);
        feeder.reset(new vexhost::CameraFeeder(producer));
        picture = makeNv21(w, h, kQuadrants);
    }
    void push(int64_t timestamp) { ASSERT_EQ(android::OK, feeder->push(picture.data(), picture.size(), timestamp)); }
    sp<android::IGraphicBufferProducer> producer;
    sp<android::IGraphicBufferConsumer> consumer;
    sp<android::GLConsumer> glConsumer;
    std::unique_ptr<vexhost::CameraFeeder> feeder;
    std::vector<uint8_t> picture;
};

TEST(SurfaceWrapperLatching, CallerQueueLatchesNewestOrSaysNoNewFrame) {
    GlTestContext gl(8, 8);
    ASSERT_TRUE(gl.ok());
    CallerQueue q(72, 40);
    sp<SurfaceWrapper> w = new SurfaceWrapper(3, q.glConsumer, q.producer, SurfaceWrapper::WINDOW_TYPE_EXTERNAL);
    ASSERT_EQ(0, w->initialize());
    EXPECT_EQ(72, w->getWidth());  // the consumer's default size, though the wrapper asked for 1 x 1
    EXPECT_EQ(40, w->getHeight());
    ASSERT_EQ(0, w->rebindingTexImage());

    q.push(10);
    EXPECT_EQ(0, w->updateTexImage());
    EXPECT_EQ(10, w->getTimeStamp());
    EXPECT_EQ(SurfaceWrapper::kNoNewFrame, w->updateTexImage());
    for (int64_t t = 11; t <= 13; ++t) q.push(t);
    EXPECT_EQ(0, w->updateTexImage());
    EXPECT_EQ(13, w->getTimeStamp());  // drained to the newest
    EXPECT_EQ(SurfaceWrapper::kNoNewFrame, w->updateTexImage());

    // The CPU view of a padded camera buffer (stride 128) is a packed copy of the picture.
    PxImage* view = w->getImageData();
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(kPxFourccNV21, view->fourcc);
    EXPECT_EQ(0, view->external);
    ASSERT_EQ(static_cast<int32_t>(q.picture.size()), view->size);
    EXPECT_EQ(0, memcmp(view->data, q.picture.data(), q.picture.size()));
    PxImage_destroy(view);

    float m[16] = {};
    w->getTransformMatrix(m);
    EXPECT_FLOAT_EQ(-1.0f, m[5]);
    w->release();
    // Latching after release touches nothing.
    EXPECT_EQ(0, w->updateTexImage());
    EXPECT_EQ(0, w->updateTexImage(0));
    EXPECT_EQ(nullptr, w->getImageData());
    EXPECT_EQ(nullptr, w->getANativeWindow().get());
}

TEST(SurfaceWrapperLatching, WaitingLatchWakesByFrameByRenderRequestAndByRelease) {
    enum Wake { kFrame, kRenderBefore, kRenderAfter, kReleaseBefore, kReleaseAfter };
    for (Wake wake : {kFrame, kRenderBefore, kRenderAfter, kReleaseBefore, kReleaseAfter}) {
        CallerQueue q(16, 16);
        sp<SurfaceWrapper> w = new SurfaceWrapper(1, q.glConsumer, q.producer, SurfaceWrapper::WINDOW_TYPE_EXTERNAL);
        ASSERT_EQ(0, w->initialize());
        if (wake == kRenderBefore) w->requestRender();  // not lost when it comes first
        if (wake == kReleaseBefore) w->release();
        std::promise<int64_t> latched;
        std::thread render([&] {
            GlTestContext gl(4, 4);
            w->rebindingTexImage();
            w->updateTexImage(0);
            latched.set_value(w->getTimeStamp());
        });
        if (wake == kFrame) q.push(77);
        if (wake == kRenderAfter) w->requestRender();
        if (wake == kReleaseAfter) w->release();
        auto result = latched.get_future();
        ASSERT_EQ(std::future_status::ready, result.wait_for(std::chrono::seconds(10))) << "wake " << wake;
        if (wake == kFrame) {
            EXPECT_EQ(77, result.get());
        }
        render.join();
    }
}

TEST(SurfaceWrapperLatching, WaiterAsksForCatchUpFramesWhenTheCameraIsSlow) {
    struct Case {
        int64_t windowMs;  // time from the first to the fifteenth frame of a window
        int delay;
    } const kCases[] = {{500, 0}, {990, 0}, {991, 4}, {1253, 4}, {1254, 5}, {1320, 6}, {2000, 16}};
    for (const Case& c : kCases) {
        vexhost::setManualClock(true);
        sp<SurfaceWaiter> waiter = new SurfaceWaiter(2);
        vexhost::LogCapture log;
        android::BufferItem item;
        waiter->onFrameAvailable(item);
        for (int i = 1; i < 14; ++i) waiter->onFrameAvailable(item);
        vexhost::advanceClock(c.windowMs * kMs);
        waiter->onFrameAvailable(item);
        EXPECT_EQ(c.delay, waiter->takeFrameDelay()) << c.windowMs << " ms";
        EXPECT_EQ(0, waiter->takeFrameDelay());
        EXPECT_EQ(1, log.count("EGL: SurfaceWaiter #2, 1st frame"));
        EXPECT_EQ(1, waiter->waitFrameReady());  // a frame was seen: no wait
        vexhost::setManualClock(false);
    }
}

TEST(SurfaceWrapperLatching, LateLatchesOweFramesByTheGap) {
    struct Case {
        int64_t gapNs;
        int frames;
    } const kCases[] = {{0, 0}, {60 * kMs, 0}, {60 * kMs + 1, 1}, {199 * kMs, 1}, {200 * kMs, 2}, {450 * kMs, 3}};
    vexhost::setManualClock(true);
    sp<SurfaceWrapper> w = new SurfaceWrapper(0, 16, 16);
    for (const Case& c : kCases) {
        vexhost::advanceClock(c.gapNs);
        EXPECT_EQ(c.frames, w->checkFrameDelay()) << c.gapNs << " ns";
    }
    vexhost::setManualClock(false);
}

// The own queue of type 0: owed frames make every second latch drain the queue; the others take one.
TEST(SurfaceWrapperLatching, OwnQueueAlternatesDrainsAndSingleLatchesWhileFramesAreOwed) {
    GlTestContext gl(8, 8);
    ASSERT_TRUE(gl.ok());
    vexhost::setManualClock(true);
    sp<SurfaceWrapper> w = new SurfaceWrapper(5, 16, 16);
    ASSERT_EQ(0, w->initialize());
    sp<ANativeWindow> window = w->getANativeWindow();
    ASSERT_NE(nullptr, window.get());
    EXPECT_EQ(HAL_PIXEL_FORMAT_YCrCb_420_SP, ANativeWindow_getFormat(window.get()));

    std::deque<int64_t> model;  // timestamps the queue holds, oldest first
    int64_t next = 1;
    auto queueFrames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ANativeWindowBuffer* b = nullptr;
            ASSERT_EQ(0, window->dequeueBuffer(window.get(), &b, nullptr));
            native_window_set_buffers_timestamp(window.get(), next);
            ASSERT_EQ(0, window->queueBuffer(window.get(), b, -1));
            model.push_back(next++);
            if (model.size() > android::BufferQueue::kMaxQueuedFrames) model.pop_front();
        }
    };
    // Latches once and says whether it drained (took the newest) or took one (the oldest).
    auto latch = [&]() -> char {
        const int64_t oldest = model.front(), newest = model.back();
        EXPECT_EQ(0, w->updateTexImage());
        const int64_t got = w->getTimeStamp();
        if (got == newest && model.size() > 1) {
            model.clear();
            return 'D';
        }
        if (got == oldest) {
            model.pop_front();
            return 'S';
        }
        return '?';
    };

    std::string pattern;
    // On time: single latches.
    queueFrames(2);
    vexhost::advanceClock(30 * kMs);
    pattern += latch();
    // 100 ms late: one frame owed, and the toggle makes this latch a drain.
    queueFrames(2);
    vexhost::advanceClock(100 * kMs);
    pattern += latch();
    queueFrames(2);
    pattern += latch();
    EXPECT_EQ("SDS", pattern);

    // A flush owes 15: single, drain, single, drain...
    EXPECT_EQ(0, w->flushTexImage());
    pattern.clear();
    for (int i = 0; i < 6; ++i) {
        queueFrames(2);
        pattern += latch();
    }
    EXPECT_EQ("SDSDSD", pattern);
    w->release();
    EXPECT_EQ(0, w->updateTexImage());
    vexhost::setManualClock(false);
}

// A caller's flushes while the render thread latches: every owed frame is paid by exactly one drain.
TEST(SurfaceWrapperLatching, FlushesFromAnotherThreadAreEachPaidOnce) {
    GlTestContext gl(8, 8);
    ASSERT_TRUE(gl.ok());
    vexhost::setManualClock(true);  // no late latches: only the flushes owe frames
    sp<SurfaceWrapper> w = new SurfaceWrapper(6, 16, 16);
    ASSERT_EQ(0, w->initialize());
    sp<ANativeWindow> window = w->getANativeWindow();
    ASSERT_NE(nullptr, window.get());
    int64_t next = 1;
    // Queues two frames and latches: a drain takes the newer one, a single latch the older.
    auto latchDrains = [&]() -> bool {
        for (int i = 0; i < 2; ++i) {
            ANativeWindowBuffer* b = nullptr;
            EXPECT_EQ(0, window->dequeueBuffer(window.get(), &b, nullptr));
            native_window_set_buffers_timestamp(window.get(), next++);
            EXPECT_EQ(0, window->queueBuffer(window.get(), b, -1));
        }
        EXPECT_EQ(0, w->updateTexImage());
        return w->getTimeStamp() == next - 1;
    };
    constexpr int kFlushes = 40;
    std::promise<void> started;
    std::thread caller([&] {
        started.set_value();
        for (int i = 0; i < kFlushes; ++i) EXPECT_EQ(0, w->flushTexImage());
    });
    started.get_future().wait();
    int drains = 0, latches = 0;
    auto owedDrains = [] { return kFlushes * SurfaceWrapper::kFlushFrames; };
    while (latches < 2 * owedDrains()) {
        if (latchDrains()) ++drains;
        ++latches;
        if (latches == 20) caller.join();  // the rest are latched with nothing more owed on the way
    }
    for (int i = 0; i < 8; ++i) {
        if (latchDrains()) ++drains;  // paid off: single latches only
    }
    EXPECT_EQ(owedDrains(), drains);
    w->release();
    vexhost::setManualClock(false);
}

TEST(SurfaceWrapperLatching, WindowKindsConnectConfigureAndReportTheirConsumer) {
    // Type 3: camera disconnected, CPU connected, explicit format and size; no listener.
    {
        CallerQueue q(32, 32);
        sp<SurfaceWrapper> w = new SurfaceWrapper(7, q.glConsumer, q.producer, HAL_PIXEL_FORMAT_VENDOR_NV21, 320, 240);
        ASSERT_EQ(0, w->initialize());
        sp<ANativeWindow> win = w->getANativeWindow();
        EXPECT_EQ(HAL_PIXEL_FORMAT_VENDOR_NV21, ANativeWindow_getFormat(win.get()));
        EXPECT_EQ(android::BAD_VALUE, q.producer->connect(NATIVE_WINDOW_API_CAMERA, nullptr));  // CPU holds it
        EXPECT_EQ(0, w->updateTexImage(0));  // no waiter: returns at once
        EXPECT_FALSE(w->checkSurfaceWorking());
    }
    // Type 2 connects as a CPU producer; a second wrapper on the same queue (the camera input given
    // again) connects once the first let go, when it is taken up.
    {
        CallerQueue q(32, 32);
        sp<SurfaceWrapper> a =
            new SurfaceWrapper(1, q.glConsumer, q.producer, SurfaceWrapper::WINDOW_TYPE_EXTERNAL_CPU);
        sp<SurfaceWrapper> b =
            new SurfaceWrapper(2, q.glConsumer, q.producer, SurfaceWrapper::WINDOW_TYPE_EXTERNAL_CPU);
        vexhost::LogCapture log;
        EXPECT_EQ(0, a->initialize());
        EXPECT_EQ(0, b->initialize());
        EXPECT_FALSE(log.contains("EGL Error: initANativeWindow:"));
        a->release();
        a.clear();
        EXPECT_EQ(android::OK, q.producer->connect(NATIVE_WINDOW_API_CAMERA, nullptr));  // nobody holds it
        EXPECT_EQ(android::OK, q.producer->disconnect(NATIVE_WINDOW_API_CAMERA));
        b->rebindingTexImage();
        EXPECT_EQ(android::BAD_VALUE, q.producer->connect(NATIVE_WINDOW_API_CAMERA, nullptr));  // b holds it
    }
    // Type 4: a recording window works until its consumer goes.
    {
        sp<android::IGraphicBufferProducer> producer;
        sp<android::IGraphicBufferConsumer> consumer;
        android::BufferQueue::createBufferQueue(&producer, &consumer);
        sp<SurfaceWrapper> out = new SurfaceWrapper(producer, 64, 48);
        ASSERT_EQ(0, out->initialize());
        EXPECT_EQ(64, out->getWidth());
        EXPECT_EQ(-6, out->updateTexImage());
        EXPECT_EQ(-6, out->updateTexImage(1));
        EXPECT_EQ(0, out->getCurrentTransform());
        EXPECT_TRUE(out->checkSurfaceWorking());
        consumer = nullptr;
        EXPECT_FALSE(out->checkSurfaceWorking());
    }
    // An unknown type is refused.
    CallerQueue q(8, 8);
    sp<SurfaceWrapper> bad =
        new SurfaceWrapper(9, q.glConsumer, q.producer, static_cast<SurfaceWrapper::WINDOW_TYPE>(7));
    EXPECT_EQ(-6, bad->initialize());
}

}  // namespace
