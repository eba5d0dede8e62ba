#include "PipMasks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace devicefiles {

namespace {

// Signed distance in pixels to the shape's outline, negative inside, for a size x size mask.
using Distance = float (*)(float x, float y, float size);

float roundedBox(float x, float y, float halfW, float halfH, float radius) {
    const float qx = std::fabs(x) - halfW + radius;
    const float qy = std::fabs(y) - halfH + radius;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float normalPip(float x, float y, float s) {
    return roundedBox(x, y, s * 0.47f, s * 0.47f, s * 0.08f);
}
float cubism(float x, float y, float s) {
    // A diamond of facets: the larger of two tilted squares.
    const float a = std::fabs(x) + std::fabs(y) - s * 0.47f;
    const float b = roundedBox(x, y, s * 0.36f, s * 0.36f, 0.0f);
    return std::min(a, b);
}
float postcard(float x, float y, float s) {
    // A box with a stamp's perforated edge: bites every sixteenth of the side.
    const float box = roundedBox(x, y, s * 0.45f, s * 0.45f, 0.0f);
    const float step = s / 16.0f;
    const float along = std::fabs(x) > std::fabs(y) ? y : x;
    const float centre = std::round(along / step) * step;
    const float bite = std::hypot(along - centre, box) - step * 0.3f;
    return std::max(box, -bite);
}
float ovalBlur(float x, float y, float s) {
    return (std::hypot(x / (0.47f * s), y / (0.36f * s)) - 1.0f) * 0.4f * s;
}
float heart(float x, float y, float s) {
    // Exact distance to a heart of two round lobes over a point, in units where the point is at the
    // origin and the lobes reach y = 1.10 and |x| = 0.60; scaled so that it fills 90% of the mask.
    const float unit = s * 0.9f / 1.21f;
    const float u = std::fabs(x) / unit;
    const float v = -y / unit + 0.55f;
    if (u + v > 1.0f) return (std::hypot(u - 0.25f, v - 0.75f) - std::sqrt(2.0f) / 4.0f) * unit;
    const float along = 0.5f * std::max(u + v, 0.0f);
    const float d = std::min(std::hypot(u, v - 1.0f), std::hypot(u - along, v - along));
    return (u > v ? d : -d) * unit;
}
float polaroid(float x, float y, float s) {
    return roundedBox(x, y, s * 0.48f, s * 0.48f, 0.0f);
}
float circle(float x, float y, float s) {
    return std::hypot(x, y) - s * 0.47f;
}

struct PipMaskRow {
    const char* layout;
    int size;
    Distance distance;
    float border;      // overlay frame width in pixels
    uint8_t frame[4];  // overlay colour
};

const PipMaskRow kRows[] = {
    {"normalPIP", 512, normalPip, 8.0f, {255, 255, 255, 255}}, {"cubism", 512, cubism, 10.0f, {40, 40, 40, 255}},
    {"postcard", 512, postcard, 6.0f, {250, 244, 228, 255}},   {"ovalblur", 512, ovalBlur, 24.0f, {255, 255, 255, 96}},
    {"shape", 512, heart, 10.0f, {236, 64, 122, 255}},         {"polaroid", 800, polaroid, 0.0f, {248, 248, 244, 255}},
    {"fisheye", 512, circle, 18.0f, {20, 20, 24, 255}},        {"circle", 512, circle, 6.0f, {255, 255, 255, 255}},
};

const PipMaskRow* rowOf(const char* layout) {
    for (const PipMaskRow& row : kRows) {
        if (std::strcmp(row.layout, layout) == 0) return &row;
    }
    return nullptr;
}

template <typename Paint>
Image paint(const PipMaskRow& row, Paint paintPixel) {
    Image image(row.size, row.size);
    const float half = row.size * 0.5f;
    for (int y = 0; y < row.size; ++y) {
        for (int x = 0; x < row.size; ++x) {
            paintPixel(row.distance(x + 0.5f - half, y + 0.5f - half, static_cast<float>(row.size)), x, y,
                       image.at(x, y));
        }
    }
    return image;
}

}  // namespace

Image makePipShape(const char* layout) {
    const PipMaskRow* row = rowOf(layout);
    if (row == nullptr) return Image();
    // The inset is the whole shape; for the polaroid that is the card, whose overlay leaves the photo clear.
    return paint(*row, [&](float d, int, int, uint8_t* p) {
        const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
        const uint8_t v = static_cast<uint8_t>(std::lround(coverage * 255.0f));
        p[0] = p[1] = p[2] = v;
        p[3] = 255;
    });
}

Image makePipOverlay(const char* layout) {
    const PipMaskRow* row = rowOf(layout);
    if (row == nullptr) return Image();
    const bool polaroid = std::strcmp(layout, "polaroid") == 0;
    return paint(*row, [&](float d, int x, int y, uint8_t* p) {
        float ring = std::fabs(d + row->border * 0.5f) - row->border * 0.5f;
        if (polaroid) ring = std::max(d, -roundedBox(x - 400.0f, y - 330.0f, 340.0f, 300.0f, 0.0f));
        const float coverage = std::clamp(0.5f - ring, 0.0f, 1.0f);
        p[0] = row->frame[0];
        p[1] = row->frame[1];
        p[2] = row->frame[2];
        p[3] = static_cast<uint8_t>(std::lround(coverage * row->frame[3]));
    });
}

}  // namespace devicefiles
