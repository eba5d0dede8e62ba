#include "SampleCarnival.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "CanonicalFace.h"
#include "SamplePainting.h"
#include "Noise.h"

namespace devicefiles {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kPreviewWidth = kExamplePreviewWidth;
constexpr float kPreviewHeight = kExamplePreviewHeight;
constexpr int kVictory = 2;

Colour rgb(int r, int g, int b) {
    return {r / 255.0f, g / 255.0f, b / 255.0f};
}

Colour mixed(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour scaled(Colour c, float k) {
    return {c.r * k, c.g * k, c.b * k};
}

// ---- The mane: a face-wide sequence of 360 x 400 whose rows 80..320 (face_bound 0.2, 0.8) stretch
// to the face's height. Its geometry is laid out in strip units as they show on the canonical face,
// which is 240 units wide (the group's face scale) and about 256 tall.

constexpr int kManeWidth = 360;
constexpr int kManeHeight = 400;
constexpr float kBandTop = 80.0f;    // rows before the face band
constexpr float kBandRows = 240.0f;  // rows of the face band
constexpr float kFaceTall = 256.0f;  // the face band's height on screen, in strip units
constexpr float kHoleX = 128.0f;     // the opening for the face, semi-axes in strip units
constexpr float kHoleY = 148.5f;     // reaches a little past forehead and chin
constexpr float kOuterX = 178.0f;    // the mane's outline before its tufts
constexpr float kOuterY = 208.0f;

Image mane(int frame) {
    Image image(kManeWidth, kManeHeight);
    const float phase = frame == 0 ? 0.0f : kPi / 2.0f;
    for (int y = 0; y < kManeHeight; ++y) {
        // The row as a fraction of the face band (negative above it, over 1 below), then as strip
        // units from the band's middle, so that the shapes are round on screen.
        const float row = y + 0.5f;
        float t;
        if (row < kBandTop) {
            t = -(kBandTop - row) / kFaceTall;
        } else if (row < kBandTop + kBandRows) {
            t = (row - kBandTop) / kBandRows;
        } else {
            t = 1.0f + (row - kBandTop - kBandRows) / kFaceTall;
        }
        const float uy = (t - 0.5f) * kFaceTall;
        for (int x = 0; x < kManeWidth; ++x) {
            const float ux = x + 0.5f - kManeWidth / 2.0f;
            const float angle = std::atan2(uy, ux);
            const float tufts = 0.93f + 0.07f * std::cos(16.0f * angle + phase);
            const float outer = std::hypot(ux / kOuterX, uy / kOuterY) / tufts;
            const float hole = std::hypot(ux / kHoleX, uy / kHoleY);
            const float alpha = std::min(edge((1.0f - outer) * kOuterX), edge((hole - 1.0f) * kHoleX));
            // Golden strands, darker toward the face.
            const float strands = 0.5f + 0.5f * std::cos(40.0f * angle + 3.0f * phase);
            const float depth = std::clamp((hole - 1.0f) / 0.4f, 0.0f, 1.0f);
            const Colour c =
                mixed(rgb(200, 100, 20), mixed(rgb(245, 150, 30), rgb(255, 215, 70), strands), 0.35f + 0.65f * depth);
            put(image, x, y, c, alpha);
        }
    }
    return image;
}

// ---- The eye mask, in face units (the face mask's picture coordinates): two ellipses round the eye
// centres, with an opening over each eye, harlequin diamonds inside and a golden trim.

constexpr int kMaskSide = 512;
constexpr float kMaskX = 0.22f, kMaskY = 0.15f;  // semi-axes of each half of the mask
constexpr float kEyeX = 0.105f, kEyeY = 0.052f;  // semi-axes of the openings
constexpr float kTrim = 0.08f;                   // of the normalised radius

Image mask() {
    Image image(kMaskSide, kMaskSide);
    const glm::vec2 eyes[2] = {canonicalface::point(95), canonicalface::point(96)};
    const float pixel = 1.0f / (kMaskSide * kMaskY);    // a pixel in the halves' normalised radius
    const float eyePixel = 1.0f / (kMaskSide * kEyeY);  // and in the openings'
    for (int y = 0; y < kMaskSide; ++y) {
        for (int x = 0; x < kMaskSide; ++x) {
            const glm::vec2 p((x + 0.5f) / kMaskSide, (y + 0.5f) / kMaskSide);
            float outer = 1e9f, hole = 1e9f;
            for (const glm::vec2& e : eyes) {
                outer = std::min(outer, std::hypot((p.x - e.x) / kMaskX, (p.y - e.y) / kMaskY));
                hole = std::min(hole, std::hypot((p.x - e.x) / kEyeX, (p.y - e.y) / kEyeY));
            }
            const float alpha = std::min(edge((1.0f - outer) / pixel), edge((hole - 1.0f) / eyePixel));
            const bool diamond = (static_cast<int>(std::floor((p.x + p.y) * 14.0f)) +
                                  static_cast<int>(std::floor((p.x - p.y) * 14.0f))) %
                                     2 ==
                                 0;
            Colour c = diamond ? rgb(200, 40, 170) : rgb(110, 30, 180);
            if (outer > 1.0f - kTrim || hole < 1.0f + 2.0f * kTrim) c = rgb(240, 200, 60);
            put(image, x, y, c, alpha);
        }
    }
    return image;
}

// ---- Overlay frames: 240 x 320 pictures laid over the whole preview a quarter turned, their first row
// along the preview's left edge from the bottom up. Drawn from a function of the preview point (sx, sy),
// both 0..1, sy down; the function gives the colour and the coverage.

constexpr int kOverlayWidth = 240;   // along the preview's height
constexpr int kOverlayHeight = 320;  // along the preview's width

using ScreenPaint = std::function<float(float sx, float sy, Colour& c)>;

Image overlay(const ScreenPaint& paint) {
    Image image(kOverlayWidth, kOverlayHeight);
    for (int y = 0; y < kOverlayHeight; ++y) {
        for (int x = 0; x < kOverlayWidth; ++x) {
            const float sx = (y + 0.5f) / kOverlayHeight;
            const float sy = 1.0f - (x + 0.5f) / kOverlayWidth;
            Colour c{0.0f, 0.0f, 0.0f};
            const float alpha = paint(sx, sy, c);
            put(image, x, y, c, alpha);
        }
    }
    return image;
}

// Stage curtains at both sides, gathered toward the floor, and a scalloped valance with a golden fringe
// along the top; frame 1 has the folds swayed.
Image curtains(int frame) {
    const float sway = frame == 0 ? 0.0f : 0.15f;
    return overlay([sway](float sx, float sy, Colour& c) {
        const float px = kPreviewHeight;  // preview pixels per unit, near enough for the edges
        const float scallop = 0.09f + 0.025f * std::fabs(std::sin(kPi * sx * 7.0f));
        if (sy < scallop) {
            const float folds = 0.75f + 0.25f * std::cos(2.0f * kPi * sx * 14.0f);
            c = sy > scallop - 0.012f ? rgb(235, 185, 50) : scaled(rgb(170, 10, 20), folds);
            return edge((scallop - sy) * px);
        }
        const float width = 0.075f + 0.05f * sy * sy;
        const float side = std::min(sx, 1.0f - sx);
        const float folds = 0.6f + 0.4f * (0.5f + 0.5f * std::cos(2.0f * kPi * (side / width * 3.0f + sway)));
        c = scaled(rgb(215, 12, 22), folds);
        return edge((width - side) * px);
    });
}

// Bunting under the top edge, and confetti at the sides that falls a little between the frames. The
// middle, where the faces are, is kept clear.
Image confetti(int frame) {
    struct Piece {
        float x, y, angle;
        Colour c;
    };
    const Colour palette[4] = {rgb(250, 210, 40), rgb(40, 200, 230), rgb(60, 200, 90), rgb(240, 240, 240)};
    std::vector<Piece> pieces;
    for (int i = 0; pieces.size() < 60 && i < 1000; ++i) {
        const float x = 0.06f + 0.88f * hashUnit(i, 1, 77u);
        const float y = 0.22f + 0.66f * hashUnit(i, 2, 77u) + 0.015f * frame;
        if (std::fabs(x - 0.5f) < 0.3f) continue;
        pieces.push_back({x, y, 2.0f * kPi * hashUnit(i, 3, 77u) + 0.6f * frame, palette[hash2(i, 4, 77u) % 4]});
    }
    return overlay([pieces, palette](float sx, float sy, Colour& c) {
        // The string and nine flags hanging from it.
        const float string = 0.03f;
        if (std::fabs(sy - string) < 0.003f) {
            c = rgb(60, 40, 30);
            return 1.0f;
        }
        constexpr int kFlags = 9;
        constexpr float kFlagTip = 0.16f, kFlagHalf = 0.045f;
        const int k = std::clamp(static_cast<int>(sx * kFlags), 0, kFlags - 1);
        const float centre = (k + 0.5f) / kFlags;
        if (sy > string && sy < kFlagTip) {
            const float half = kFlagHalf * (kFlagTip - sy) / (kFlagTip - string);
            const float inside = (half - std::fabs(sx - centre)) * kPreviewWidth;
            if (inside > -0.5f) {
                c = palette[k % 4];
                return edge(inside);
            }
        }
        // Confetti: small turned rectangles, in preview pixels so that they are not stretched.
        for (const Piece& p : pieces) {
            const float dx = (sx - p.x) * kPreviewWidth, dy = (sy - p.y) * kPreviewHeight;
            if (std::fabs(dx) > 8.0f || std::fabs(dy) > 8.0f) continue;
            const float a = std::cos(p.angle) * dx + std::sin(p.angle) * dy;
            const float b = -std::sin(p.angle) * dx + std::cos(p.angle) * dy;
            const float inside = std::min(5.0f - std::fabs(a), 2.5f - std::fabs(b));
            if (inside > -0.5f) {
                c = p.c;
                return edge(inside);
            }
        }
        return 0.0f;
    });
}

// ---- The sky box: six faces of 256 stacked (+X, -X, +Y, -Y, +Z, -Z), each texel the colour of its
// cube direction. The package's cube is laid in the world with its +Y up: world = (x, -z, y).

constexpr int kSkySide = 256;

Colour skyToward(glm::vec3 m, int face, int i, int j) {
    const glm::vec3 w = glm::normalize(glm::vec3(m.x, -m.z, m.y));
    if (w.z < 0.0f) {
        // The dance floor: tiles of half the eye height, far ones fading into the horizon's haze.
        const float fx = w.x / -w.z, fy = w.y / -w.z;
        const int tile = static_cast<int>(std::floor(2.0f * fx)) + static_cast<int>(std::floor(2.0f * fy));
        const Colour floor = (tile & 1) == 0 ? rgb(230, 60, 170) : rgb(40, 30, 90);
        const float far = std::clamp((std::hypot(fx, fy) - 4.0f) / 6.0f, 0.0f, 1.0f);
        return mixed(floor, rgb(90, 50, 110), far);
    }
    const float elevation = std::asin(std::min(w.z, 1.0f)) / (kPi / 2.0f);
    Colour c = mixed(rgb(250, 140, 90), rgb(10, 15, 60), std::sqrt(elevation));
    if (elevation > 0.1f && hashUnit(i / 2, j / 2, 31u + static_cast<uint32_t>(face)) > 0.993f) {
        c = mixed(c, rgb(255, 255, 240), 0.9f);
    }
    const glm::vec3 moon = glm::normalize(glm::vec3(0.5f, 0.8f, 0.45f));
    const float cosine = glm::dot(w, moon);
    if (cosine > std::cos(0.09f)) c = rgb(245, 240, 200);
    return c;
}

Image sky() {
    Image image(kSkySide, 6 * kSkySide);
    for (int face = 0; face < 6; ++face) {
        for (int j = 0; j < kSkySide; ++j) {
            for (int i = 0; i < kSkySide; ++i) {
                const float sc = 2.0f * (i + 0.5f) / kSkySide - 1.0f;
                const float tc = 2.0f * (j + 0.5f) / kSkySide - 1.0f;
                // The direction of texel (s, t) of each face, by the cube-map rule.
                const glm::vec3 directions[6] = {{1, -tc, -sc}, {-1, -tc, sc}, {sc, 1, tc},
                                                 {sc, -1, -tc}, {sc, -tc, 1},  {-sc, -tc, -1}};
                put(image, i, face * kSkySide + j, skyToward(directions[face], face, i, j), 1.0f);
            }
        }
    }
    return image;
}

}  // namespace

std::vector<uint8_t> makeCarnivalDescription() {
    static const char kText[] = R"({
  "name": "carnival",
  "transformList": [ { "position": 98, "range": 8, "intensity": 4 } ],
  "camera": { "type": "enable", "face_num": 3 },
  "componentList": [
    { "category": "face", "index": 0, "size": [360, 400], "face_bound": [0.2, 0.8], "total_frames": 2, "fps": 3 },
    { "category": "face_mask", "index": 0 },
    { "category": "overlay_frame", "index": 0, "size": [240, 320], "total_frames": 2, "fps": 2 },
    { "category": "overlay_frame", "index": 1, "size": [240, 320], "total_frames": 2, "fps": 6 },
    { "category": "overlay_frame", "index": 2, "frame_type": "skybox" }
  ],
  "sequenceList": [ { "order": 0, "scene": [
    { "type": "default", "component": [ { "category": "face", "index": 0 }, { "category": "face_mask", "index": 0, "z-order": 1 } ] }
  ] } ],
  "overlayFrameList": [
    { "layer": "bottom", "scene": [
      { "type": "default", "component": [ { "index": 0 } ] },
      { "type": "victory", "extra_play_time": 2000, "component": [ { "index": 2 } ] }
    ] },
    { "layer": "top", "scene": [ { "type": "default", "component": [ { "index": 1 } ] } ] }
  ]
}
)";
    return std::vector<uint8_t>(kText, kText + sizeof(kText) - 1);
}

