// The consumer end of a buffer queue. Frames reach the consumer's listener once per queued frame on the
// queue's own callback thread; dropping the consumer (or consumerDisconnect) abandons the queue: its
// producers then get NO_INIT. Any thread.
#pragma once
#include <stdint.h>

#include <gui/BufferItem.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/StrongPointer.h>
#include <utils/Timers.h>

namespace android {

// Told of frames on the queue's callback thread; the queue holds it weakly.
class IConsumerListener : public virtual RefBase {
  public:
    virtual void onFrameAvailable(const BufferItem& item) = 0;
    // An unread frame was dropped to make room; item is the dropped frame (its buffer is already free).
    virtual void onFrameReplaced(const BufferItem& item) {}

  protected:
    ~IConsumerListener() override = default;
};

class IGraphicBufferConsumer : public virtual RefBase {
  public:
    enum { STALE_BUFFER_SLOT = 1, NO_BUFFER_AVAILABLE = 2, PRESENT_LATER = 3 };

    // The oldest unread frame; NO_BUFFER_AVAILABLE when there is none, NO_INIT after abandonment.
    virtual status_t acquireBuffer(BufferItem* item, nsecs_t presentWhen) = 0;
    // Gives an acquired frame's buffer back to the producers. BAD_VALUE for a slot that is not acquired.
    virtual status_t releaseBuffer(int slot, uint64_t frameNumber) = 0;
    virtual status_t consumerConnect(const sp<IConsumerListener>& listener, bool controlledByApp) = 0;
    virtual status_t consumerDisconnect() = 0;
    // The size of buffers dequeued without a size, and of the window's size queries.
    virtual status_t setDefaultBufferSize(uint32_t width, uint32_t height) = 0;
    virtual status_t setDefaultBufferFormat(PixelFormat format) = 0;
    virtual status_t setConsumerUsageBits(uint64_t usage) = 0;

  protected:
    ~IGraphicBufferConsumer() override = default;
};

}  // namespace android
