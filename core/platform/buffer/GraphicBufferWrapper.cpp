// Allocates a gralloc buffer and moves pictures between it and PxImage records on the CPU. A
// successful initialize comes first; release drops the buffer again. lockGraphicBuffer maps the
// pixels and describes them in a record, and setImageData and getImageData build on it and do the
// unlocking. Since buffer rows may be wider than the picture, pixel copies go through Planes,
// which gives each plane's offset and pitch: packedPlanes describes a tight record, bufferPlanes a
// locked buffer, and copyPlanes moves the data rows between the two.
#define LOG_TAG "VEXIMAGING"

#include "platform/buffer/GraphicBufferWrapper.h"

#include <algorithm>

#include <string.h>

#include <hardware/gralloc.h>
#include <log/log.h>
#include <system/graphics.h>

#include "platform/Status.h"
#include "platform/device/Platform.h"
#include "platform/image/PxImagePtr.h"

using android::GraphicBuffer;
using android::sp;

namespace {

// Indexed by the lock mode, so the order must follow the LOCK_MODE values.
constexpr uint32_t kLockUsage[] = {
    GRALLOC_USAGE_SW_READ_OFTEN,                                // LOCK_MODE_READ
    GRALLOC_USAGE_SW_WRITE_OFTEN,                               // LOCK_MODE_WRITE
    GRALLOC_USAGE_SW_READ_OFTEN | GRALLOC_USAGE_SW_WRITE_OFTEN  // LOCK_MODE_READ_WRITE
};
constexpr uint32_t kReadWriteUsage = GRALLOC_USAGE_SW_READ_OFTEN | GRALLOC_USAGE_SW_WRITE_OFTEN;

// A mode outside 0 to 2 gives 0, which asks for no CPU access.
uint32_t lockUsage(int mode) {
    return mode >= 0 && mode <= 2 ? kLockUsage[mode] : 0;
}

// Gralloc usage of a new buffer, before the device's own bits.
uint32_t allocationUsage(GraphicBufferWrapper::GRAPHIC_BUFFER_TYPE type) {
    switch (type) {
        case GraphicBufferWrapper::GRAPHIC_BUFFER_TYPE_TEXTURE:
            return GRALLOC_USAGE_HW_TEXTURE | kReadWriteUsage;  // 0x133
        case GraphicBufferWrapper::GRAPHIC_BUFFER_TYPE_RENDER:
            return GRALLOC_USAGE_HW_TEXTURE | GRALLOC_USAGE_HW_RENDER | kReadWriteUsage;  // 0x333
    }
    return 0;
}

struct HalFourcc {
    int hal;
    uint32_t fourcc;
};
// Two HAL formats lead to NV21, so the table can be read only from HAL format to fourcc. A format
// without an entry yields 0, which lockGraphicBuffer and readRows refuse.
const HalFourcc kHalFourccs[] = {
    {HAL_PIXEL_FORMAT_RGBA_8888, kPxFourccRGBA},   {HAL_PIXEL_FORMAT_YCrCb_420_SP, kPxFourccNV21},
    {HAL_PIXEL_FORMAT_VENDOR_NV21, kPxFourccNV21}, {HAL_PIXEL_FORMAT_VENDOR_NV12, kPxFourccNV12},
    {HAL_PIXEL_FORMAT_YV12, kPxFourccYV12},
};

uint32_t fourccForHal(int hal) {
    for (const HalFourcc& f : kHalFourccs) {
        if (f.hal == hal) return f.fourcc;
    }
    return 0;
}

bool isSemiPlanar(uint32_t fourcc) {
    return fourcc == kPxFourccNV21 || fourcc == kPxFourccNV12;
}

// Planes of a picture in memory: offsets in bytes from the luma (or only) plane, row pitches in bytes.
struct Planes {
    // Borrowed memory: a Planes value neither frees nor locks it.
    uint8_t* base = nullptr;
    size_t pitch = 0;         // luma or pixel rows
    size_t chromaOffset = 0;  // first chroma plane (NV21/NV12: the interleaved one; YV12: Cr)
    size_t chromaPitch = 0;
    size_t secondOffset = 0;  // YV12: Cb
};

// The rows of a w x h picture of fourcc that hold data, per plane: {rows, bytes per row}.
struct PlaneRows {
    int rows;
    size_t bytes;
};

// Tight planes of a record (its chroma offset, when set, places the chroma planes).
Planes packedPlanes(const PxImage& image) {
    const size_t w = static_cast<size_t>(image.width), h = static_cast<size_t>(image.height);
    const size_t cw = (w + 1) / 2, ch = (h + 1) / 2;
    Planes p;
    p.base = image.data;
    if (image.fourcc == kPxFourccRGBA || image.fourcc == kPxFourccBGRA) {
        p.pitch = w * 4;
        return p;
    }
    p.pitch = w;
    // Odd sizes round the chroma planes up. For a 5x3 YV12 record cw is 3 and ch is 2: chroma
    // starts at 15 with 3-byte rows, and the second plane at 15 + 6 = 21. For NV21 the chroma rows
    // are 6 bytes, and secondOffset is not used.
    p.chromaOffset = image.chromaOffset != 0 ? static_cast<size_t>(image.chromaOffset) : w * h;
    p.chromaPitch = isSemiPlanar(image.fourcc) ? cw * 2 : cw;
    p.secondOffset = p.chromaOffset + cw * ch;
    return p;
}

// Planes of a locked buffer at its stride (YV12 as the platform lays it out: chroma rows at half the
// stride rounded up to 16 bytes, Cr before Cb).
Planes bufferPlanes(uint8_t* base, uint32_t fourcc, int stride, int height, int64_t chromaOffset) {
    const size_t s = static_cast<size_t>(stride), ch = static_cast<size_t>((height + 1) / 2);
    Planes p;
    p.base = base;
    if (fourcc == kPxFourccRGBA) {
        p.pitch = s * 4;
        return p;
    }
    p.pitch = s;
    if (isSemiPlanar(fourcc)) {
        // Taken from the lock instead of being computed, because the allocator may leave extra
        // rows between luma and chroma.
        p.chromaOffset = static_cast<size_t>(chromaOffset);
        p.chromaPitch = s;
        return p;
    }
    // With stride 720 and height 480, half the stride is 360, rounded up to 368. The first chroma
    // plane starts at 720 x 480 = 345600 and the second at 345600 + 368 x 240 = 433920.
    p.chromaPitch = (s / 2 + 15) / 16 * 16;
    p.chromaOffset = s * static_cast<size_t>(height);
    p.secondOffset = p.chromaOffset + p.chromaPitch * ch;
    return p;
}

// Copies the data rows of a w x h picture of fourcc between two plane layouts; odd sizes round the
// chroma planes up.
void copyPlanes(const Planes& from, const Planes& to, uint32_t fourcc, int w, int h) {
    const size_t cw = static_cast<size_t>((w + 1) / 2);
    const int ch = (h + 1) / 2;
    const size_t rowBytes =
        fourcc == kPxFourccRGBA || fourcc == kPxFourccBGRA ? static_cast<size_t>(w) * 4 : static_cast<size_t>(w);
    // Copied row by row because the two pitches may differ; only the picture's own bytes move, and
    // padding at the row ends is neither read nor written. The two layouts must not overlap, as
    // memcpy requires.
    for (int y = 0; y < h; ++y) memcpy(to.base + y * to.pitch, from.base + y * from.pitch, rowBytes);
    if (fourcc == kPxFourccRGBA || fourcc == kPxFourccBGRA) return;
    const size_t chromaBytes = isSemiPlanar(fourcc) ? cw * 2 : cw;
    for (int y = 0; y < ch; ++y) {
        memcpy(to.base + to.chromaOffset + y * to.chromaPitch, from.base + from.chromaOffset + y * from.chromaPitch,
               chromaBytes);
    }
    if (isSemiPlanar(fourcc)) return;
    for (int y = 0; y < ch; ++y) {
        memcpy(to.base + to.secondOffset + y * to.chromaPitch, from.base + from.secondOffset + y * from.chromaPitch,
               chromaBytes);
    }
}

// Rows converted at a time when a semi-planar picture goes into padded RGBA rows.
constexpr int kBandRows = 32;

// Converts a w x h semi-planar picture (NV21 or NV12) into the 4-byte pixels of fourcc at to's pitch, a
// band of rows at a time through a small scratch band: a scratch picture would cost fresh pages as long
// as the conversion itself. The conversion's status; kPxInvalidInput when image's size does not cover it.
int convertSemiPlanarInBands(const PxImage& image, const Planes& to, uint32_t fourcc, int w, int h) {
    // Checked before any band is wrapped, since the conversion reads chroma up to the end of the
    // last row.
    const Planes from = packedPlanes(image);
    const int64_t chromaRows = (h + 1) / 2;
    if (static_cast<int64_t>(image.size) < static_cast<int64_t>(from.chromaOffset + from.chromaPitch * chromaRows)) {
        return kPxInvalidInput;
    }
    // Pictures lower than 32 rows take a single band. Otherwise each band starts at a multiple of
    // 32, an even row, so no chroma row is shared between bands.
    const int band = std::min(kBandRows, h);
    PxImagePtr scratch(PxImage_createNew(w, band, fourcc));
    if (scratch == nullptr) return kErrorInvalidSize;
    // Only base moves from band to band; the pitch stays that of the destination.
    Planes bandTo = to;
    for (int y = 0; y < h; y += band) {
        const int rows = std::min(band, h - y);
        // Each band is wrapped as a small picture whose luma starts at its first row, so its
        // chroma offset counts from there. For 640x480 and y = 32, lumaStart is 20480 and
        // chromaStart is 307200 + 16 x 640 - 20480 = 296960; with 16 chroma rows the band spans
        // 307200 bytes.
        const size_t lumaStart = static_cast<size_t>(y) * from.pitch;
        // The band's chroma rows, from its own first row (y is even).
        const size_t chromaStart = from.chromaOffset + static_cast<size_t>(y / 2) * from.chromaPitch - lumaStart;
        const size_t bandBytes = chromaStart + from.chromaPitch * static_cast<size_t>((rows + 1) / 2);
        PxImagePtr source(PxImage_createWrap(from.base + lumaStart, w, rows, image.fourcc,
                                             static_cast<int32_t>(bandBytes), static_cast<int64_t>(chromaStart)));
        // The scratch memory is reused for each band, wrapped with the band's own row count
        // because the last may be shorter: 50 rows give bands of 32 and 18.
        PxImagePtr converted(PxImage_createWrap(scratch->data, w, rows, fourcc, scratch->size, 0));
        if (source == nullptr || converted == nullptr) return kErrorInvalidSize;
        const int status = PxImage_convert(source.get(), converted.get());
        // Stops at the first band that fails; bands already copied stay in the destination.
        if (status != kPxOk) return status;
        bandTo.base = to.base + static_cast<size_t>(y) * to.pitch;
        copyPlanes(packedPlanes(*converted), bandTo, fourcc, w, rows);
    }
    return kOk;
}

bool invalidAddress(const void* p) {
    return p == nullptr || reinterpret_cast<uintptr_t>(p) == 0xFFFFFFFFu;
}

}  // namespace

