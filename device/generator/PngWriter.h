// RGBA images of the generator and their PNG encoding. Thread: any.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace devicefiles {

/// width x height RGBA pixels, top row first, rows tightly packed.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
    uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

/// The image as an 8-bit RGBA PNG file; empty on failure.
std::vector<uint8_t> encodePng(const Image& image);

}  // namespace devicefiles
