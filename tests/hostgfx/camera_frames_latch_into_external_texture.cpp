/*
 * Follows NV21 pictures from a camera feeder through a buffer queue into an external GL texture,
 * then draws them and reads the pixels back to check colour and orientation. The feeder pushes
 * into the producer end; a GLConsumer latches from the other end, one frame per updateTexImage,
 * and needs a texture attached in the current context. Frame notices arrive on a separate thread,
 * so the listener guards its counters with a mutex and tests wait on it. Other tests cover moving
 * a frame between contexts, window sizes, dropped frames and refused pictures.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include <android/native_window.h>
#include <gui/BufferQueue.h>
#include <gui/GLConsumer.h>
#include <gui/Surface.h>
#include <vexhost/CameraFeeder.h>

#include "GlTestContext.h"

using android::sp;
using namespace hostgfx;

namespace {

// Counts notices and remembers the threads they ran on.
struct CountingListener : public android::ConsumerBase::FrameAvailableListener {
    void onFrameAvailable(const android::BufferItem& item) override {
        std::lock_guard<std::mutex> l(lock);
        available++;
        lastFrame = item.mFrameNumber;
        threads.insert(std::this_thread::get_id());
        cond.notify_all();
    }
    // Does not wake waiters, because waitFor looks only at the available count.
    void onFrameReplaced(const android::BufferItem&) override {
        std::lock_guard<std::mutex> l(lock);
        replaced++;
    }
    // The count is cumulative and checked before sleeping, so notices that came earlier are not
    // missed. Returns false if the count is not reached within 5 seconds. Takes the lock itself,
    // so the caller must not hold it.
    bool waitFor(int count) {
        std::unique_lock<std::mutex> l(lock);
        return cond.wait_for(l, std::chrono::seconds(5), [&] { return available >= count; });
    }
    std::mutex lock;
    std::condition_variable cond;
    int available = 0;
    int replaced = 0;
    uint64_t lastFrame = 0;
    std::set<std::thread::id> threads;
};

// A camera queue latching into a new external texture of the current context; abandoned and its
// texture deleted at the end of the scope (before the context it was made in).
struct CameraQueue {
    // Needs a current GL context for the texture. The default size is set here because the feeder
    // refuses pictures until the queue has one, and the listener is in place before a test can
    // push, so no notice is lost.
    CameraQueue(int w, int h) {
        glGenTextures(1, &tex);
        android::BufferQueue::createBufferQueue(&producer, &consumer);
        glConsumer = new android::GLConsumer(consumer, tex, GL_TEXTURE_EXTERNAL_OES, true, false);
        glConsumer->setDefaultBufferSize(w, h);
        listener = new CountingListener();
        glConsumer->setFrameAvailableListener(listener);
    }
    ~CameraQueue() {
        // The consumer lets go of its buffers and texture first, while the texture name is still
        // valid.
        glConsumer->abandon();
        glDeleteTextures(1, &tex);
    }
    GLuint tex = 0;
    sp<android::IGraphicBufferProducer> producer;
    sp<android::IGraphicBufferConsumer> consumer;
    sp<android::GLConsumer> glConsumer;
    sp<CountingListener> listener;
};

TEST(CameraFramesLatch, FrameIsSampledWithFullRangeColoursAndRowZeroAtTZero) {
    constexpr int kW = 64, kH = 32;
    GlTestContext gl(kW, kH);
    ASSERT_TRUE(gl.ok());
    CameraQueue q(kW, kH);
    vexhost::CameraFeeder feeder(q.producer);
    const std::vector<uint8_t> nv21 = makeNv21(kW, kH, kQuadrants);
    ASSERT_EQ(android::OK, feeder.push(nv21.data(), nv21.size(), 123456789));
    ASSERT_TRUE(q.listener->waitFor(1));

    // Latching binds the texture on the active unit, and drawExternal samples unit 0, so the two
    // must agree.
    glActiveTexture(GL_TEXTURE0);
    ASSERT_EQ(android::OK, q.glConsumer->updateTexImage());
    EXPECT_EQ(1u, q.glConsumer->getFrameNumber());
    EXPECT_EQ(123456789, q.glConsumer->getTimestamp());
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_EXTERNAL_OES, &bound);
    // The latch itself leaves the texture bound, which is why drawExternal is called later without
    // a bind.
    EXPECT_EQ(static_cast<GLint>(q.tex), bound);
    sp<android::GraphicBuffer> current = q.glConsumer->getCurrentBuffer();
    ASSERT_NE(nullptr, current.get());
    // The stride equals the width of 64, so the rows have no padding.
    EXPECT_EQ(64u, current->getStride());

    gl.drawExternal();
    std::vector<uint8_t> px = GlTestContext::read(kW, kH);
    // Frame-buffer row 0 samples t = 0, which is the picture's top row.
    auto at = [&](int x, int y) { return px.data() + (static_cast<size_t>(y) * kW + x) * 4; };
    const int q0[3] = {kQuadrants.yuv[0][0], kQuadrants.yuv[0][1], kQuadrants.yuv[0][2]};
    // The four points lie well inside their 32 x 16 quadrants, away from edges where filtering
    // could mix colours. This quadrant is (200, 128, 128); chroma of 128 is neutral, so the
    // expected colour is grey 200.
    expectColour(at(8, 4), yuvToRgb(q0[0], q0[1], q0[2]), 3, "picture top-left");
    expectColour(at(56, 4), yuvToRgb(100, 200, 128), 3, "picture top-right");
    expectColour(at(8, 28), yuvToRgb(76, 90, 220), 3, "picture bottom-left");
    expectColour(at(56, 28), yuvToRgb(30, 128, 60), 3, "picture bottom-right");

    float m[16];
    // The matrix is column-major: s' = m[0]s + m[4]t + m[12] and t' = m[1]s + m[5]t + m[13].
    q.glConsumer->getTransformMatrix(m);
    // (s, t) = (0.25, 0) maps to (0.25, 1): the matrix turns row 0 to the top of an upright quad.
    EXPECT_FLOAT_EQ(0.25f, m[0] * 0.25f + m[4] * 0 + m[12]);
    EXPECT_FLOAT_EQ(1.0f, m[1] * 0.25f + m[5] * 0 + m[13]);

    // An empty queue: success, same frame, texture still bound.
    glBindTexture(GL_TEXTURE_EXTERNAL_OES, 0);
    // The texture was unbound just before, so finding it bound afterwards shows that a latch
    // without a new frame still binds it.
    EXPECT_EQ(android::OK, q.glConsumer->updateTexImage());
    EXPECT_EQ(1u, q.glConsumer->getFrameNumber());
    glGetIntegerv(GL_TEXTURE_BINDING_EXTERNAL_OES, &bound);
    EXPECT_EQ(static_cast<GLint>(q.tex), bound);
}

TEST(CameraFramesLatch, DetachAndAttachMovesTheFrameToAnotherTextureAndContext) {
    constexpr int kW = 64, kH = 32;
    android::BufferQueue::createBufferQueue(nullptr, nullptr);  // no ends: nothing happens
    GlTestContext gl(kW, kH);
    ASSERT_TRUE(gl.ok());
    sp<android::IGraphicBufferProducer> producer;
    sp<android::IGraphicBufferConsumer> consumer;
    android::BufferQueue::createBufferQueue(&producer, &consumer);
    // This constructor takes no texture name, so the consumer starts detached and both latching
    // and detaching are refused until attachToContext.
    sp<android::GLConsumer> c = new android::GLConsumer(consumer, GL_TEXTURE_EXTERNAL_OES, true, false);
    c->setDefaultBufferSize(kW, kH);
    EXPECT_EQ(android::INVALID_OPERATION, c->updateTexImage());  // detached
    EXPECT_EQ(android::INVALID_OPERATION, c->detachFromContext());
    GLuint tex = 0;
    glGenTextures(1, &tex);
    ASSERT_EQ(android::OK, c->attachToContext(tex));
    EXPECT_EQ(android::INVALID_OPERATION, c->attachToContext(tex));
    vexhost::CameraFeeder feeder(producer);
    const std::vector<uint8_t> nv21 = makeNv21(kW, kH, kQuadrants);
    ASSERT_EQ(android::OK, feeder.push(nv21.data(), nv21.size(), 1));
    ASSERT_EQ(android::OK, c->updateTexImage());
    // Detaching gives up the texture but keeps frame 1 as the current frame, which the second
    // context relies on.
    ASSERT_EQ(android::OK, c->detachFromContext());

    // The current frame shows in a new texture of a second context on another thread.
    std::thread other([&] {
        GlTestContext gl2(kW, kH);
        // A failed ASSERT in here returns from the lambda only, so the join below is still
        // reached.
        ASSERT_TRUE(gl2.ok());
        // Frame 2 is queued before attaching, so the check for frame 1 proves that attaching shows
        // the kept frame and does not take the next one from the queue.
        EXPECT_EQ(android::OK, feeder.push(nv21.data(), nv21.size(), 2));
        GLuint tex2 = 0;
        glGenTextures(1, &tex2);
        ASSERT_EQ(android::OK, c->attachToContext(tex2));
        ASSERT_EQ(1u, c->getFrameNumber());
        gl2.drawExternal();
        std::vector<uint8_t> px = GlTestContext::read(kW, kH);
        // Pixel (8, 4) starts at byte (4 * 64 + 8) * 4 = 1056, inside the picture's top-left
        // quadrant.
        expectColour(px.data() + (4 * kW + 8) * 4, yuvToRgb(200, 128, 128), 3, "attached, frame 1");
        ASSERT_EQ(android::OK, c->updateTexImage());
        EXPECT_EQ(2u, c->getFrameNumber());
        // Must happen while gl2 is still current, as its destructor takes the context away at the
        // end of the lambda.
        ASSERT_EQ(android::OK, c->detachFromContext());
    });
    other.join();
    // Detaching in one context and latching in another without attaching is refused.
    EXPECT_EQ(android::INVALID_OPERATION, c->updateTexImage());
}

TEST(CameraFramesLatch, WindowSizeIsConsumerDefaultEvenAfterProducerAsksForOnePixel) {
    sp<android::IGraphicBufferProducer> producer;
    sp<android::IGraphicBufferConsumer> consumer;
    android::BufferQueue::createBufferQueue(&producer, &consumer);
    sp<ANativeWindow> window = new android::Surface(producer, false);

    // No default size: the producer's own size, 1 x 1 before it asks for one.
    EXPECT_EQ(1, ANativeWindow_getWidth(window.get()));
    ASSERT_EQ(0, native_window_set_buffers_dimensions(window.get(), 320, 240));
    EXPECT_EQ(320, ANativeWindow_getWidth(window.get()));
    EXPECT_EQ(240, ANativeWindow_getHeight(window.get()));

    // A default size wins, also over a 1 x 1 request, and the dequeued buffers have it.
    ASSERT_EQ(android::OK, consumer->setDefaultBufferSize(1920, 1080));
    ASSERT_EQ(0, native_window_set_buffers_dimensions(window.get(), 1, 1));
    EXPECT_EQ(1920, ANativeWindow_getWidth(window.get()));
    EXPECT_EQ(1080, ANativeWindow_getHeight(window.get()));
    ANativeWindowBuffer* buffer = nullptr;
    ASSERT_EQ(0, window->dequeueBuffer(window.get(), &buffer, nullptr));
    EXPECT_EQ(1920, buffer->width);
    EXPECT_EQ(1080, buffer->height);
    EXPECT_EQ(1920, buffer->stride);
    // Returns the buffer without queuing a frame; -1 means there is no fence to wait for.
    EXPECT_EQ(0, window->cancelBuffer(window.get(), buffer, -1));
    ASSERT_EQ(0, native_window_set_buffers_format(window.get(), HAL_PIXEL_FORMAT_YCrCb_420_SP));
    EXPECT_EQ(HAL_PIXEL_FORMAT_YCrCb_420_SP, ANativeWindow_getFormat(window.get()));
    EXPECT_EQ(android::BAD_VALUE, native_window_set_buffers_dimensions(window.get(), 0, 5));
}

TEST(CameraFramesLatch, FastProducerNeverBlocksAndOldestFramesAreDropped) {
    constexpr int kW = 32, kH = 16;
    GlTestContext gl(kW, kH);
    ASSERT_TRUE(gl.ok());
    CameraQueue q(kW, kH);
    vexhost::CameraFeeder feeder(q.producer);
    constexpr int kPushed = 8;
    for (int i = 1; i <= kPushed; ++i) {
        // Each frame is a flat grey of its own level, 20 for the first up to 160 for the eighth,
        // so a pixel tells which frame was latched.
        Quadrants flat = {{{i * 20, 128, 128}, {i * 20, 128, 128}, {i * 20, 128, 128}, {i * 20, 128, 128}}};
        const std::vector<uint8_t> nv21 = makeNv21(kW, kH, flat);
        ASSERT_EQ(android::OK, feeder.push(nv21.data(), nv21.size(), i));
    }
    ASSERT_TRUE(q.listener->waitFor(kPushed));
    {
        std::lock_guard<std::mutex> l(q.listener->lock);
        // Nothing is latched while pushing, so whatever exceeds the queue's limit is replaced.
        // Were the limit 3, frames 1 to 5 would go and 6 to 8 remain.
        EXPECT_EQ(kPushed - android::BufferQueue::kMaxQueuedFrames, q.listener->replaced);
        EXPECT_EQ(static_cast<uint64_t>(kPushed), q.listener->lastFrame);
        // Every available notice ran on one thread, and the next check shows it is not the thread
        // that pushed.
        ASSERT_EQ(1u, q.listener->threads.size());
        EXPECT_EQ(0u, q.listener->threads.count(std::this_thread::get_id()));
    }
    // One frame per latch, oldest kept first.
    for (int i = kPushed - android::BufferQueue::kMaxQueuedFrames + 1; i <= kPushed; ++i) {
        ASSERT_EQ(android::OK, q.glConsumer->updateTexImage());
        EXPECT_EQ(static_cast<uint64_t>(i), q.glConsumer->getFrameNumber());
        EXPECT_EQ(i, q.glConsumer->getTimestamp());
        gl.drawExternal();
        std::vector<uint8_t> px = GlTestContext::read(kW, kH);
        // With neutral chroma red equals luma, so frame 8 reads about 160. Levels are 20 apart and
        // the tolerance is 2, so a neighbouring frame cannot pass.
        EXPECT_NEAR(i * 20, px[(8 * kW + 8) * 4], 2) << "frame " << i;
    }
}

TEST(CameraFramesLatch, FeederRefusesPicturesOfTheWrongSize) {
    sp<android::IGraphicBufferProducer> producer;
    sp<android::IGraphicBufferConsumer> consumer;
    android::BufferQueue::createBufferQueue(&producer, &consumer);
    vexhost::CameraFeeder feeder(producer);
    // 15 x 9 gives 135 luma bytes, and 8 x 5 chroma pairs give 80, making 215 in all.
    std::vector<uint8_t> nv21(15 * 9 + 8 * 5 * 2);
    EXPECT_EQ(android::BAD_VALUE, feeder.push(nv21.data(), nv21.size(), 0));  // no default size yet
    consumer->setDefaultBufferSize(15, 9);                                    // odd: chroma rounds up
    EXPECT_EQ(android::OK, feeder.push(nv21.data(), nv21.size(), 0));
    // One byte short, 214 instead of 215, is enough to be refused.
    EXPECT_EQ(android::BAD_VALUE, feeder.push(nv21.data(), nv21.size() - 1, 0));
    EXPECT_EQ(android::BAD_VALUE, feeder.push(nullptr, nv21.size(), 0));
    consumer = nullptr;  // the consumer end gone
    EXPECT_EQ(android::NO_INIT, feeder.push(nv21.data(), nv21.size(), 0));
}

}  // namespace
