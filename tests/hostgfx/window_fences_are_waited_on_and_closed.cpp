// The fences of window buffers are real descriptors: a dequeue hands one out for its caller to wait on
// and close, a fence given back with a buffer is the window's, and a swap waits for its buffer's fence
// before it writes the frame.
#include <errno.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <future>
#include <thread>

#include <gtest/gtest.h>

#include <android/native_window.h>
#include <gui/BufferItem.h>
#include <gui/BufferQueue.h>
#include <gui/Surface.h>
#include <hardware/gralloc.h>
#include <sync/sync.h>
#include <vexhost/Screen.h>
#include <vexhost/TestHooks.h>

#include "GlTestContext.h"
#include "support/Fences.h"

using android::sp;
using namespace hostgfx;

namespace {

// A queue with a CPU window over its producer, buffers of 16 x 8.
struct Queue {
    // The size is set before the first dequeue, so the buffers handed out are 16 x 8 and not of a
    // default size.
    Queue() {
        android::BufferQueue::createBufferQueue(&producer, &consumer);
        window = new android::Surface(producer, false);
        EXPECT_EQ(0, native_window_set_buffers_dimensions(window.get(), 16, 8));
    }
    // The fence pointer goes straight through, so nullptr reaches the window as "no fence wanted".
    // The buffer is only on loan: it has to go back through queueBuffer or cancelBuffer.
    ANativeWindowBuffer* dequeue(int* fence) {
        ANativeWindowBuffer* buffer = nullptr;
        EXPECT_EQ(0, window->dequeueBuffer(window.get(), &buffer, fence));
        return buffer;
    }
    // Looks without blocking and consumes what it finds: the frame is acquired and released at
    // once, so a second call returns true only if another frame has been queued.
    bool hasFrame() {
        android::BufferItem item;
        if (consumer->acquireBuffer(&item, 0) != android::OK) return false;
        consumer->releaseBuffer(item.mSlot, item.mFrameNumber);
        return true;
    }
    sp<android::IGraphicBufferProducer> producer;
    sp<android::IGraphicBufferConsumer> consumer;
    sp<ANativeWindow> window;
};

// A timeout of 0 makes this a poll. Any failure of sync_wait, an invalid descriptor included, also
// reads as not signalled.
bool signalled(int fence) {
    return sync_wait(fence, 0) == 0;
}
// Adds one to the eventfd's counter, which makes it readable. Descriptors made with dup share that
// counter, so signalling one signals them all.
void signal(int eventFd) {
    const uint64_t one = 1;
    ASSERT_EQ(static_cast<ssize_t>(sizeof(one)), write(eventFd, &one, sizeof(one)));
}

TEST(WindowFences, SyncWaitTellsSignalledFromPendingAndNoFence) {
    const int fence = eventfd(0, EFD_CLOEXEC);
    ASSERT_GE(fence, 0);
    errno = 0;
    // The counter is 0, so the poll times out at once. errno was cleared first so that an older
    // value cannot pass for ETIME.
    EXPECT_EQ(-1, sync_wait(fence, 0));
    EXPECT_EQ(ETIME, errno);
    signal(fence);
    EXPECT_EQ(0, sync_wait(fence, 0));
    // A timeout of -1 waits without limit: this would hang if the wait before it had used up the
    // counter.
    EXPECT_EQ(0, sync_wait(fence, -1));  // a signalled fence stays signalled
    close(fence);
    errno = 0;
    EXPECT_EQ(-1, sync_wait(-1, 0));
    EXPECT_EQ(EINVAL, errno);
}

TEST(WindowFences, ADequeueHandsOutASignalledFenceThatTheCallerOwns) {
    Queue q;
    // Counted once the queue exists, so that only descriptors opened from here on make a
    // difference.
    const int before = support::openFences();
    int fence = -1;
    ANativeWindowBuffer* buffer = q.dequeue(&fence);
    ASSERT_NE(nullptr, buffer);
    ASSERT_GE(fence, 0);
    EXPECT_TRUE(signalled(fence));
    // The one extra descriptor is the caller's; had the window kept a copy open as well, the count
    // would be higher.
    EXPECT_EQ(before + 1, support::openFences());
    close(fence);
    EXPECT_EQ(0, q.window->cancelBuffer(q.window.get(), buffer, -1));
    // A caller that asks for no fence gets none.
    buffer = q.dequeue(nullptr);
    EXPECT_EQ(before, support::openFences());
    EXPECT_EQ(0, q.window->cancelBuffer(q.window.get(), buffer, -1));
}

TEST(WindowFences, FencesGivenBackWithABufferAreClosedByTheWindowEvenWhenRefused) {
    Queue q;
    const int before = support::openFences();
    ANativeWindowBuffer* buffer = q.dequeue(nullptr);
    // An initial count of 1 makes the fence signalled from the start, so queueing need not wait.
    // The test keeps no copy of the descriptor because the call takes it over.
    EXPECT_EQ(0, q.window->queueBuffer(q.window.get(), buffer, eventfd(1, EFD_CLOEXEC)));
    EXPECT_TRUE(q.hasFrame());
    EXPECT_EQ(before, support::openFences()) << "a queued fence stays open";

    // A buffer the window never handed out is refused, and its fence is closed all the same.
    EXPECT_EQ(android::BAD_VALUE, q.window->queueBuffer(q.window.get(), buffer, eventfd(1, EFD_CLOEXEC)));
    // This fence is pending and nothing will ever signal it, so the refusal must come without an
    // endless wait.
    EXPECT_EQ(android::BAD_VALUE, q.window->cancelBuffer(q.window.get(), buffer, eventfd(0, EFD_CLOEXEC)));
    EXPECT_EQ(before, support::openFences()) << "a refused buffer's fence stays open";
}

TEST(WindowFences, ABufferCancelledWithAPendingFenceComesBackWithIt) {
    Queue q;
    const int before = support::openFences();
    ANativeWindowBuffer* buffer = q.dequeue(nullptr);
    const int mine = eventfd(0, EFD_CLOEXEC);
    // The window gets a duplicate to own and close, while the test keeps its own descriptor to
    // signal the shared counter later.
    ASSERT_EQ(0, q.window->cancelBuffer(q.window.get(), buffer, dup(mine)));
    int fence = -1;
    // It must be the same buffer, since the pending fence belongs to that one.
    ASSERT_EQ(buffer, q.dequeue(&fence));
    ASSERT_GE(fence, 0);
    EXPECT_FALSE(signalled(fence)) << "the buffer is still in use";
    signal(mine);
    EXPECT_TRUE(signalled(fence));
    close(fence);
    close(mine);
    EXPECT_EQ(0, q.window->cancelBuffer(q.window.get(), buffer, -1));
    EXPECT_EQ(before, support::openFences());
}

TEST(WindowFences, AQueuedFrameReachesTheConsumerOnlyOnceItsFenceSignals) {
    Queue q;
    ANativeWindowBuffer* buffer = q.dequeue(nullptr);
    const int mine = eventfd(0, EFD_CLOEXEC);
    // The hook recognises the wait by this descriptor number and ignores waits on other fences.
    const int given = dup(mine);
    std::promise<void> waitStarted;
    vexhost::setFenceHooks(nullptr, [&](int fd) {
        if (fd == given) waitStarted.set_value();
    });
    // Queueing blocks until the fence signals, so it needs a thread of its own. Without
    // launch::async the call could be deferred until get(), and the wait for waitStarted would
    // never end.
    auto queued = std::async(std::launch::async, [&] { return q.window->queueBuffer(q.window.get(), buffer, given); });
    waitStarted.get_future().wait();
    // The wait has begun and cannot end before mine is signalled, so this check does not depend on
    // timing.
    EXPECT_FALSE(q.hasFrame()) << "the frame was queued before its fence signalled";
    signal(mine);
    EXPECT_EQ(0, queued.get());
    // Removed only after the queueing call has returned, because the hook refers to locals of this
    // test.
    vexhost::setFenceHooks(nullptr, nullptr);
    EXPECT_TRUE(q.hasFrame());
    close(mine);
}

TEST(WindowFences, ASwapWritesItsFrameOnlyOnceTheBufferFenceSignalsAndClosesIt) {
    constexpr int kW = 24, kH = 16;
    constexpr int kSwaps = 12;
    GlTestContext gl(4, 4);
    ASSERT_TRUE(gl.ok());
    vexhost::Screen screen(kW, kH);
    sp<ANativeWindow> window = screen.surface();
    EGLSurface s = gl.windowSurface(window.get());
    ASSERT_NE(EGL_NO_SURFACE, s);
    ASSERT_EQ(EGL_TRUE, gl.makeCurrentOn(s, kW, kH));
    const int before = support::openFences();

    int grey = 0;  // the level of the frame being swapped
    int written = 0;
    {
        support::HeldFences fences([](const ANativeWindowBuffer&) { return true; },
                                   [&](const ANativeWindowBuffer& b) {
                                       sp<android::GraphicBuffer> gb =
                                           android::GraphicBuffer::from(const_cast<ANativeWindowBuffer*>(&b));
                                       void* pixels = nullptr;
                                       ASSERT_EQ(android::OK, gb->lock(GRALLOC_USAGE_SW_READ_OFTEN, &pixels));
                                       // Finding the current level in the first byte means that
                                       // the swap wrote its pixels too early. The levels run 40,
                                       // 50, up to 150 without repeating, so an older frame left
                                       // in a reused buffer cannot match.
                                       written += static_cast<const uint8_t*>(pixels)[0] == grey;
                                       gb->unlock();
                                   });
        for (int i = 0; i < kSwaps; ++i) {
            grey = 40 + 10 * i;
            glClearColor(grey / 255.0f, grey / 255.0f, grey / 255.0f, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            ASSERT_EQ(EGL_TRUE, eglSwapBuffers(gl.display(), s));
        }
        // Without held fences the count of early writes would be 0 too and prove nothing, so all
        // 12 swaps must have met one and waited on it.
        EXPECT_EQ(kSwaps, fences.held());
        EXPECT_EQ(kSwaps, fences.waitedOn());
    }
    EXPECT_EQ(0, written) << "frames were written before their buffer's fence signalled";
    EXPECT_EQ(before, support::openFences()) << "swaps left fences open";
    vexhost::ScreenFrame frame;
    // Earlier frames may still be queued or may have been dropped, so frames are read until the
    // last level, 150, turns up, in at most 12 reads.
    for (int i = 0; i < kSwaps && screen.nextFrame(5000, &frame) && frame.rgba[0] != grey; ++i) {
    }
    expectColour(frame.rgba.data(), {grey, grey, grey}, 0, "the last frame");
    EXPECT_EQ(EGL_TRUE, gl.destroyWindowSurface(s));
}

}  // namespace
