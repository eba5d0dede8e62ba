// A JPEG split into its marker sections for editing: application segments copied out or put in, an
// EXIF block attached, and the whole written out again. Thread: one thread at a time.
#pragma once
#include <libexif/exif-data.h>

#include <memory>
#include <vector>

#include "JpegSegments.h"
#include "platform/MallocPtr.h"

struct ExifDeleter {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};
using ExifPtr = std::unique_ptr<ExifData, ExifDeleter>;

/// A copy of one JPEG application segment's content bytes.
struct SegmentCopy {
    JPEGMarker marker = 0;
    std::vector<unsigned char> bytes;
};

class JpegSections {
  public:
    /// Splits size bytes of a whole JPEG. loaded() is false when the stream is malformed or memory
    /// runs out; every other call then does nothing.
    JpegSections(const unsigned char* jpeg, unsigned int size);
    ~JpegSections();
    JpegSections(const JpegSections&) = delete;
    JpegSections& operator=(const JpegSections&) = delete;

    bool loaded() const { return mLoaded; }
    /// The content of the first section with marker, copied; false when there is none.
    bool copySegment(JPEGMarker marker, SegmentCopy* out) const;
    /// Puts a copy of content into the first section with its marker; without one, into a new section
    /// right after the first APP1 section, or right before the end-of-image section when there is no
    /// APP1. Logs and leaves the sections as they are when no section can be added, and leaves the
    /// target section empty when its copy cannot be allocated.
    void putSegment(const SegmentCopy& content);
    /// The saved JPEG carries exif (which keeps a reference of its own) as its APP1 segment; null
    /// removes it.
    void setExif(ExifData* exif);
    /// The whole JPEG as a malloc block of *size bytes; null (and *size 0) when nothing was written.
    MallocPtr<unsigned char> save(unsigned int* size) const;

  private:
    struct Unref {
        void operator()(JPEGData* data) const { jpeg_data_unref(data); }
    };
    std::unique_ptr<JPEGData, Unref> mData;
    bool mLoaded = false;
};
