// The derived face points against their formulas, evaluated on the canonical face in its upright frame:
// the square unrotated case, a rolled face on a 4:3 preview, the lip-gap rule, the outline bounds and the
// two layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "CanonicalFace.h"
#include "sticker/face/FacePoints.h"

namespace {

using canonicalface::Placement;

struct Derivation {
    std::vector<glm::vec2> points;  // detector coordinates, landmarks then derived points
    int n;
};

// The canonical face placed by pl, optionally with some landmarks moved (in face units), derived.
Derivation derive(int n, const Placement& pl, const std::vector<std::pair<int, glm::vec2>>& moved = {}) {
    Derivation d{std::vector<glm::vec2>(n + facepoints::kDerivedCount), n};
    for (int i = 0; i < n; ++i) {
        glm::vec2 unit = canonicalface::point(i);
        for (const auto& [k, to] : moved) {
            if (k == i) unit = to;
        }
        d.points[i] = canonicalface::toDetector(unit, pl);
    }
    glm::vec2 work[facepoints::kWorkCount];
    const glm::vec2 c = canonicalface::toDetector({0.5f, 0.5f}, pl);
    facepoints::calcAdditionalFacePoint(d.points.data(), n, pl.previewWidth, pl.previewHeight, c.x, c.y, pl.roll, work);
    return d;
}

// Detector coordinates of a point given in upright face units.
glm::vec2 at(const glm::vec2& unit, const Placement& pl) {
    return canonicalface::toDetector(unit, pl);
}

glm::vec2 p(int i) {
    return canonicalface::point(i);
}

// d, A and h of the formulas, in face units.
float dUnit() {
    return 0.074f * glm::length(p(1) - p(17));
}

void expectAt(const Derivation& d, int k, const glm::vec2& unit, const Placement& pl, float tol = 0.05f) {
    const glm::vec2 expected = at(unit, pl);
    EXPECT_NEAR(d.points[d.n + k].x, expected.x, tol) << "N+" << k;
    EXPECT_NEAR(d.points[d.n + k].y, expected.y, tol) << "N+" << k;
}

TEST(DerivedFacePoints, SquarePreviewWithoutRoll) {
    const Placement pl;  // 1000 x 1000, roll 0
    const Derivation d = derive(101, pl);
    const float du = dUnit();
    const float a = 0.8f * std::fabs(p(100).y - p(97).y);
    expectAt(d, 4, {p(97).x, p(97).y - a}, pl);
    expectAt(d, 2, {p(20).x, p(97).y - 0.96f * a}, pl);
    expectAt(d, 3, {p(22).x, p(97).y - 0.98f * a}, pl);
    expectAt(d, 0, {p(39).x, (p(2).y + p(3).y) / 2}, pl);
    expectAt(d, 1, {p(57).x, (p(15).y + p(16).y) / 2}, pl);
    expectAt(d, 9, {p(97).x, (p(21).y + p(24).y + p(29).y + p(32).y) / 4}, pl);
    expectAt(d, 12, {(p(75).x + p(81).x) / 2, (p(89).y + p(93).y) / 2}, pl);
    expectAt(d, 13, (p(78) + p(100)) / 2.0f, pl);
    expectAt(d, 14, {p(51).x - du, p(51).y}, pl);
    expectAt(d, 20, {p(56).x, p(54).y - 2.0f / 3.0f * du}, pl);
    expectAt(d, 42, {p(45).x + du, p(45).y}, pl);
    expectAt(d, 58, {p(96).x, p(96).y - 2 * du}, pl);
    expectAt(d, 76, {p(29).x - du / 2, p(33).y - du / 2}, pl);
    expectAt(d, 95, {p(57).x, p(56).y - 27.0f / 41.0f * du}, pl);
    expectAt(d, 101, {p(39).x, p(50).y + 28.0f / 41.0f * du}, pl);
    // The landmarks are left exactly as they were.
    EXPECT_EQ(d.points[39], at(p(39), pl));
}

TEST(DerivedFacePoints, RolledFaceOnAFourByThreePreview) {
    const Placement pl = [] {
        Placement q;
        q.previewWidth = 1600;
        q.previewHeight = 1200;
        q.centreX = 800;
        q.centreY = 650;
        q.scale = 500;
        q.roll = 90;
        return q;
    }();
    const Derivation d = derive(165, pl);
    const float du = dUnit();
    const float a = 0.8f * std::fabs(p(100).y - p(97).y);
    // In the upright frame the formulas hold; in detector coordinates N+4.x is no longer p97.x.
    expectAt(d, 4, {p(97).x, p(97).y - a}, pl, 0.1f);
    EXPECT_GT(std::fabs(d.points[165 + 4].x - d.points[97].x), 50.0f);
    expectAt(d, 0, {(p(3).x + p(66).x) / 2, (p(2).y + p(3).y) / 2}, pl, 0.1f);
    expectAt(d, 1, {(p(15).x + p(71).x) / 2, (p(15).y + p(16).y) / 2}, pl, 0.1f);
    expectAt(d, 70, {p(75).x - du, p(78).y - du}, pl, 0.1f);
    expectAt(d, 83, {p(24).x + du / 2, p(20).y - du / 2}, pl, 0.1f);
}

TEST(DerivedFacePoints, LipGapChoosesTheInnerLipOffset) {
    const Placement pl;
    const float du = dUnit();
    struct Case {
        float gap;
        float h;
    } cases[] = {{du, du / 4}, {2 * du, du / 2}, {3 * du, du / 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap / du);
        const glm::vec2 bottom = {p(93).x, p(89).y + c.gap};
        const Derivation d = derive(101, pl, {{93, bottom}});
        expectAt(d, 87, {p(88).x, p(88).y + c.h}, pl);
        expectAt(d, 91, {p(94).x, p(94).y - c.h}, pl);
    }
}

TEST(DerivedFacePoints, OutlineBoundsTheOuterEyePoints) {
    const Placement pl;
    const float du = dUnit();
    // Landmark 0 moved just left of the outer eye corner, so p39.x - 2d and p39.x - d fall outside it.
    const glm::vec2 temple = {p(39).x - 0.5f * du, p(0).y};
    const Derivation d = derive(101, pl, {{0, temple}});
    expectAt(d, 56, {temple.x, p(42).y - 2.0f / 3.0f * du}, pl);
    expectAt(d, 57, {temple.x, p(48).y + 0.5f * du}, pl);
    expectAt(d, 69, {temple.x, p(95).y - 2 * du}, pl);
    expectAt(d, 34, {temple.x, p(39).y}, pl);
    expectAt(d, 35, {p(39).x, p(42).y - 0.5f * du}, pl);  // p39.x itself is inside
    expectAt(d, 98, {p(39).x, p(40).y - 27.0f / 41.0f * du}, pl);
    expectAt(d, 101, {p(39).x, p(50).y + 28.0f / 41.0f * du}, pl);
    // The same on the right against landmark 18.
    const glm::vec2 rightTemple = {p(57).x + 1.5f * du, p(18).y};
    const Derivation r = derive(101, pl, {{18, rightTemple}});
    expectAt(r, 54, {rightTemple.x, p(54).y - 2.0f / 3.0f * du}, pl);
    expectAt(r, 22, {p(57).x + du, p(57).y}, pl);
}

TEST(DerivedFacePoints, LayoutsDifferOnlyInTheCheekPoints) {
    Placement pl;
    pl.roll = -25;
    pl.previewWidth = 1280;
    pl.previewHeight = 720;
    pl.centreX = 640;
    pl.centreY = 360;
    pl.scale = 350;
    const Derivation a = derive(101, pl);
    const Derivation b = derive(165, pl);
    EXPECT_GT(glm::length(a.points[101] - b.points[165]), 1.0f);
    EXPECT_GT(glm::length(a.points[102] - b.points[166]), 1.0f);
    for (int k = 2; k < facepoints::kDerivedCount; ++k) {
        EXPECT_NEAR(a.points[101 + k].x, b.points[165 + k].x, 1e-3) << k;
        EXPECT_NEAR(a.points[101 + k].y, b.points[165 + k].y, 1e-3) << k;
    }
}

}  // namespace

