// What the sample packages' pictures and records share: straight-alpha RGBA painting with edge coverage,
// and where the example's camera scene draws its face in its 640 x 480 preview. Thread: any.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "CanonicalFace.h"
#include "PngWriter.h"

namespace devicefiles {

/// A colour with channels from 0 to 1.
struct Colour {
    float r, g, b;
};

/// Writes c with alpha (0 to 1) into the RGBA pixel (x, y) of image.
inline void put(Image& image, int x, int y, Colour c, float alpha) {
    uint8_t* p = image.at(x, y);
    p[0] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255.0f));
    p[1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255.0f));
    p[2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255.0f));
    p[3] = static_cast<uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
}

/// Coverage of a pixel whose centre lies d pixels inside (positive) an edge.
inline float edge(float d) {
    return std::clamp(d + 0.5f, 0.0f, 1.0f);
}

/// The example's preview, for which the sample records are made.
constexpr float kExamplePreviewWidth = 640.0f;
constexpr float kExamplePreviewHeight = 480.0f;

/// The camera scene's face: centred at (0.5, 0.52) of the picture, about 224 pixels wide.
inline canonicalface::Placement examplePlacement() {
    canonicalface::Placement p;
    p.previewWidth = kExamplePreviewWidth;
    p.previewHeight = kExamplePreviewHeight;
    p.centreX = 0.5f * kExamplePreviewWidth;
    p.centreY = 0.52f * kExamplePreviewHeight;
    p.scale = 250.0f;
    return p;
}

}  // namespace devicefiles
