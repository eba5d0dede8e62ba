/*
 * Builds colour lookup pictures in which a pixel's position stands for an input colour and its
 * value for the graded output. makeLookupTable finds a Look by name, tableOf walks the picture and
 * derives the input colour of each pixel, and applyLook grades it in place. A name that matches no
 * look gives the ungraded table, so the caller gets a usable picture either way.
 */
#include "LookupTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace devicefiles {

namespace {

constexpr int kTableSize = 512;
constexpr int kTile = 64;
// 8 x 8 tiles give 64 blue levels, as many as the red and green steps inside a tile; 8 * 64 must
// equal kTableSize.
constexpr int kTilesPerRow = 8;
// The highest index, not the count, so the first and last steps land exactly on 0 and 1.
constexpr float kLevelMax = 63.0f;

/// A look as numbers; the stages apply in this order to a colour in 0..1:
///   gamma per channel, contrast about 0.5, saturation about the luma, warmth (red up, blue down), tint
///   (green), split toning (shadows towards shadowTone, highlights towards highlightTone), fade (lifted
///   black) and a final gain.
struct Look {
    const char* name;
    // Used as an exponent: above 1 darkens the middle tones, below 1 lightens them; 0 and 1 stay
    // put.
    float gamma[3];
    float contrast;
    float saturation;
    float warmth;
    float tint;
    float shadowTone[3];
    float highlightTone[3];
    float toning;
    float fade;
    float gain;
};

// clang-format off
constexpr Look kLooks[] = {
    // name, gamma (r g b), contrast, saturation, warmth, tint, shadow tone, highlight tone, toning, fade, gain
    {"pale_mirel",          {1.05f, 1.00f, 0.95f}, 0.85f, 0.70f,  0.02f,  0.01f, {0.35f, 0.40f, 0.50f}, {1.00f, 0.95f, 0.90f}, 0.15f, 0.10f, 1.00f},
    {"softtone_warm_mini",  {0.95f, 1.00f, 1.08f}, 0.90f, 0.85f,  0.06f,  0.00f, {0.45f, 0.35f, 0.30f}, {1.00f, 0.92f, 0.80f}, 0.20f, 0.06f, 1.02f},
    {"softtone_white_mini", {0.85f, 0.85f, 0.85f}, 0.88f, 0.80f,  0.00f,  0.00f, {0.40f, 0.40f, 0.42f}, {1.00f, 1.00f, 1.00f}, 0.10f, 0.08f, 1.05f},
    {"vivid_cool",          {1.00f, 1.00f, 0.95f}, 1.20f, 1.35f, -0.06f,  0.00f, {0.10f, 0.20f, 0.35f}, {0.90f, 0.98f, 1.00f}, 0.15f, 0.00f, 1.00f},
    {"vivid_warm",          {0.95f, 1.00f, 1.05f}, 1.20f, 1.35f,  0.07f,  0.01f, {0.30f, 0.15f, 0.10f}, {1.00f, 0.90f, 0.75f}, 0.15f, 0.00f, 1.00f},
    {"blossom",             {0.92f, 1.02f, 0.97f}, 0.95f, 1.05f,  0.03f, -0.04f, {0.40f, 0.25f, 0.35f}, {1.00f, 0.85f, 0.90f}, 0.25f, 0.05f, 1.03f},
    {"classic",             {1.10f, 1.05f, 1.00f}, 1.10f, 0.75f,  0.04f,  0.00f, {0.25f, 0.20f, 0.15f}, {0.95f, 0.90f, 0.78f}, 0.20f, 0.04f, 0.98f},
    {"greyscale",           {1.00f, 1.00f, 1.00f}, 1.08f, 0.00f,  0.00f,  0.00f, {0.00f, 0.00f, 0.00f}, {1.00f, 1.00f, 1.00f}, 0.00f, 0.00f, 1.00f},
    {"fc03",                {1.00f, 0.95f, 1.10f}, 1.15f, 0.90f, -0.02f,  0.05f, {0.05f, 0.25f, 0.20f}, {1.00f, 0.95f, 0.85f}, 0.25f, 0.02f, 1.00f},
    {"kissme",              {0.90f, 1.00f, 0.95f}, 0.95f, 1.10f,  0.05f, -0.05f, {0.45f, 0.20f, 0.30f}, {1.00f, 0.80f, 0.85f}, 0.30f, 0.06f, 1.04f},
    {"c360wb",              {0.95f, 0.95f, 0.95f}, 1.05f, 1.00f, -0.03f,  0.00f, {0.20f, 0.22f, 0.25f}, {1.00f, 1.00f, 1.00f}, 0.05f, 0.00f, 1.06f},
    {"lolli",               {0.90f, 0.95f, 1.00f}, 1.10f, 1.25f,  0.02f, -0.02f, {0.35f, 0.10f, 0.40f}, {1.00f, 0.90f, 0.70f}, 0.30f, 0.03f, 1.02f},
};
// clang-format on

float clamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}

