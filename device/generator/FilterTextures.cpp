/*
 * Computes two RGBA pictures pixel by pixel from noise with fixed seeds and no other input. The
 * pastel path paints one tile at a time on a float canvas: paper first, then one or two layers of
 * strokes, and only then the tint and the rounding to bytes in that tile's quarter of the atlas.
 * The canvas is reused from tile to tile, so the paper has to be laid before the strokes. The
 * sandstone path needs two passes, because the shading of a pixel reads the heights of its
 * neighbours.
 */
#include "FilterTextures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Noise.h"

namespace devicefiles {

namespace {

constexpr float kPi = 3.14159265358979f;

float clamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}

float smoothstep(float edge0, float edge1, float x) {
    const float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// Clamping comes before the cast, so values outside 0..1 saturate instead of wrapping. lround
// rounds halves away from zero: 0.5 becomes 127.5 and then 128.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f));
}

// ---- Pastel atlas --------------------------------------------------------------------------------

constexpr int kAtlasSize = 1024;
// Half of kAtlasSize, so the four origins in kPastelTiles cover the atlas without gap or overlap.
constexpr int kTileSize = 512;

// One tile of the atlas: chalk of one tone laid in strokes on paper of another.
struct PastelTile {
    int originX;      // first column of the tile in the atlas
    int originY;      // first row (row 0 is the file's top row, t = 0)
    float paperTone;  // grey level of the paper
    float chalkTone;  // grey level of the chalk
    int strokes;      // strokes per layer
    // Rows grow downwards, so a positive angle runs down to the right.
    float angle;      // main stroke direction in degrees
    bool crossHatch;  // a second layer of strokes across the first
    float opacity;    // how much chalk a full stroke leaves
    // Each use derives its own number from this one, so the patterns differ. For seed 11 the
    // stroke layers get 11 * 31 + 5 = 346 and 11 * 31 + 17 = 358.
    uint32_t seed;
};

// Darkest level first; levels 3 and 4 share the last tile.
constexpr PastelTile kPastelTiles[] = {
    {512, 512, 0.32f, 0.09f, 1300, 45.0f, true, 0.80f, 11},
    {0, 512, 0.52f, 0.24f, 1000, 38.0f, true, 0.70f, 23},
    {512, 0, 0.72f, 0.44f, 1100, 52.0f, false, 0.65f, 37},
    {0, 0, 0.93f, 0.74f, 500, 45.0f, false, 0.55f, 41},
};

// The warm tint of paper and chalk, per channel.
constexpr float kPastelTint[3] = {1.0f, 0.965f, 0.91f};

using Canvas = std::vector<float>;  // kTileSize x kTileSize values, row after row

// The paper's tooth: where the chalk catches.
void makeTooth(Canvas& tooth, const PastelTile& tile) {
    for (int y = 0; y < kTileSize; ++y) {
        for (int x = 0; x < kTileSize; ++x) {
            tooth[y * kTileSize + x] =
                fractalNoise((tile.originX + x) / 1.7f, (tile.originY + y) / 1.7f, 2, 0.5f, tile.seed + 7);
        }
    }
}

// Assigns every cell, which wipes the previous tile's picture from the shared canvas. Fine noise
// scales the tone and broad noise shifts it slightly: paperTone 0.93 with both noises at 0.5 gives
// 0.93 * 0.96 = 0.893.
void layPaper(Canvas& canvas, const PastelTile& tile) {
    for (int y = 0; y < kTileSize; ++y) {
        for (int x = 0; x < kTileSize; ++x) {
            const float fibre = fractalNoise(x / 2.5f, y / 2.5f, 3, 0.5f, tile.seed);
            const float cloud = fractalNoise(x / 70.0f, y / 70.0f, 3, 0.5f, tile.seed + 1);
            canvas[y * kTileSize + x] = tile.paperTone * (0.9f + 0.12f * fibre) + 0.05f * (cloud - 0.5f);
        }
    }
}

// One chalk stroke: tapered at both ends, streaked along its length, caught on the paper's tooth.
void layStroke(Canvas& canvas, const Canvas& tooth, const PastelTile& tile, float cx, float cy, float angle,
               float length, float halfWidth, uint32_t seed) {
    const float dx = std::cos(angle);
    const float dy = std::sin(angle);
    // (cx, cy) is the middle of the stroke; (x0, y0) is its start, from which the distance along
    // it is measured.
    const float x0 = cx - dx * length * 0.5f;
    const float y0 = cy - dy * length * 0.5f;
    // Half the side of a square that holds the stroke at any angle, with 2 pixels to spare. The
    // longest, widest stroke gives 47.5 + 6.5 + 2 = 56.
    const float reach = length * 0.5f + halfWidth + 2.0f;
    // The box is cut to the tile, so strokes may start or end outside it. One that lies wholly
    // past the right or bottom edge gets an empty range and draws nothing.
    const int left = std::max(0, static_cast<int>(cx - reach));
    const int right = std::min(kTileSize - 1, static_cast<int>(cx + reach));
    const int top = std::max(0, static_cast<int>(cy - reach));
    const int bottom = std::min(kTileSize - 1, static_cast<int>(cy + reach));
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const float px = x + 0.5f - x0;
            const float py = y + 0.5f - y0;
            // Rotates the pixel centre into the stroke's own frame: distance along the stroke, and
            // signed distance from its centre line.
            const float along = px * dx + py * dy;
            const float across = -px * dy + py * dx;
            const float t = along / length;
            // Besides cutting the ends, this keeps the sine below from going negative, which pow
            // with a fractional exponent can't take.
            if (t <= 0.0f || t >= 1.0f) continue;
            // Rises from 0 at the ends to 1 in the middle. The exponent below 1 makes the rise
            // steep: at t = 0.1 the sine is 0.31 but the pressure already 0.49.
            const float pressure = std::pow(std::sin(kPi * t), 0.6f);
            const float width = halfWidth * (0.55f + 0.45f * pressure);
            // Softens the edge over 1.2 pixels: 0.5 exactly at the stroke's width, 1 from 0.6
            // pixels inside, 0 from 0.6 pixels outside.
            const float coverage = clamp01((width - std::fabs(across)) / 1.2f + 0.5f);
            if (coverage <= 0.0f) continue;
            // The noise is stretched, 14 pixels along against 1.1 across, which turns it into
            // lines that follow the stroke.
            const float streak = valueNoise(along / 14.0f, across / 1.1f, seed);
            const float tooth =
                fractalNoise((tile.originX + x) / 1.7f, (tile.originY + y) / 1.7f, 2, 0.5f, tile.seed + 7);
            // Every factor stays within 0..1, so the deposit does too. With full coverage and
            // pressure, both noises at 0.5 and opacity 0.8, smoothstep gets 0.625 and returns
            // 0.84, so the deposit is 0.675.
            const float deposit = coverage * pressure * tile.opacity *
                                  smoothstep(0.25f, 0.75f, 0.45f * tooth + 0.55f * streak + 0.25f * (pressure - 0.5f));
            float& v = canvas[y * kTileSize + x];
            // Moves the cell part of the way to the chalk tone, so overlapping strokes approach
            // that tone but can't pass it. Paper at 0.32 under chalk at 0.09 with deposit 0.675
            // becomes 0.165.
            v += (tile.chalkTone - v) * deposit;
        }
    }
}

