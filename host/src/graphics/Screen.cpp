/*
 * Offers a window to draw into and keeps what arrives as RGBA frames for a reader to collect. A
 * queued buffer reaches onFrameAvailable(), which copies its pixels, returns the buffer to the
 * queue and appends the copy to a bounded list; nextFrame() waits on that list and takes the
 * oldest. One mutex guards the list, the drop count, the surface and the closed flag. After
 * close(), waiting readers return without a frame and later arrivals are discarded.
 */
#include "vexhost/Screen.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include <gui/BufferQueue.h>
#include <gui/Surface.h>
#include <hardware/gralloc.h>

#include "BufferLayout.h"

namespace vexhost {

using android::sp;

// Takes every frame off the queue on the queue's callback thread and keeps an RGBA copy.
class Screen::Receiver : public android::IConsumerListener {
  public:
    Receiver(int width, int height) {
        android::BufferQueue::createBufferQueue(&mProducer, &mConsumer);
        mConsumer->setDefaultBufferSize(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
        mConsumer->setDefaultBufferFormat(HAL_PIXEL_FORMAT_RGBA_8888);
        mConsumer->setConsumerUsageBits(GRALLOC_USAGE_SW_READ_OFTEN);
        mSurface = new android::Surface(mProducer, false);
    }

    // Connecting takes a strong reference to this object. In the constructor no sp holds it yet,
    // so dropping a temporary one would delete it.
    void onFirstRef() override { mConsumer->consumerConnect(this, false); }

    void onFrameAvailable(const android::BufferItem&) override {
        android::BufferItem item;
        if (mConsumer->acquireBuffer(&item, 0) != android::OK) return;
        ScreenFrame frame;
        // The size comes from the buffer itself, since a producer can ask for one other than the
        // default.
        const vexgfx::BufferLayout layout = vexgfx::layoutOf(*item.mGraphicBuffer);
        frame.width = layout.width;
        frame.height = layout.height;
        frame.timestampNs = item.mTimestamp;
        frame.rgba.resize(static_cast<size_t>(layout.width) * layout.height * 4);
        void* pixels = nullptr;
        if (item.mGraphicBuffer->lock(GRALLOC_USAGE_SW_READ_OFTEN, &pixels) == android::OK) {
            vexgfx::toRgba(layout, static_cast<const uint8_t*>(pixels), frame.rgba.data());
            item.mGraphicBuffer->unlock();
        }
        // The copy is finished, so the buffer goes back before mLock is taken, even if the screen
        // turns out to be closed.
        mConsumer->releaseBuffer(item.mSlot, item.mFrameNumber);
        std::lock_guard<std::mutex> l(mLock);
        if (mClosed) return;
        mFrames.push_back(std::move(frame));
        while (mFrames.size() > kKeptFrames) {
            mFrames.pop_front();
            mDropped++;
        }
        mCond.notify_all();
    }

    // The queue dropped a frame before it reached this screen.
    void onFrameReplaced(const android::BufferItem&) override {
        std::lock_guard<std::mutex> l(mLock);
        mDropped++;
    }

    bool next(int64_t timeoutMs, ScreenFrame* frame) {
        std::unique_lock<std::mutex> l(mLock);
        // A negative timeout counts as zero, which makes the call a poll.
        mCond.wait_for(l, std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0),
                       [this] { return mClosed || !mFrames.empty(); });
        if (mClosed || mFrames.empty()) return false;
        // With a null frame the oldest picture is still removed, just not delivered.
        if (frame) *frame = std::move(mFrames.front());
        mFrames.pop_front();
        return true;
    }

    void close() {
        {
            std::lock_guard<std::mutex> l(mLock);
            if (mClosed) return;
            mClosed = true;
            mFrames.clear();
            mSurface = nullptr;
            mCond.notify_all();
        }
        // Called with mLock released, because the listener callbacks take that mutex.
        mConsumer->consumerDisconnect();
    }

    sp<ANativeWindow> surface() const {
        std::lock_guard<std::mutex> l(mLock);
        return mSurface;
    }

    int dropped() const {
        std::lock_guard<std::mutex> l(mLock);
        return mDropped;
    }

  private:
    sp<android::IGraphicBufferProducer> mProducer;
    sp<android::IGraphicBufferConsumer> mConsumer;
    mutable std::mutex mLock;
    std::condition_variable mCond;
    std::deque<ScreenFrame> mFrames;
    sp<ANativeWindow> mSurface;
    int mDropped = 0;
    bool mClosed = false;
};

// Sizes below 1 become 1: Screen(0, 720) gets default buffers of 1 by 720.
Screen::Screen(int width, int height) : mReceiver(new Receiver(width > 0 ? width : 1, height > 0 ? height : 1)) {}

Screen::~Screen() {
    close();
}

sp<ANativeWindow> Screen::surface() const {
    return mReceiver->surface();
}

bool Screen::nextFrame(int64_t timeoutMs, ScreenFrame* frame) {
    return mReceiver->next(timeoutMs, frame);
}

int Screen::droppedFrames() const {
    return mReceiver->dropped();
}

void Screen::close() {
    mReceiver->close();
}

}  // namespace vexhost
