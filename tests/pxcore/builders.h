// Small builders and reference formulas for the image-core tests: pictures of known colours, JPEG and PNG
// streams made with the codec libraries directly, and the full-range BT.601 formula.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PxImage.h"
#include "support/Bt601.h"

namespace pxtest {

struct Rgb {
    int r, g, b;
};

struct Yuv {
    int y, u, v;
};

inline int clamp255(double v) {
    return bt601::level(v);
}

/// Full-range BT.601 (JPEG) from RGB.
inline Yuv toYuv(Rgb c) {
    const bt601::Yuv p = bt601::yuvOf(c.r, c.g, c.b);
    return {clamp255(p.y), clamp255(p.u), clamp255(p.v)};
}

using Image = std::unique_ptr<PxImage, decltype(&PxImage_destroy)>;
inline Image own(PxImage* image) {
    return Image(image, &PxImage_destroy);
}

inline Image newImage(int w, int h, uint32_t fourcc) {
    Image image = own(PxImage_createNew(w, h, fourcc));
    EXPECT_NE(image, nullptr);
    return image;
}

/// An RGBA picture whose pixel (x, y) has colour at(x, y).
template <typename Colour>
Image rgbaPicture(int w, int h, Colour at) {
    Image image = newImage(w, h, kPxFourccRGBA);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgb c = at(x, y);
            uint8_t* p = image->data + (y * w + x) * 4;
            p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b), p[3] = 255;
        }
    }
    return image;
}

inline Rgb rgbaAt(const PxImage& image, int x, int y) {
    const uint8_t* p = image.data + (y * image.width + x) * 4;
    return {p[0], p[1], p[2]};
}

/// Luma and chroma of pixel (x, y) of a compact YUV record, read with the layouts the formats are defined by.
inline Yuv yuvAt(const PxImage& image, int x, int y) {
    const int w = image.width, h = image.height;
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    const uint8_t* d = image.data;
    const int cx = x / 2, cy = y / 2;
    switch (image.fourcc) {
        case kPxFourccNV21:
        case kPxFourccNV12: {
            const uint8_t* c = d + w * h + cy * 2 * cw + cx * 2;
            const bool vu = image.fourcc == kPxFourccNV21;
            return {d[y * w + x], vu ? c[1] : c[0], vu ? c[0] : c[1]};
        }
        case kPxFourccYV12:
        case kPxFourccYUVP: {
            const uint8_t* first = d + w * h;
            const uint8_t* second = first + cw * ch;
            const bool vFirst = image.fourcc == kPxFourccYV12;
            const int i = cy * cw + cx;
            return {d[y * w + x], vFirst ? second[i] : first[i], vFirst ? first[i] : second[i]};
        }
        case kPxFourccYUYV:
        case kPxFourccYVYU: {
            const uint8_t* pair = d + y * 4 * cw + cx * 4;
            const bool vFirst = image.fourcc == kPxFourccYVYU;
            return {pair[(x % 2) * 2], vFirst ? pair[3] : pair[1], vFirst ? pair[1] : pair[3]};
        }
        case kPxFourccGREY:
            return {d[y * w + x], 128, 128};
        default:
            ADD_FAILURE() << "not a YUV format";
            return {0, 0, 0};
    }
}

inline std::string fourccName(uint32_t fourcc) {
    return std::string{char(fourcc), char(fourcc >> 8), char(fourcc >> 16), char(fourcc >> 24)};
}

/// A JPEG of an RGB picture made by the codec library itself.
template <typename Colour>
std::vector<uint8_t> jpegOf(int w, int h, int subsampling, bool progressive, Colour at, int quality = 100) {
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgb c = at(x, y);
            uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b);
        }
    }
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int r = tjCompress2(handle, rgb.data(), w, w * 3, h, TJPF_RGB, &jpeg, &size, subsampling, quality,
                              progressive ? TJFLAG_PROGRESSIVE : 0);
    tjDestroy(handle);
    EXPECT_EQ(r, 0);
    std::vector<uint8_t> out(jpeg, jpeg + size);
    tjFree(jpeg);
    return out;
}

/// A PNG of an RGBA picture made by the codec library itself.
inline std::vector<uint8_t> pngOf(const PxImage& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(rgba.width);
    image.height = uint32_t(rgba.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data, 0, nullptr));
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data, 0, nullptr));
    out.resize(size);
    return out;
}

/// A fresh directory of its own for one test, removed afterwards.
struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pxcore-test-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
    std::string file(const char* name) const { return (path / name).string(); }
};

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

inline std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    int c;
    while ((c = fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
    fclose(f);
    return bytes;
}

}  // namespace pxtest
