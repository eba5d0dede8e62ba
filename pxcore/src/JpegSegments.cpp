// JPEG marker segments (ITU-T T.81 B.1): parsing with bounds checks on every length, and writing.
#include "JpegSegments.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// Splits a JPEG stream into a list of marker sections, lets an ExifData block stand in for one
// APP1 section, and writes the list back as a stream. Loading runs parse, which copies each
// segment's content into a malloc block that the section then owns. The attached EXIF section is
// the exception: it points at the block in priv->exif, where the reference is held, so freeing and
// saving ask holdsAttachedExif first. parse checks SOI but does not store it, and saving writes it
// anew; EOI is kept as a section.
struct JPEGDataPrivate {
    unsigned references = 1;
    ExifData* exif = nullptr;  // attached block, one reference held
};

namespace {

constexpr unsigned kMaxSegmentContent = 65533;  // 16-bit length field minus itself
const unsigned char kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};

// Markers without a length field or content. Parsing and saving both rely on this set, so a change
// here affects both.
bool isStandalone(int marker) {
    return marker == 0x01 || (marker >= JPEG_MARKER_RST0 && marker <= JPEG_MARKER_RST7) || marker == JPEG_MARKER_SOI ||
           marker == JPEG_MARKER_EOI;
}

// The pointer decides, not the marker alone: a stream may carry several APP1 segments, and those
// read by parse hold plain bytes.
bool holdsAttachedExif(const JPEGData& data, const JPEGSection& section) {
    return section.marker == JPEG_MARKER_APP1 && data.priv->exif && section.content.app1 == data.priv->exif;
}

bool holdsExifBytes(const JPEGSection& section) {
    const JPEGContentGeneric& g = section.content.generic;
    return section.marker == JPEG_MARKER_APP1 && g.data && g.size >= sizeof kExifHeader &&
           memcmp(g.data, kExifHeader, sizeof kExifHeader) == 0;
}

// Must run while priv->exif is still set; once it is cleared, the attached section would pass for
// plain bytes and its ExifData would go to free().
void freeSections(JPEGData& data) {
    for (unsigned i = 0; i < data.count; ++i) {
        if (!holdsAttachedExif(data, data.sections[i])) free(data.sections[i].content.generic.data);
    }
    free(data.sections);
    data.sections = nullptr;
    data.count = 0;
}

void freeContents(std::vector<JPEGSection>& sections) {
    for (JPEGSection& s : sections) free(s.content.generic.data);
    sections.clear();
}

/// End of the entropy-coded data that starts at pos: the first 0xFF that begins a marker other than a stuffed
/// byte or a restart marker. 0 when the stream ends first.
size_t scanEnd(const unsigned char* b, size_t size, size_t pos) {
    // In 12 FF 00 34 FF D9, searched from 0, the FF at 1 precedes 00, so i jumps to 2 and the
    // search goes on; the FF at 4 precedes D9, so 4 is returned. For a run such as FF FF D9 the
    // first FF is returned, and parse skips the others.
    for (size_t i = pos; i < size; ++i) {
        if (b[i] != 0xFF) continue;
        size_t j = i + 1;
        while (j < size && b[j] == 0xFF) ++j;
        if (j >= size) return 0;
        if (b[j] == 0x00 || (b[j] >= JPEG_MARKER_RST0 && b[j] <= JPEG_MARKER_RST7)) {
            i = j;
            continue;
        }
        return i;
    }
    return 0;
}

// On failure out keeps the sections read so far, and the caller frees their contents. Success
// needs an EOI; bytes after it are ignored.
int parse(const unsigned char* b, size_t size, std::vector<JPEGSection>& out) {
    if (size < 4 || b[0] != 0xFF || b[1] != JPEG_MARKER_SOI) return JPEG_DATA_INVALID;
    size_t pos = 2;
    for (;;) {
        if (pos >= size || b[pos] != 0xFF) return JPEG_DATA_INVALID;
        while (pos < size && b[pos] == 0xFF) ++pos;
        if (pos >= size) return JPEG_DATA_INVALID;
        const int marker = b[pos++];
        if (marker == 0x00 || marker == JPEG_MARKER_SOI) return JPEG_DATA_INVALID;
        JPEGSection section;
        memset(&section, 0, sizeof section);
        section.marker = marker;
        if (isStandalone(marker)) {
            out.push_back(section);
            if (marker == JPEG_MARKER_EOI) return JPEG_DATA_OK;
            continue;
        }
        if (size - pos < 2) return JPEG_DATA_INVALID;
        // Big-endian, and it counts its own two bytes: 00 10 is 16, which leaves 14 bytes of
        // content.
        const size_t length = size_t(b[pos]) << 8 | b[pos + 1];
        if (length < 2 || length > size - pos) return JPEG_DATA_INVALID;
        const unsigned char* content = b + pos + 2;
        size_t contentSize = length - 2;
        pos += length;
        if (marker == JPEG_MARKER_SOS) {
            // Header: component count, two bytes per component, three bytes of spectral selection.
            if (contentSize < 1 || contentSize != 4 + 2 * size_t(content[0])) return JPEG_DATA_INVALID;
            // The entropy-coded data has no length field, so its end is searched for. Added to
            // contentSize, it makes the section hold header and data as one run, which saving
            // splits again by the component count.
            const size_t end = scanEnd(b, size, pos);
            if (end == 0) return JPEG_DATA_INVALID;
            contentSize += end - pos;
            pos = end;
        }
        if (contentSize > 0) {
            section.content.generic.data = static_cast<unsigned char*>(malloc(contentSize));
            if (!section.content.generic.data) return JPEG_DATA_NO_MEMORY;
            memcpy(section.content.generic.data, content, contentSize);
            section.content.generic.size = unsigned(contentSize);
        }
        out.push_back(section);
    }
}

