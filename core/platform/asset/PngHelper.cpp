// Decodes PNG data into 8-bit RGBA records and writes such records back as PNG. Both load
// functions wrap their input in a Source and hand it to decodeRgba, which checks the header, has
// libpng turn the pixels into four bytes each, and replaces the record's storage last. libpng
// reports an error by a jump: onPngError lands at the setjmp of the running function, which frees
// what was allocated and returns a status. No state outlives a call.
#define LOG_TAG "VEXIMAGING"
#include "platform/asset/PngHelper.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <log/log.h>

#include "PxImage.h"

namespace {

// The create calls compare this with the linked libpng and return null when the two are not
// compatible.
constexpr const char* kPngVersion = "1.6.34";  // the libpng interface the helper is written against
constexpr size_t kSignatureBytes = 8;
constexpr int kRgbaBytes = 4;

// libpng requires that an error handler does not return; the jump ends the current decode or write
// at its setjmp block.
void onPngError(png_structp png, png_const_charp message) {
    ALOGW("libpng: %s", message ? message : "");
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp message) {
    ALOGD("libpng warning: %s", message ? message : "");
}

// Where the compressed bytes come from: a file or an asset.
struct Source {
    FILE* file;
    AAsset* asset;
};

// The signature and, when present, the size in the IHDR chunk that must follow it; the source is left
// just after the signature. False when not even a signature could be read.
constexpr size_t kHeaderBytes = 24;  // signature, chunk length, "IHDR", width, height
// Seeking back matters because libpng is later told that exactly the signature has been consumed.
// With 24 bytes read the source moves back 16; a 20-byte source moves back 12 and still counts as
// read, but the early size check is then skipped.
bool readHeader(const Source& source, png_byte (&header)[kHeaderBytes], size_t& got) {
    if (source.file) {
        got = fread(header, 1, kHeaderBytes, source.file);
        if (got >= kSignatureBytes) fseek(source.file, -static_cast<long>(got - kSignatureBytes), SEEK_CUR);
    } else {
        const int n = AAsset_read(source.asset, header, kHeaderBytes);
        got = n > 0 ? static_cast<size_t>(n) : 0;
        if (got >= kSignatureBytes) AAsset_seek(source.asset, -static_cast<off_t>(got - kSignatureBytes), SEEK_CUR);
    }
    return got >= kSignatureBytes;
}

// PNG stores integers with the high byte first: 00 00 07 80 gives 7 x 256 + 128 = 1920.
uint32_t bigEndian32(const png_byte* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

// Zero sides fail too. The area is computed in 64 bits, so two large sides cannot wrap round to a
// small product.
bool withinLimits(png_uint_32 width, png_uint_32 height) {
    return width >= 1 && height >= 1 && width <= static_cast<png_uint_32>(kPxMaxSide) &&
           height <= static_cast<png_uint_32>(kPxMaxSide) &&
           static_cast<int64_t>(width) * static_cast<int64_t>(height) <= kPxMaxPixels;
}

// The libpng part of decoding. Only plain data lives across setjmp; what was allocated is freed here.
int decodeRgba(const char* function, const Source& source, PxImage& image) {
    // Layout by offset: 0 signature, 8 chunk length, 12 the letters IHDR, 16 width, 20 height.
    png_byte header[kHeaderBytes];
    size_t got = 0;
    if (!readHeader(source, header, got) || png_sig_cmp(header, 0, kSignatureBytes) != 0) {
        ALOGE("%s: This is not png format", function);
        return PngHelper::kPngNotPng;
    }
    // A picture too large is refused before libpng reads further.
    if (got == kHeaderBytes && memcmp(header + 12, "IHDR", 4) == 0 &&
        !withinLimits(bigEndian32(header + 16), bigEndian32(header + 20))) {
        ALOGE("%s: picture of %ux%u pixels is beyond the limits", function, bigEndian32(header + 16),
              bigEndian32(header + 20));
        return PngHelper::kPngNotPng;
    }
    png_structp png = png_create_read_struct(kPngVersion, nullptr, onPngError, onPngWarning);
    if (!png) {
        ALOGE("%s: png create read struct failed", function);
        return PngHelper::kPngDecodeFailed;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        ALOGE("%s: png create info struct failed", function);
        png_destroy_read_struct(&png, nullptr, nullptr);
        return PngHelper::kPngDecodeFailed;
    }
    png_infop endInfo = png_create_info_struct(png);
    if (!endInfo) {
        ALOGE("%s: png create end info struct failed", function);
        png_destroy_read_struct(&png, &info, nullptr);
        return PngHelper::kPngDecodeFailed;
    }

    // These three change after setjmp, so they must be volatile: otherwise their values are
    // indeterminate after the jump, and the error block could free a wrong pointer or return a
    // wrong status. Freeing them while still null does nothing.
    uint8_t* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    volatile int result = PngHelper::kPngDecodeFailed;
    if (setjmp(png_jmpbuf(png))) {
        free(rows);
        free(pixels);
        png_destroy_read_struct(&png, &info, &endInfo);
        return result;
    }

    if (source.file) {
        png_init_io(png, source.file);
    } else {
        png_set_read_fn(png, source.asset, png_asset_read);
    }
    // Without this libpng would look for the signature again, which readHeader has already passed.
    png_set_sig_bytes(png, kSignatureBytes);
    // The size check below decides; libpng's own limits would only turn a large picture into -1.
    png_set_user_limits(png, PNG_USER_WIDTH_MAX, PNG_USER_HEIGHT_MAX);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    // Repeats the early check on the size libpng parsed, which also covers sources whose first 24
    // bytes could not be judged.
    if (!withinLimits(width, height)) {
        ALOGE("%s: picture of %ux%u pixels is beyond the limits", function, width, height);
        // Set before the jump, because the error block returns whatever result holds.
        result = PngHelper::kPngNotPng;
        png_longjmp(png, 1);
    }

    // The transformations bring each colour type to R, G, B, A with 8 bits a channel. A 4-bit grey
    // picture, for example, is expanded to 8 bits, given alpha 0xFF and then spread over three
    // equal colour channels. Transparency from a tRNS chunk becomes real alpha, and libpng adds
    // the filler only to rows that still have none.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Has to be requested before png_read_update_info, which fixes the transformations and yields
    // the final row size.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const size_t rowBytes = png_get_rowbytes(png, info);
    // The record promises tightly packed rows, so any other row size is a failure rather than a
    // picture with shifted rows.
    if (rowBytes != static_cast<size_t>(width) * kRgbaBytes) {
        ALOGE("%s: unexpected row size %zu for width %u", function, rowBytes, width);
        png_longjmp(png, 1);
    }
    // Both allocations are tried before the test, so the error block frees whichever one
    // succeeded.
    pixels = static_cast<uint8_t*>(malloc(rowBytes * height));
    rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * height));
    if (!pixels || !rows) png_longjmp(png, 1);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + rowBytes * y;
    png_read_image(png, rows);  // every pass of an interlaced picture
    // Reads on to the closing chunk: a source cut off after its last row still fails.
    png_read_end(png, endInfo);