Image makeCarnivalPicture(const std::string& kind, int frame) {
    if (kind == "mane") return mane(frame);
    if (kind == "mask") return mask();
    if (kind == "curtains") return curtains(frame);
    if (kind == "confetti") return confetti(frame);
    if (kind == "sky") return sky();
    return Image();
}

std::vector<uint8_t> makeCarnivalFaceRecord() {
    canonicalface::FaceEntry face;
    face.placement = examplePlacement();
    // The tracker's perspective: square pixels of the 640 x 480 preview, looking along -z.
    float* p = face.matrices[2];
    std::fill(p, p + 16, 0.0f);
    p[0] = 1.5f;
    p[5] = 2.0f;
    p[10] = -1.0289855f;
    p[11] = -1.0f;
    p[14] = -101.449272f;
    return canonicalface::FaceRecordBuilder().version(4).addFace(face).build();
}

std::vector<uint8_t> makeCarnivalVictoryRecord() {
    return canonicalface::gestureRecord(kVictory, 460.0f, 300.0f, 580.0f, 420.0f);
}

std::vector<uint8_t> makeCarnivalUprightRecord() {
    const float h = std::sqrt(0.5f);
    return canonicalface::rotationRecord(h, 0.0f, 0.0f, h);
}

}  // namespace devicefiles