// Only records the request; memory is taken in initialize.
GraphicBufferWrapper::GraphicBufferWrapper(GRAPHIC_BUFFER_TYPE type, int width, int height, int fourcc)
    : mType(type), mFourcc(fourcc), mWidth(width), mHeight(height) {}

GraphicBufferWrapper::~GraphicBufferWrapper() {
    mBuffer = nullptr;
}

int GraphicBufferWrapper::initialize() {
    android::AutoMutex l(mLock);
    return initialize_l();
}

void GraphicBufferWrapper::release() {
    android::AutoMutex l(mLock);
    release_l();
}

// The caller holds mLock. An unsupported fourcc leaves an earlier buffer in place, while a failed
// allocation drops it and clears mInitialized. In that case the platform's own status is returned,
// not one of the kError codes.
int GraphicBufferWrapper::initialize_l() {
    if (!Platform::isNativeInputFormat(mFourcc)) {
        ALOGE("Unsupported format for the EglImage: %4.4s", reinterpret_cast<const char*>(&mFourcc));
        return kErrorUnsupported;
    }
    const int halFormat = Platform::getGraphicBufferHalFormat(mFourcc);
    const uint32_t usage = Platform::getGraphicBufferUsage(allocationUsage(mType));
    ALOGD("EglImage: Creating GraphicBuffer %dx%d %4.4s (format %d, usage 0x%08x)", mWidth, mHeight,
          reinterpret_cast<const char*>(&mFourcc), halFormat, usage);
    sp<GraphicBuffer> buffer = new GraphicBuffer(static_cast<uint32_t>(mWidth), static_cast<uint32_t>(mHeight),
                                                 halFormat, static_cast<uint64_t>(usage));
    const android::status_t status = buffer->initCheck();
    if (status != android::OK) {
        ALOGE("Failed to initialize GraphicBuffer. Error: %s.", strerror(-status));
        mBuffer = nullptr;
        mInitialized = false;
        return status;
    }
    // Stored only after initCheck has passed, so a non-null mBuffer is one that was really
    // allocated.
    mBuffer = buffer;
    mInitialized = true;
    return kOk;
}

