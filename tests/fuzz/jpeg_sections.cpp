// A JPEG from outside edited as the captures edit theirs: its application segments copied out and put
// back in (replacing an existing section, after APP1, or before the end of image), its EXIF block
// attached again, the whole saved; what is saved must load again and carry the segments put in.
#include <libexif/exif-loader.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/image/JpegSections.h"

namespace {

constexpr JPEGMarker kEdited[] = {JPEG_MARKER_APP4, JPEG_MARKER_APP5};
constexpr size_t kMaxInput = 1u << 20;
constexpr size_t kMaxMadeSegment = 64;

ExifPtr exifOf(const std::vector<unsigned char>& jpeg) {
    ExifPtr exif;
    if (ExifLoader* loader = exif_loader_new()) {
        exif_loader_write(loader, const_cast<unsigned char*>(jpeg.data()), static_cast<unsigned int>(jpeg.size()));
        exif.reset(exif_loader_get_data(loader));
        exif_loader_unref(loader);
    }
    if (exif != nullptr) {
        exif_data_set_byte_order(exif.get(), EXIF_BYTE_ORDER_INTEL);
        exif_data_remove_thumbnail(exif.get());
    }
    return exif;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    // A copy of exactly the given length, so that a read past it is caught.
    const std::vector<unsigned char> jpeg(data, data + size);
    JpegSections sections(jpeg.data(), static_cast<unsigned int>(jpeg.size()));
    if (!sections.loaded()) return 0;

    // Each edited segment is the input's own, emptied when it had one, or else made of the input's
    // last bytes, so that both the replacing and the inserting paths run on every layout.
    std::vector<SegmentCopy> put;
    for (const JPEGMarker marker : kEdited) {
        SegmentCopy copy;
        if (sections.copySegment(marker, &copy)) {
            copy.bytes.clear();
        } else {
            const size_t n = jpeg.size() < kMaxMadeSegment ? jpeg.size() : kMaxMadeSegment;
            copy.marker = marker;
            copy.bytes.assign(jpeg.end() - static_cast<std::ptrdiff_t>(n), jpeg.end());
        }
        put.push_back(std::move(copy));
    }
    const ExifPtr exif = exifOf(jpeg);
    sections.setExif(exif.get());
    for (const SegmentCopy& copy : put) sections.putSegment(copy);

    unsigned int savedSize = 0;
    const MallocPtr<unsigned char> saved = sections.save(&savedSize);
    if (saved == nullptr) return 0;
    const std::vector<unsigned char> again(saved.get(), saved.get() + savedSize);
    const JpegSections reloaded(again.data(), static_cast<unsigned int>(again.size()));
    if (!reloaded.loaded()) std::abort();
    for (const SegmentCopy& copy : put) {
        SegmentCopy found;
        if (!reloaded.copySegment(copy.marker, &found) || found.bytes != copy.bytes) std::abort();
    }
    return 0;
}
