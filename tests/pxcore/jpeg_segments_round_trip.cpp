// Splitting a JPEG into segments and writing it back: application segments survive, EXIF is added or replaced,
// malformed streams are refused without reading past them.
#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

#include <algorithm>
#include <cstring>

#include "JpegSegments.h"
#include "builders.h"

using namespace pxtest;

namespace {

using Bytes = std::vector<uint8_t>;

Rgb pattern(int x, int y) {
    return Rgb{(x * 9) % 256, (y * 5) % 256, 90};
}

// The length field counts its own two bytes but not the marker, so text "four" becomes FF E4 00 06
// and the four letters when the marker is APP4. The field has 16 bits, so content may be at most
// 65533 bytes.
Bytes segment(int marker, const Bytes& content) {
    Bytes out = {0xFF, uint8_t(marker), uint8_t((content.size() + 2) >> 8), uint8_t(content.size() + 2)};
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

Bytes text(const char* s) {
    return Bytes(s, s + strlen(s));
}

/// The stream with extra segments inserted after its APP0 segment.
Bytes withSegments(const Bytes& jpeg, const std::vector<Bytes>& extra) {
    EXPECT_EQ(jpeg[3], 0xE0);
    // APP0 starts at offset 2, right after SOI, and its length counts from offset 4. A length of
    // 16 therefore puts the insertion point at offset 20.
    const size_t app0End = 4 + (size_t(jpeg[4]) << 8 | jpeg[5]);
    Bytes out(jpeg.begin(), jpeg.begin() + long(app0End));
    for (const Bytes& s : extra) out.insert(out.end(), s.begin(), s.end());
    out.insert(out.end(), jpeg.begin() + long(app0End), jpeg.end());
    return out;
}

// Builds EXIF data holding an orientation tag and, on request, a small JPEG as thumbnail. The
// caller owns the returned reference and drops it with exif_data_unref.
ExifData* exifWithOrientation(int orientation, bool thumbnail) {
    ExifData* exif = exif_data_new();
    exif_data_set_byte_order(exif, EXIF_BYTE_ORDER_INTEL);
    ExifEntry* entry = exif_entry_new();
    // The entry has to belong to a content block before it is initialized, because
    // exif_entry_initialize does nothing for an entry without a parent. The data written to below
    // is allocated by that call.
    exif_content_add_entry(exif->ifd[EXIF_IFD_0], entry);
    exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
    exif_set_short(entry->data, EXIF_BYTE_ORDER_INTEL, ExifShort(orientation));
    // The content block holds its own reference, so this drops only the one from exif_entry_new.
    exif_entry_unref(entry);
    if (thumbnail) {
        const Bytes small = jpegOf(8, 8, TJSAMP_420, false, pattern, 50);
        // The EXIF data takes over this buffer and frees it when it is destroyed or the thumbnail
        // is removed, hence malloc and a copy instead of a pointer into the local vector.
        exif->data = static_cast<unsigned char*>(malloc(small.size()));
        memcpy(exif->data, small.data(), small.size());
        exif->size = unsigned(small.size());
    }
    return exif;
}

Bytes exifSegment(ExifData* exif) {
    unsigned char* bytes = nullptr;
    unsigned int size = 0;
    // The saved block already begins with the "Exif" identifier, so it is the complete APP1
    // payload. The library allocates it and leaves freeing it to the caller.
    exif_data_save_data(exif, &bytes, &size);
    Bytes content(bytes, bytes + size);
    free(bytes);
    return segment(JPEG_MARKER_APP1, content);
}

// Returns -1 when the tag is missing, which no expected orientation equals. The value is read in
// the byte order of the data it came from, so reloaded blocks work too.
int orientationOf(ExifData* exif) {
    ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    return entry ? exif_get_short(entry->data, exif_data_get_byte_order(exif)) : -1;
}

/// Markers of a stream's segments, read with the plain T.81 layout (scan data skipped to the next marker).
std::vector<int> markersOf(const Bytes& b) {
    std::vector<int> markers;
    size_t pos = 2;
    while (pos + 1 < b.size()) {
        const int m = b[pos + 1];
        markers.push_back(m);
        // EOI carries no length field, so the walk must stop before the next line reads one.
        if (m == JPEG_MARKER_EOI) break;
        pos += 2 + (size_t(b[pos + 2]) << 8 | b[pos + 3]);
        if (m == JPEG_MARKER_SOS) {
            // Entropy-coded data has no length, so the end of a scan is found by searching. FF 00
            // is a stuffed data byte and FF D0 to FF D7 are restart markers inside the scan;
            // another marker code after FF ends it. Progressive streams then continue with further
            // tables or scans.
            while (pos + 1 < b.size() &&
                   !(b[pos] == 0xFF && b[pos + 1] != 0 && (b[pos + 1] < 0xD0 || b[pos + 1] > 0xD7)))
                ++pos;
        }
    }
    return markers;
}

int count(const std::vector<int>& markers, int marker) {
    return int(std::count(markers.begin(), markers.end(), marker));
}

// Owns one reference to the segment data for the length of a test. It must not be copied, since
// both copies would release the same reference.
struct Segments {
    JPEGData* data = jpeg_data_new();
    ~Segments() { jpeg_data_unref(data); }
    Bytes save(int expected = JPEG_DATA_OK) {
        // Saving starts from an existing small buffer rather than a null pointer. The call
        // receives the pointer's address and may replace it, so whatever it holds afterwards is
        // freed here.
        auto* buffer = static_cast<unsigned char*>(malloc(16));
        unsigned int size = 0;
        EXPECT_EQ(jpeg_data_save_data(data, &buffer, &size), expected);
        Bytes out(buffer, buffer + size);
        free(buffer);
        return out;
    }
};

}  // namespace

TEST(JpegSegments, LoadAndSaveRestoreTheStreamByteForByte) {
    for (bool progressive : {false, true}) {
        const Bytes jpeg =
            withSegments(jpegOf(40, 24, TJSAMP_420, progressive, pattern),
                         {segment(JPEG_MARKER_APP4, text("four")), segment(JPEG_MARKER_APP5, text("five")),
                          segment(JPEG_MARKER_COM, text("comment"))});
        Segments segments;
        ASSERT_EQ(jpeg_data_load_data(segments.data, jpeg.data(), unsigned(jpeg.size())), JPEG_DATA_OK);
        // Six is the least possible here: APP0, the three inserted segments, one SOS and EOI.
        // Tables and the frame header come on top.
        ASSERT_GE(segments.data->count, 6u);
        EXPECT_EQ(segments.data->sections[0].marker, JPEG_MARKER_APP0);
        EXPECT_EQ(segments.data->sections[1].marker, JPEG_MARKER_APP4);
        EXPECT_EQ(segments.data->sections[2].marker, JPEG_MARKER_APP5);
        EXPECT_EQ(segments.data->sections[segments.data->count - 1].marker, JPEG_MARKER_EOI);
        int scans = 0;
        for (unsigned i = 0; i < segments.data->count; ++i)
            scans += segments.data->sections[i].marker == JPEG_MARKER_SOS;
        // A baseline stream from the builder has a single scan, while a progressive one has
        // several, each with its own section.
        EXPECT_EQ(scans > 1, progressive);

        JPEGSection* app5 = jpeg_data_get_section(segments.data, JPEG_MARKER_APP5);
        ASSERT_NE(app5, nullptr);
        EXPECT_EQ(Bytes(app5->content.generic.data, app5->content.generic.data + app5->content.generic.size),
                  text("five"));
        EXPECT_EQ(jpeg_data_get_section(segments.data, JPEG_MARKER_APP15), nullptr);
        EXPECT_EQ(segments.save(), jpeg) << (progressive ? "progressive" : "baseline");
    }
}

TEST(JpegSegments, ExifIsAddedAfterApp0OrReplacesTheLoadedBlock) {
    const Bytes plain = jpegOf(32, 16, TJSAMP_420, false, pattern);
    // The old block differs from the new one in both orientation and thumbnail, so any remains of
    // it would show in the checks below.
    ExifData* old = exifWithOrientation(3, true);
    const Bytes withOldExif = withSegments(plain, {exifSegment(old), segment(JPEG_MARKER_APP4, text("four"))});
    exif_data_unref(old);

    for (const Bytes* source : {&plain, &withOldExif}) {
        Segments segments;
        ASSERT_EQ(jpeg_data_load_data(segments.data, source->data(), unsigned(source->size())), JPEG_DATA_OK);
        ExifData* exif = exifWithOrientation(6, false);
        ASSERT_EQ(jpeg_data_set_exif_data(segments.data, exif), JPEG_DATA_OK);
        exif_data_unref(exif);  // the segments hold a reference of their own
        // Index 1 holds for both sources: the new block goes in behind APP0 in the plain stream
        // and takes the old block's place in the other.
        EXPECT_EQ(segments.data->sections[1].marker, JPEG_MARKER_APP1);

        const Bytes saved = segments.save();
        const std::vector<int> markers = markersOf(saved);
        ASSERT_GE(markers.size(), 2u);
        EXPECT_EQ(markers[0], JPEG_MARKER_APP0);
        EXPECT_EQ(markers[1], JPEG_MARKER_APP1);
        EXPECT_EQ(count(markers, JPEG_MARKER_APP1), 1);
        // Replacing the EXIF block must leave the neighbouring APP4 alone; only the second source
        // has one.
        EXPECT_EQ(count(markers, JPEG_MARKER_APP4), source == &plain ? 0 : 1);

        // The library accepts a whole JPEG stream and finds the APP1 block itself, so this reads
        // the saved bytes independently of the segment code.
        ExifData* reread = exif_data_new_from_data(saved.data(), unsigned(saved.size()));
        ASSERT_NE(reread, nullptr);
        EXPECT_EQ(orientationOf(reread), 6);
        EXPECT_EQ(reread->size, 0u);  // the new block has no thumbnail, the old one's is gone
        exif_data_unref(reread);
        PxImage decoded(kPxFourccRGBA);
        EXPECT_EQ(PxImage_decodeFromJpeg(&decoded, saved.data(), int32_t(saved.size())), kPxOk);

        // Passing null removes the block, and the next save writes no APP1 at all.
        ASSERT_EQ(jpeg_data_set_exif_data(segments.data, nullptr), JPEG_DATA_OK);
        EXPECT_EQ(count(markersOf(segments.save()), JPEG_MARKER_APP1), 0);
    }
}

TEST(JpegSegments, CallerCanMoveEntriesToInsertAfterApp1) {
    // The capture path appends a section, shifts the entries after APP1 up by one and fills the freed place.
    const Bytes jpeg = jpegOf(32, 16, TJSAMP_420, false, pattern);
    Segments segments;
    ASSERT_EQ(jpeg_data_load_data(segments.data, jpeg.data(), unsigned(jpeg.size())), JPEG_DATA_OK);
    ExifData* exif = exifWithOrientation(1, false);
    ASSERT_EQ(jpeg_data_set_exif_data(segments.data, exif), JPEG_DATA_OK);
    exif_data_unref(exif);

    ASSERT_EQ(jpeg_data_append_section(segments.data), JPEG_DATA_OK);
    // The reference is to the outer structure, so the section array is looked up through it after
    // the append, even if appending moved that array.
    JPEGData& d = *segments.data;
    const unsigned target = 2;  // right after APP1
    ASSERT_EQ(d.sections[target - 1].marker, JPEG_MARKER_APP1);
    // Runs from the end downwards so that each entry is copied before it is overwritten. With a
    // count of 9 after the append, i goes from 8 to 3 and the old entry 2 lands in slot 3.
    for (unsigned i = d.count - 1; i > target; --i) d.sections[i] = d.sections[i - 1];
    const Bytes payload = text("application four");
    // The slot still holds the same entry as slot 3, including its content, so it is overwritten
    // without freeing anything. The new payload comes from malloc and passes to the segments; the
    // test does not free it.
    d.sections[target].marker = JPEG_MARKER_APP4;
    d.sections[target].content.generic.data = static_cast<unsigned char*>(malloc(payload.size()));
    memcpy(d.sections[target].content.generic.data, payload.data(), payload.size());
    d.sections[target].content.generic.size = unsigned(payload.size());

    const Bytes saved = segments.save();
    const std::vector<int> markers = markersOf(saved);
    ASSERT_GE(markers.size(), 3u);
    EXPECT_EQ(markers[1], JPEG_MARKER_APP1);
    EXPECT_EQ(markers[2], JPEG_MARKER_APP4);
    EXPECT_EQ(markers.back(), JPEG_MARKER_EOI);
    PxImage decoded(kPxFourccNV21);
    EXPECT_EQ(PxImage_decodeFromJpeg(&decoded, saved.data(), int32_t(saved.size())), kPxOk);
}

TEST(JpegSegments, MalformedStreamsAreRefusedAndLeaveNoSections) {
    const Bytes jpeg = jpegOf(16, 16, TJSAMP_420, false, pattern);
    // Finds the first SOS marker. The search starts behind SOI, so 0 can only mean that none was
    // found, which the assertion below catches.
    const size_t sos = [&] {
        for (size_t i = 2; i + 1 < jpeg.size(); ++i)
            if (jpeg[i] == 0xFF && jpeg[i + 1] == JPEG_MARKER_SOS) return i;
        return size_t(0);
    }();
    ASSERT_GT(sos, 0u);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes lengthPastEnd = jpeg;
    lengthPastEnd[4] = 0xFF, lengthPastEnd[5] = 0xFF;  // APP0 claims 65535 bytes
    Bytes lengthTooShort = jpeg;
    // A length of 1 is impossible, since the field itself takes two bytes.
    lengthTooShort[4] = 0x00, lengthTooShort[5] = 0x01;
    Bytes scanHeader = jpeg;
    // The component count follows the marker and length, four bytes in. Three components need a
    // length of 6 + 2 * 3 = 12, nine would need 24, so the header contradicts itself.
    scanHeader[sos + 4] = 0x09;  // nine components in a scan header sized for three
    Bytes garbage = withSegments(jpeg, {text("xx")});
    // Cutting at 9 ends the stream three bytes into the APP0 payload. Cutting at sos + 30 leaves
    // the 14 bytes of the SOS segment and 16 bytes of scan data.
    const Case cases[] = {
        {"no SOI", Bytes(jpeg.begin() + 2, jpeg.end())},
        {"segment length past the end", lengthPastEnd},
        {"segment length below 2", lengthTooShort},
        {"scan header of the wrong length", scanHeader},
        {"bytes between segments", garbage},
        {"cut inside a segment", Bytes(jpeg.begin(), jpeg.begin() + 9)},
        {"cut inside the scan", Bytes(jpeg.begin(), jpeg.begin() + long(sos + 30))},
        {"no EOI", Bytes(jpeg.begin(), jpeg.end() - 2)},
        {"SOI only", Bytes{0xFF, 0xD8}},
    };
    for (const Case& c : cases) {
        Segments segments;
        // A good stream is loaded first, so the empty result below shows that a refused load also
        // discards the sections already held.
        ASSERT_EQ(jpeg_data_load_data(segments.data, jpeg.data(), unsigned(jpeg.size())), JPEG_DATA_OK);
        EXPECT_EQ(jpeg_data_load_data(segments.data, c.bytes.data(), unsigned(c.bytes.size())), JPEG_DATA_INVALID)
            << c.name;
        EXPECT_EQ(segments.data->count, 0u) << c.name;
        EXPECT_EQ(jpeg_data_get_section(segments.data, JPEG_MARKER_APP0), nullptr) << c.name;
    }
    EXPECT_EQ(jpeg_data_load_data(nullptr, jpeg.data(), 10), JPEG_DATA_BAD_ARGUMENT);
    Segments segments;
    EXPECT_EQ(jpeg_data_load_data(segments.data, nullptr, 10), JPEG_DATA_BAD_ARGUMENT);
    unsigned int size = 0;
    EXPECT_EQ(jpeg_data_save_data(segments.data, nullptr, &size), JPEG_DATA_BAD_ARGUMENT);
}

TEST(ExifThumbnail, RemovalDropsTheImageAndKeepsTags) {
    ExifData* exif = exifWithOrientation(8, true);
    ASSERT_GT(exif->size, 0u);
    exif_data_remove_thumbnail(exif);
    EXPECT_EQ(exif->data, nullptr);
    EXPECT_EQ(exif->size, 0u);
    EXPECT_EQ(orientationOf(exif), 8);

    // Saving and reloading inside a JPEG shows that the removal reaches the written bytes, not
    // just the fields in memory.
    const Bytes jpeg = withSegments(jpegOf(16, 16, TJSAMP_420, false, pattern), {exifSegment(exif)});
    ExifData* reread = exif_data_new_from_data(jpeg.data(), unsigned(jpeg.size()));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->size, 0u);
    EXPECT_EQ(orientationOf(reread), 8);
    exif_data_unref(reread);
    exif_data_unref(exif);
    // Null is accepted; the check is that the call returns.
    exif_data_remove_thumbnail(nullptr);
}
