/*
 * Describes how the pixels of each format lie in memory and turns records into plane pointers and
 * strides. A fourcc is looked up in one constant table, and the row found drives the size and
 * plane calculations. For a record, planesOf checks fields and byte size first and only then
 * builds the view, moving the chroma pointers if the record gives an offset. Views point into
 * memory owned elsewhere, so they are valid only while that memory is.
 */
#include "Format.h"

namespace px {

namespace {

const Format kFormats[] = {
    {kPxFourccRGBA, Kind::Packed, 4, false},    {kPxFourccBGRA, Kind::Packed, 4, false},
    {kPxFourccRGB8, Kind::Packed, 3, false},    {kPxFourccGREY, Kind::Grey, 1, false},
    {kPxFourccNV21, Kind::SemiPlanar, 1, true}, {kPxFourccNV12, Kind::SemiPlanar, 1, false},
    {kPxFourccYV12, Kind::Planar, 1, true},     {kPxFourccYUVP, Kind::Planar, 1, false},
    {kPxFourccYUYV, Kind::Packed422, 2, false}, {kPxFourccYVYU, Kind::Packed422, 2, true},
};

}  // namespace

// The pointer refers to the constant table, so callers may keep it and must not free it. JPEG has
// no row, so planesOf answers kPxUnsupported for a JPEG record.
const Format* findFormat(uint32_t fourcc) {
    for (const Format& format : kFormats) {
        if (format.fourcc == fourcc) return &format;
    }
    return nullptr;
}

int64_t layoutSize(const Format& format, int64_t width, int64_t height) {
    if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX) return -1;
    // Chroma sides round up, so odd sizes keep a sample for the last column and row. NV21 at 5 x 3
    // has 3 x 2 chroma samples: 15 + 2 * 6 = 27 bytes.
    const int64_t chroma = chromaWidth(width) * chromaHeight(height);
    switch (format.kind) {
        case Kind::Packed:
            return width * height * format.bytesPerPixel;
        case Kind::Grey:
            return width * height;
        case Kind::SemiPlanar:
        case Kind::Planar:
            return width * height + 2 * chroma;
        case Kind::Packed422:
            // Two pixels share four bytes, and an odd width still takes a whole group: 5 x 3 needs
            // 4 * 3 * 3 = 36 bytes, not 30.
            return 4 * chromaWidth(width) * height;
    }
    return -1;
}

bool withinLimits(int64_t width, int64_t height) {
    // The sides are tested before the product, so it is formed only from bounded, positive values.
    return width > 0 && height > 0 && width <= kPxMaxSide && height <= kPxMaxSide && width * height <= kPxMaxPixels;
}

Planes compactPlanes(const Format& format, uint8_t* data, int width, int height) {
    Planes planes;
    const int cw = int(chromaWidth(width));
    const int ch = int(chromaHeight(height));
    planes.plane[0] = data;
    switch (format.kind) {
        case Kind::Packed:
            planes.stride[0] = width * format.bytesPerPixel;
            break;
        case Kind::Grey:
            planes.stride[0] = width;
            break;
        case Kind::SemiPlanar:
            planes.stride[0] = width;
            planes.plane[1] = data + int64_t(width) * height;
            planes.stride[1] = 2 * cw;
            break;
        case Kind::Planar: {
            planes.stride[0] = width;
            uint8_t* first = data + int64_t(width) * height;
            uint8_t* second = first + int64_t(cw) * ch;
            // Memory order is undone here, so plane 1 is U for both formats. For YV12 at 4 x 2, V
            // starts at byte 8 and U at byte 10.
            planes.plane[1] = format.vFirst ? second : first;
            planes.plane[2] = format.vFirst ? first : second;
            planes.stride[1] = planes.stride[2] = cw;
            break;
        }
        case Kind::Packed422:
            planes.stride[0] = 4 * cw;
            break;
    }
    return planes;
}

int planesOf(const PxImage& image, const Format*& format, Planes& planes) {
    format = findFormat(image.fourcc);
    if (!format) return kPxUnsupported;
    if (!image.data) return kPxBadArgument;
    if (image.width <= 0 || image.height <= 0) return kPxInvalidInput;
    const int64_t required = layoutSize(*format, image.width, image.height);
    // A buffer larger than required is accepted, which leaves room for a gap before the chroma.
    if (required < 0 || required > INT32_MAX || image.size < required) return kPxInvalidInput;
    planes = compactPlanes(*format, image.data, image.width, image.height);
    const bool hasChromaPlanes = format->kind == Kind::SemiPlanar || format->kind == Kind::Planar;
    if (hasChromaPlanes && image.chromaOffset != 0) {
        // The chroma plane(s) must lie after the luma plane and end inside the record's bytes.
        const int64_t luma = int64_t(image.width) * image.height;
        const int64_t chroma = required - luma;
        if (image.chromaOffset < luma || image.chromaOffset > int64_t(image.size) - chroma) return kPxInvalidInput;
        // Shifting the base by the gap moves every plane, so only the chroma pointers are taken.
        // With NV12 at 4 x 2 in 16 bytes, offsets 8 to 12 pass, and 10 shifts chroma by 2. An
        // offset of zero means chroma directly follows luma.
        Planes moved = compactPlanes(*format, image.data + (image.chromaOffset - luma), image.width, image.height);
        planes.plane[1] = moved.plane[1];
        planes.plane[2] = moved.plane[2];
    }
    return kPxOk;
}

// Planes point into bytes, so a copy of this struct would still point into the original's buffer.
// Without luma, plane 0 is null and must be set before it is read.
I420Buffer::I420Buffer(int width, int height, bool withLuma) {
    const int64_t luma = withLuma ? int64_t(width) * height : 0;
    const int64_t cw = chromaWidth(width);
    const int64_t ch = chromaHeight(height);
    bytes.resize(size_t(luma + 2 * cw * ch));
    uint8_t* base = bytes.data();
    planes.plane[0] = withLuma ? base : nullptr;
    planes.stride[0] = width;
    planes.plane[1] = base + luma;
    planes.plane[2] = base + luma + cw * ch;
    planes.stride[1] = planes.stride[2] = int(cw);
}

}  // namespace px
