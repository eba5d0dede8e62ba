// The makeup layers' meshes: laid on the canonical face (in both landmark layouts) and in their
// pictures, every triangle of a mesh is wound the same way and no two overlap; every point is used;
// each place in a picture is the canonical face under one axis-aligned map per mesh (the fixed first
// rows aside), side B mirrors side A, and the face layers use the face mask's meshes.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "CanonicalFace.h"
#include "sticker/component/FaceMakeupMesh.h"
#include "sticker/component/FaceMaskMesh.h"
#include "sticker/face/FacePoints.h"
#include "support/TriangleOverlap.h"

namespace {

using facemakeup::Mesh;
using facemakeup::MeshId;
using glm::vec2;
using planar::cross;

// The canonical face's 2D points and 88 makeup mesh points in face units, as the face data derives them.
struct CanonicalPoints {
    std::vector<vec2> face;
    std::vector<vec2> makeup;
};

CanonicalPoints canonical(int landmarks) {
    std::vector<vec2> all(landmarks + facepoints::kDerivedCount);
    std::vector<vec2> work(facepoints::kWorkCount);
    for (int i = 0; i < landmarks; ++i) all[i] = canonicalface::point(i);
    facepoints::calcAdditionalFacePoint(all.data(), landmarks, 1.0f, 1.0f, 0.5f, 0.5f, 0.0f, work.data());
    CanonicalPoints out;
    out.face.assign(all.begin(), all.begin() + landmarks + 7);
    out.makeup.assign(all.begin() + landmarks + facepoints::DERIVED_MESH_FIRST, all.end());
    return out;
}

std::vector<vec2> positionsOf(const Mesh& mesh, const CanonicalPoints& c) {
    std::vector<vec2> out;
    for (int k = 0; k < mesh.pointCount; ++k) {
        const facemakeup::MeshPoint& p = mesh.points[k];
        out.push_back(p.set == facemakeup::FACE_POINT ? c.face.at(p.index) : c.makeup.at(p.index));
    }
    return out;
}

std::vector<vec2> texcoordsOf(const Mesh& mesh) {
    std::vector<vec2> out;
    for (int k = 0; k < mesh.pointCount; ++k) out.emplace_back(mesh.texcoords[2 * k], mesh.texcoords[2 * k + 1]);
    return out;
}

// Every triangle wound like the first and not flat, no two overlapping, every point in a triangle.
::testing::AssertionResult liesFlat(const Mesh& mesh, const std::vector<vec2>& points) {
    std::string problems;
    const auto corner = [&](int t, int k) { return points.at(mesh.triangles[3 * t + k]); };
    const double first = cross(corner(0, 0), corner(0, 1), corner(0, 2));
    std::vector<bool> used(mesh.pointCount, false);
    for (int t = 0; t < mesh.triangleCount; ++t) {
        for (int k = 0; k < 3; ++k) {
            if (mesh.triangles[3 * t + k] >= mesh.pointCount)
                return ::testing::AssertionFailure() << "index past the points";
            used[mesh.triangles[3 * t + k]] = true;
        }
        const double area = cross(corner(t, 0), corner(t, 1), corner(t, 2));
        if (!(area * first > 1e-9)) problems += " triangle " + std::to_string(t) + " is folded or flat;";
    }
    for (int a = 0; a < mesh.triangleCount; ++a) {
        for (int b = a + 1; b < mesh.triangleCount; ++b) {
            const std::array<vec2, 3> ta{corner(a, 0), corner(a, 1), corner(a, 2)};
            const std::array<vec2, 3> tb{corner(b, 0), corner(b, 1), corner(b, 2)};
            if (planar::overlap(ta, tb, 1e-7))
                problems += " triangles " + std::to_string(a) + " and " + std::to_string(b) + " overlap;";
        }
    }
    for (int k = 0; k < mesh.pointCount; ++k) {
        if (!used[k]) problems += " point " + std::to_string(k) + " is in no triangle;";
    }
    if (problems.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << problems;
}

struct MeshRow {
    MeshId id;
    const char* name;
    int points;
    int triangles;
    std::vector<int> fixedRows;  // texture coordinates that are fixed values, or the eyelash's, not the map's
};

const MeshRow kRows[] = {
    {facemakeup::MESH_EYESHADOW_A, "eyeshadow A", 42, 61, {0, 1, 2, 3, 19, 20, 22, 23}},
    {facemakeup::MESH_EYESHADOW_B, "eyeshadow B", 42, 61, {14, 15, 27, 28}},
    {facemakeup::MESH_EYELASH_A, "eyelash A", 35, 47, {0, 1, 2, 3}},
    {facemakeup::MESH_EYELASH_B, "eyelash B", 35, 47, {}},
    {facemakeup::MESH_EYEBROW_A, "eyebrow A", 14, 22, {0, 1}},
    {facemakeup::MESH_EYEBROW_B, "eyebrow B", 14, 22, {}},
    {facemakeup::MESH_UPPER_LIP, "upper lip", 17, 23, {0, 1}},
    {facemakeup::MESH_LOWER_LIP, "lower lip", 17, 23, {0, 1}},
};

TEST(MakeupMeshes, NoFoldsOrOverlapsOnTheCanonicalFaceOrInThePictures) {
    for (int landmarks : {canonicalface::kLandmarks101, canonicalface::kLandmarks165}) {
        const CanonicalPoints c = canonical(landmarks);
        for (const MeshRow& row : kRows) {
            SCOPED_TRACE(std::string(row.name) + " over " + std::to_string(landmarks) + " landmarks");
            const Mesh& mesh = facemakeup::mesh(row.id);
            ASSERT_EQ(row.points, mesh.pointCount);
            ASSERT_EQ(row.triangles, mesh.triangleCount);
            EXPECT_TRUE(liesFlat(mesh, positionsOf(mesh, c)));
            EXPECT_TRUE(liesFlat(mesh, texcoordsOf(mesh)));
            // The picture is the face seen the same way round: both windings agree.
            const std::vector<vec2> p = positionsOf(mesh, c);
            const std::vector<vec2> t = texcoordsOf(mesh);
            const uint8_t* i = mesh.triangles;
            EXPECT_GT(cross(p[i[0]], p[i[1]], p[i[2]]) * cross(t[i[0]], t[i[1]], t[i[2]]), 0.0);
        }
    }
}

// u = u0 + su x and v = v0 + sv y fitted to the rows that are not skipped; the largest miss.
struct Fit {
    double su, u0, sv, v0, miss;
};
Fit fitOf(const std::vector<vec2>& from, const std::vector<vec2>& to, const std::vector<int>& skip) {
    const auto skipped = [&skip](size_t k) {
        return std::find(skip.begin(), skip.end(), static_cast<int>(k)) != skip.end();
    };
    const auto line = [&](int axis, double& s, double& o) {
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (size_t k = 0; k < from.size(); ++k) {
            if (skipped(k)) continue;
            n += 1;
            sx += from[k][axis];
            sy += to[k][axis];
            sxx += from[k][axis] * from[k][axis];
            sxy += from[k][axis] * to[k][axis];
        }
        s = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        o = (sy - s * sx) / n;
    };
    Fit f{};
    line(0, f.su, f.u0);
    line(1, f.sv, f.v0);
    for (size_t k = 0; k < from.size(); ++k) {
        if (skipped(k)) continue;
        f.miss = std::max(f.miss, std::fabs(f.u0 + f.su * from[k].x - to[k].x));
        f.miss = std::max(f.miss, std::fabs(f.v0 + f.sv * from[k].y - to[k].y));
    }
    return f;
}

TEST(MakeupMeshes, PicturePlacesAreTheCanonicalFaceUnderOneMapPerMesh) {
    const CanonicalPoints c = canonical(canonicalface::kLandmarks165);
    constexpr double kRounding = 1e-3;  // the tables hold four decimals
    for (const MeshRow& row : kRows) {
        SCOPED_TRACE(row.name);
        const Mesh& mesh = facemakeup::mesh(row.id);
        const Fit f = fitOf(positionsOf(mesh, c), texcoordsOf(mesh), row.fixedRows);
        EXPECT_LT(f.miss, kRounding);
        EXPECT_GT(f.su, 0.0);  // upright and not mirrored: the picture's right is the face's right
        EXPECT_GT(f.sv, 0.0);
    }
    // Side B is side A mirrored: the same scales.
    for (auto [a, b] : {std::pair{0, 1}, std::pair{2, 3}, std::pair{4, 5}}) {
        SCOPED_TRACE(kRows[b].name);
        const Fit fa = fitOf(positionsOf(facemakeup::mesh(kRows[a].id), c), texcoordsOf(facemakeup::mesh(kRows[a].id)),
                             kRows[a].fixedRows);
        const Fit fb = fitOf(positionsOf(facemakeup::mesh(kRows[b].id), c), texcoordsOf(facemakeup::mesh(kRows[b].id)),
                             kRows[b].fixedRows);
        EXPECT_NEAR(fa.su, fb.su, 0.02);
        EXPECT_NEAR(fa.sv, fb.sv, 0.02);
    }
}

TEST(MakeupMeshes, FixedRowsSidesAndTheEyeshadowBuiltOnTheEyelash) {
    const auto tex = [](MeshId id, int k) {
        return vec2(facemakeup::mesh(id).texcoords[2 * k], facemakeup::mesh(id).texcoords[2 * k + 1]);
    };
    const auto tri = [](MeshId id, int t) {
        const uint8_t* i = facemakeup::mesh(id).triangles + 3 * t;
        return std::array<int, 3>{i[0], i[1], i[2]};
    };
    const vec2 lash[] = {{0.608f, 0.632f}, {0.632f, 0.5f}, {0.666f, 0.417f}, {0.705f, 0.396f}};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(lash[k], tex(facemakeup::MESH_EYELASH_A, k));
    EXPECT_EQ((std::array<int, 3>{0, 14, 15}), tri(facemakeup::MESH_EYELASH_A, 0));
    EXPECT_EQ((std::array<int, 3>{6, 5, 19}), tri(facemakeup::MESH_EYELASH_A, 1));
    EXPECT_EQ((std::array<int, 3>{24, 25, 8}), tri(facemakeup::MESH_EYELASH_A, 2));
    EXPECT_EQ(vec2(0.583f, 0.71f), tex(facemakeup::MESH_EYEBROW_A, 0));
    EXPECT_EQ(vec2(0.629f, 0.41f), tex(facemakeup::MESH_EYEBROW_A, 1));
    EXPECT_EQ((std::array<int, 3>{0, 9, 1}), tri(facemakeup::MESH_EYEBROW_A, 0));
    EXPECT_EQ((std::array<int, 3>{9, 2, 1}), tri(facemakeup::MESH_EYEBROW_A, 1));
    EXPECT_EQ(vec2(0.147f, 0.811f), tex(facemakeup::MESH_UPPER_LIP, 0));
    EXPECT_EQ(vec2(0.254f, 0.578f), tex(facemakeup::MESH_UPPER_LIP, 1));
    EXPECT_EQ((std::array<int, 3>{0, 7, 1}), tri(facemakeup::MESH_UPPER_LIP, 0));
    EXPECT_EQ((std::array<int, 3>{1, 7, 2}), tri(facemakeup::MESH_UPPER_LIP, 1));
    EXPECT_EQ(vec2(0.147f, 0.24f), tex(facemakeup::MESH_LOWER_LIP, 0));
    EXPECT_EQ(vec2(0.846f, 0.231f), tex(facemakeup::MESH_LOWER_LIP, 1));
    EXPECT_EQ((std::array<int, 3>{0, 6, 9}), tri(facemakeup::MESH_LOWER_LIP, 0));
    EXPECT_EQ((std::array<int, 3>{6, 5, 9}), tri(facemakeup::MESH_LOWER_LIP, 1));

    // The u ranges of the two sides of the eye and eyebrow pictures.
    struct Range {
        MeshId id;
        float lo, hi;
    };
    for (const Range& r :
         {Range{facemakeup::MESH_EYELASH_A, 0.54f, 0.93f}, Range{facemakeup::MESH_EYELASH_B, 0.072f, 0.454f},
          Range{facemakeup::MESH_EYEBROW_A, 0.549f, 0.907f}, Range{facemakeup::MESH_EYEBROW_B, 0.09f, 0.448f},
          Range{facemakeup::MESH_UPPER_LIP, 0.0f, 1.0f}, Range{facemakeup::MESH_LOWER_LIP, 0.0f, 1.0f}}) {
        const Mesh& m = facemakeup::mesh(r.id);
        float lo = 1e9f, hi = -1e9f;
        for (int k = 0; k < m.pointCount; ++k) {
            lo = std::min(lo, m.texcoords[2 * k]);
            hi = std::max(hi, m.texcoords[2 * k]);
        }
        EXPECT_NEAR(r.lo, lo, 0.01f) << r.id;
        EXPECT_NEAR(r.hi, hi, 0.01f) << r.id;
    }

    // Each side's eyeshadow begins with its eyelash: 35 places and 47 triangles, four other points.
    for (auto [shadow, lash, changed] :
         {std::tuple{facemakeup::MESH_EYESHADOW_A, facemakeup::MESH_EYELASH_A, std::array<int, 4>{19, 20, 22, 23}},
          std::tuple{facemakeup::MESH_EYESHADOW_B, facemakeup::MESH_EYELASH_B, std::array<int, 4>{14, 15, 27, 28}}}) {
        const Mesh& s = facemakeup::mesh(shadow);
        const Mesh& l = facemakeup::mesh(lash);
        for (int k = 0; k < l.pointCount; ++k) {
            EXPECT_EQ(tex(lash, k), tex(shadow, k)) << k;
            const bool differs = s.points[k].index != l.points[k].index || s.points[k].set != l.points[k].set;
            EXPECT_EQ(std::find(changed.begin(), changed.end(), k) != changed.end(), differs) << k;
        }
        for (int t = 0; t < l.triangleCount; ++t) EXPECT_EQ(tri(lash, t), tri(shadow, t)) << t;
    }
}

TEST(MakeupMeshes, FaceLayersLieOnTheFaceMaskMeshes) {
    const facemakeup::FaceMesh& small = facemakeup::faceMesh(facemakeup::kFacePoints108);
    const facemask::Mesh& mask101 = facemask::mesh101();
    EXPECT_EQ(108, small.pointCount);
    EXPECT_EQ(164, small.triangleCount);
    EXPECT_EQ(mask101.indices, small.triangles);
    for (int k = 0; k < 108; ++k) {
        const vec2 mine(small.texcoords[2 * k], small.texcoords[2 * k + 1]);
        const vec2 mask(mask101.texcoords[2 * k], mask101.texcoords[2 * k + 1]);
        if (k == 43) {
            EXPECT_EQ(vec2(0.3355f, 0.2781f), mine);
        } else if (k == 44) {
            EXPECT_EQ(vec2(0.3676f, 0.2994f), mine);
        } else {
            EXPECT_EQ(mask, mine) << k;
        }
    }
    const facemakeup::FaceMesh& large = facemakeup::faceMesh(facemakeup::kFacePoints172);
    EXPECT_EQ(172, large.pointCount);
    EXPECT_EQ(282, large.triangleCount);
    EXPECT_EQ(facemask::mesh165().texcoords, large.texcoords);
    const uint8_t* last = large.triangles + 3 * (large.triangleCount - 1);
    EXPECT_FALSE(last[0] == 0 && last[1] == 0 && last[2] == 0);
}

}  // namespace
