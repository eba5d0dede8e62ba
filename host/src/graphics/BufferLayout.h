// Memory layout of graphic buffers and conversion of their pixels to and from packed RGBA
// (full-range BT.601 for YUV, as in JPEG). No GL here. Any thread.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <ui/GraphicBuffer.h>

namespace vexgfx {

enum class PixelLayout { kNone, kRgba, kNv21, kNv12, kYv12 };

// Offsets and strides in bytes. Chroma planes hold ceil(w/2) x ceil(h/2) samples.
struct BufferLayout {
    PixelLayout kind = PixelLayout::kNone;
    int width = 0;
    int height = 0;
    int stride = 0;  // pixels
    size_t lumaStride = 0;
    size_t crOffset = 0;
    size_t cbOffset = 0;
    size_t chromaStride = 0;
    size_t chromaStep = 0;
    size_t totalBytes = 0;
};

// The stride in pixels of a buffer of the given width: rounded up to a multiple of 64.
int paddedStride(int width);
// The layout of a buffer; kind kNone for an unknown format or a bad size. Format 34 is laid out as NV21
// for camera usage and as RGBA otherwise.
BufferLayout describeLayout(int format, uint64_t usage, int width, int height);
BufferLayout layoutOf(const android::GraphicBuffer& buffer);

// Zeroed pixel memory that free() releases; null when there is none. Large blocks (a picture is tens of
// megabytes) ask for transparent huge pages, which their first touch then faults in a few hundred times
// rather than thousands.
uint8_t* allocatePixels(size_t bytes);

// Buffer memory -> packed RGBA, width * height * 4 bytes, top row first.
void toRgba(const BufferLayout& layout, const uint8_t* pixels, uint8_t* rgba);
// The same for rows firstRow (even) to firstRow + rows - 1 (cut at the last row): rows * width * 4 bytes.
void toRgbaRows(const BufferLayout& layout, const uint8_t* pixels, int firstRow, int rows, uint8_t* rgba);
// Packed RGBA -> buffer memory; padding is left alone.
void fromRgba(const BufferLayout& layout, const uint8_t* rgba, uint8_t* pixels);

// The host's access to a buffer's memory without a lock (the seam works inside lock and unlock).
struct GraphicBufferAccess {
    static uint8_t* pixels(android::GraphicBuffer& buffer);
    // True while nothing has written the pixels since the allocation made them zero.
    static bool untouched(const android::GraphicBuffer& buffer);
    // The host wrote the pixels itself (a read-back of what GL drew).
    static void markWritten(android::GraphicBuffer& buffer);
    // The usage of the lock the calling thread holds (read while it holds it, inside lock and unlock).
    static uint32_t lockUsage(const android::GraphicBuffer& buffer);
};

}  // namespace vexgfx
