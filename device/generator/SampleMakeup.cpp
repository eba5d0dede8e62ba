#include "SampleMakeup.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/glm.hpp>

#include "CanonicalFace.h"
#include "SamplePainting.h"

namespace devicefiles {

namespace {

using glm::vec2;

vec2 P(int i) {
    return canonicalface::point(i);
}

// Points of the canonical face in order.
std::vector<vec2> run(std::initializer_list<int> indices) {
    std::vector<vec2> out;
    for (int i : indices) out.push_back(P(i));
    return out;
}

bool inside(const std::vector<vec2>& polygon, vec2 q) {
    bool in = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const vec2 a = polygon[i], b = polygon[j];
        if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

float distanceToPolyline(const std::vector<vec2>& line, vec2 q) {
    float best = 1e9f;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const vec2 a = line[i], d = line[i + 1] - a;
        const float t = std::clamp(glm::dot(q - a, d) / glm::dot(d, d), 0.0f, 1.0f);
        best = std::min(best, glm::length(q - (a + t * d)));
    }
    return best;
}

float smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Where the picture places the canonical face: per side one axis-aligned map from face units to the
// picture, the one the makeup meshes use (side B, the picture's left half, is side A mirrored about the
// face's midline and the picture's middle).
struct PictureMap {
    float u0, su, v0, sv;
    float mirror;  // side B: u_B = mirror - u_A(mirrored point); 0 for pictures of one side
};
constexpr float kMidline = 0.4955f;
constexpr PictureMap kEyeMap{0.02496f, 0.98911f, -0.94791f, 5.07220f, 0.996f};
constexpr PictureMap kBrowMap{0.02799f, 0.97772f, -1.40111f, 11.11111f, 0.997f};
constexpr PictureMap kUpperLipMap{-0.71204f, 2.44063f, -5.65413f, 8.79610f, 0.0f};
constexpr PictureMap kLowerLipMap{-0.71513f, 2.44880f, -4.08023f, 5.87174f, 0.0f};

// The face point shown at picture coordinates (u, v).
vec2 facePointAt(const PictureMap& m, float u, float v) {
    const float y = (v - m.v0) / m.sv;
    if (m.mirror == 0.0f || u >= 0.5f) return {(u - m.u0) / m.su, y};
    return {2.0f * kMidline - (m.mirror - u - m.u0) / m.su, y};
}

// A picture whose texel at (u, v) shows the face point facePoint(u, v) painted by paint.
Image paintPicture(int width, int height, const std::function<vec2(float, float)>& facePoint,
                   const std::function<float(vec2)>& alphaAt, Colour colour) {
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const vec2 q = facePoint((x + 0.5f) / width, (y + 0.5f) / height);
            put(image, x, y, colour, alphaAt(q));
        }
    }
    return image;
}

// Both styles of each layer: a colour and an opacity.
struct Style {
    Colour colour;
    float alpha;
};
const Style& styleOf(const Style (&styles)[2], int style) {
    return styles[style == 2 ? 1 : 0];
}

constexpr Style kBlush[2] = {{{0.95f, 0.45f, 0.5f}, 0.55f}, {{0.9f, 0.5f, 0.3f}, 0.6f}};
constexpr Style kHighlight[2] = {{{1.0f, 0.97f, 0.9f}, 0.35f}, {{1.0f, 0.9f, 0.8f}, 0.45f}};
constexpr Style kShading[2] = {{{0.35f, 0.22f, 0.16f}, 0.4f}, {{0.25f, 0.15f, 0.12f}, 0.5f}};
constexpr Style kShadow[2] = {{{0.55f, 0.3f, 0.7f}, 0.75f}, {{0.2f, 0.45f, 0.6f}, 0.75f}};
constexpr Style kLash[2] = {{{0.05f, 0.04f, 0.05f}, 0.95f}, {{0.15f, 0.08f, 0.3f}, 0.95f}};
constexpr Style kBrow[2] = {{{0.28f, 0.18f, 0.12f}, 0.8f}, {{0.12f, 0.1f, 0.1f}, 0.85f}};
constexpr Style kLip[2] = {{{0.8f, 0.08f, 0.2f}, 0.85f}, {{0.9f, 0.35f, 0.45f}, 0.8f}};

// Face pictures use face units directly (the face mask's picture layout).
vec2 faceUnits(float u, float v) {
    return {u, v};
}

float blush(vec2 q) {
    const vec2 left(0.2112f, 0.5479f), right(0.7843f, 0.5447f);
    const float d = std::min(glm::length((q - left) * vec2(1.0f, 1.4f)), glm::length((q - right) * vec2(1.0f, 1.4f)));
    return 1.0f - smooth(0.02f, 0.12f, d);
}

float highlight(vec2 q) {
    // Down the nose bridge and across the forehead centre.
    const float bridge = distanceToPolyline({vec2(kMidline, P(97).y + 0.04f), vec2(kMidline, P(98).y - 0.03f)}, q);
    const float forehead = glm::length((q - vec2(kMidline, 0.07f)) * vec2(0.6f, 1.5f));
    return std::max(1.0f - smooth(0.005f, 0.03f, bridge), 1.0f - smooth(0.02f, 0.09f, forehead));
}