void GraphicBufferWrapper::release_l() {
    mBuffer = nullptr;
    mInitialized = false;
}

// Without a buffer this and the two getters below return the status kErrorIncomplete, which must
// not be taken for a size.
int GraphicBufferWrapper::getWidth() {
    return mBuffer != nullptr ? static_cast<int>(mBuffer->getWidth()) : kErrorIncomplete;
}
int GraphicBufferWrapper::getHeight() {
    return mBuffer != nullptr ? static_cast<int>(mBuffer->getHeight()) : kErrorIncomplete;
}
int GraphicBufferWrapper::getStride() {
    return mBuffer != nullptr ? static_cast<int>(mBuffer->getStride()) : kErrorIncomplete;
}

// The handle carries no reference of its own: it is valid only while the wrapper or another strong
// pointer keeps the buffer alive.
EGLClientBuffer GraphicBufferWrapper::getClientBuffer() {
    if (!mInitialized || mBuffer == nullptr) return nullptr;
    return static_cast<EGLClientBuffer>(mBuffer->getNativeBuffer());
}

// On success the buffer is left locked, even when the result is a packed copy, and the caller must
// unlock it and owns the record. On null nothing stays locked: each failure after a successful
// lock unlocks first.
PxImage* GraphicBufferWrapper::lockGraphicBuffer(const sp<GraphicBuffer>& buffer, int mode, int fallbackHalFormat) {
    if (buffer == nullptr) return nullptr;
    int halFormat = buffer->getPixelFormat();
    // An implementation-defined format does not tell the pixel layout, so the caller's fallback
    // decides. setImageData and getImageData pass the same constant as fallback, which has no
    // table entry, so such a buffer is refused there.
    if (halFormat == HAL_PIXEL_FORMAT_IMPLEMENTATION_DEFINED) halFormat = fallbackHalFormat;
    const uint32_t fourcc = fourccForHal(halFormat);
    if (fourcc == 0) {
        ALOGE("%s: Unsupported pixel format 0x%x", "lockGraphicBuffer", halFormat);
        return nullptr;
    }
    const int width = static_cast<int>(buffer->getWidth());
    const int height = static_cast<int>(buffer->getHeight());
    const int stride = static_cast<int>(buffer->getStride());
    PxImagePtr image(PxImage_createEmpty(0, 0, 0));
    if (image == nullptr) return nullptr;
    image->width = width;
    image->height = height;
    image->fourcc = fourcc;
    // Has to follow the three assignments above, as the record is all that PxImage_size is given.
    image->size = PxImage_size(image.get());

    uint8_t* base = nullptr;
    if (isSemiPlanar(fourcc)) {
        ALOGD("EGL: lockGraphicBuffer(ycbcr) format : %x, width : %d, stride : %d", halFormat, width, stride);
        android_ycbcr ycbcr;
        if (buffer->lockYCbCr(lockUsage(mode), &ycbcr) != android::OK) return nullptr;
        ALOGD("EGL: android_ycbcr Y: %p, UV: %p", ycbcr.y, fourcc == kPxFourccNV21 ? ycbcr.cr : ycbcr.cb);
        // The chroma plane begins with whichever component comes first in its pairs: Cr in NV21,
        // Cb in NV12.
        void* chroma = fourcc == kPxFourccNV21 ? ycbcr.cr : ycbcr.cb;
        if (invalidAddress(ycbcr.y) || reinterpret_cast<uintptr_t>(chroma) == 0xFFFFFFFFu) {
            ALOGE("EGL ERROR: GraphicBuffer::lock returned an invalid address: Y: %p - UV: %p", ycbcr.y, chroma);
            buffer->unlock();
            return nullptr;
        }
        base = static_cast<uint8_t*>(ycbcr.y);
        image->data = base;
        image->chromaOffset = static_cast<int64_t>(static_cast<uint8_t*>(chroma) - base);
        // The record's size reaches to the end of its chroma plane, wherever the lock placed it.
        const int64_t chromaBytes = image->size - static_cast<int64_t>(width) * height;
        // If a 640x480 buffer has its chroma at 327680 and the tight size is 460800, the chroma
        // takes 153600 bytes and size becomes 481280.
        image->size = static_cast<int32_t>(std::max<int64_t>(image->size, image->chromaOffset + chromaBytes));
        // Marks the pixels as the buffer's memory, not storage owned by the record.
        image->external = 1;
        ALOGD("EGL: lockGraphicBuffer Y: %p - UV: %p, chroma = %d - image size: %dx%d (%d) - %d/%d/%d", base, chroma,
              static_cast<int>(image->chromaOffset), width, height, image->size, stride,
              static_cast<int>(ycbcr.ystride), static_cast<int>(ycbcr.cstride));
    } else {
        ALOGE("EGL: lockGraphicBuffer(rgba) format : %x, width : %d, stride : %d", halFormat, width, stride);
        void* pixels = nullptr;
        if (buffer->lock(kReadWriteUsage, &pixels) != android::OK) return nullptr;
        base = static_cast<uint8_t*>(pixels);
        image->data = base;
        image->chromaOffset = 0;
        image->external = 1;
    }
    // Write views stay on the buffer itself, padded or not, since a copy would never reach it;
    // setImageData therefore works out the row pitch from the stride.
    if (mode != LOCK_MODE_READ || stride == width) return image.release();

    // A read view of padded rows is a packed copy, so that no reader walks the rows at the wrong pitch.
    const Planes from = bufferPlanes(base, fourcc, stride, height, image->chromaOffset);
    // from already holds the address and chroma offset of the locked pixels, so the record can now
    // drop them and get storage of its own. Clearing external makes that storage the record's.
    image->data = nullptr;
    image->external = 0;
    image->chromaOffset = 0;
    if (PxImage_allocate(image.get()) != kPxOk) {
        buffer->unlock();
        return nullptr;
    }
    // Must run while the buffer is still locked, because from points into it.
    copyPlanes(from, packedPlanes(*image), fourcc, width, height);
    return image.release();
}

