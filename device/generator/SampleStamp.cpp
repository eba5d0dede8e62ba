/*
 * Draws the stamp pixel by pixel from signed distances that are negative inside a shape.
 * makeSampleStamp maps each pixel centre to design units, asks roundedSquare and star for
 * distances, multiplies them by scale to get pixels and turns them into coverage. over then stacks
 * paper, gold frame, outline and star fill in that order, so later layers hide earlier ones.
 */
#include "SampleStamp.h"

#include <algorithm>
#include <cmath>

namespace devicefiles {

namespace {

// Signed distance to a five-pointed star, point up (y up), outer radius r, inner radius ratio rf.
float star(float x, float y, float r, float rf) {
    const float k1x = 0.809016994f;
    const float k1y = -0.587785252f;
    const float k2x = -k1x;
    const float k2y = k1y;
    x = std::fabs(x);
    // Folds the plane across two mirror lines, so that one edge of the star stands for all ten.
    float d = std::max(k1x * x + k1y * y, 0.0f);
    x -= 2.0f * d * k1x;
    y -= 2.0f * d * k1y;
    d = std::max(k2x * x + k2y * y, 0.0f);
    x -= 2.0f * d * k2x;
    y -= 2.0f * d * k2y;
    x = std::fabs(x);
    y -= r;
    const float bax = rf * -k1y;
    const float bay = rf * k1x - 1.0f;
    // h is the nearest point along the edge, from 0 at the tip to r at the inner corner.
    const float h = std::clamp((x * bax + y * bay) / (bax * bax + bay * bay), 0.0f, r);
    const float length = std::hypot(x - bax * h, y - bay * h);
    return y * bax - x * bay > 0.0f ? length : -length;
}

float roundedSquare(float x, float y, float half, float radius) {
    const float qx = std::fabs(x) - half + radius;
    const float qy = std::fabs(y) - half + radius;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

struct Layer {
    float r, g, b, a;
};

// Paints c with coverage over p (straight alpha).
void over(Layer& p, const Layer& c, float coverage) {
    const float a = c.a * coverage;
    const float outA = a + p.a * (1.0f - a);
    // Nothing painted on nothing: leave p clear rather than divide by zero.
    if (outA <= 0.0f) return;
    p.r = (c.r * a + p.r * p.a * (1.0f - a)) / outA;
    p.g = (c.g * a + p.g * p.a * (1.0f - a)) / outA;
    p.b = (c.b * a + p.b * p.a * (1.0f - a)) / outA;
    p.a = outA;
}

// An edge through the pixel centre gives 0.5; half a pixel further in gives 1.
float coverageOf(float distancePixels) {
    return std::clamp(0.5f - distancePixels, 0.0f, 1.0f);
}

constexpr Layer kPaper{1.0f, 0.97f, 0.88f, 0.55f};
constexpr Layer kGold{0.85f, 0.62f, 0.12f, 1.0f};
constexpr Layer kOutline{0.55f, 0.12f, 0.05f, 1.0f};
constexpr Layer kStarFill{1.0f, 0.86f, 0.15f, 1.0f};

}  // namespace

Image makeSampleStamp(int size) {
    Image image(size, size);
    const float scale = size / 2.0f;  // design units: -1..1 across the picture
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            const float x = (px + 0.5f) / scale - 1.0f;
            const float y = 1.0f - (py + 0.5f) / scale;
            const float frame = roundedSquare(x, y, 0.96f, 0.18f);
            const float inner = roundedSquare(x, y, 0.84f, 0.10f);
            const float s = star(x, y + 0.04f, 0.74f, 0.45f);
            Layer p{0, 0, 0, 0};
            over(p, kPaper, coverageOf(inner * scale));
            over(p, kGold, coverageOf(frame * scale) * (1.0f - coverageOf(inner * scale)));
            // Subtracting 0.035 design units grows the star before the fill covers its middle: at
            // size 200 the rim is 3.5 pixels wide.
            over(p, kOutline, coverageOf(s * scale - 0.035f * scale));
            over(p, kStarFill, coverageOf(s * scale));
            uint8_t* out = image.at(px, py);
            out[0] = static_cast<uint8_t>(std::lround(p.r * 255.0f));
            out[1] = static_cast<uint8_t>(std::lround(p.g * 255.0f));
            out[2] = static_cast<uint8_t>(std::lround(p.b * 255.0f));
            out[3] = static_cast<uint8_t>(std::lround(p.a * 255.0f));
        }
    }
    return image;
}

}  // namespace devicefiles