float shading(vec2 q) {
    // Along the outline below the temples, fading toward the face.
    const float d = distanceToPolyline(run({1, 2, 3, 4, 5, 6}), q);
    const float e = distanceToPolyline(run({12, 13, 14, 15, 16, 17}), q);
    return 1.0f - smooth(0.0f, 0.07f, std::min(d, e));
}

// The y of a polyline (x ascending or descending) at x; nothing past its ends.
bool heightAt(const std::vector<vec2>& line, float x, float& y) {
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const vec2 a = line[i], b = line[i + 1];
        if ((x - a.x) * (x - b.x) > 0.0f || a.x == b.x) continue;
        y = a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        return true;
    }
    return false;
}

// The lids up to the brows, strongest just above the upper lid, fading out past the eye corners.
float eyeshadow(vec2 q) {
    const std::vector<vec2> lid =
        q.x < kMidline ? run({39, 40, 41, 42, 43, 44, 45}) : run({51, 52, 53, 54, 55, 56, 57});
    const float left = lid.front().x, right = lid.back().x;
    float y = 0.0f;
    if (!heightAt(lid, std::clamp(q.x, left, right), y)) return 0.0f;
    const float above = y - q.y;  // face units above the lid
    const float outside = std::max(left - q.x, q.x - right);
    return (1.0f - smooth(0.01f, 0.09f, above)) * (1.0f - smooth(0.0f, 0.03f, outside)) *
           smooth(-0.003f, 0.003f, above);
}

// A line along each upper lid that thickens and flicks out past the outer corner.
float eyelash(vec2 q) {
    std::vector<vec2> left = run({45, 44, 43, 42, 41, 40, 39});
    left.push_back(P(39) + vec2(-0.035f, -0.025f));
    std::vector<vec2> right = run({51, 52, 53, 54, 55, 56, 57});
    right.push_back(P(57) + vec2(0.035f, -0.025f));
    const float d = std::min(distanceToPolyline(left, q), distanceToPolyline(right, q));
    return 1.0f - smooth(0.004f, 0.009f, d);
}

float eyebrow(vec2 q) {
    const bool in = inside(run({19, 20, 21, 22, 23, 24, 25, 26, 27, 28}), q) ||
                    inside(run({29, 30, 31, 32, 33, 34, 35, 36, 37, 38}), q);
    const float d = std::min(distanceToPolyline(run({19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 19}), q),
                             distanceToPolyline(run({29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 29}), q));
    return in ? 1.0f : 1.0f - smooth(0.0f, 0.006f, d);
}

float lips(vec2 q) {
    const std::vector<vec2> outer = run({75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86});
    const float d = distanceToPolyline(run({75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 75}), q);
    return inside(outer, q) ? 1.0f : 1.0f - smooth(0.0f, 0.006f, d);
}

struct LayerPicture {
    const char* file;
    int width, height;
    const PictureMap* map;  // null: the face pictures' own layout
    float (*alpha)(vec2);
    const Style (*styles)[2];
};

const LayerPicture kLayers[] = {
    {"face/face", 256, 256, nullptr, blush, &kBlush},
    {"facehair/facehair", 256, 256, nullptr, highlight, &kHighlight},
    {"faceshading/faceshading", 256, 256, nullptr, shading, &kShading},
    {"eyeshadow/eyeshadow", 256, 256, &kEyeMap, eyeshadow, &kShadow},
    {"eyelashes/eyelash", 256, 256, &kEyeMap, eyelash, &kLash},
    {"eyebrow/eyebrow", 256, 256, &kBrowMap, eyebrow, &kBrow},
    {"lip/lip_up", 128, 128, &kUpperLipMap, lips, &kLip},
    {"lip/lip_down", 128, 128, &kLowerLipMap, lips, &kLip},
};

}  // namespace

std::vector<uint8_t> makeSampleMakeupDescription() {
    const std::string json = R"({
  "name": "glam",
  "effect": { "curve_r": [0, 0, 128, 136, 255, 255], "curve_b": [0, 0, 128, 122, 255, 250] },
  "transformList": [
    { "position": 4, "range": 6, "intensity": -3, "x_direction": 1 },
    { "position": 14, "range": 6, "intensity": -3, "x_direction": -1 },
    { "position": 8, "range": 5, "intensity": -2, "y_direction": 1 }
  ],
  "componentList": [ { "category": "face_makeup", "index": 0 } ],
  "sequenceList": [
    { "order": 0, "scene": [ { "type": "default", "component": [ { "category": "face_makeup", "index": 0 } ] } ] }
  ]
}
)";
    return std::vector<uint8_t>(json.begin(), json.end());
}

const std::vector<std::string>& sampleMakeupLayerFiles() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out;
        for (const LayerPicture& l : kLayers) out.push_back(l.file);
        return out;
    }();
    return files;
}

Image makeSampleMakeupLayer(const std::string& file, int style) {
    for (const LayerPicture& l : kLayers) {
        if (file != l.file) continue;
        const Style& s = styleOf(*l.styles, style);
        const PictureMap* map = l.map;
        const auto point = [map](float u, float v) {
            return map == nullptr ? faceUnits(u, v) : facePointAt(*map, u, v);
        };
        const auto alpha = [&l, &s](vec2 q) { return l.alpha(q) * s.alpha; };
        return paintPicture(l.width, l.height, point, alpha, s.colour);
    }
    return Image();
}

}  // namespace devicefiles
