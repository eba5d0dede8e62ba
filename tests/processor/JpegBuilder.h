// Builds the JPEGs a picture capture is given: the quadrant picture, optionally with an EXIF block
// (big-endian, with a thumbnail) and APP4/APP5 segments; also decodes results for the pixel checks.
#pragma once
#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "JpegSegments.h"
#include "ProcessorRig.h"
#include "PxImage.h"

namespace jpeg {

inline std::vector<uint8_t> quadrantRgba(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const rig::Rgb c = rig::kQuadrants.colours[rig::quadrantOf(x, y, width, height)];
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(c.r);
            p[1] = static_cast<uint8_t>(c.g);
            p[2] = static_cast<uint8_t>(c.b);
            p[3] = 255;
        }
    }
    return rgba;
}

/// A JPEG (quality 98) of an RGBA picture of width x height, top row first.
inline std::vector<uint8_t> encodeRgba(const std::vector<uint8_t>& rgba, int width, int height) {
    PxImage* image = PxImage_createNew(width, height, kPxFourccRGBA);
    memcpy(image->data, rgba.data(), rgba.size());
    PxImage* encoded = PxImage_encodeToJpeg(image, 98);
    std::vector<uint8_t> bytes(encoded->data, encoded->data + encoded->size);
    PxImage_destroy(encoded);
    PxImage_destroy(image);
    return bytes;
}

inline std::vector<uint8_t> encode(int width, int height) {
    return encodeRgba(quadrantRgba(width, height), width, height);
}

struct Segment {
    JPEGMarker marker;
    std::string content;
};

// The JPEG with a big-endian EXIF block naming the maker and model, a small thumbnail, and segments.
inline std::vector<uint8_t> withMetadata(const std::vector<uint8_t>& plain, const std::vector<Segment>& segments) {
    ExifData* exif = exif_data_new();
    exif_data_set_byte_order(exif, EXIF_BYTE_ORDER_MOTOROLA);
    const char* texts[2][2] = {{"VexTestMaker", nullptr}, {"QuadrantCam", nullptr}};
    const ExifTag tags[2] = {EXIF_TAG_MAKE, EXIF_TAG_MODEL};
    for (int i = 0; i < 2; ++i) {
        ExifEntry* entry = exif_entry_new();
        exif_content_add_entry(exif->ifd[EXIF_IFD_0], entry);
        entry->tag = tags[i];
        entry->format = EXIF_FORMAT_ASCII;
        const size_t length = strlen(texts[i][0]) + 1;
        entry->components = length;
        entry->size = static_cast<unsigned int>(length);
        entry->data = static_cast<unsigned char*>(malloc(length));
        memcpy(entry->data, texts[i][0], length);
        exif_entry_unref(entry);
    }
    std::vector<uint8_t> thumbnail = encode(16, 12);
    exif->data = static_cast<unsigned char*>(malloc(thumbnail.size()));
    memcpy(exif->data, thumbnail.data(), thumbnail.size());
    exif->size = static_cast<unsigned int>(thumbnail.size());

    JPEGData* data = jpeg_data_new();
    jpeg_data_load_data(data, plain.data(), static_cast<unsigned int>(plain.size()));
    jpeg_data_set_exif_data(data, exif);
    for (const Segment& s : segments) {
        jpeg_data_append_section(data);
        // Keep end-of-image last: the new section goes right before it.
        JPEGSection added = data->sections[data->count - 1];
        data->sections[data->count - 1] = data->sections[data->count - 2];
        added.marker = s.marker;
        added.content.generic.size = static_cast<unsigned int>(s.content.size());
        added.content.generic.data = static_cast<unsigned char*>(malloc(s.content.size()));
        memcpy(added.content.generic.data, s.content.data(), s.content.size());
        data->sections[data->count - 2] = added;
    }
    unsigned char* out = nullptr;
    unsigned int size = 0;
    jpeg_data_save_data(data, &out, &size);
    std::vector<uint8_t> bytes(out, out + size);
    free(out);
    jpeg_data_unref(data);
    exif_data_unref(exif);
    return bytes;
}

// Decoded RGBA pixels of a JPEG, with its size.
inline bool decode(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* rgba, int* width, int* height) {
    PxImage image(kPxFourccRGBA);
    if (PxImage_decodeFromJpeg(&image, bytes.data(), static_cast<int32_t>(bytes.size())) < 0) return false;
    *width = image.width;
    *height = image.height;
    rgba->assign(image.data, image.data + static_cast<size_t>(image.width) * image.height * 4);
    return true;
}

// RGBA pixels of an NV21 picture through the full-range BT.601 formula.
inline std::vector<uint8_t> nv21ToRgba(const std::vector<uint8_t>& nv21, int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    const int chromaWidth = (width + 1) / 2;
    const uint8_t* chroma = nv21.data() + static_cast<size_t>(width) * height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int c = 2 * ((y / 2) * chromaWidth + x / 2);
            const rig::Rgb p = rig::yuvToRgb(nv21[static_cast<size_t>(y) * width + x], chroma[c + 1], chroma[c]);
            uint8_t* o = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            o[0] = static_cast<uint8_t>(p.r);
            o[1] = static_cast<uint8_t>(p.g);
            o[2] = static_cast<uint8_t>(p.b);
            o[3] = 255;
        }
    }
    return rgba;
}

// What exiftool reports for a file (one "-TAG" per request, or "-v1" for the segment list).
inline std::string exiftool(const std::vector<uint8_t>& bytes, const std::string& arguments) {
    std::string pattern = ::testing::TempDir() + "processor_capture_XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    const int fd = mkstemp(path.data());
    if (fd < 0) return std::string();
    FILE* f = fdopen(fd, "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    const std::string command = "exiftool " + arguments + " " + path.data() + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char line[512];
    while (pipe != nullptr && fgets(line, sizeof(line), pipe) != nullptr) output += line;
    if (pipe != nullptr) pclose(pipe);
    remove(path.data());
    return output;
}

}  // namespace jpeg