void layStrokes(Canvas& canvas, const Canvas& tooth, const PastelTile& tile, float angleDegrees, uint32_t seed) {
    // One generator feeds all the draws below, so adding, removing or reordering a draw changes
    // every later stroke of the layer.
    Random random(seed);
    for (int i = 0; i < tile.strokes; ++i) {
        // Centres may fall 20 pixels outside the tile, so the borders are covered about as densely
        // as the middle.
        const float cx = random.between(-20.0f, kTileSize + 20.0f);
        const float cy = random.between(-20.0f, kTileSize + 20.0f);
        const float angle = (angleDegrees + random.between(-12.0f, 12.0f)) * kPi / 180.0f;
        const float length = random.between(30.0f, 95.0f);
        const float halfWidth = random.between(2.5f, 6.5f);
        // Gives each stroke its own streaks. The two layer seeds of a tile differ by 12, which
        // puts their ranges 95028 apart, far more than the number of strokes, so the layers share
        // no seed.
        layStroke(canvas, tooth, tile, cx, cy, angle, length, halfWidth, seed * 7919u + static_cast<uint32_t>(i));
    }
}

// ---- Sandstone -----------------------------------------------------------------------------------

constexpr int kStoneSize = 1024;
constexpr float kSandColour[3] = {0.84f, 0.72f, 0.54f};
constexpr float kIronColour[3] = {0.72f, 0.52f, 0.36f};
// Unit length (0.36 + 0.64 = 1), with y pointing down the picture, so slopes that fall to the
// lower right are the bright ones.
constexpr float kLight[2] = {0.6f, 0.8f};  // direction the light comes from, in the picture plane

}  // namespace

