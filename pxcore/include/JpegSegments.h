/* JPEG marker segments: split a JPEG stream into its sections, read, add or replace them, attach an EXIF block
 * and write the stream out again. Also the thumbnail removal that libexif lacks.
 *
 * Memory: the section array and every generic content block are malloc blocks owned by the JPEGData. Callers may
 * read and move entries of the array, and may replace a generic content by freeing its data with free() and
 * storing a malloc block of their own, which the JPEGData then owns.
 *
 * Call order: jpeg_data_new, jpeg_data_load_data, then get, append and set-EXIF in any order, jpeg_data_save_data,
 * jpeg_data_unref. Threads: any thread; one JPEGData is used by one thread at a time. */
#pragma once

#include <libexif/exif-data.h>

#ifdef __cplusplus
extern "C" {
#endif

#define JPEG_SEGMENTS_API __attribute__((visibility("default")))

/* The second byte of a marker (ITU-T T.81). */
typedef int JPEGMarker;
enum {
    JPEG_MARKER_SOF0 = 0xC0,
    JPEG_MARKER_SOF2 = 0xC2,
    JPEG_MARKER_DHT = 0xC4,
    JPEG_MARKER_RST0 = 0xD0,
    JPEG_MARKER_RST7 = 0xD7,
    JPEG_MARKER_SOI = 0xD8,
    JPEG_MARKER_EOI = 0xD9,
    JPEG_MARKER_SOS = 0xDA,
    JPEG_MARKER_DQT = 0xDB,
    JPEG_MARKER_DRI = 0xDD,
    JPEG_MARKER_APP0 = 0xE0,
    JPEG_MARKER_APP1 = 0xE1,
    JPEG_MARKER_APP2 = 0xE2,
    JPEG_MARKER_APP4 = 0xE4,
    JPEG_MARKER_APP5 = 0xE5,
    JPEG_MARKER_APP15 = 0xEF,
    JPEG_MARKER_COM = 0xFE,
};

/* Status codes of the functions below. */
enum {
    JPEG_DATA_OK = 0,
    JPEG_DATA_BAD_ARGUMENT = -2,
    JPEG_DATA_INVALID = -3, /* malformed stream, oversized segment, or an EXIF block that could not be written */
    JPEG_DATA_NO_MEMORY = -5,
};

/* The bytes of a segment after its length field. For start-of-scan: the scan header followed by the
 * entropy-coded data up to the next marker. Marker-only sections (EOI, RSTn) have none. */
typedef struct {
    unsigned char* data;
    unsigned int size;
} JPEGContentGeneric;

/* The APP1 section that carries the attached EXIF block holds it in app1 (see jpeg_data_set_exif_data); every
 * other section, loaded APP1 sections included, holds its bytes in generic. */
typedef union {
    JPEGContentGeneric generic;
    ExifData* app1;
} JPEGContent;

typedef struct {
    JPEGMarker marker;
    JPEGContent content;
} JPEGSection;

typedef struct JPEGDataPrivate JPEGDataPrivate;

typedef struct {
    JPEGSection* sections; /* in stream order; after a load the last one is EOI */
    unsigned int count;
    JPEGDataPrivate* priv;
} JPEGData;

/* A new empty object with one reference, or null when memory runs out. */
JPEG_SEGMENTS_API JPEGData* jpeg_data_new(void);

/* Replaces the sections with those of a whole JPEG stream of size bytes (SOI first; the scan data is kept with
 * its start-of-scan section; bytes after EOI are ignored) and detaches an attached EXIF block. A stream that does
 * not start with SOI, has a segment length reaching past the end, a malformed scan header, or ends before EOI
 * gives JPEG_DATA_INVALID and leaves no sections; nothing is read past size. */
JPEG_SEGMENTS_API int jpeg_data_load_data(JPEGData* data, const unsigned char* bytes, unsigned int size);

/* The first section with that marker, or null (also for null data). */
JPEG_SEGMENTS_API JPEGSection* jpeg_data_get_section(JPEGData* data, JPEGMarker marker);

/* Adds a zeroed section at the end of the array (count + 1) for the caller to fill or move; sections left with
 * marker 0 are not written. JPEG_DATA_NO_MEMORY leaves the array as it was. */
JPEG_SEGMENTS_API int jpeg_data_append_section(JPEGData* data);

/* The saved stream carries exif (which gets a reference of its own) as its APP1 segment: it replaces the first
 * APP1 section that holds an EXIF block, or becomes a new APP1 section after any leading APP0 sections. A
 * previously attached block is released; null detaches it and removes its section. */
JPEG_SEGMENTS_API int jpeg_data_set_exif_data(JPEGData* data, ExifData* exif);

/* Writes SOI and every section in order into *buffer, a malloc block (or null) that is grown with realloc, and
 * sets *size to the byte count; the caller frees *buffer with free(). An EXIF block that cannot be serialised or
 * exceeds a segment is left out (the stream is still complete) and JPEG_DATA_INVALID is returned; a generic
 * section over 65533 bytes fails the save. On failure with nothing written *size is 0 and *buffer stays valid. */
JPEG_SEGMENTS_API int jpeg_data_save_data(JPEGData* data, unsigned char** buffer, unsigned int* size);

JPEG_SEGMENTS_API void jpeg_data_ref(JPEGData* data);

/* Drops a reference; the last one frees the sections and releases the attached EXIF block. Null is ignored. */
JPEG_SEGMENTS_API void jpeg_data_unref(JPEGData* data);

/* Drops the thumbnail image of an EXIF block; every tag keeps its value. Null is ignored. */
JPEG_SEGMENTS_API void exif_data_remove_thumbnail(ExifData* exif);

#ifdef __cplusplus
}
#endif
