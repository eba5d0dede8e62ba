// Pixel layouts of the formats and plane views of records. Pure functions: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "PxImage.h"

namespace px {

enum class Kind {
    Packed,      // RGBA, BGRA, RGB8
    Grey,        // one luma plane
    SemiPlanar,  // luma plane, interleaved chroma plane
    Planar,      // luma plane, two chroma planes
    Packed422,   // YUYV, YVYU
};

struct Format {
    uint32_t fourcc;
    Kind kind;
    int bytesPerPixel;  // Packed only
    bool vFirst;        // NV21, YV12, YVYU: V before U
};

/// The table row of fourcc, or null for an unknown one.
const Format* findFormat(uint32_t fourcc);

inline int64_t chromaWidth(int64_t width) {
    return (width + 1) / 2;
}
inline int64_t chromaHeight(int64_t height) {
    return (height + 1) / 2;
}

/// Byte size of width x height pixels of format; -1 for negative sizes.
int64_t layoutSize(const Format& format, int64_t width, int64_t height);

/// True when width x height is within kPxMaxSide and kPxMaxPixels (both positive).
bool withinLimits(int64_t width, int64_t height);

/// Pointers and strides of a record's planes. Packed, Grey, Packed422: plane 0. SemiPlanar: 0 luma, 1 the
/// interleaved chroma plane in the format's own order. Planar: 0 luma, 1 U, 2 V (whatever the memory order).
struct Planes {
    uint8_t* plane[3] = {nullptr, nullptr, nullptr};
    int stride[3] = {0, 0, 0};
};

/// Fills planes for a record whose data, sizes and chroma offset cover its format. kPxBadArgument for null
/// pixels, kPxUnsupported for an unknown fourcc, kPxInvalidInput for bad sizes, a small buffer or a chroma offset
/// inside the luma plane or whose chroma bytes run past the record's size.
int planesOf(const PxImage& image, const Format*& format, Planes& planes);

/// Tightly packed planes of a format over memory the view does not own.
Planes compactPlanes(const Format& format, uint8_t* data, int width, int height);

/// A scratch I420 image (U and V planes ceil(w/2) x ceil(h/2)); throws std::bad_alloc.
struct I420Buffer {
    std::vector<uint8_t> bytes;
    Planes planes;
    I420Buffer(int width, int height, bool withLuma);
};

/// Runs body, turning std::bad_alloc into kPxNoMemory.
template <typename Body>
int guarded(Body body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return kPxNoMemory;
    }
}

}  // namespace px