Image makePastelAtlas() {
    Image atlas(kAtlasSize, kAtlasSize);
    Canvas canvas(static_cast<size_t>(kTileSize) * kTileSize);
    Canvas tooth(canvas.size());
    for (const PastelTile& tile : kPastelTiles) {
        layPaper(canvas, tile);
        makeTooth(tooth, tile);
        layStrokes(canvas, tooth, tile, tile.angle, tile.seed * 31u + 5u);
        // The second layer goes over the first on the same canvas, turned by a right angle.
        if (tile.crossHatch) layStrokes(canvas, tooth, tile, tile.angle - 90.0f, tile.seed * 31u + 17u);
        for (int y = 0; y < kTileSize; ++y) {
            for (int x = 0; x < kTileSize; ++x) {
                uint8_t* pixel = atlas.at(tile.originX + x, tile.originY + y);
                const float v = canvas[y * kTileSize + x];
                for (int c = 0; c < 3; ++c) pixel[c] = toByte(v * kPastelTint[c]);
                pixel[3] = 255;
            }
        }
    }
    return atlas;
}

Image makeSandstone() {
    const int n = kStoneSize;
    std::vector<float> height(static_cast<size_t>(n) * n);
    std::vector<float> crack(height.size());
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const float relief = fractalNoise(x / 96.0f, y / 96.0f, 6, 0.55f, 101);
            const float grit = fractalNoise(x / 4.0f, y / 4.0f, 3, 0.6f, 202);
            // Cracks follow a warped ridge of the noise, so that they wander instead of closing in rings.
            const float warp = 40.0f * (fractalNoise(x / 80.0f, y / 80.0f, 3, 0.5f, 303) - 0.5f);
            // Folds the noise about its middle, so the value is 0 along the line where the noise
            // crosses 0.5.
            const float ridge =
                std::fabs(fractalNoise((x + warp) / 210.0f, (y - warp) / 210.0f, 5, 0.6f, 404) * 2.0f - 1.0f);
            // 1 on that line and 0 once ridge reaches 0.02, that is where the noise is 0.01 or
            // more away from 0.5.
            const float c = 1.0f - smoothstep(0.0f, 0.02f, ridge);
            crack[y * n + x] = c;
            height[y * n + x] = 0.55f * relief + 0.3f * grit - 0.12f * c;
        }
    }
    Image stone(n, n);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Positive where the surface falls to the right. At the border the missing neighbour
            // is replaced by the pixel itself, so reads stay inside the array but the slope comes
            // out weaker there.
            const float gx = height[y * n + std::max(0, x - 1)] - height[y * n + std::min(n - 1, x + 1)];
            const float gy = height[std::max(0, y - 1) * n + x] - height[std::min(n - 1, y + 1) * n + x];
            // Flat ground gives 0.85. A gx of 0.05 alone adds 5 * 0.05 * 0.6 = 0.15, giving 1.0.
            // The limits keep steep grit from turning black or burning out.
            const float shade = std::min(1.3f, std::max(0.4f, 0.85f + 5.0f * (gx * kLight[0] + gy * kLight[1])));
            // Must keep the scale, octaves and seed of the first pass, so that the darkening below
            // falls in the same hollows that the shading shows.
            const float relief = fractalNoise(x / 96.0f, y / 96.0f, 6, 0.55f, 101);
            const float wave = 60.0f * fractalNoise(x / 150.0f, y / 150.0f, 3, 0.5f, 707);
            // The longer scale in x makes the iron bands lie roughly level, and wave bends them.
            const float bands = smoothstep(0.5f, 0.8f, fractalNoise(x / 260.0f, (y + wave) / 70.0f, 3, 0.5f, 505));
            const float sand = 1.0f + (hashUnit(x, y, 606) - 0.5f) * 0.25f;
            // Relief 0.5 gives 0.92; a full crack takes 35 percent off that, leaving 0.598.
            const float darken = (0.72f + 0.4f * relief) * (1.0f - 0.35f * crack[y * n + x]);
            uint8_t* pixel = stone.at(x, y);
            for (int c = 0; c < 3; ++c) {
                const float albedo = kSandColour[c] + (kIronColour[c] - kSandColour[c]) * bands;
                pixel[c] = toByte(albedo * darken * shade * sand);
            }
            pixel[3] = 255;
        }
    }
    return stone;
}

}  // namespace devicefiles
