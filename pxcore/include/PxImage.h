// Image records of libpxcore: pixel storage, format conversion, scaling, cropping, JPEG and PNG coding.
//
// Formats (fourcc, bytes spell the name in memory order). All rows are tightly packed (no stride); YUV is
// full-range BT.601 as in JPEG; chroma planes are ceil(w/2) x ceil(h/2) samples, so odd sizes round up:
//   "RGBA", "BGRA"  4 bytes per pixel in that byte order          w*h*4
//   "RGB8"          3 bytes per pixel R, G, B                      w*h*3
//   "GREY"          one luma byte per pixel                        w*h
//   "NV21", "NV12"  luma plane, then one interleaved V/U (NV21) or U/V (NV12) plane
//                                                                  w*h + 2*ceil(w/2)*ceil(h/2)
//   "YV12", "YUVP"  luma plane, then V and U planes (YV12) or U and V planes (YUVP)
//                                                                  w*h + 2*ceil(w/2)*ceil(h/2)
//   "YUYV", "YVYU"  packed 4:2:2, 4 bytes per pixel pair            4*ceil(w/2)*h
//   "JPEG"          a JPEG stream (PxImage_encodeToJpeg); size is its byte count
// A non-zero chroma offset of a NV21, NV12, YV12 or YUVP record means the chroma plane(s) start at
// data + chromaOffset (graphic buffers); it must be at least w*h, and the chroma bytes from there
// (2*ceil(w/2)*ceil(h/2)) must end within size, else every operation on the record gives kPxInvalidInput and
// reads nothing. Zero means they follow the luma plane.
//
// Status codes: kPxOk (0) or a negative PxStatus. Sizes are computed in 64 bits; a record's byte size must
// fit in int32. Allocations and decodes are limited to kPxMaxSide pixels per side and kPxMaxPixels pixels.
//
// Threads: every function may be called on any thread; one record is used by one thread at a time.
#pragma once

#include <cstdint>

#define PX_API __attribute__((visibility("default")))

/// Builds the fourcc whose bytes in memory are the four characters of name, e.g. pxFourcc("RGBA") = 0x41424752.
constexpr uint32_t pxFourcc(const char (&name)[5]) {
    return uint32_t(uint8_t(name[0])) | uint32_t(uint8_t(name[1])) << 8 | uint32_t(uint8_t(name[2])) << 16 |
           uint32_t(uint8_t(name[3])) << 24;
}

constexpr uint32_t kPxFourccRGBA = pxFourcc("RGBA");
constexpr uint32_t kPxFourccBGRA = pxFourcc("BGRA");
constexpr uint32_t kPxFourccRGB8 = pxFourcc("RGB8");
constexpr uint32_t kPxFourccNV21 = pxFourcc("NV21");
constexpr uint32_t kPxFourccNV12 = pxFourcc("NV12");
constexpr uint32_t kPxFourccYV12 = pxFourcc("YV12");
constexpr uint32_t kPxFourccYUYV = pxFourcc("YUYV");
constexpr uint32_t kPxFourccYVYU = pxFourcc("YVYU");
constexpr uint32_t kPxFourccYUVP = pxFourcc("YUVP");
constexpr uint32_t kPxFourccGREY = pxFourcc("GREY");
constexpr uint32_t kPxFourccJPEG = pxFourcc("JPEG");

enum PxStatus : int {
    kPxOk = 0,
    kPxBadArgument = -2,   // null record or pointer, mismatched formats, negative byte count
    kPxInvalidInput = -3,  // bad size or window, too small a buffer, corrupt or truncated data
    kPxNoMemory = -5,      // allocation failed
    kPxUnsupported = -6,   // unknown fourcc, or a format pair or JPEG colour space that is not handled
    kPxFileError = -8,     // a file cannot be opened, read, written or renamed
};

constexpr int32_t kPxMaxSide = 16384;               // pixels per side for allocation and decoding
constexpr int64_t kPxMaxPixels = int64_t(1) << 27;  // width x height for allocation and decoding (134 M)

/// An image record. Construct it (never memset it: it has a virtual destructor); the destructor frees owned
/// pixels. Pixel memory is a malloc block: owned when external is 0, someone else's when it is 1. A caller that
/// takes the pixels over sets external to 1 and frees them with free(). One thread at a time.
class PX_API PxImage {
  public:
    PxImage() = default;
    explicit PxImage(uint32_t fourccCode) : fourcc(fourccCode) {}
    PxImage(const PxImage&) = delete;
    PxImage& operator=(const PxImage&) = delete;
    virtual ~PxImage();

    uint8_t* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t fourcc = 0;
    int32_t external = 0;  // 1: the pixels belong to someone else
    int32_t size = 0;      // bytes at data
    int64_t chromaOffset = 0;
};