// Picks the cheapest way to fill the buffer: a plain row copy, a conversion straight into it, a
// conversion in bands, or one through a whole scratch picture. Sizes must match exactly; nothing
// is scaled or cropped.
int GraphicBufferWrapper::setImageData(const PxImage& image) {
    if (image.data == nullptr) return kErrorBadArgument;
    if (mBuffer == nullptr) return kErrorGL;
    if (image.width != static_cast<int>(mBuffer->getWidth()) ||
        image.height != static_cast<int>(mBuffer->getHeight())) {
        ALOGE("EGL: setImageData of a %dx%d image into a %dx%d buffer", image.width, image.height,
              static_cast<int>(mBuffer->getWidth()), static_cast<int>(mBuffer->getHeight()));
        return kErrorInvalidSize;
    }
    const PxImagePtr view(lockGraphicBuffer(mBuffer, LOCK_MODE_WRITE, HAL_PIXEL_FORMAT_IMPLEMENTATION_DEFINED));
    if (view == nullptr) {
        ALOGE("EGL: Failed to lock the graphic buffer");
        return kErrorGL;
    }
    ALOGD("EGL: GraphicBuffer[WRITE] at: %dx%d Y:%p UV:%p", view->width, view->height, view->data,
          view->data + view->chromaOffset);
    const int width = view->width;
    const int height = view->height;
    const int stride = static_cast<int>(mBuffer->getStride());
    // Uses the real stride: with width 100 and stride 112, RGBA rows start 448 bytes apart and
    // carry 400 bytes of data.
    const Planes to = bufferPlanes(view->data, view->fourcc, stride, height, view->chromaOffset);
    int status = kOk;
    if (image.fourcc == view->fourcc) {
        copyPlanes(packedPlanes(image), to, view->fourcc, width, height);
    } else if (isSemiPlanar(view->fourcc) && stride == width) {
        // Converting in place works only for unpadded rows, because the record passed to
        // PxImage_convert has no field here that tells it the stride.
        ALOGD("EGL: %s image buflen = %d, wrap buflen = %d", "setImageData", image.width * image.height * 3 / 2,
              view->size);
        status = PxImage_convert(&image, view.get());
    } else if (isSemiPlanar(image.fourcc) && (view->fourcc == kPxFourccRGBA || view->fourcc == kPxFourccBGRA)) {
        status = convertSemiPlanarInBands(image, to, view->fourcc, width, height);
    } else {
        // The remaining pairs, such as RGBA into a padded NV21 buffer, are converted into a tight
        // picture first and then copied at the buffer's pitch.
        const PxImagePtr tmp(PxImage_createNew(width, height, view->fourcc));
        if (tmp == nullptr) {
            ALOGE("EGL: Cannot create PxImage_createNew");
            status = kErrorInvalidSize;
        } else {
            status = PxImage_convert(&image, tmp.get());
            if (status != kPxOk) {
                ALOGD("EGL: image.convert returned %d", status);
            } else {
                copyPlanes(packedPlanes(*tmp), to, view->fourcc, width, height);
            }
        }
    }
    // Reached from every branch above, failed conversions included, so the lock is always given
    // back. A failing unlock replaces the conversion's status.
    if (mBuffer->unlock() != android::OK) {
        ALOGE("Failed to release the GraphicBuffer's pixels. Did you really lock them before?");
        return kErrorGL;
    }
    return status;
}

