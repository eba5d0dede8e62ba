#include "FaceMeanMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include <glm/geometric.hpp>

#include "CanonicalFace.h"
#include "SampleFace3D.h"
#include "SamplePainting.h"

namespace devicefiles {

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kOutlineFirst = 0;  // left temple
constexpr int kOutlineLast = 18;  // right temple
constexpr int kBrowFirst = 19;    // the brows are 19..38
constexpr int kBrowLast = 38;
constexpr int kLeftEyeCentre = 95;
constexpr int kFaceCentre = 99;
// Points of the forehead arc between the two temples, and rings from the outline inward.
constexpr int kForeheadPoints = 13;
constexpr int kRings = 8;
// The forehead reaches above the brows by this share of the brow-to-eye distance.
constexpr float kForeheadOverBrows = 0.8f;

// The closed outline in face units, counter-clockwise seen from the camera (y up): down the left cheek
// from the left temple round the chin to the right temple, then over the forehead back.
std::vector<glm::vec2> outline() {
    std::vector<glm::vec2> ring;
    for (int i = kOutlineFirst; i <= kOutlineLast; ++i) ring.push_back(canonicalface::point(i));
    const glm::vec2 left = canonicalface::point(kOutlineFirst);
    const glm::vec2 right = canonicalface::point(kOutlineLast);
    float browTop = 1.0f;
    for (int i = kBrowFirst; i <= kBrowLast; ++i) browTop = std::min(browTop, canonicalface::point(i).y);
    const float top = browTop - kForeheadOverBrows * (canonicalface::point(kLeftEyeCentre).y - browTop);
    const float centreX = (left.x + right.x) * 0.5f;
    const float radiusX = (right.x - left.x) * 0.5f;
    for (int k = 1; k <= kForeheadPoints; ++k) {
        const float t = kPi * static_cast<float>(k) / (kForeheadPoints + 1);
        const float base = right.y + (left.y - right.y) * t / kPi;
        ring.push_back({centreX + radiusX * std::cos(t), base - (base - top) * std::sin(t)});
    }
    return ring;
}

// One "<key> a b c" line, or "<key> a b" when there are two values.
void appendLine(std::string& text, const char* key, std::initializer_list<float> values) {
    text += key;
    for (float v : values) {
        char number[32];
        const int n = std::snprintf(number, sizeof number, " %.5f", v);
        if (n > 0) text.append(number, static_cast<size_t>(n));
    }
    text += '\n';
}

}  // namespace

glm::vec3 faceModelPoint(const glm::vec2& unit, float depth) {
    // point3D's frame: x from the midline, y up from face unit 0.5.
    const float midline = canonicalface::point(0).x - canonicalface::point3D(0).x;
    // At the example's face size a point depth units forward is this much nearer the camera, and seen
    // larger by the same ratio: drawn in by it, it projects where its depth-0 point would.
    const float unitsPerFace = examplePlacement().scale * kFaceDistance / kFocalPixels;
    const float narrowing = (kFaceDistance - depth * unitsPerFace) / kFaceDistance;
    return {(unit.x - midline) * narrowing, (0.5f - unit.y) * narrowing, depth};
}

float meanFaceDepth(const glm::vec2& unit) {
    double weighted = 0.0;
    double total = 0.0;
    for (int i = 0; i < canonicalface::kLandmarks101; ++i) {
        const glm::vec2 d = canonicalface::point(i) - unit;
        const double d2 = static_cast<double>(glm::dot(d, d));
        const double z = static_cast<double>(canonicalface::point3D(i).z);
        if (d2 < 1e-12) return static_cast<float>(z);
        weighted += z / d2;
        total += 1.0 / d2;
    }
    return static_cast<float>(weighted / total);
}

std::vector<uint8_t> makeFaceMeanMesh() {
    const std::vector<glm::vec2> ring = outline();
    const int m = static_cast<int>(ring.size());
    const glm::vec2 centre = canonicalface::point(kFaceCentre);

    // Ring k shrinks the outline toward the centre by k / kRings; the centre comes last.
    std::vector<glm::vec2> units;
    for (int k = 0; k < kRings; ++k) {
        const float s = 1.0f - static_cast<float>(k) / kRings;
        for (const glm::vec2& p : ring) units.push_back(centre + (p - centre) * s);
    }
    units.push_back(centre);
    std::vector<glm::vec3> positions;
    for (const glm::vec2& u : units) positions.push_back(faceModelPoint(u, meanFaceDepth(u)));

    // Triangles, counter-clockwise seen from the camera: quads between neighbouring rings, a fan round
    // the centre.
    std::vector<glm::ivec3> triangles;
    for (int k = 0; k + 1 < kRings; ++k) {
        for (int j = 0; j < m; ++j) {
            const int a0 = k * m + j, a1 = k * m + (j + 1) % m;
            const int b0 = (k + 1) * m + j, b1 = (k + 1) * m + (j + 1) % m;
            triangles.push_back({a0, a1, b1});
            triangles.push_back({a0, b1, b0});
        }
    }
    const int c = kRings * m;
    for (int j = 0; j < m; ++j) triangles.push_back({(kRings - 1) * m + j, (kRings - 1) * m + (j + 1) % m, c});

    std::vector<glm::vec3> normals(positions.size(), glm::vec3(0.0f));
    for (const glm::ivec3& t : triangles) {
        const glm::vec3 n = glm::cross(positions[t.y] - positions[t.x], positions[t.z] - positions[t.x]);
        for (int i = 0; i < 3; ++i) normals[t[i]] += n;
    }

    std::string text =
        "# The mean face: the canonical face in face model space (x right, y up, z toward the camera, in face\n"
        "# units, the origin on the midline at the height of face unit 0.5).\n"
        "o face_mean\n";
    for (const glm::vec3& p : positions) appendLine(text, "v", {p.x, p.y, p.z});
    for (const glm::vec2& u : units) appendLine(text, "vt", {u.x, 1.0f - u.y});
    for (const glm::vec3& n : normals) {
        const glm::vec3 unit = glm::length(n) > 0.0f ? glm::normalize(n) : glm::vec3(0.0f, 0.0f, 1.0f);
        appendLine(text, "vn", {unit.x, unit.y, unit.z});
    }
    for (const glm::ivec3& t : triangles) {
        char line[128];
        const int a = t.x + 1, b = t.y + 1, d = t.z + 1;
        const int n = std::snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, d, d, d);
        if (n > 0) text.append(line, static_cast<size_t>(n));
    }
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace devicefiles
