#include "SampleGlasses.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "CanonicalFace.h"
#include "Noise.h"
#include "SampleFace3D.h"
#include "SamplePainting.h"

namespace devicefiles {

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kRimSegments = 40;

// Sizes in face units.
constexpr float kRimWidth = 0.035f;      // radial width of a rim
constexpr float kRimThickness = 0.025f;  // depth of a rim
constexpr float kLensAhead = 0.08f;      // how far the lens plane stands in front of the eyes
constexpr float kArmWidth = 0.022f;
constexpr float kArmHeight = 0.03f;
constexpr float kArmBack = -0.55f;  // the z where an arm reaches the ear
constexpr float kArmDrop = 0.09f;   // how far the ear hook bends down
constexpr float kArmHook = 0.13f;   // how far the hook reaches further back

// Where the glasses sit on the canonical face.
struct Layout {
    glm::vec2 eye[2];  // lens centres (left of the picture first)
    glm::vec2 radius;  // lens half width and half height
    float lensZ;       // the lens plane
    float hingeX;      // |x| of the hinges
    float hingeY;      // y of the hinges and arms
};

Layout layout() {
    Layout l;
    const glm::vec3 left = canonicalface::point3D(95);
    const glm::vec3 right = canonicalface::point3D(96);
    l.eye[0] = {left.x, left.y};
    l.eye[1] = {right.x, right.y};
    const float half = 0.5f * (right.x - left.x);
    l.radius = {0.66f * half, 0.5f * half};
    l.lensZ = std::max(left.z, right.z) + kLensAhead;
    const float temples = 0.5f * (canonicalface::point3D(18).x - canonicalface::point3D(0).x);
    l.hingeX = std::max(temples * 1.04f, half + l.radius.x + kRimWidth);
    l.hingeY = 0.5f * (left.y + right.y) + 0.25f * l.radius.y;
    return l;
}

// OBJ text with running indices; every face vertex carries a position, texture coordinate and normal.
class ObjText {
  public:
    std::string text;

    void shape(const char* name, const char* material) {
        char line[128];
        std::snprintf(line, sizeof(line), "o %s\nusemtl %s\n", name, material);
        text += line;
    }

    // A quad a, b, c, d (in a cyclic order) with per-corner normals and texture coordinates, written as
    // two triangles wound counter-clockwise as seen from the side its normals point to.
    void quad(const glm::vec3 (&p)[4], const glm::vec3 (&n)[4], const glm::vec2 (&t)[4]) {
        const glm::vec3 facing = n[0] + n[1] + n[2] + n[3];
        const bool reversed = glm::dot(glm::cross(p[1] - p[0], p[2] - p[0]), facing) < 0.0f;
        int v[4];
        for (int i = 0; i < 4; ++i) v[i] = corner(p[i], n[i], t[i]);
        if (reversed) {
            triangle(v[0], v[2], v[1]);
            triangle(v[0], v[3], v[2]);
        } else {
            triangle(v[0], v[1], v[2]);
            triangle(v[0], v[2], v[3]);
        }
    }

    // A triangle whose three corners share the normal n.
    void flat(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& n, const glm::vec2& ta,
              const glm::vec2& tb, const glm::vec2& tc) {
        const bool reversed = glm::dot(glm::cross(b - a, c - a), n) < 0.0f;
        const int ia = corner(a, n, ta), ib = corner(b, n, tb), ic = corner(c, n, tc);
        if (reversed) {
            triangle(ia, ic, ib);
        } else {
            triangle(ia, ib, ic);
        }
    }

  private:
    int mCount = 0;

    int corner(const glm::vec3& p, const glm::vec3& n, const glm::vec2& t) {
        char line[384];
        std::snprintf(line, sizeof(line), "v %.5f %.5f %.5f\nvt %.5f %.5f\nvn %.5f %.5f %.5f\n", p.x, p.y, p.z, t.x,
                      t.y, n.x, n.y, n.z);
        text += line;
        return ++mCount;
    }

