// Makes buffer queues: a producer end and a consumer end over one set of buffers. Each queue keeps up to
// kMaxQueuedFrames unread frames and drops the oldest beyond that; it has one callback thread of its own.
#pragma once
#include <gui/IGraphicBufferConsumer.h>
#include <gui/IGraphicBufferProducer.h>

namespace android {

class BufferQueue {
  public:
    enum { NUM_BUFFER_SLOTS = 64, kMaxQueuedFrames = 3 };
    static void createBufferQueue(sp<IGraphicBufferProducer>* outProducer, sp<IGraphicBufferConsumer>* outConsumer,
                                  bool consumerIsSurfaceFlinger = false);

  private:
    BufferQueue() = delete;
};

}  // namespace android
