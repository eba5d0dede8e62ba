// Operations shared between the parts of the library. Any thread.
#pragma once

#include "Format.h"

namespace px {

/// A malloc block for width x height pixels of format within the limits, or null; size receives its bytes.
uint8_t* allocatePixels(const Format& format, int width, int height, int32_t& size);

/// Frees what image owned and makes it own pixels of width x height (size bytes, compact planes).
void adoptPixels(PxImage& image, uint8_t* pixels, int width, int height, int32_t size);

/// Copies width x height pixels of one format between plane views (source offset already applied).
void copyPlanes(const Format& format, const Planes& source, const Planes& destination, int width, int height);

/// An I420 view of a YUV-family source (Grey, SemiPlanar, Planar, Packed422): the source's own planes where its
/// layout allows, else planes of scratch.
Planes toI420(const Format& format, const Planes& source, int width, int height, std::vector<uint8_t>& scratch);

/// Writes an I420 image into any destination format (RGB formats through the full-range matrix).
int fromI420(const Planes& i420, const Format& format, const Planes& destination, int width, int height);

/// Converts between plane views of equal size.
int convertPlanes(const Format& sourceFormat, const Planes& source, const Format& destinationFormat,
                  const Planes& destination, int width, int height);

/// Encodes a record as JPEG into out (a new "JPEG" record); PxStatus.
/// rowBytes 0: the record's rows are packed; else the rows of a packed-pixel record lie rowBytes apart.
int encodeJpeg(const PxImage& image, int quality, PxImage*& out, int32_t rowBytes = 0);

/// Decoders of whole streams into the record's fourcc; the record is unchanged on failure.
int decodeJpeg(PxImage& image, const uint8_t* bytes, int32_t byteCount);
int decodePng(PxImage& image, const uint8_t* bytes, int32_t byteCount);

bool looksLikeJpeg(const uint8_t* bytes, int64_t byteCount);

/// Progressive scans beyond this many make a JPEG stream an error (a flood of scans would make the work
/// unbounded).
constexpr int kJpegMaxScans = 500;

/// True when the codec reads the stream's header (wholeImage false) or its whole image without an error;
/// warnings (extraneous bytes, odd scan parameters, a truncated scan) do not count. For streams TurboJPEG
/// answered with a warning, whose answer does not say whether an error followed.
bool jpegReadsDespiteWarnings(const uint8_t* bytes, int32_t byteCount, bool wholeImage);
bool looksLikePng(const uint8_t* bytes, int64_t byteCount);

}  // namespace px
