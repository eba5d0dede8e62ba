// PNG pictures to and from 8-bit RGBA records. Every PNG colour type, bit depth and interlacing is
// decoded; pictures larger than the image core's limits (kPxMaxSide per side, kPxMaxPixels in all) are
// refused before any pixel memory is taken. No state; any thread.
#pragma once

#include <png.h>

#include <android/asset_manager.h>

#include "platform/Status.h"

class PxImage;

class PngHelper {
  public:
    enum Result {
        kPngOk = kOk,
        kPngDecodeFailed = kErrorGL,          // libpng failed: corrupt or truncated data, a read error
        kPngNoAsset = kErrorBadArgument,      // null asset; for saving: a null record or one without 4 x w x h bytes
        kPngNotPng = kErrorInvalidSize,       // no PNG signature, or a picture beyond the limits
        kPngWriteFailed = kErrorNoResources,  // libpng failed while writing
        kPngFileError = kErrorFileLoad,       // the file cannot be opened or created
    };

    /// Decodes the file into image: on success data holds height rows of 4 x width bytes R, G, B, A owned by
    /// the record (storage it owned before is freed), width, height and size (4 x width x height) are set,
    /// external is 0 and fourcc stays as the caller set it (callers set "RGBA"). On failure the record is
    /// untouched.
    static int loadFromPath(const char* path, PxImage& image);
    /// The same from an open asset, read from its current position; the caller keeps and closes it.
    static int loadFromAsset(AAsset* asset, PxImage& image);
    /// Writes the record's pixels, read as tightly packed RGBA whatever its fourcc says, as an 8-bit RGBA
    /// PNG without interlacing.
    static int saveToFile(const char* path, PxImage* image);
};

/// The read callback of loadFromAsset: length bytes from the asset that is the structure's I/O pointer.
/// A missing asset or a short read is a libpng error.
void png_asset_read(png_structp png, png_bytep data, png_size_t length);
