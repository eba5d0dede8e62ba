// The two face-mask meshes: their texture coordinates are the canonical face's points (and the fixed
// places of the derived cheek and forehead points), their first triangles and left-out points are the
// ones the layouts name, and laid on the canonical face, in the picture and as the face data decodes it
// in either camera mode, every triangle is wound the same way and no two overlap.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "CanonicalFace.h"
#include "ComponentTestSupport.h"
#include "sticker/component/FaceMaskMesh.h"
#include "support/TriangleOverlap.h"

namespace {

using glm::vec2;
using planar::cross;

struct Triangle {
    int index;
    int v[3];
};

// The triangles of a mesh, without the empty closing triangle (0, 0, 0) of the 172-point mesh.
std::vector<Triangle> trianglesOf(const facemask::Mesh& mesh) {
    std::vector<Triangle> out;
    for (int t = 0; t < mesh.triangleCount; ++t) {
        const uint8_t* i = mesh.indices + 3 * t;
        if (i[0] == 0 && i[1] == 0 && i[2] == 0) continue;
        out.push_back({t, {i[0], i[1], i[2]}});
    }
    return out;
}

// Every triangle wound as sign says (and not flat), no two overlapping, and each edge used at most
// twice, in opposite directions.
::testing::AssertionResult liesFlat(const facemask::Mesh& mesh, const std::vector<vec2>& points, int sign,
                                    double size) {
    const std::vector<Triangle> triangles = trianglesOf(mesh);
    std::string problems;
    int count = 0;
    const double minArea = 1e-6 * size * size;
    for (const Triangle& t : triangles) {
        const double area = cross(points[t.v[0]], points[t.v[1]], points[t.v[2]]) * sign;
        if (area <= minArea && ++count <= 5) {
            problems += " triangle " + std::to_string(t.index) + " is folded or flat (" + std::to_string(area) + ");";
        }
    }
    std::map<std::pair<int, int>, int> directed;
    for (const Triangle& t : triangles) {
        for (int e = 0; e < 3; ++e) directed[{t.v[e], t.v[(e + 1) % 3]}] += 1;
    }
    for (const auto& [edge, uses] : directed) {
        if (uses > 1 && ++count <= 5) {
            problems +=
                " edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) + " twice the same way;";
        }
    }
    for (size_t i = 0; i < triangles.size(); ++i) {
        const planar::Corners a{points[triangles[i].v[0]], points[triangles[i].v[1]], points[triangles[i].v[2]]};
        for (size_t j = i + 1; j < triangles.size(); ++j) {
            const planar::Corners b{points[triangles[j].v[0]], points[triangles[j].v[1]], points[triangles[j].v[2]]};
            if (planar::overlap(a, b, 1e-6 * size) && ++count <= 5) {
                problems += " triangles " + std::to_string(triangles[i].index) + " and " +
                            std::to_string(triangles[j].index) + " overlap;";
            }
        }
    }
    if (count > 0) return ::testing::AssertionFailure() << count << " faults:" << problems;
    return ::testing::AssertionSuccess();
}

struct Layout {
    const char* what;
    const facemask::Mesh& mesh;
    int landmarks;
    int version;  // a "faceinfo" version of the layout
    int triangles;
    std::vector<int> leftOut;
    std::vector<std::vector<int>> first;
};

const Layout& layout(int which) {
    static const Layout kLayouts[2] = {
        {"101 landmarks",
         facemask::mesh101(),
         101,
         2,
         164,
         {40, 44, 46, 50, 52, 56, 58, 62, 87, 91},
         {{39, 19, 0}, {1, 39, 0}, {101, 39, 1}, {2, 101, 1}, {3, 101, 2}, {75, 101, 3}}},
        {"165 landmarks",
         facemask::mesh165(),
         165,
         4,
         283,
         {95, 96},
         {{39, 101, 121}, {121, 101, 40}, {40, 101, 122}, {122, 101, 41}}},
    };
    return kLayouts[which];
}

// The fixed places of the derived points N .. N+6: the cheeks, then the forehead from left to right.
const vec2 kDerived[7] = {{0.2112f, 0.5479f}, {0.7843f, 0.5447f}, {0.1719f, 0.0553f}, {0.3090f, 0.0532f},
                          {0.4989f, 0.0489f}, {0.6888f, 0.0532f}, {0.8191f, 0.0553f}};

std::vector<vec2> texcoordsOf(const facemask::Mesh& mesh) {
    std::vector<vec2> out;
    for (int i = 0; i < mesh.pointCount; ++i) out.emplace_back(mesh.texcoords[2 * i], mesh.texcoords[2 * i + 1]);
    return out;
}

TEST(FaceMaskMesh, TablesFollowTheLayouts) {
    for (int which = 0; which < 2; ++which) {
        const Layout& l = layout(which);
        SCOPED_TRACE(l.what);
        ASSERT_EQ(l.landmarks + 7, l.mesh.pointCount);
        EXPECT_EQ(l.triangles, l.mesh.triangleCount);
        for (size_t t = 0; t < l.first.size(); ++t) {
            for (int k = 0; k < 3; ++k) EXPECT_EQ(l.first[t][k], l.mesh.indices[3 * t + k]) << "triangle " << t;
        }
        std::set<int> used;
        for (int i = 0; i < 3 * l.mesh.triangleCount; ++i) {
            ASSERT_LT(l.mesh.indices[i], l.mesh.pointCount);
            used.insert(l.mesh.indices[i]);
        }
        for (int i = 0; i < l.mesh.pointCount; ++i) {
            const bool leftOut = std::count(l.leftOut.begin(), l.leftOut.end(), i) > 0;
            EXPECT_EQ(!leftOut, used.count(i) == 1) << "point " << i;
        }
        // The versions pick their layout.
        EXPECT_EQ(&l.mesh, &facemask::meshForVersion(static_cast<float>(l.version)));
    }
    EXPECT_EQ(&facemask::mesh101(), &facemask::meshForVersion(1.0f));
    EXPECT_EQ(&facemask::mesh165(), &facemask::meshForVersion(3.0f));
    const uint8_t* last = facemask::mesh165().indices + 3 * (facemask::mesh165().triangleCount - 1);
    EXPECT_EQ(0, last[0] + last[1] + last[2]) << "the 172-point mesh closes with the empty triangle";
}

TEST(FaceMaskMesh, TextureCoordinatesAreTheCanonicalFace) {
    for (int which = 0; which < 2; ++which) {
        const Layout& l = layout(which);
        SCOPED_TRACE(l.what);
        const std::vector<vec2> uv = texcoordsOf(l.mesh);
        for (int i = 0; i < l.landmarks; ++i) {
            EXPECT_NEAR(canonicalface::point(i).x, uv[i].x, 1e-6f) << "point " << i;
            EXPECT_NEAR(canonicalface::point(i).y, uv[i].y, 1e-6f) << "point " << i;
        }
        for (int k = 0; k < 7; ++k) {
            EXPECT_NEAR(kDerived[k].x, uv[l.landmarks + k].x, 1e-6f) << "derived point " << k;
            EXPECT_NEAR(kDerived[k].y, uv[l.landmarks + k].y, 1e-6f) << "derived point " << k;
        }
        // Upright: the contour from the left temple down to the chin and up to the right temple.
        const std::pair<int, vec2> named[] = {{0, {0.0461f, 0.2660f}},  {9, {0.4910f, 0.9660f}},
                                              {18, {0.9382f, 0.2553f}}, {19, {0.1247f, 0.2085f}},
                                              {39, {0.2112f, 0.3053f}}, {100, {0.4933f, 0.5894f}}};
        for (const auto& [i, want] : named) {
            EXPECT_NEAR(want.x, uv[i].x, 5e-5f) << "point " << i;
            EXPECT_NEAR(want.y, uv[i].y, 5e-5f) << "point " << i;
        }
        for (const vec2& p : uv) {
            EXPECT_TRUE(p.x >= 0.0337f && p.x <= 0.9681f && p.y >= 0.0337f && p.y <= 0.9681f) << p.x << ", " << p.y;
        }
    }
}

TEST(FaceMaskMesh, NoTriangleFoldsOrOverlapsInThePictureOrOnTheFace) {
    for (int which = 0; which < 2; ++which) {
        const Layout& l = layout(which);
        SCOPED_TRACE(l.what);
        const std::vector<vec2> uv = texcoordsOf(l.mesh);
        const double windingInPicture = cross(uv[l.first[0][0]], uv[l.first[0][1]], uv[l.first[0][2]]) > 0 ? 1 : -1;
        EXPECT_TRUE(liesFlat(l.mesh, uv, static_cast<int>(windingInPicture), 1.0));

        struct OnFace {
            const char* what;
            canonicalface::Placement placement;
            int cameraMode;
        };
        canonicalface::Placement upright;
        upright.previewWidth = 640;
        upright.previewHeight = 480;
        upright.centreX = 320;
        upright.centreY = 250;
        upright.scale = 300;
        canonicalface::Placement turned = upright;
        turned.roll = 25.0f;
        turned.scale = 180;
        const OnFace faces[] = {{"upright, rear camera", upright, 10}, {"turned, front camera", turned, 11}};
        for (const OnFace& f : faces) {
            SCOPED_TRACE(f.what);
            const FaceInfo::Face face = components::decodedFace(f.placement, l.version, f.cameraMode);
            std::vector<vec2> points;
            for (int i = 0; i < l.mesh.pointCount; ++i) points.push_back(components::pointOf(face, i));
            // The front camera's picture is mirrored: the winding turns with it.
            const int sign = static_cast<int>(windingInPicture) * (f.cameraMode == 10 ? 1 : -1);
            EXPECT_TRUE(liesFlat(l.mesh, points, sign, f.placement.scale));
        }
    }
}

}  // namespace