extern "C" {

/// A new record with owned, zeroed storage for width x height pixels of fourcc; null on a bad size, an unknown
/// fourcc or a failed allocation. Free it with PxImage_destroy.
PX_API PxImage* PxImage_createNew(int32_t width, int32_t height, uint32_t fourcc);

/// A new record without storage (data null, size 0); the caller sets data, external 1 and size, or calls
/// PxImage_allocate. Null only when the record itself cannot be allocated.
PX_API PxImage* PxImage_createEmpty(int32_t width, int32_t height, uint32_t fourcc);

/// A new record over the caller's memory (external 1): size bytes at pixels, chroma plane at chromaOffset
/// (0: after the luma plane). The memory must outlive the record. Null only when allocation fails.
PX_API PxImage* PxImage_createWrap(uint8_t* pixels, int32_t width, int32_t height, uint32_t fourcc, int32_t size,
                                   int64_t chromaOffset);

/// Gives the record owned, zeroed storage for its width, height and fourcc (size set, chroma offset 0), freeing
/// storage it owned before. kPxBadArgument for null, kPxInvalidInput for a bad size, kPxUnsupported for an unknown
/// fourcc, kPxNoMemory; the record is unchanged on failure.
PX_API int PxImage_allocate(PxImage* image);

/// Frees owned storage (external pixels are left alone) and clears data, size, external and chroma offset;
/// width, height and fourcc stay. Null is ignored.
PX_API void PxImage_deallocate(PxImage* image);

/// Frees the record and its owned storage. Null is ignored.
PX_API void PxImage_destroy(PxImage* image);

/// Bytes of width x height pixels of fourcc (table above); negative PxStatus for negative sizes, an unknown
/// fourcc (also "JPEG") or a size beyond int32.
PX_API int32_t PxImage_requiredSize(int32_t width, int32_t height, uint32_t fourcc);

/// PxImage_requiredSize of the record's width, height and fourcc; for "JPEG" and other unknown formats the
/// record's own size. kPxBadArgument for null.
PX_API int32_t PxImage_size(const PxImage* image);

/// Converts source pixels into destination's fourcc; both have pixels, equal width and height, and sizes that
/// cover their formats. Every pair of RGBA, BGRA, RGB8, GREY, NV21, NV12, YV12, YUVP, YUYV and YVYU is handled;
/// equal fourccs copy. kPxInvalidInput for unequal sizes or too small buffers, kPxUnsupported for other formats.
PX_API int PxImage_convert(const PxImage* source, PxImage* destination);

/// Resamples source to destination's width and height (box filter down, bilinear up). Both have pixels and the
/// same fourcc (else kPxBadArgument).
PX_API int PxImage_scale(const PxImage* source, PxImage* destination);

/// Copies the destination-sized window whose top-left pixel is (x, y) of source. Same fourcc (else
/// kPxBadArgument); a window reaching outside the source gives kPxInvalidInput and nothing is read. Chroma of
/// 4:2:0 formats is taken from (x/2, y/2); packed 4:2:2 formats need an even x.
PX_API int PxImage_crop(const PxImage* source, PxImage* destination, int32_t x, int32_t y);

/// A deep copy with owned storage; planes are compacted (chroma offset 0). A record without pixels gives a
/// record without pixels. Null for null or on a failed allocation.
PX_API PxImage* PxImage_clone(const PxImage* image);

/// Reads width and height of a JPEG stream without decoding it (warnings as for PxImage_decodeFromJpeg).
/// kPxInvalidInput for data that is not JPEG or has no frame.
PX_API int PxImage_readJpegHeader(const uint8_t* jpeg, int32_t byteCount, int32_t* width, int32_t* height);

/// Decodes a JPEG stream (baseline or progressive; 4:2:0, 4:2:2, 4:4:4, 4:4:0, 4:1:1 or greyscale) into the
/// record's fourcc: width, height, owned pixels and size are set, storage the record owned before is freed.
/// YUV fourccs are filled from the JPEG's own planes without a detour through RGB. What the codec decodes with
/// warnings is decoded (extraneous bytes before a marker, a damaged metadata block, odd scan parameters, no end
/// marker; the rows of a scan that ends early are grey). A stream without a frame or scan, an error after such
/// warnings, more than 500 progressive scans and sizes beyond the limits give kPxInvalidInput; CMYK streams
/// kPxUnsupported. The record is unchanged on failure.
PX_API int PxImage_decodeFromJpeg(PxImage* image, const uint8_t* jpeg, int32_t byteCount);

/// As PxImage_decodeFromJpeg, for a JPEG or PNG stream told apart by its first bytes.
PX_API int PxImage_decodeFromMemory(PxImage* image, const uint8_t* bytes, int32_t byteCount);

/// Encodes the image (any fourcc above but "JPEG") as a 4:2:0 JPEG ("GREY": greyscale) at quality 1..100 (values
/// outside are clamped; callers pass 98). Returns a new "JPEG" record of the image's width and height whose
/// owned pixels are the JPEG bytes and size their count; null on failure.
PX_API PxImage* PxImage_encodeToJpeg(const PxImage* image, int quality);
/// As PxImage_encodeToJpeg, for a "RGBA", "BGRA", "RGB8" or "GREY" record whose rows lie rowBytes apart (at
/// least the bytes of one row), as in a graphic buffer of padded rows: size must reach the last row's end.
/// The same bytes as PxImage_encodeToJpeg gives for the same pixels packed; null on failure.
PX_API PxImage* PxImage_encodeRowsToJpeg(const PxImage* image, int32_t rowBytes, int quality);

/// Decodes the file at path (JPEG or PNG, recognised by content whatever the name, e.g. ".vfl" tables) into the
/// record's fourcc, as PxImage_decodeFromJpeg. kPxFileError when the file cannot be read or is not a regular
/// file (a FIFO, a device or a folder is refused without waiting for a writer).
PX_API int PxImage_loadFromFile(PxImage* image, const char* path);

/// Writes the image as a JPEG file at quality (a "JPEG" record is written as it is). The file is written beside
/// path under a temporary name and renamed over path, so a failed save leaves an existing file as it was.
PX_API int PxImage_saveToFile(const PxImage* image, const char* path, int quality);

}  // extern "C"
