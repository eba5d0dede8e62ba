// One frame of a buffer queue as the consumer receives it. Plain value; any thread.
#pragma once
#include <stdint.h>

#include <system/window.h>
#include <ui/GraphicBuffer.h>
#include <utils/StrongPointer.h>

namespace android {

class BufferItem {
  public:
    enum { INVALID_BUFFER_SLOT = -1 };

    sp<GraphicBuffer> mGraphicBuffer;
    int mSlot = INVALID_BUFFER_SLOT;
    uint64_t mFrameNumber = 0;  // 1 for the first frame queued
    int64_t mTimestamp = 0;     // nanoseconds, as the producer set it (or the queueing time)
    bool mIsAutoTimestamp = false;
    android_native_rect_t mCrop = {0, 0, 0, 0};
    uint32_t mTransform = 0;
    uint32_t mScalingMode = 0;
};

}  // namespace android
