// Edits a JPEG through libexif's section list: the constructor parses the stream, the copy and put
// calls work on single sections, and save writes the result out. mLoaded gates these calls, so
// after a failed parse they leave the data alone. putSegment looks for APP1 at the moment it is
// called, so an EXIF block that is to precede a new segment has to be set first.
#define LOG_TAG "VEXIMAGING"
#include "platform/image/JpegSections.h"

#include <cstring>

#include <log/log.h>

JpegSections::JpegSections(const unsigned char* jpeg, unsigned int size) : mData(jpeg_data_new()) {
    mLoaded = mData != nullptr && jpeg_data_load_data(mData.get(), jpeg, size) == JPEG_DATA_OK;
}

JpegSections::~JpegSections() = default;

bool JpegSections::copySegment(JPEGMarker marker, SegmentCopy* out) const {
    if (!mLoaded) return false;
    JPEGSection* section = jpeg_data_get_section(mData.get(), marker);
    if (section == nullptr) return false;
    out->marker = marker;
    const JPEGContentGeneric& content = section->content.generic;
    // A section without data gives an empty range whatever its size says, and the call still
    // returns true.
    out->bytes.assign(content.data, content.data + (content.data != nullptr ? content.size : 0));
    return true;
}

void JpegSections::putSegment(const SegmentCopy& content) {
    if (!mLoaded) return;
    JPEGData* data = mData.get();
    const JPEGMarker marker = content.marker;
    unsigned int target = data->count;
    for (unsigned int i = 0; i < data->count; ++i) {
        if (data->sections[i].marker == marker) {
            free(data->sections[i].content.generic.data);
            data->sections[i].content.generic.data = nullptr;
            data->sections[i].content.generic.size = 0;
            target = i;
            break;
        }
    }
    if (target == data->count) {
        if (jpeg_data_append_section(data) != JPEG_DATA_OK) return;
        const unsigned int count = data->count;
        // count is unsigned, so count - 2 below would wrap around for a smaller list.
        if (count < 2) {
            ALOGE("ERROR : count of jpeg data is invalid.");
            return;
        }
        target = count;
        // With SOI, APP1, DQT, SOS, EOI the append makes count 6 and APP1 at index 1 gives target
        // 2, so DQT, SOS and EOI end up at 3 to 5.
        for (unsigned int i = 0; i + 1 < count; ++i) {
            if (data->sections[i].marker == JPEG_MARKER_APP1) {
                target = i + 1;
                break;
            }
        }
        if (target == count) {
            ALOGE("No App1 exit. fallback to EOI");
            target = count - 2;
        }
        // The sections from the target on move up one place, over the appended one.
        for (unsigned int i = count - 1; i > target; --i) data->sections[i] = data->sections[i - 1];
    }
    JPEGSection& section = data->sections[target];
    section.marker = marker;
    // After a shift this slot still holds the pointer that now belongs to the next section, so it
    // is overwritten and not freed.
    section.content.generic.size = 0;
    section.content.generic.data = nullptr;
    // malloc(0) may return null, which would pass for a failed allocation, so empty content gets
    // one byte while its size stays 0.
    void* block = malloc(content.bytes.empty() ? 1 : content.bytes.size());
    if (block == nullptr) {
        ALOGE("ERROR : content.generic.data is not allocated memory.");
        return;
    }
    if (!content.bytes.empty()) memcpy(block, content.bytes.data(), content.bytes.size());
    section.content.generic.data = static_cast<unsigned char*>(block);
    section.content.generic.size = static_cast<unsigned int>(content.bytes.size());
}

void JpegSections::setExif(ExifData* exif) {
    if (mLoaded) jpeg_data_set_exif_data(mData.get(), exif);
}

MallocPtr<unsigned char> JpegSections::save(unsigned int* size) const {
    *size = 0;
    if (!mLoaded) return nullptr;
    unsigned char* saved = nullptr;
    unsigned int savedSize = 0;
    jpeg_data_save_data(mData.get(), &saved, &savedSize);
    MallocPtr<unsigned char> block(saved);
    if (block == nullptr || savedSize == 0) return nullptr;
    *size = savedSize;
    return block;
}
