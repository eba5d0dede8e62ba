/*
 * Works out where the luma and chroma samples of a buffer lie, and converts pixels between that
 * layout and packed RGBA with libyuv. describeLayout comes first: it turns format, usage and size
 * into a BufferLayout, and the conversions take their offsets and strides from it without checking
 * them against the memory they are given. Whole pictures and bands of rows share one reading path,
 * while writing has its own. No state is kept between calls, so threads need to coordinate only
 * over the pixels themselves.
 */
#include "BufferLayout.h"

#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include <algorithm>
#include <vector>

#include <hardware/gralloc.h>
#include <libyuv.h>

namespace vexgfx {

int paddedStride(int width) {
    const int a = android::GraphicBuffer::kStrideAlignment;
    // With an alignment of 64, width 100 gives 163 / 64 * 64 = 128, and width 64 stays 64.
    return (width + a - 1) / a * a;
}

BufferLayout describeLayout(int format, uint64_t usage, int width, int height) {
    BufferLayout l;
    // A refused size returns the default layout, with kind kNone and zero bytes. The upper bound
    // caps the largest RGBA buffer at 16384 * 4 * 16384 bytes, 1 GiB, so the products below cannot
    // overflow.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return l;
    PixelLayout kind = PixelLayout::kNone;
    switch (format) {
        case HAL_PIXEL_FORMAT_RGBA_8888:
        case HAL_PIXEL_FORMAT_RGBX_8888:
            kind = PixelLayout::kRgba;
            break;
        case HAL_PIXEL_FORMAT_YCrCb_420_SP:
        case HAL_PIXEL_FORMAT_VENDOR_NV21:
            kind = PixelLayout::kNv21;
            break;
        case HAL_PIXEL_FORMAT_VENDOR_NV12:
            kind = PixelLayout::kNv12;
            break;
        case HAL_PIXEL_FORMAT_YV12:
            kind = PixelLayout::kYv12;
            break;
        case HAL_PIXEL_FORMAT_IMPLEMENTATION_DEFINED:
            kind = (usage & GRALLOC_USAGE_HW_CAMERA_WRITE) ? PixelLayout::kNv21 : PixelLayout::kRgba;
            break;
        default:
            return l;
    }
    l.kind = kind;
    l.width = width;
    l.height = height;
    l.stride = paddedStride(width);
    // Rounded up so that the last luma row of an odd height still has chroma: 5 rows need 3.
    const size_t chromaRows = static_cast<size_t>((height + 1) / 2);
    if (kind == PixelLayout::kRgba) {
        l.lumaStride = static_cast<size_t>(l.stride) * 4;
        l.totalBytes = l.lumaStride * height;
        return l;
    }
    l.lumaStride = static_cast<size_t>(l.stride);
    const size_t luma = l.lumaStride * height;
    if (kind == PixelLayout::kYv12) {
        // Cr comes before Cb in YV12. For 100 x 50 the luma stride is 128, luma takes 6400 bytes
        // and the chroma stride is 64, so Cr starts at 6400, Cb at 6400 + 64 * 25 = 8000, and the
        // total is 9600.
        l.chromaStride = (l.lumaStride / 2 + 15) / 16 * 16;
        l.chromaStep = 1;
        l.crOffset = luma;
        l.cbOffset = luma + l.chromaStride * chromaRows;
        l.totalBytes = luma + 2 * l.chromaStride * chromaRows;
        return l;
    }
    l.chromaStride = l.lumaStride;
    l.chromaStep = 2;
    // Both components share one plane and differ by one byte: with 6400 luma bytes, NV21 has Cr at
    // 6400 and Cb at 6401, NV12 the reverse. The smaller offset is where the plane starts.
    l.crOffset = kind == PixelLayout::kNv21 ? luma : luma + 1;
    l.cbOffset = kind == PixelLayout::kNv21 ? luma + 1 : luma;
    l.totalBytes = luma + l.chromaStride * chromaRows;
    return l;
}

BufferLayout layoutOf(const android::GraphicBuffer& buffer) {
    return describeLayout(buffer.getPixelFormat(), buffer.getUsage(), static_cast<int>(buffer.getWidth()),
                          static_cast<int>(buffer.getHeight()));
}

// libyuv names byte orders from the most significant end of a little-endian word: its "ABGR" is R, G, B, A
// in memory. Its plain NV21 functions are limited-range; the JPEG constants are full-range BT.601. With
// the U/V-swapped (Yvu) constants, the NV12 routine reads NV21 and writes RGBA, and vice versa.
uint8_t* allocatePixels(size_t bytes) {
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    constexpr size_t kHugePagesFrom = size_t(4) << 20;
    auto* pixels = static_cast<uint8_t*>(calloc(bytes, 1));
    if (pixels == nullptr || bytes < kHugePagesFrom) return pixels;
    // The range shrinks inward to whole 2 MB pages, so the advice never covers memory outside the
    // block: 5 MB starting at address 1 MB gives 2 MB to 6 MB. The result of madvise is ignored,
    // since a refusal only leaves ordinary pages.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(pixels) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(pixels) + bytes) & ~(kHugePage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    return pixels;
}

void toRgba(const BufferLayout& l, const uint8_t* pixels, uint8_t* rgba) {
    toRgbaRows(l, pixels, 0, l.height, rgba);
}

void toRgbaRows(const BufferLayout& l, const uint8_t* pixels, int firstRow, int rows, uint8_t* rgba) {
    const int w = l.width;
    const int h = std::min(rows, l.height - firstRow);
    // One chroma row serves two luma rows, so a band starting on an odd row would pair luma with
    // the wrong chroma. Such a call writes nothing, as does one that starts past the end.
    if (h <= 0 || firstRow < 0 || (firstRow & 1) != 0) return;
    const uint8_t* luma = pixels + static_cast<size_t>(firstRow) * l.lumaStride;
    const size_t chromaRow = static_cast<size_t>(firstRow / 2) * l.chromaStride;
    switch (l.kind) {
        case PixelLayout::kRgba:
            // Copied row by row to leave the padding out: at width 100, 400 bytes are taken from
            // each 512-byte row.
            for (int y = 0; y < h; ++y)
                memcpy(rgba + static_cast<size_t>(y) * w * 4, luma + y * l.lumaStride, static_cast<size_t>(w) * 4);
            break;
        case PixelLayout::kNv21:
            libyuv::NV12ToARGBMatrix(luma, static_cast<int>(l.lumaStride), pixels + l.crOffset + chromaRow,
                                     static_cast<int>(l.chromaStride), rgba, w * 4, &libyuv::kYvuJPEGConstants, w, h);
            break;
        case PixelLayout::kNv12:
            // cbOffset is passed because Cb is the first byte of each pair in NV12, so it marks
            // the start of the plane; crOffset would begin one byte late.
            libyuv::NV21ToARGBMatrix(luma, static_cast<int>(l.lumaStride), pixels + l.cbOffset + chromaRow,
                                     static_cast<int>(l.chromaStride), rgba, w * 4, &libyuv::kYvuJPEGConstants, w, h);
            break;
        case PixelLayout::kYv12:
            // The routine wants Cb before Cr, the opposite of their order in memory; the offsets
            // sort that out.
            libyuv::J420ToABGR(luma, static_cast<int>(l.lumaStride), pixels + l.cbOffset + chromaRow,
                               static_cast<int>(l.chromaStride), pixels + l.crOffset + chromaRow,
                               static_cast<int>(l.chromaStride), rgba, w * 4, w, h);
            break;
        case PixelLayout::kNone:
            break;
    }
}

void fromRgba(const BufferLayout& l, const uint8_t* rgba, uint8_t* pixels) {
    const int w = l.width;
    const int h = l.height;
    if (l.kind == PixelLayout::kRgba) {
        for (int y = 0; y < h; ++y)
            memcpy(pixels + y * l.lumaStride, rgba + static_cast<size_t>(y) * w * 4, static_cast<size_t>(w) * 4);
        return;
    }
    if (l.kind == PixelLayout::kNone) return;
    const int cw = (w + 1) / 2;
    const int ch = (h + 1) / 2;
    // libyuv writes luma straight into the buffer but chroma into these separate planes. The loop
    // below then places each sample by chromaStep, which is 1 for YV12 and 2 for the interleaved
    // formats, so one loop serves all three.
    std::vector<uint8_t> u(static_cast<size_t>(cw) * ch);
    std::vector<uint8_t> v(u.size());
    libyuv::ABGRToJ420(rgba, w * 4, pixels, static_cast<int>(l.lumaStride), u.data(), cw, v.data(), cw, w, h);
    for (int y = 0; y < ch; ++y) {
        uint8_t* cr = pixels + l.crOffset + y * l.chromaStride;
        uint8_t* cb = pixels + l.cbOffset + y * l.chromaStride;
        for (int x = 0; x < cw; ++x) {
            cr[x * l.chromaStep] = v[static_cast<size_t>(y) * cw + x];
            cb[x * l.chromaStep] = u[static_cast<size_t>(y) * cw + x];
        }
    }
}

uint32_t GraphicBufferAccess::lockUsage(const android::GraphicBuffer& buffer) {
    return buffer.mLockUsage;
}

}  // namespace vexgfx
