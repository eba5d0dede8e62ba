// Record lifecycle and sizes.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Format.h"
#include "Ops.h"

using namespace px;

// Creates, sizes, copies and releases PxImage records. A record either owns a malloc block or,
// with external set, borrows the caller's pixels; PxImage_deallocate reads that flag, and the
// destructor goes through it too. New pixel blocks come from allocatePixels and enter a record
// through adoptPixels, which releases the previous block. Fourccs that findFormat does not know
// are treated as byte streams, whose length is the stored size.
PxImage::~PxImage() {
    PxImage_deallocate(this);
}

namespace {

constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
constexpr int64_t kHugePagesFrom = int64_t(4) << 20;

}  // namespace

namespace px {

// Zeroed. A picture's pixels (tens of megabytes) ask for transparent huge pages for the whole 2 MB
// pages inside them, so that writing them first faults a few hundred times rather than thousands.
uint8_t* allocatePixels(const Format& format, int width, int height, int32_t& size) {
    if (!withinLimits(width, height)) return nullptr;
    const int64_t bytes = layoutSize(format, width, height);
    if (bytes <= 0 || bytes > INT32_MAX) return nullptr;
    auto* pixels = static_cast<uint8_t*>(calloc(size_t(bytes), 1));
    if (!pixels) return nullptr;
    size = int32_t(bytes);
    // Rounds the start up and the end down, so that the advice stays inside the block. For 5 MB at
    // 0x300010, first is 0x400000 and last is 0x800000: two huge pages. The result of madvise is
    // ignored, as the block works without them.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(pixels) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t last = (reinterpret_cast<uintptr_t>(pixels) + uintptr_t(bytes)) & ~(kHugePage - 1);
    if (bytes >= kHugePagesFrom && last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    return pixels;
}

// pixels must not be the block image already owns, because that one is freed first. The fourcc
// stays, so the layout must match it.
void adoptPixels(PxImage& image, uint8_t* pixels, int width, int height, int32_t size) {
    PxImage_deallocate(&image);
    image.data = pixels;
    image.width = width;
    image.height = height;
    image.size = size;
    image.external = 0;
    image.chromaOffset = 0;
}

}  // namespace px

extern "C" {

PxImage* PxImage_createNew(int32_t width, int32_t height, uint32_t fourcc) {
    PxImage* image = PxImage_createEmpty(width, height, fourcc);
    if (image && PxImage_allocate(image) != kPxOk) {
        delete image;
        return nullptr;
    }
    return image;
}

PxImage* PxImage_createEmpty(int32_t width, int32_t height, uint32_t fourcc) {
    auto* image = new (std::nothrow) PxImage(fourcc);
    if (!image) return nullptr;
    image->width = width;
    image->height = height;
    return image;
}

// The pixels stay the caller's and must outlive their use through the record. Neither size nor
// chromaOffset is checked against the format here.
PxImage* PxImage_createWrap(uint8_t* pixels, int32_t width, int32_t height, uint32_t fourcc, int32_t size,
                            int64_t chromaOffset) {
    PxImage* image = PxImage_createEmpty(width, height, fourcc);
    if (!image) return nullptr;
    image->data = pixels;
    image->external = 1;
    image->size = size;
    image->chromaOffset = chromaOffset;
    return image;
}

int PxImage_allocate(PxImage* image) {
    if (!image) return kPxBadArgument;
    const Format* format = findFormat(image->fourcc);
    if (!format) return kPxUnsupported;
    if (!withinLimits(image->width, image->height)) return kPxInvalidInput;
    int32_t size = 0;
    uint8_t* pixels = allocatePixels(*format, image->width, image->height, size);
    if (!pixels) return kPxNoMemory;
    // The old block is released only now, so a failed allocation leaves the record as it was.
    adoptPixels(*image, pixels, image->width, image->height, size);
    return kPxOk;
}

// Width, height and fourcc survive, so PxImage_allocate can be called again. Clearing external
// lets a block adopted later be freed.
void PxImage_deallocate(PxImage* image) {
    if (!image) return;
    if (!image->external) free(image->data);
    image->data = nullptr;
    image->size = 0;
    image->external = 0;
    image->chromaOffset = 0;
}

void PxImage_destroy(PxImage* image) {
    delete image;
}

int32_t PxImage_requiredSize(int32_t width, int32_t height, uint32_t fourcc) {
    const Format* format = findFormat(fourcc);
    if (!format) return kPxUnsupported;
    const int64_t bytes = layoutSize(*format, width, height);
    if (bytes < 0 || bytes > INT32_MAX) return kPxInvalidInput;
    return int32_t(bytes);
}

// For a known format the size is computed from the dimensions, even if a wrapped record was given
// another one.
int32_t PxImage_size(const PxImage* image) {
    if (!image) return kPxBadArgument;
    if (!findFormat(image->fourcc)) return image->size;
    return PxImage_requiredSize(image->width, image->height, image->fourcc);
}

PxImage* PxImage_clone(const PxImage* image) {
    if (!image) return nullptr;
    PxImage* copy = PxImage_createEmpty(image->width, image->height, image->fourcc);
    if (!copy || !image->data) return copy;
    const Format* format = findFormat(image->fourcc);
    if (!format) {
        // A stream such as "JPEG": its bytes as they are.
        if (image->size <= 0 || !(copy->data = static_cast<uint8_t*>(malloc(size_t(image->size))))) {
            delete copy;
            return nullptr;
        }
        memcpy(copy->data, image->data, size_t(image->size));
        copy->size = image->size;
        return copy;
    }
    // The copy has a compact block with chromaOffset 0, while the source may carry an offset of
    // its own, so the pixels go through PxImage_crop instead of one memcpy.
    if (PxImage_allocate(copy) != kPxOk || PxImage_crop(image, copy, 0, 0) != kPxOk) {
        delete copy;
        return nullptr;
    }
    return copy;
}

}  // extern "C"
