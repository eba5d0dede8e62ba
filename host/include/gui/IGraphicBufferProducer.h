// The producer end of a buffer queue: hands out buffers to fill and takes them back as frames. It never
// blocks: when the consumer falls behind, the queue drops its oldest unread frame. Once the consumer is
// gone every operation returns NO_INIT (-19). Any thread; one producer at a time fills a given buffer.
#pragma once
#include <stdint.h>

#include <system/window.h>
#include <ui/GraphicBuffer.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

namespace android {

class IGraphicBufferProducer : public virtual RefBase {
  public:
    enum { BUFFER_NEEDS_REALLOCATION = 0x1 };

    struct QueueBufferInput {
        int64_t timestamp = 0;  // nanoseconds
        bool isAutoTimestamp = true;
        android_native_rect_t crop = {0, 0, 0, 0};
        int scalingMode = 0;
        uint32_t transform = 0;
        uint32_t stickyTransform = 0;
    };
    struct QueueBufferOutput {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t transformHint = 0;
        uint32_t numPendingBuffers = 0;
        uint64_t nextFrameNumber = 0;
    };

    // The buffer in a slot that dequeueBuffer handed out.
    virtual status_t requestBuffer(int slot, sp<GraphicBuffer>* buffer) = 0;
    // How many buffers the producer may hold at once (1..32); BAD_VALUE outside.
    virtual status_t setMaxDequeuedBufferCount(int count) = 0;
    // A free slot holding a buffer of width x height (0 x 0: the consumer's default size, 1 x 1 when it has
    // none), format (0: the consumer's default) and usage. Returns 0 or BUFFER_NEEDS_REALLOCATION (call
    // requestBuffer), NO_INIT once the consumer is gone, WOULD_BLOCK when the producer holds too many.
    virtual status_t dequeueBuffer(int* slot, uint32_t width, uint32_t height, PixelFormat format, uint64_t usage) = 0;
    // Queues a dequeued slot as the next frame. BAD_VALUE for a slot that is not dequeued.
    virtual status_t queueBuffer(int slot, const QueueBufferInput& input, QueueBufferOutput* output) = 0;
    virtual status_t cancelBuffer(int slot) = 0;
    // NATIVE_WINDOW_* queries of the queue (default size, format, usage bits); NO_INIT once the consumer is
    // gone, BAD_VALUE for an unknown query. The default size reads 0 x 0 while none was set.
    virtual int query(int what, int* value) = 0;
    // One producer API (NATIVE_WINDOW_API_*) at a time: BAD_VALUE when another is connected or api is not
    // the connected one.
    virtual status_t connect(int api, QueueBufferOutput* output) = 0;
    virtual status_t disconnect(int api) = 0;

  protected:
    ~IGraphicBufferProducer() override = default;
};

}  // namespace android