// Null before a successful initialize or when the lock fails; otherwise the record passes to the
// caller.
PxImage* GraphicBufferWrapper::getImageData() {
    if (!mInitialized || mBuffer == nullptr) return nullptr;
    PxImage* view = lockGraphicBuffer(mBuffer, LOCK_MODE_READ, HAL_PIXEL_FORMAT_IMPLEMENTATION_DEFINED);
    if (view == nullptr) {
        ALOGE("EGL: Failed to lock the graphic buffer");
        return nullptr;
    }
    mBuffer->unlock();
    ALOGD("EGL: GraphicBuffer[READ] at: %dx%d Y:%p UV:%p", view->width, view->height, view->data,
          view->data + view->chromaOffset);
    return view;
}

// Lends the pixels to read without copying. The view is valid only during the call, since the
// buffer is unlocked right after it. Rows must be walked by rowBytes, not by 4 x width: at width
// 100 and stride 112 that is 448 bytes, the last 48 of them padding.
int GraphicBufferWrapper::readRows(const std::function<int(const PxImage& view, int rowBytes)>& read) {
    if (!mInitialized || mBuffer == nullptr) return kErrorGL;
    int halFormat = mBuffer->getPixelFormat();
    // Unlike setImageData and getImageData, this accepts an implementation-defined buffer and
    // reads it as RGBA.
    if (halFormat == HAL_PIXEL_FORMAT_IMPLEMENTATION_DEFINED) halFormat = HAL_PIXEL_FORMAT_RGBA_8888;
    const uint32_t fourcc = fourccForHal(halFormat);
    if (fourcc != kPxFourccRGBA && fourcc != kPxFourccBGRA) return kErrorUnsupported;
    void* pixels = nullptr;
    if (mBuffer->lock(lockUsage(LOCK_MODE_READ), &pixels) != android::OK) return kErrorGL;
    const int width = static_cast<int>(mBuffer->getWidth());
    const int height = static_cast<int>(mBuffer->getHeight());
    const int rowBytes = static_cast<int>(mBuffer->getStride()) * 4;  // four bytes a pixel
    // The size covers the padding too: 448 bytes by 50 rows makes 22400.
    PxImagePtr view(PxImage_createWrap(static_cast<uint8_t*>(pixels), width, height, fourcc,
                                       static_cast<int32_t>(static_cast<int64_t>(rowBytes) * height), 0));
    // The callback's own status is passed on; if the view cannot be made, the callback does not
    // run.
    const int status = view != nullptr ? read(*view, rowBytes) : kErrorNoResources;
    mBuffer->unlock();
    return status;
}

// Changes no pixels: it only opens and closes CPU access. The result is kOk even without a buffer
// or when the lock fails, so it tells nothing about either.
int GraphicBufferWrapper::flush() {
    if (mInitialized && mBuffer != nullptr) {
        void* pixels = nullptr;
        if (mBuffer->lock(kReadWriteUsage, &pixels) == android::OK) mBuffer->unlock();
    }
    return kOk;
}
