// JPEG coding over TurboJPEG, which reports every libjpeg error as a return value (nothing jumps out of it).
// YUV records are decoded from and encoded to the JPEG's own Y, Cb, Cr planes.
//
// Streams are decoded as far as the codec decodes them with warnings, as device decoders do: camera
// pictures with extraneous bytes before a marker, a damaged metadata block, odd scan parameters or a
// missing end still give their picture (a truncated scan's missing rows are grey). A stream without a
// frame, or with an error after its warnings, is refused; the scan limit and the size limits hold.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <libyuv.h>
#include <turbojpeg.h>

#include "Ops.h"

namespace px {

namespace {

// A flood of progressive scans is refused (kJpegMaxScans); warnings do not stop the decode.
constexpr int kDecodeFlags = TJFLAG_LIMITSCANS;
// Matches the chroma size of toI420's planes, which encodeJpeg passes on unscaled; another value
// would need other chroma planes.
constexpr int kEncodeSubsampling = TJSAMP_420;

// Destroys the codec handle at every return; a null handle from a failed init is skipped.
struct Handle {
    tjhandle handle;
    ~Handle() {
        if (handle) tjDestroy(handle);
    }
};

struct Header {
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
};

/// The status of a TurboJPEG call on bytes: kPxOk also when it answered -1 for warnings alone. TurboJPEG calls
/// it a warning whenever one was emitted, even when an error followed, so such streams are read again.
int codecStatus(tjhandle handle, int result, const uint8_t* bytes, int32_t byteCount, bool wholeImage) {
    if (result == 0) return kPxOk;
    // The error code belongs to the last call on this handle, so it must be read before another
    // call is made.
    if (tjGetErrorCode(handle) != TJERR_WARNING) return kPxInvalidInput;
    return jpegReadsDespiteWarnings(bytes, byteCount, wholeImage) ? kPxOk : kPxInvalidInput;
}

int readHeader(tjhandle handle, const uint8_t* bytes, int32_t byteCount, Header& header) {
    if (!looksLikeJpeg(bytes, byteCount)) return kPxInvalidInput;
    // The value -1 marks a colour space not determined by the header call; it is tested below,
    // after the size, and gives kPxUnsupported.
    header.colourspace = -1;
    const int result = tjDecompressHeader3(handle, bytes, static_cast<unsigned long>(byteCount), &header.width,
                                           &header.height, &header.subsampling, &header.colourspace);
    const int r = codecStatus(handle, result, bytes, byteCount, false);
    if (r != kPxOk) return r;
    // Tables without a frame leave the size at 0.
    if (header.width <= 0 || header.height <= 0) return kPxInvalidInput;
    if (header.colourspace < 0) return kPxUnsupported;
    return kPxOk;
}

// Doubles as the test for formats the codec reads and writes itself: -1 sends decodeJpeg and
// encodeJpeg through YUV planes, and makes rowsOf refuse the record.
int packedPixelFormat(uint32_t fourcc) {
    switch (fourcc) {
        case kPxFourccRGBA:
            return TJPF_RGBA;
        case kPxFourccBGRA:
            return TJPF_BGRA;
        case kPxFourccRGB8:
            return TJPF_RGB;
        case kPxFourccGREY:
            return TJPF_GRAY;
        default:
            return -1;
    }
}

// Lets the codec write its Y, Cb and Cr planes, into the destination where the shapes agree and
// into scratch otherwise. Chroma is then brought to 4:2:0 size, and fromI420 produces the final
// layout.
int decodeYuv(tjhandle handle, const uint8_t* bytes, int32_t byteCount, const Header& header, const Format& format,
              const Planes& destination) {
    const int w = header.width;
    const int h = header.height;
    const int cw = int(chromaWidth(w));
    const int ch = int(chromaHeight(h));
    const bool grey = header.subsampling == TJSAMP_GRAY;
    int pw[3] = {0, 0, 0};
    int ph[3] = {0, 0, 0};
    // A grey JPEG has one component, and asking for the size of planes 1 and 2 would fail. Their
    // sizes stay 0, so they add nothing to scratch.
    for (int i = 0; i < (grey ? 1 : 3); ++i) {
        pw[i] = tjPlaneWidth(i, w, header.subsampling);
        ph[i] = tjPlaneHeight(i, h, header.subsampling);
        if (pw[i] <= 0 || ph[i] <= 0) return kPxUnsupported;
    }
    const bool hasLuma = format.kind == Kind::SemiPlanar || format.kind == Kind::Planar;
    // The codec pads planes to its sampling unit: a 4:2:0 picture of 5 x 3 has 6 x 4 luma, which
    // would overrun a 5 x 3 plane, so it goes to scratch. At 6 x 4 it is written directly.
    const bool lumaDirect = hasLuma && pw[0] == w && ph[0] == h;
    // In 4:2:0 the codec's chroma sides are the rounded-up halves, exactly cw x ch, also for odd
    // sizes. SemiPlanar is left out because the codec writes two separate planes, not interleaved
    // pairs.
    const bool chromaDirect = format.kind == Kind::Planar && header.subsampling == TJSAMP_420;

    const size_t lumaBytes = lumaDirect ? 0 : size_t(pw[0]) * ph[0];
    const size_t chromaBytes = chromaDirect ? 0 : size_t(pw[1]) * ph[1] + size_t(pw[2]) * ph[2];
    std::vector<uint8_t> scratch(lumaBytes + chromaBytes);
    unsigned char* planes[3] = {lumaDirect ? destination.plane[0] : scratch.data(), nullptr, nullptr};
    int strides[3] = {lumaDirect ? destination.stride[0] : pw[0], pw[1], pw[2]};
    if (chromaDirect) {
        planes[1] = destination.plane[1];
        planes[2] = destination.plane[2];
        strides[1] = destination.stride[1];
        strides[2] = destination.stride[2];
    } else if (!grey) {
        planes[1] = scratch.data() + lumaBytes;
        planes[2] = planes[1] + size_t(pw[1]) * ph[1];
    }
    const int decoded = tjDecompressToYUVPlanes(handle, bytes, static_cast<unsigned long>(byteCount), planes, w,
                                                strides, h, kDecodeFlags);
    const int r = codecStatus(handle, decoded, bytes, byteCount, true);
    if (r != kPxOk) return r;

    Planes i420;
    // When luma was decoded directly, this is the destination's own plane, so fromI420 must cope
    // with source and destination being the same memory.
    i420.plane[0] = planes[0];
    i420.stride[0] = strides[0];
    std::vector<uint8_t> chroma;
    if (grey) {
        // 128 is neutral chroma, so a grey JPEG gives a picture without colour.
        chroma.assign(size_t(2) * cw * ch, 128);
    } else if (pw[1] != cw || ph[1] != ch) {
        chroma.resize(size_t(2) * cw * ch);
        for (int i = 1; i <= 2; ++i) {
            libyuv::ScalePlane(planes[i], strides[i], pw[i], ph[i], chroma.data() + size_t(i - 1) * cw * ch, cw, cw, ch,
                               libyuv::kFilterBox);
        }
    }
    // Empty means that the codec's chroma is used as it is. This is a reliable test because
    // readHeader refused sizes below 1, so both branches that fill the vector make it non-empty.
    if (chroma.empty()) {
        i420.plane[1] = planes[1];
        i420.plane[2] = planes[2];
        i420.stride[1] = strides[1];
        i420.stride[2] = strides[2];
    } else {
        i420.plane[1] = chroma.data();
        i420.plane[2] = chroma.data() + size_t(cw) * ch;
        i420.stride[1] = i420.stride[2] = cw;
    }
    return fromI420(i420, format, destination, w, h);
}

/// A luma plane padded to padW x padH by repeating the last column and row (the encoder reads whole pairs).
std::vector<uint8_t> paddedLuma(const uint8_t* luma, int stride, int w, int h, int padW, int padH) {
    std::vector<uint8_t> out(size_t(padW) * padH);
    for (int y = 0; y < padH; ++y) {
        const uint8_t* row = luma + int64_t(std::min(y, h - 1)) * stride;
        uint8_t* dst = out.data() + size_t(y) * padW;
        memcpy(dst, row, size_t(w));
        memset(dst + w, row[w - 1], size_t(padW - w));
    }
    return out;
}

}  // namespace

// Tests the start-of-image marker and the first byte of the marker after it. Null and short input
// give false, so callers may pass a record's data unchecked.
bool looksLikeJpeg(const uint8_t* bytes, int64_t byteCount) {
    return bytes && byteCount >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// Checks the header before allocating, then decodes into a new buffer: packed and grey formats in
// one codec call, YUV formats through decodeYuv. The record takes the buffer only on success, so
// its former pixels survive any failure.
int decodeJpeg(PxImage& image, const uint8_t* bytes, int32_t byteCount) {
    const Format* format = findFormat(image.fourcc);
    if (!format) return kPxUnsupported;
    Handle decoder{tjInitDecompress()};
    if (!decoder.handle) return kPxNoMemory;
    Header header;
    int r = readHeader(decoder.handle, bytes, byteCount, header);
    if (r != kPxOk) return r;
    // The size comes from the stream, so it is bounded before it decides how much memory is
    // allocated.
    if (!withinLimits(header.width, header.height)) return kPxInvalidInput;
    if (header.colourspace == TJCS_CMYK || header.colourspace == TJCS_YCCK) return kPxUnsupported;

    int32_t size = 0;
    std::unique_ptr<uint8_t, decltype(&free)> pixels(allocatePixels(*format, header.width, header.height, size), &free);
    if (!pixels) return kPxNoMemory;
    const Planes destination = compactPlanes(*format, pixels.get(), header.width, header.height);
    const int pixelFormat = packedPixelFormat(format->fourcc);
    if (pixelFormat >= 0) {
        const int decoded =
            tjDecompress2(decoder.handle, bytes, static_cast<unsigned long>(byteCount), destination.plane[0],
                          header.width, destination.stride[0], header.height, pixelFormat, kDecodeFlags);
        r = codecStatus(decoder.handle, decoded, bytes, byteCount, true);
    } else {
        r = decodeYuv(decoder.handle, bytes, byteCount, header, *format, destination);
    }
    if (r != kPxOk) return r;
    adoptPixels(image, pixels.release(), header.width, header.height, size);
    return kPxOk;
}

// The rows of a packed-pixel record that lie rowBytes apart (at least a row's width): its one plane.
int rowsOf(const PxImage& image, int32_t rowBytes, const Format*& format, Planes& planes) {
    format = findFormat(image.fourcc);
    if (!format) return kPxUnsupported;
    if (packedPixelFormat(format->fourcc) < 0) return kPxUnsupported;
    if (!image.data) return kPxBadArgument;
    if (image.width <= 0 || image.height <= 0) return kPxInvalidInput;
    const int64_t row = int64_t(image.width) * format->bytesPerPixel;
    if (rowBytes < row) return kPxInvalidInput;
    // The last row needs no padding after it. RGB8 at 10 x 2 with rows 32 bytes apart needs 32 +
    // 30 = 62 bytes, not 64.
    if (int64_t(rowBytes) * (image.height - 1) + row > image.size) return kPxInvalidInput;
    planes = Planes();
    planes.plane[0] = image.data;
    planes.stride[0] = rowBytes;
    return kPxOk;
}

// A rowBytes of zero means the record's own tight layout; another value is the distance between
// rows, for packed and grey formats. The result is a new record that the caller must destroy.
int encodeJpeg(const PxImage& image, int quality, PxImage*& out, int32_t rowBytes) {
    // Cleared first, so out is null after every failure; the C functions below drop the status and
    // depend on this.
    out = nullptr;
    const Format* format = nullptr;
    Planes source;
    int r = kPxOk;
    if (rowBytes == 0) {
        r = planesOf(image, format, source);
    } else {
        r = rowsOf(image, rowBytes, format, source);
    }
    if (r != kPxOk) return r;
    const int w = image.width;
    const int h = image.height;
    quality = std::max(1, std::min(100, quality));
    Handle encoder{tjInitCompress()};
    if (!encoder.handle) return kPxNoMemory;

    // Null with size 0 makes TurboJPEG allocate the output itself, which is why it is released
    // with tjFree.
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    const int pixelFormat = packedPixelFormat(format->fourcc);
    if (pixelFormat >= 0) {
        const int subsampling = pixelFormat == TJPF_GRAY ? TJSAMP_GRAY : kEncodeSubsampling;
        r = tjCompress2(encoder.handle, source.plane[0], w, source.stride[0], h, pixelFormat, &jpeg, &jpegSize,
                        subsampling, quality, 0);
    } else {
        std::vector<uint8_t> scratch;
        const Planes i420 = toI420(*format, source, w, h, scratch);
        const int padW = tjPlaneWidth(0, w, kEncodeSubsampling);
        const int padH = tjPlaneHeight(0, h, kEncodeSubsampling);
        std::vector<uint8_t> padded;
        const unsigned char* planes[3] = {i420.plane[0], i420.plane[1], i420.plane[2]};
        int strides[3] = {i420.stride[0], i420.stride[1], i420.stride[2]};
        // Odd sizes need padded luma: 5 x 3 becomes 6 x 4. The 3 x 2 chroma planes already cover
        // that, so they are passed unchanged.
        if (padW != w || padH != h) {
            padded = paddedLuma(i420.plane[0], i420.stride[0], w, h, padW, padH);
            planes[0] = padded.data();
            strides[0] = padW;
        }
        r = tjCompressFromYUVPlanes(encoder.handle, planes, w, strides, h, kEncodeSubsampling, &jpeg, &jpegSize,
                                    quality, 0);
    }
    // Takes ownership before the result is tested, so a buffer left by a failed call is freed too.
    // The vectors above, which may throw, are filled before the codec allocates.
    std::unique_ptr<unsigned char, decltype(&tjFree)> encoded(jpeg, &tjFree);
    if (r != 0 || !jpeg) return kPxInvalidInput;
    // A record's size is an int32_t, so a longer stream could not be described.
    if (jpegSize > INT32_MAX) return kPxInvalidInput;

    auto* record = PxImage_createEmpty(w, h, kPxFourccJPEG);
    if (!record) return kPxNoMemory;
    record->data = static_cast<uint8_t*>(malloc(jpegSize));
    if (!record->data) {
        PxImage_destroy(record);
        return kPxNoMemory;
    }
    // Copied so that the record holds malloc memory and the codec's buffer can go back through
    // tjFree.
    memcpy(record->data, jpeg, jpegSize);
    record->size = int32_t(jpegSize);
    out = record;
    return kPxOk;
}

}  // namespace px

using namespace px;

extern "C" {

// Width and height are written only on success; after a failure the caller's values are unchanged.
// An empty input passes the argument check and is then refused as invalid input.
int PxImage_readJpegHeader(const uint8_t* jpeg, int32_t byteCount, int32_t* width, int32_t* height) {
    if (!jpeg || !width || !height || byteCount < 0) return kPxBadArgument;
    Handle decoder{tjInitDecompress()};
    if (!decoder.handle) return kPxNoMemory;
    Header header;
    const int r = readHeader(decoder.handle, jpeg, byteCount, header);
    if (r != kPxOk) return r;
    *width = header.width;
    *height = header.height;
    return kPxOk;
}

int PxImage_decodeFromJpeg(PxImage* image, const uint8_t* jpeg, int32_t byteCount) {
    if (!image || !jpeg || byteCount < 0) return kPxBadArgument;
    return guarded([&] { return decodeJpeg(*image, jpeg, byteCount); });
}

// Null stands for every failure, from bad input to lack of memory, since the status is dropped.
// Quality outside 1 to 100 is clamped, not refused.
PxImage* PxImage_encodeToJpeg(const PxImage* image, int quality) {
    if (!image) return nullptr;
    PxImage* out = nullptr;
    guarded([&] { return encodeJpeg(*image, quality, out, 0); });
    return out;
}

PxImage* PxImage_encodeRowsToJpeg(const PxImage* image, int32_t rowBytes, int quality) {
    // Zero must be stopped here, because encodeJpeg would take it for the tight layout and not for
    // a row distance.
    if (!image || rowBytes <= 0) return nullptr;
    PxImage* out = nullptr;
    guarded([&] { return encodeJpeg(*image, quality, out, rowBytes); });
    return out;
}

}  // extern "C"
