/*
 * Builds one synthetic face from fixed coordinates, arcs, mirrored copies and midpoints, and
 * writes it into binary records. The point table is made once, and point, point3D and the record
 * builder all read from it. toDetector applies a placement, and build uses it for the face
 * rectangle as well as the landmarks, so the two agree. The order of the put calls is the record
 * layout: there are no tags or padding, so moving one call shifts every field after it.
 */
#include "CanonicalFace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <glm/common.hpp>

namespace canonicalface {
namespace {

constexpr float kMidline = 0.4955f;  // the face's axis of symmetry
constexpr double kPi = 3.14159265358979323846;

// Reflects u about the midline and keeps v: 0.4550 becomes 0.9910 - 0.4550 = 0.5360. A point on
// the midline maps to itself.
glm::vec2 mirror(const glm::vec2& p) {
    return {2.0f * kMidline - p.x, p.y};
}

glm::vec2 mid(const glm::vec2& a, const glm::vec2& b) {
    return (a + b) * 0.5f;
}

// The order of the blocks matters: mirrored points and midpoints read entries written earlier, so
// the additions from 101 on come after every adjustment to the points they use.
std::array<glm::vec2, kLandmarks165> makeFace() {
    std::array<glm::vec2, kLandmarks165> p{};
    // Outline: two rounded quarter arcs meeting at the chin (9); the temples sit just above the eyes.
    for (int i = 0; i <= 9; ++i) {
        // The angle runs from 0 at the temple to a quarter turn at the chin: point 0 is (0.0461,
        // 0.2660) and point 9 is (0.4910, 0.9660).
        const double phi = i / 9.0 * kPi / 2.0;
        p[i] = {static_cast<float>(0.4910 - 0.4449 * std::pow(std::cos(phi), 0.8)),
                static_cast<float>(0.2660 + 0.7000 * std::pow(std::sin(phi), 1.05))};
    }
    // Point 9 is written a second time. Both arcs end at (0.4910, 0.9660), so the outline has no
    // step at the chin; changing the constants of one arc alone would open one.
    for (int i = 9; i <= 18; ++i) {
        const double phi = (18 - i) / 9.0 * kPi / 2.0;
        p[i] = {static_cast<float>(0.4910 + 0.4472 * std::pow(std::cos(phi), 0.8)),
                static_cast<float>(0.2553 + 0.7107 * std::pow(std::sin(phi), 1.04))};
    }
    // Left brow, outer end to inner end along the upper edge, then back along the lower edge.
    const glm::vec2 leftBrow[10] = {{0.1247f, 0.2085f}, {0.1719f, 0.1700f}, {0.2350f, 0.1520f}, {0.3090f, 0.1500f},
                                    {0.3750f, 0.1630f}, {0.4250f, 0.1900f}, {0.3800f, 0.1860f}, {0.3150f, 0.1780f},
                                    {0.2450f, 0.1800f}, {0.1800f, 0.1950f}};
    for (int i = 0; i < 10; ++i) p[19 + i] = leftBrow[i];
    // Right brow: 29 inner end, 30..33 upper edge outward, 34 outer end, 35..38 lower edge inward.
    for (int i = 0; i <= 5; ++i) p[29 + i] = mirror(leftBrow[5 - i]);
    // The source index runs backwards because mirroring reverses the direction along the brow: 35
    // comes from entry 9, beside the outer end, and 38 from entry 6, beside the inner end.
    for (int i = 0; i < 4; ++i) p[35 + i] = mirror(leftBrow[9 - i]);
    // Left eye: 39 outer corner, 40..44 upper lid inward, 45 inner corner, 46..50 lower lid outward.
    const glm::vec2 leftEye[12] = {{0.2112f, 0.3053f}, {0.2400f, 0.2830f}, {0.2700f, 0.2680f}, {0.3050f, 0.2630f},
                                   {0.3400f, 0.2700f}, {0.3750f, 0.2880f}, {0.4050f, 0.3100f}, {0.3780f, 0.3250f},
                                   {0.3430f, 0.3350f}, {0.3060f, 0.3380f}, {0.2700f, 0.3330f}, {0.2380f, 0.3220f}};
    for (int i = 0; i < 12; ++i) p[39 + i] = leftEye[i];
    // Right eye: 51 inner corner, 52..56 upper lid outward, 57 outer corner, 58..62 lower lid inward.
    for (int i = 0; i <= 6; ++i) p[51 + i] = mirror(leftEye[6 - i]);
    // Entry 11 lies next to the left outer corner, so its mirror image, 58, follows the right
    // outer corner 57.
    for (int i = 0; i < 5; ++i) p[58 + i] = mirror(leftEye[11 - i]);
    // Nose: the left side of the bridge down to the wing (66) and under it, then its mirror image.
    const glm::vec2 leftNose[6] = {{0.4550f, 0.3300f}, {0.4450f, 0.4000f}, {0.4250f, 0.4700f},
                                   {0.3950f, 0.5350f}, {0.4300f, 0.5700f}, {0.4650f, 0.5820f}};
    // Fills the range from both ends: 63 pairs with 74, the wings 66 and 71 pair up, and the last
    // pass writes 68 and 69.
    for (int i = 0; i < 6; ++i) {
        p[63 + i] = leftNose[i];
        p[74 - i] = mirror(leftNose[i]);
    }
    // Outer lips: 75 left corner, 76..80 upper edge, 81 right corner, 82..86 lower edge back.
    const glm::vec2 upperLip[4] = {{0.3550f, 0.7350f}, {0.3950f, 0.7120f}, {0.4500f, 0.7000f}, {kMidline, 0.7080f}};
    // The last pass writes 78 twice with the same value, since that point lies on the midline.
    for (int i = 0; i < 4; ++i) {
        p[75 + i] = upperLip[i];
        p[81 - i] = mirror(upperLip[i]);
    }
    const glm::vec2 lowerLip[2] = {{0.3900f, 0.7750f}, {0.4430f, 0.7950f}};
    p[84] = {kMidline, 0.8000f};
    for (int i = 0; i < 2; ++i) {
        p[86 - i] = lowerLip[i];
        p[82 + i] = mirror(lowerLip[i]);
    }
    // Inner lips, closed: 87 left corner, 88..90 upper, 91 right corner, 92..94 lower back.
    p[87] = {0.3750f, 0.7370f};
    p[88] = {0.4350f, 0.7330f};
    p[89] = {kMidline, 0.7350f};
    p[90] = mirror(p[88]);
    p[91] = mirror(p[87]);
    p[94] = {0.4350f, 0.7450f};
    p[93] = {kMidline, 0.7480f};
    p[92] = mirror(p[94]);
    // Points whose place in the mask picture is fixed keep it exactly, symmetry aside.
    p[57].x = 0.7843f;
    p[31].x = 0.6888f;
    p[95] = {0.3070f, 0.3030f};
    p[96] = mirror(p[95]);
    p[97] = {0.4989f, 0.2891f};
    p[98] = {kMidline, 0.5300f};
    p[99] = {kMidline, 0.4500f};
    p[100] = {0.4933f, 0.5894f};

    // The 165-point layout's additions.
    for (int i = 0; i < 5; ++i) {
        // v grows downward, so subtracting moves the crease above the lid.
        p[101 + i] = p[40 + i] - glm::vec2(0.0f, 0.0220f);
        p[106 + i] = p[52 + i] - glm::vec2(0.0f, 0.0220f);
        p[111 + i] = mid(p[19 + i], p[20 + i]);
        p[116 + i] = mid(p[29 + i], p[30 + i]);
    }
    for (int i = 0; i < 12; ++i) {
        // The remainder closes the ring: for i = 11 the midpoint lies between points 50 and 39.
        p[121 + i] = mid(p[39 + i], p[39 + (i + 1) % 12]);
        p[133 + i] = mid(p[51 + i], p[51 + (i + 1) % 12]);
    }
    // The 19 outline points have 18 gaps, which fill 145 to 162.
    for (int i = 0; i < 18; ++i) p[145 + i] = mid(p[i], p[i + 1]);
    p[163] = {0.4550f, 0.5650f};
    p[164] = mirror(p[163]);
    return p;
}

const std::array<glm::vec2, kLandmarks165>& face() {
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static const std::array<glm::vec2, kLandmarks165> f = makeFace();
    return f;
}

void putInt(std::vector<uint8_t>& out, int32_t v) {
    // Shifting an unsigned value writes the lowest byte first on any host: 258 becomes 2, 1, 0, 0.
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void putInt64(std::vector<uint8_t>& out, int64_t v) {
    const uint64_t u = static_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void putFloat(std::vector<uint8_t>& out, float f) {
    uint32_t u;
    // Copies the bit pattern without breaking the aliasing rules, so floats share the integers'
    // byte order.
    memcpy(&u, &f, sizeof(u));
    putInt(out, static_cast<int32_t>(u));
}

bool has3DBlock(int version) {
    return version == 2 || version == 4;
}

}  // namespace

int landmarkCount(int version) {
    return version == 1 || version == 2 ? kLandmarks101 : kLandmarks165;
}

glm::vec2 point(int i) {
    // An index outside 0..164 yields (0, 0), which looks like an ordinary position to the caller.
    return i >= 0 && i < kLandmarks165 ? face()[i] : glm::vec2(0.0f);
}

glm::vec3 point3D(int i) {
    const glm::vec2 p = point(i);
    const float x = p.x - kMidline;
    const float y = 0.5f - p.y;
    // A rounded front: deepest at the outline, the nose tip furthest forward.
    const float nose = std::exp(-((x * x) + (p.y - 0.53f) * (p.y - 0.53f)) / 0.004f);
    // The curved part gives 0.25 on the midline and 0 at x = 0.5 or -0.5. The nose adds up to
    // 0.08, so point 98 gets 0.33.
    return {x, y, 0.25f * (1.0f - 4.0f * x * x) + 0.08f * nose};
}

// The result is not clamped, and the preview sides must not be zero. With the default placement,
// unit (1, 0.5) lies 200 pixels right of the centre, at pixel 700, which gives 700 / 1000 * 2000 -
// 1000 = 400.
glm::vec2 toDetector(const glm::vec2& unit, const Placement& pl) {
    const float ox = (unit.x - 0.5f) * pl.scale;
    const float oy = (unit.y - 0.5f) * pl.scale;
    // Turned by -roll, the inverse of the engine's alignment (setRotateM about z) in isotropic pixels.
    const double r = -pl.roll * kPi / 180.0;
    const float c = static_cast<float>(std::cos(r));
    const float s = static_cast<float>(std::sin(r));
    const float px = pl.centreX + c * ox - s * oy;
    const float py = pl.centreY + s * ox + c * oy;
    return {px / pl.previewWidth * 2000.0f - 1000.0f, py / pl.previewHeight * 2000.0f - 1000.0f};
}

glm::vec2 toPixels(const glm::vec2& unit, const Placement& pl, int cameraMode) {
    const glm::vec2 d = toDetector(unit, pl);
    const float u = (d.x + 1000.0f) / 2000.0f;
    const float v = (d.y + 1000.0f) / 2000.0f;
    // Detector x 400 gives u = 0.7: on a preview 1000 wide that is pixel 700 in mode 10 and pixel
    // 300 in any other.
    return {(cameraMode == 10 ? u : 1.0f - u) * pl.previewWidth, v * pl.previewHeight};
}

FaceEntry::FaceEntry() {
    for (auto& m : matrices) {
        // Multiples of 5 are the diagonal of a 4x4 matrix (0, 5, 10, 15). The array has no default
        // initialiser, so without this loop it would hold indeterminate values.
        for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0f : 0.0f;
    }
}

FaceRecordBuilder& FaceRecordBuilder::version(int v) {
    mVersion = v;
    return *this;
}

FaceRecordBuilder& FaceRecordBuilder::flag3D(int f) {
    mFlag3D = f;
    return *this;
}

FaceRecordBuilder& FaceRecordBuilder::orientation(int o) {
    mOrientation = o;
    return *this;
}

FaceRecordBuilder& FaceRecordBuilder::timestamp(int64_t t) {
    mTimestamp = t;
    return *this;
}

FaceRecordBuilder& FaceRecordBuilder::count(int c) {
    mCount = c;
    // A separate flag lets any value be written, 0 included, even one that disagrees with the
    // number of faces added.
    mCountSet = true;
    return *this;
}

FaceRecordBuilder& FaceRecordBuilder::addFace(const FaceEntry& face) {
    mFaces.push_back(face);
    return *this;
}

uint32_t FaceRecordBuilder::entrySize(int v) {
    const uint32_t n = static_cast<uint32_t>(landmarkCount(v));
    // 36 bytes are nine 4-byte fields: id, events, four rectangle sides and three angles. 192
    // bytes are three matrices of 16 floats. Version 1 gives 36 + 808 = 844 and version 4 gives 36
    // + 1320 + 192 + 1980 = 3528. The sum must change together with the fields build writes.
    return 36 + 8 * n + (has3DBlock(v) ? 192 + 12 * n : 0);
}

// Whether the 3D block is written depends on the version alone; mFlag3D is stored in the header
// and changes nothing else here.
std::vector<uint8_t> FaceRecordBuilder::build() const {
    std::vector<uint8_t> out;
    putInt(out, mCountSet ? mCount : static_cast<int>(mFaces.size()));
    putInt(out, mVersion);
    putInt(out, mFlag3D);
    putInt(out, 0);
    putInt(out, mOrientation);
    putInt64(out, mTimestamp);
    const int n = landmarkCount(mVersion);
    for (const FaceEntry& f : mFaces) {
        putInt(out, f.id);
        putInt(out, f.events);
        // The rectangle bounds the outline and the brows.
        glm::vec2 lo(1e9f), hi(-1e9f);
        // The bounds are taken after the roll, so the rectangle stays parallel to the axes and
        // still encloses a turned face.
        for (int i = 0; i <= 38; ++i) {
            const glm::vec2 d = toDetector(point(i), f.placement);
            lo = glm::min(lo, d);
            hi = glm::max(hi, d);
        }
        putFloat(out, lo.x);
        putFloat(out, lo.y);
        putFloat(out, hi.x);
        putFloat(out, hi.y);
        putFloat(out, f.pose0);
        putFloat(out, f.placement.roll);
        putFloat(out, f.pose2);
        for (int i = 0; i < n; ++i) {
            const glm::vec2 d = toDetector(point(i), f.placement);
            putFloat(out, d.x);
            putFloat(out, d.y);
        }
        if (has3DBlock(mVersion)) {
            for (const auto& m : f.matrices) {
                for (float v : m) putFloat(out, v);
            }
            for (int i = 0; i < n; ++i) {
                // Scaling turns face units into preview pixels; the placement's centre and roll
                // are not applied to the 3D points.
                const glm::vec3 p = point3D(i) * f.placement.scale;
                putFloat(out, p.x);
                putFloat(out, p.y);
                putFloat(out, p.z);
            }
        }
    }
    return out;
}

std::vector<uint8_t> expressionRecord(const std::vector<std::pair<int, int>>& entries, int count) {
    std::vector<uint8_t> out;
    // -1 stands for the number of entries; any other count is written as given, whether or not it
    // matches.
    putInt(out, count == -1 ? static_cast<int>(entries.size()) : count);
    for (const auto& [id, expression] : entries) {
        putInt(out, id);
        putInt(out, 0);
        putInt(out, 0);
        putInt(out, expression);
        for (int i = 0; i < 4; ++i) putFloat(out, 0.0f);
    }
    return out;
}

// The record has no count field: one integer and four floats, 20 bytes.
std::vector<uint8_t> gestureRecord(int gesture, float left, float top, float right, float bottom) {
    std::vector<uint8_t> out;
    putInt(out, gesture);
    for (float v : {left, top, right, bottom}) putFloat(out, v);
    return out;
}

std::vector<uint8_t> rotationRecord(float x, float y, float z, float w) {
    std::vector<uint8_t> out;
    for (float v : {x, y, z, w}) putFloat(out, v);
    return out;
}

}  // namespace canonicalface