    void triangle(int a, int b, int c) {
        char line[128];
        std::snprintf(line, sizeof(line), "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, c, c, c);
        text += line;
    }
};

// A bar of rectangular cross-section (width along side, height along the other axis) swept along path;
// closed paths join their ends, open ones get end caps. up fixes the cross-section's orientation.
void sweep(ObjText& obj, const std::vector<glm::vec3>& path, bool closed, const glm::vec3& up, float width,
           float height) {
    const int n = static_cast<int>(path.size());
    std::vector<glm::vec3> side(n), other(n);
    for (int k = 0; k < n; ++k) {
        const glm::vec3 before = path[closed ? (k + n - 1) % n : std::max(k - 1, 0)];
        const glm::vec3 after = path[closed ? (k + 1) % n : std::min(k + 1, n - 1)];
        const glm::vec3 tangent = glm::normalize(after - before);
        side[k] = glm::normalize(glm::cross(tangent, up));
        other[k] = glm::cross(side[k], tangent);
    }
    // Corner j of the cross-section at k, and the outward normal of the face from corner j to j + 1.
    constexpr float kSigns[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    auto cornerAt = [&](int k, int j) {
        return path[k] + kSigns[j][0] * 0.5f * width * side[k] + kSigns[j][1] * 0.5f * height * other[k];
    };
    auto faceNormal = [&](int k, int j) {
        switch (j) {
            case 0:
                return other[k];
            case 1:
                return -side[k];
            case 2:
                return -other[k];
            default:
                return side[k];
        }
    };
    const int segments = closed ? n : n - 1;
    for (int k = 0; k < segments; ++k) {
        const int k1 = (k + 1) % n;
        const float u0 = static_cast<float>(k) / segments, u1 = static_cast<float>(k + 1) / segments;
        for (int j = 0; j < 4; ++j) {
            const int j1 = (j + 1) % 4;
            const glm::vec3 p[4] = {cornerAt(k, j), cornerAt(k1, j), cornerAt(k1, j1), cornerAt(k, j1)};
            const glm::vec3 nn[4] = {faceNormal(k, j), faceNormal(k1, j), faceNormal(k1, j), faceNormal(k, j)};
            const float v0 = 0.25f * j, v1 = 0.25f * (j + 1);
            const glm::vec2 t[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
            obj.quad(p, nn, t);
        }
    }
    if (!closed) {
        for (int end = 0; end < 2; ++end) {
            const int k = end == 0 ? 0 : n - 1;
            const glm::vec3 outward = glm::normalize(end == 0 ? path[0] - path[1] : path[n - 1] - path[n - 2]);
            const glm::vec3 p[4] = {cornerAt(k, 0), cornerAt(k, 1), cornerAt(k, 2), cornerAt(k, 3)};
            const glm::vec3 nn[4] = {outward, outward, outward, outward};
            const glm::vec2 t[4] = {{0.0f, 0.0f}, {0.1f, 0.0f}, {0.1f, 0.1f}, {0.0f, 0.1f}};
            obj.quad(p, nn, t);
        }
    }
}

// The lens outline of side s (0 left, 1 right), counter-clockwise seen from the camera, at depth z.
std::vector<glm::vec3> rim(const Layout& l, int s, float z) {
    std::vector<glm::vec3> path;
    for (int k = 0; k < kRimSegments; ++k) {
        const float a = 2.0f * kPi * k / kRimSegments;
        // A little flatter above than below, like a classic frame.
        const float ry = std::sin(a) > 0.0f ? 0.9f * l.radius.y : l.radius.y;
        path.push_back({l.eye[s].x + l.radius.x * std::cos(a), l.eye[s].y + ry * std::sin(a), z});
    }
    return path;
}

}  // namespace

std::vector<uint8_t> makeGlassesDescription() {
    // The arms reach back from the lens plane to z = -0.55 and beyond: clip value 10 z + 2 falls below 1
    // behind z = -0.1, so those parts are hidden where the face mask covers them; the front (z above 0.25,
    // and above -0.06 with the head turned by 34 degrees) is never clipped.
    static const char kText[] = R"({
  "name": "glasses",
  "camera": { "type": "enable", "face_num": 1, "face_clipping": 1 },
  "componentList": [
    { "category": "3D_model", "version": 20002, "index": 0, "light_position": [250, 300, 600],
      "clip_type": 1, "clip_factor": [0, 0, 10, 2] }
  ],
  "sequenceList": [ { "order": 0, "scene": [
    { "type": "default", "component": [ { "category": "3D_model", "index": 0 } ] }
  ] } ]
}
)";
    return std::vector<uint8_t>(kText, kText + sizeof(kText) - 1);
}

std::vector<uint8_t> makeGlassesObj() {
    const Layout l = layout();
    ObjText obj;
    obj.text =
        "# Sample glasses in the face units of the canonical face: x right, y up, z toward the camera.\n"
        "mtllib model.mtl\n";
    const glm::vec3 forward(0.0f, 0.0f, 1.0f);
    const glm::vec3 upward(0.0f, 1.0f, 0.0f);

    obj.shape("frame", "frame");
    for (int s = 0; s < 2; ++s) sweep(obj, rim(l, s, l.lensZ), true, forward, kRimWidth, kRimThickness);
    // The bridge: a low arch between the inner edges of the rims.
    std::vector<glm::vec3> bridge;
    const float inner0 = l.eye[0].x + l.radius.x, inner1 = l.eye[1].x - l.radius.x;
    for (int k = 0; k <= 8; ++k) {
        const float f = k / 8.0f;
        const float x = inner0 + (inner1 - inner0) * f;
        bridge.push_back({x, l.hingeY + 0.35f * l.radius.y * std::sin(kPi * f), l.lensZ + 0.005f});
    }
    sweep(obj, bridge, false, forward, kArmWidth, kRimThickness);
    // End pieces: from the outer edge of each rim to its hinge.
    for (int s = 0; s < 2; ++s) {
        const float sign = s == 0 ? -1.0f : 1.0f;
        const float outer = l.eye[s].x + sign * (l.radius.x - 0.3f * kRimWidth);
        const std::vector<glm::vec3> piece = {{outer, l.hingeY, l.lensZ},
                                              {sign * l.hingeX, l.hingeY, l.lensZ - 0.01f},
                                              {sign * l.hingeX, l.hingeY, l.lensZ - 0.04f}};
        sweep(obj, piece, false, upward, kArmHeight, kArmWidth);
    }

    obj.shape("arms", "frame");
    for (int s = 0; s < 2; ++s) {
        const float x = (s == 0 ? -1.0f : 1.0f) * l.hingeX;
        std::vector<glm::vec3> arm;
        const float start = l.lensZ - 0.04f;
        for (int k = 0; k <= 10; ++k) {
            const float f = k / 10.0f;
            arm.push_back({x, l.hingeY, start + (kArmBack - start) * f});
        }
        for (int k = 1; k <= 4; ++k) {  // the ear hook
            const float a = 0.5f * kPi * k / 4.0f;
            arm.push_back({x, l.hingeY - kArmDrop * (1.0f - std::cos(a)), kArmBack - kArmHook * std::sin(a)});
        }
        sweep(obj, arm, false, upward, kArmWidth, kArmHeight);
    }

    obj.shape("lenses", "lens");
    for (int s = 0; s < 2; ++s) {
        const std::vector<glm::vec3> outline = rim(l, s, l.lensZ);
        const glm::vec3 centre(l.eye[s], l.lensZ);
        auto uv = [&](const glm::vec3& p) {
            return glm::vec2(0.5f + 0.5f * (p.x - centre.x) / l.radius.x, 0.5f - 0.5f * (p.y - centre.y) / l.radius.y);
        };
        for (int k = 0; k < kRimSegments; ++k) {
            const glm::vec3& a = outline[k];
            const glm::vec3& b = outline[(k + 1) % kRimSegments];
            obj.flat(centre, a, b, forward, uv(centre), uv(a), uv(b));
        }
    }
    return std::vector<uint8_t>(obj.text.begin(), obj.text.end());
}

std::vector<uint8_t> makeGlassesMtl() {
    static const char kText[] =
        "# Materials of the sample glasses.\n"
        "newmtl frame\n"
        "Ka 0.22 0.12 0.08\n"
        "Kd 0.85 0.85 0.85\n"
        "Ks 0.55 0.5 0.45\n"
        "Ns 40\n"
        "d 1.0\n"
        "map_Kd tortoise.png\n"
        "\n"
        "newmtl lens\n"
        "Ka 0.06 0.1 0.16\n"
        "Kd 0.3 0.4 0.55\n"
        "Ks 0.9 0.9 0.9\n"
        "Ns 120\n"
        "d 0.45\n"
        "map_Kd lens.png\n";
    return std::vector<uint8_t>(kText, kText + sizeof(kText) - 1);
}

Image makeGlassesTexture(const std::string& kind) {
    if (kind == "tortoise") {
        constexpr int kSide = 128;
        Image image(kSide, kSide);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                // Dark amber with honey patches: thresholded fractal noise.
                const float n = fractalNoise(x / 18.0f, y / 18.0f, 4, 0.5f, 7u);
                const float patch = std::clamp((n - 0.45f) * 6.0f, 0.0f, 1.0f);
                const Colour dark{0.2f, 0.08f, 0.03f}, honey{0.78f, 0.46f, 0.16f};
                put(image, x, y,
                    {dark.r + (honey.r - dark.r) * patch, dark.g + (honey.g - dark.g) * patch,
                     dark.b + (honey.b - dark.b) * patch},
                    1.0f);
            }
        }
        return image;
    }
    if (kind == "lens") {
        constexpr int kSide = 64;
        Image image(kSide, kSide);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                // Darker at the top, as sunglasses are, with a soft diagonal sheen.
                const float fy = (y + 0.5f) / kSide, fx = (x + 0.5f) / kSide;
                const float sheen = std::exp(-std::pow((fx + fy - 0.7f) / 0.08f, 2.0f));
                const float shade = 0.55f + 0.45f * fy;
                put(image, x, y, {shade * 0.6f + sheen * 0.4f, shade * 0.75f + sheen * 0.25f, shade + sheen * 0.2f},
                    std::clamp(1.15f - 0.5f * fy + sheen, 0.0f, 1.0f));
            }
        }
        return image;
    }
    return Image();
}

std::vector<uint8_t> makeGlassesFaceRecord(float yawDegrees) {
    return makeExampleFace3DRecord(yawDegrees);
}

}  // namespace devicefiles
