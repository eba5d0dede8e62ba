// Feeds camera frames into a buffer queue: each push fills one buffer of the consumer's default size
// with an NV21 picture and queues it. Never blocks (the queue drops its oldest unread frame). Any thread,
// one push at a time.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <gui/IGraphicBufferProducer.h>
#include <utils/Errors.h>
#include <utils/Mutex.h>

namespace vexhost {

class CameraFeeder {
  public:
    explicit CameraFeeder(const android::sp<android::IGraphicBufferProducer>& producer);

    // nv21: w*h luma bytes, then ceil(w/2)*ceil(h/2) interleaved Cr/Cb pairs, for the consumer's default
    // size w x h. BAD_VALUE for a null picture, a size that does not match or a consumer without a default
    // size; NO_INIT once the consumer is gone.
    android::status_t push(const uint8_t* nv21, size_t size, int64_t timestampNs);

  private:
    const android::sp<android::IGraphicBufferProducer> mProducer;
    android::Mutex mMutex;
};

}  // namespace vexhost