/// Index of the section that holds the attached block, or count.
unsigned attachedIndex(const JPEGData& data) {
    for (unsigned i = 0; i < data.count; ++i) {
        if (holdsAttachedExif(data, data.sections[i])) return i;
    }
    return data.count;
}

struct ExifBytes {
    unsigned char* bytes = nullptr;
    unsigned int size = 0;
    ~ExifBytes() { free(bytes); }
};

void put(unsigned char*& out, int marker) {
    *out++ = 0xFF;
    *out++ = static_cast<unsigned char>(marker);
}

// contentSize may be at most kMaxSegmentContent: 65533 + 2 gives 65535, the largest value two
// bytes hold.
void putLength(unsigned char*& out, size_t contentSize) {
    *out++ = static_cast<unsigned char>((contentSize + 2) >> 8);
    *out++ = static_cast<unsigned char>((contentSize + 2) & 0xFF);
}

void putBytes(unsigned char*& out, const unsigned char* bytes, size_t count) {
    if (count) memcpy(out, bytes, count);
    out += count;
}

}  // namespace

extern "C" {

JPEGData* jpeg_data_new(void) {
    auto* data = static_cast<JPEGData*>(calloc(1, sizeof(JPEGData)));
    if (!data) return nullptr;
    data->priv = new (std::nothrow) JPEGDataPrivate;
    if (!data->priv) {
        free(data);
        return nullptr;
    }
    return data;
}

// The old sections and the attached block are dropped before parsing, so a failed load leaves the
// record empty, not as it was.
int jpeg_data_load_data(JPEGData* data, const unsigned char* bytes, unsigned int size) {
    if (!data || (!bytes && size)) return JPEG_DATA_BAD_ARGUMENT;
    freeSections(*data);
    if (data->priv->exif) {
        exif_data_unref(data->priv->exif);
        data->priv->exif = nullptr;
    }
    std::vector<JPEGSection> sections;
    int r;
    try {
        r = bytes ? parse(bytes, size, sections) : JPEG_DATA_INVALID;
    } catch (const std::bad_alloc&) {
        r = JPEG_DATA_NO_MEMORY;
    }
    if (r == JPEG_DATA_OK) {
        data->sections = static_cast<JPEGSection*>(malloc(sections.size() * sizeof(JPEGSection)));
        if (!data->sections) r = JPEG_DATA_NO_MEMORY;
    }
    if (r != JPEG_DATA_OK) {
        freeContents(sections);
        return r;
    }
    // Hands the content blocks over to data->sections; the vector releases just its own array.
    memcpy(data->sections, sections.data(), sections.size() * sizeof(JPEGSection));
    data->count = unsigned(sections.size());
    return JPEG_DATA_OK;
}

JPEGSection* jpeg_data_get_section(JPEGData* data, JPEGMarker marker) {
    if (!data) return nullptr;
    for (unsigned i = 0; i < data->count; ++i) {
        if (data->sections[i].marker == marker) return &data->sections[i];
    }
    return nullptr;
}

// Adds a zeroed section at the end; saving skips it until its marker is set. realloc may move the
// array, so pointers from jpeg_data_get_section must be fetched again.
int jpeg_data_append_section(JPEGData* data) {
    if (!data) return JPEG_DATA_BAD_ARGUMENT;
    auto* grown = static_cast<JPEGSection*>(realloc(data->sections, (size_t(data->count) + 1) * sizeof(JPEGSection)));
    if (!grown) return JPEG_DATA_NO_MEMORY;
    memset(&grown[data->count], 0, sizeof(JPEGSection));
    data->sections = grown;
    data->count++;
    return JPEG_DATA_OK;
}

// Null detaches the block and removes its section. A new block replaces an attached one in the
// same section, so its place in the stream is kept. The record takes a reference of its own.
int jpeg_data_set_exif_data(JPEGData* data, ExifData* exif) {
    if (!data) return JPEG_DATA_BAD_ARGUMENT;
    if (exif == data->priv->exif) return JPEG_DATA_OK;
    unsigned index = attachedIndex(*data);
    if (index == data->count && exif) {
        // No section holds a block yet: take over a loaded EXIF segment, or insert one after the APP0 segments.
        index = 0;
        while (index < data->count && !holdsExifBytes(data->sections[index])) ++index;
        if (index < data->count) {
            free(data->sections[index].content.generic.data);
        } else {
            if (jpeg_data_append_section(data) != JPEG_DATA_OK) return JPEG_DATA_NO_MEMORY;
            // The blank section is last, and index + 1 keeps the search off it. With APP0, DQT and
            // the blank, index stops at 1, DQT moves to 2 and slot 1 is free to fill.
            index = 0;
            while (index + 1 < data->count && data->sections[index].marker == JPEG_MARKER_APP0) ++index;
            memmove(&data->sections[index + 1], &data->sections[index],
                    (data->count - 1 - index) * sizeof(JPEGSection));
        }
        // Wipes what the slot still holds: a pointer just freed, or a duplicate of the section
        // that moved up and still owns its bytes.
        memset(&data->sections[index], 0, sizeof(JPEGSection));
        data->sections[index].marker = JPEG_MARKER_APP1;
    }
    if (!exif && index < data->count) {
        memmove(&data->sections[index], &data->sections[index + 1], (data->count - 1 - index) * sizeof(JPEGSection));
        data->count--;
    } else if (exif) {
        data->sections[index].content.app1 = exif;
        exif_data_ref(exif);
    }
    if (data->priv->exif) exif_data_unref(data->priv->exif);
    data->priv->exif = exif;
    return JPEG_DATA_OK;
}

// Measures all sections, allocates once, then writes. *buffer must be null or a malloc block,
// because it is handed to realloc.
int jpeg_data_save_data(JPEGData* data, unsigned char** buffer, unsigned int* size) {
    if (!data || !buffer || !size) return JPEG_DATA_BAD_ARGUMENT;
    *size = 0;
    int result = JPEG_DATA_OK;
    ExifBytes exif;
    if (data->priv->exif && attachedIndex(*data) < data->count) {
        exif_data_save_data(data->priv->exif, &exif.bytes, &exif.size);
        // A block that yields no bytes or exceeds one segment is left out. The other sections are
        // still written, and JPEG_DATA_INVALID comes back together with the buffer. Null bytes
        // make both loops skip the section.
        if (!exif.bytes || exif.size == 0 || exif.size > kMaxSegmentContent) {
            free(exif.bytes);
            exif.bytes = nullptr;
            exif.size = 0;
            result = JPEG_DATA_INVALID;
        }
    }
    size_t total = 2;
    for (unsigned i = 0; i < data->count; ++i) {
        const JPEGSection& s = data->sections[i];
        if (s.marker <= 0 || s.marker > 0xFF || s.marker == JPEG_MARKER_SOI) continue;
        if (holdsAttachedExif(*data, s)) {
            if (exif.bytes) total += 4 + exif.size;
        } else if (isStandalone(s.marker)) {
            total += 2;
        } else {
            const JPEGContentGeneric& g = s.content.generic;
            size_t header = g.size;
            if (s.marker == JPEG_MARKER_SOS) {
                if (!g.data || g.size < 1 || g.size < 4 + 2 * size_t(g.data[0])) return JPEG_DATA_INVALID;
                // The length field covers the scan header alone: three components give 4 + 2 * 3 =
                // 10 bytes, written as 12. The scan data behind it may therefore exceed the
                // segment limit.
                header = 4 + 2 * size_t(g.data[0]);
            }
            if (header > kMaxSegmentContent || (g.size && !g.data)) return JPEG_DATA_INVALID;
            total += 4 + g.size;
        }
    }
    if (total > 0xFFFFFFFFu) return JPEG_DATA_INVALID;
    auto* out = static_cast<unsigned char*>(realloc(*buffer, total));
    if (!out) return JPEG_DATA_NO_MEMORY;
    *buffer = out;
    put(out, JPEG_MARKER_SOI);
    // Must take the same branches as the measuring loop, or the writes would no longer match the
    // allocated total.
    for (unsigned i = 0; i < data->count; ++i) {
        const JPEGSection& s = data->sections[i];
        if (s.marker <= 0 || s.marker > 0xFF || s.marker == JPEG_MARKER_SOI) continue;
        if (holdsAttachedExif(*data, s)) {
            if (!exif.bytes) continue;
            put(out, s.marker);
            putLength(out, exif.size);
            putBytes(out, exif.bytes, exif.size);
        } else if (isStandalone(s.marker)) {
            put(out, s.marker);
        } else {
            const JPEGContentGeneric& g = s.content.generic;
            const size_t header = s.marker == JPEG_MARKER_SOS ? 4 + 2 * size_t(g.data[0]) : g.size;
            put(out, s.marker);
            putLength(out, header);
            putBytes(out, g.data, g.size);
        }
    }
    *size = unsigned(total);
    return result;
}

void jpeg_data_ref(JPEGData* data) {
    if (data) data->priv->references++;
}

void jpeg_data_unref(JPEGData* data) {
    if (!data || --data->priv->references > 0) return;
    // Comes before the exif reference is released, since freeSections compares against priv->exif.
    freeSections(*data);
    if (data->priv->exif) exif_data_unref(data->priv->exif);
    delete data->priv;
    free(data);
}

void exif_data_remove_thumbnail(ExifData* exif) {
    if (!exif) return;
    free(exif->data);
    exif->data = nullptr;
    exif->size = 0;
}

}  // extern "C"
