/*
 * Copies one NV21 camera frame from memory into a buffer dequeued from the producer, then queues
 * it with the caller's timestamp. The producer's default size decides which frame size is
 * accepted, and one mutex is held for the whole push, so frames go through one at a time.
 */
#include "vexhost/CameraFeeder.h"

#include <string.h>

#include <hardware/gralloc.h>
#include <system/graphics.h>
#include <ui/GraphicBuffer.h>

namespace vexhost {

using android::status_t;

CameraFeeder::CameraFeeder(const android::sp<android::IGraphicBufferProducer>& producer) : mProducer(producer) {}

status_t CameraFeeder::push(const uint8_t* nv21, size_t size, int64_t timestampNs) {
    if (!nv21 || !mProducer) return android::BAD_VALUE;
    android::AutoMutex l(mMutex);
    int w = 0, h = 0;
    status_t status = mProducer->query(NATIVE_WINDOW_DEFAULT_WIDTH, &w);
    if (status == android::OK) status = mProducer->query(NATIVE_WINDOW_DEFAULT_HEIGHT, &h);
    if (status != android::OK) return status;
    if (w <= 0 || h <= 0) return android::BAD_VALUE;
    const size_t cw = static_cast<size_t>((w + 1) / 2);
    const size_t ch = static_cast<size_t>((h + 1) / 2);
    const size_t luma = static_cast<size_t>(w) * h;
    // Chroma dimensions round up for odd sizes: 5x3 gives 15 luma bytes plus 2 * 3 * 2 chroma
    // bytes, so 27 in all.
    if (size != luma + 2 * cw * ch) return android::BAD_VALUE;

    int slot = -1;
    status = mProducer->dequeueBuffer(&slot, static_cast<uint32_t>(w), static_cast<uint32_t>(h),
                                      HAL_PIXEL_FORMAT_YCrCb_420_SP,
                                      GRALLOC_USAGE_SW_WRITE_OFTEN | GRALLOC_USAGE_HW_CAMERA_WRITE);
    // Positive results are flags, such as a needed reallocation, and not errors.
    if (status < 0) return status;
    android::sp<android::GraphicBuffer> buffer;
    status = mProducer->requestBuffer(slot, &buffer);
    if (status != android::OK) return status;
    android_ycbcr planes;
    status = buffer->lockYCbCr(GRALLOC_USAGE_SW_WRITE_OFTEN, &planes);
    if (status != android::OK) {
        mProducer->cancelBuffer(slot);
        return status;
    }
    uint8_t* y = static_cast<uint8_t*>(planes.y);
    uint8_t* vu = static_cast<uint8_t*>(planes.cr);
    // Source rows are packed, while the buffer's rows may be padded, hence a copy per row.
    for (int row = 0; row < h; ++row) memcpy(y + row * planes.ystride, nv21 + static_cast<size_t>(row) * w, w);
    // NV21 stores V before U, so the interleaved plane starts at cr.
    for (size_t row = 0; row < ch; ++row) memcpy(vu + row * planes.cstride, nv21 + luma + row * cw * 2, cw * 2);
    // CPU access ends before the consumer can receive the buffer.
    buffer->unlock();
    android::IGraphicBufferProducer::QueueBufferInput input;
    input.timestamp = timestampNs;
    input.isAutoTimestamp = false;
    return mProducer->queueBuffer(slot, input, nullptr);
}

}  // namespace vexhost
