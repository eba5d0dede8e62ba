// A window buffer is handed to the CPU only once its fence has signalled, with the fence closed; a
// buffer whose fence does not signal in time goes back to the window with its fence.
#include <sys/eventfd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <gui/BufferQueue.h>
#include <gui/Surface.h>
#include <sync/sync.h>

#include "platform/Status.h"
#include "platform/window/WindowBuffers.h"
#include "support/Fences.h"

namespace {

struct Window {
    Window() {
        android::BufferQueue::createBufferQueue(&producer, &consumer);
        window = new android::Surface(producer, false);
        EXPECT_EQ(0, native_window_set_buffers_dimensions(window.get(), 16, 8));
    }
    android::sp<android::IGraphicBufferProducer> producer;
    android::sp<android::IGraphicBufferConsumer> consumer;
    android::sp<ANativeWindow> window;
};

TEST(BuffersForTheCpu, ASignalledFenceIsClosedAndTheBufferHandedOut) {
    Window w;
    const int before = support::openFences();
    for (int i = 0; i < 5; ++i) {
        ANativeWindowBuffer* buffer = nullptr;
        ASSERT_EQ(kOk, dequeueBufferForCpu(w.window.get(), &buffer));
        ASSERT_NE(nullptr, buffer);
        EXPECT_EQ(before, support::openFences());
        EXPECT_EQ(0, w.window->cancelBuffer(w.window.get(), buffer, -1));
    }
}

TEST(BuffersForTheCpu, ABufferWhoseFenceStaysPendingGoesBackWithIt) {
    Window w;
    const int before = support::openFences();
    ANativeWindowBuffer* busy = nullptr;
    ASSERT_EQ(0, w.window->dequeueBuffer(w.window.get(), &busy, nullptr));
    const int mine = eventfd(0, EFD_CLOEXEC);
    ASSERT_EQ(0, w.window->cancelBuffer(w.window.get(), busy, dup(mine)));  // still read elsewhere

    ANativeWindowBuffer* buffer = busy;
    EXPECT_EQ(kErrorIncomplete, dequeueBufferForCpu(w.window.get(), &buffer, 0));
    EXPECT_EQ(nullptr, buffer);
    // The buffer is back in the window, and so is its fence: the next dequeue gets both.
    int fence = -1;
    ASSERT_EQ(0, w.window->dequeueBuffer(w.window.get(), &buffer, &fence));
    EXPECT_EQ(busy, buffer);
    ASSERT_GE(fence, 0);
    EXPECT_NE(0, sync_wait(fence, 0));
    const uint64_t one = 1;
    ASSERT_EQ(static_cast<ssize_t>(sizeof(one)), write(mine, &one, sizeof(one)));
    EXPECT_EQ(0, sync_wait(fence, 0));
    close(fence);
    close(mine);
    EXPECT_EQ(0, w.window->cancelBuffer(w.window.get(), buffer, -1));
    EXPECT_EQ(before, support::openFences());
}

TEST(BuffersForTheCpu, AWindowThatHandsOutNothingGivesItsStatus) {
    Window w;
    w.consumer = nullptr;  // the consumer end gone
    ANativeWindowBuffer* buffer = nullptr;
    EXPECT_EQ(android::NO_INIT, dequeueBufferForCpu(w.window.get(), &buffer));
    EXPECT_EQ(nullptr, buffer);
    EXPECT_EQ(kErrorBadArgument, dequeueBufferForCpu(nullptr, &buffer));
}

}  // namespace
