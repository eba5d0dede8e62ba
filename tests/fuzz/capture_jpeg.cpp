// A JPEG handed to a processor for a picture capture: its EXIF block and kept application segments are
// read, it is decoded, and the result (an encoded picture of our own) is written back with that EXIF block
// and those segments, as the picture capture's result is finished.
#include <cstdint>
#include <memory>
#include <vector>

#include <PxImage.h>

#include "processor/loop/CapturePath.h"

namespace {

constexpr JPEGMarker kKeptSegments[] = {JPEG_MARKER_APP4, JPEG_MARKER_APP5};
constexpr int kResultSide = 16;
constexpr int kResultQuality = 90;

// The encoded result every capture is finished on: a small grey picture.
const PxImage& result() {
    static const PxImagePtr jpeg = [] {
        PxImagePtr picture(PxImage_createNew(kResultSide, kResultSide, kPxFourccNV21));
        if (picture == nullptr) std::abort();
        for (int32_t i = 0; i < picture->size; ++i) picture->data[i] = 128;
        PxImagePtr encoded(PxImage_encodeToJpeg(picture.get(), kResultQuality));
        if (encoded == nullptr) std::abort();
        return encoded;
    }();
    return *jpeg;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 22)) return 0;
    static CapturePath path(CapturePath::Policy{"fuzz", kKeptSegments, sizeof(kKeptSegments) / sizeof(kKeptSegments[0]),
                                                EglImage::IMAGE_TYPE_TEXTURE});
    // A copy of exactly the given length, so that a read past it is caught.
    const std::vector<unsigned char> jpeg(data, data + size);
    std::unique_ptr<CaptureOrder> order;
    if (path.preparePicture(jpeg.data(), static_cast<int64_t>(jpeg.size()), 0, &order) != 0 || order == nullptr) {
        return 0;
    }
    std::vector<unsigned char> out;
    CapturePath::addJpegMetadata(result(), *order, &out);
    return 0;
}