    free(rows);
    png_destroy_read_struct(&png, &info, &endInfo);
    // The old storage is given up only here, after the last step that can jump, which is how a
    // failed decode leaves the record as it was.
    PxImage_deallocate(&image);
    image.data = pixels;
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.size = static_cast<int32_t>(rowBytes * height);
    image.external = 0;
    return PngHelper::kPngOk;
}

}  // namespace

void png_asset_read(png_structp png, png_bytep data, png_size_t length) {
    AAsset* asset = static_cast<AAsset*>(png_get_io_ptr(png));
    if (!asset) png_error(png, "no asset to read");
    size_t done = 0;
    // AAsset_read may deliver fewer bytes than asked, so it is repeated until the request is
    // filled. Zero (end of data) and negative results go to png_error, which does not return.
    while (done < length) {
        const int n = AAsset_read(asset, data + done, length - done);
        if (n <= 0) png_error(png, "short read");
        done += static_cast<size_t>(n);
    }
}

int PngHelper::loadFromPath(const char* path, PxImage& image) {
    FILE* file = path ? fopen(path, "rb") : nullptr;
    if (!file) return kPngFileError;
    // decodeRgba catches libpng's jumps itself and returns normally, so the file is closed after
    // failures too.
    const int result = decodeRgba("loadFromPath", Source{file, nullptr}, image);
    fclose(file);
    return result;
}

int PngHelper::loadFromAsset(AAsset* asset, PxImage& image) {
    if (!asset) return kPngNoAsset;
    return decodeRgba("loadFromAsset", Source{nullptr, asset}, image);
}

int PngHelper::saveToFile(const char* path, PxImage* image) {
    // The size is compared in 64 bits; the row pointers below rely on it. A 10x10 record needs at
    // least 400 bytes.
    if (!image || !image->data || image->width < 1 || image->height < 1 ||
        static_cast<int64_t>(image->size) < static_cast<int64_t>(image->width) * image->height * kRgbaBytes) {
        return kPngNoAsset;
    }
    FILE* file = path ? fopen(path, "wb") : nullptr;
    if (!file) return kPngFileError;
    png_structp png = png_create_write_struct(kPngVersion, nullptr, onPngError, onPngWarning);
    if (!png) {
        ALOGE("%s: png create write struct failed", "saveToFile");
        fclose(file);
        return kPngWriteFailed;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        ALOGE("%s: png create info struct failed", "saveToFile");
        png_destroy_write_struct(&png, nullptr);
        fclose(file);
        return kPngWriteFailed;
    }
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        free(rows);
        png_destroy_write_struct(&png, &info);
        fclose(file);
        return kPngWriteFailed;
    }
    png_init_io(png, file);
    const png_uint_32 width = static_cast<png_uint_32>(image->width);
    const png_uint_32 height = static_cast<png_uint_32>(image->height);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_packing(png);
    rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * height));
    if (!rows) png_longjmp(png, 1);
    const size_t rowBytes = static_cast<size_t>(width) * kRgbaBytes;
    // The rows point straight into the record, so its pixels are not copied.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = image->data + rowBytes * y;
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    free(rows);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered bytes, so an error at this point, such as a full disk, still counts
    // as a failed write.
    return fclose(file) == 0 ? kPngOk : kPngWriteFailed;
}