namespace {

// The canonical face is drawn in the coordinates of the face-mask picture: the landmarks that picture
// fixes sit exactly there, and the derived outline lands on its last seven points.
TEST(CanonicalFace, LiesWhereTheMaskPictureExpectsIt) {
    const std::pair<int, glm::vec2> landmarks[] = {{0, {0.0461f, 0.2660f}},  {9, {0.4910f, 0.9660f}},
                                                   {18, {0.9382f, 0.2553f}}, {19, {0.1247f, 0.2085f}},
                                                   {39, {0.2112f, 0.3053f}}, {100, {0.4933f, 0.5894f}}};
    for (const auto& [i, uv] : landmarks) {
        EXPECT_NEAR(p(i).x, uv.x, 1e-4) << i;
        EXPECT_NEAR(p(i).y, uv.y, 1e-4) << i;
    }
    for (int n : {101, 165}) {
        std::vector<glm::vec2> points(n + facepoints::kDerivedCount);
        for (int i = 0; i < n; ++i) points[i] = p(i);
        glm::vec2 work[facepoints::kWorkCount];
        facepoints::calcAdditionalFacePoint(points.data(), n, 1.0f, 1.0f, 0.5f, 0.5f, 0.0f, work);
        const glm::vec2 outline[7] = {{0.2112f, 0.5479f}, {0.7843f, 0.5447f}, {0.1719f, 0.0553f}, {0.3090f, 0.0532f},
                                      {0.4989f, 0.0489f}, {0.6888f, 0.0532f}, {0.8191f, 0.0553f}};
        for (int k = n == 101 ? 0 : 2; k < 7; ++k) {
            EXPECT_NEAR(points[n + k].x, outline[k].x, 0.004f) << "N+" << k;
            EXPECT_NEAR(points[n + k].y, outline[k].y, 0.004f) << "N+" << k;
        }
    }
}

}  // namespace