void applyLook(const Look& look, float c[3]) {
    // Needs values of at least 0, which holds because this runs before any stage that can push a
    // channel negative.
    for (int i = 0; i < 3; ++i) c[i] = std::pow(c[i], look.gamma[i]);
    // Values may leave 0..1 from here on and aren't clamped until the fade step, so later stages
    // can still bring them back. Contrast 1.2 turns 0.8 into 0.86 and 1.0 into 1.1.
    for (int i = 0; i < 3; ++i) c[i] = (c[i] - 0.5f) * look.contrast + 0.5f;
    const float luma = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
    // Saturation 0 leaves the luma in all three channels; above 1 pushes them further from it.
    for (int i = 0; i < 3; ++i) c[i] = luma + (c[i] - luma) * look.saturation;
    c[0] += look.warmth;
    c[2] -= look.warmth;
    c[1] += look.tint;
    // The luma from before saturation, warmth and tint is reused, so those stages don't alter the
    // split between shadow and highlight tones.
    const float l = clamp01(luma);
    for (int i = 0; i < 3; ++i) {
        const float tone = look.shadowTone[i] * (1.0f - l) + look.highlightTone[i] * l;
        // Pulls the channel towards tone * (1 + l) / 2 and away from half its own value, scaled by
        // toning. In black (l = 0, c = 0) a tone of 0.5 with toning 0.2 adds 0.05.
        c[i] = c[i] + (tone * l + (1.0f - l) * tone * 0.5f - c[i] * 0.5f) * look.toning;
        // Clamping first makes the lift exact: with fade 0.10, black becomes 0.10 and white stays
        // 1.
        c[i] = look.fade + (1.0f - look.fade) * clamp01(c[i]);
        // The last clamp keeps the result in 0..1, which the unclamped byte conversion in tableOf
        // relies on.
        c[i] = clamp01(c[i] * look.gain);
    }
}

Image tableOf(const Look* look) {
    Image image(kTableSize, kTableSize);
    for (int y = 0; y < kTableSize; ++y) {
        for (int x = 0; x < kTableSize; ++x) {
            // Tiles count from left to right, then down. Pixel (130, 70) lies in tile column 2,
            // row 1, so blue is 10, with red 2 and green 6.
            const int blue = (y / kTile) * kTilesPerRow + x / kTile;
            float c[3] = {static_cast<float>(x % kTile) / kLevelMax, static_cast<float>(y % kTile) / kLevelMax,
                          static_cast<float>(blue) / kLevelMax};
            // Without a look the colour passes through unchanged, which gives the neutral table.
            if (look != nullptr) applyLook(*look, c);
            uint8_t* p = image.at(x, y);
            for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>(std::lround(c[i] * 255.0f));
            p[3] = 255;
        }
    }
    return image;
}

}  // namespace

Image makeLookupTable(const char* name) {
    for (const Look& look : kLooks) {
        // The match is exact and case-sensitive, and name must not be null.
        if (std::strcmp(look.name, name) == 0) return tableOf(&look);
    }
    return tableOf(nullptr);
}

}  // namespace devicefiles
