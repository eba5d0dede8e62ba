// The full-range BT.601 matrix (the one JPEG uses) that the tests compute expected colours with, in both
// directions: unrounded values, and levels rounded to the nearest and clamped to 0..255.
#pragma once
#include <cmath>

namespace bt601 {

/// Y, U and V of a colour; U and V are centred on 128.
struct Yuv {
    double y, u, v;
};

/// R, G and B of a YUV sample.
struct Rgb {
    double r, g, b;
};

/// v rounded to the nearest level and clamped to 0..255.
inline int level(double v) {
    return v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(std::lround(v));
}

inline Yuv yuvOf(int r, int g, int b) {
    return {0.299 * r + 0.587 * g + 0.114 * b, 128 - 0.168736 * r - 0.331264 * g + 0.5 * b,
            128 + 0.5 * r - 0.418688 * g - 0.081312 * b};
}

inline Rgb rgbOf(int y, int u, int v) {
    return {y + 1.402 * (v - 128), y - 0.344136 * (u - 128) - 0.714136 * (v - 128), y + 1.772 * (u - 128)};
}

}  // namespace bt601
