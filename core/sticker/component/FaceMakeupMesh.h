// The triangle meshes of the makeup layers over the eyes, the brows and the lips. Each mesh point is a
// face point (F, the face's 2D points) or a makeup mesh point (M, the 88 points derived around eyes,
// brows and lips); each carries a fixed place in its layer's picture (u from the left edge, v from the
// first row). Side A is the eye and brow on the right of an upright picture, side B the one on its left.
//
// The tables were derived from the canonical face: every point's place is its canonical position under
// one axis-aligned linear map per mesh (side B mirrors side A), the first rows of the eyelash, eyebrow
// and lip tables are fixed values, and no triangle folds over or overlaps another on the canonical
// face or in the picture.
//
// Thread: any; constant data.
#pragma once

#include <cstdint>

namespace facemakeup {

/// Which point list a mesh point comes from.
enum PointSet : uint8_t {
    FACE_POINT = 0,    // the face's 2D points (108 or 172)
    MAKEUP_POINT = 1,  // the 88 makeup mesh points
};

struct MeshPoint {
    PointSet set;
    uint8_t index;
};

struct Mesh {
    const MeshPoint* points;
    int pointCount;
    const float* texcoords;    // pointCount (u, v) pairs
    const uint8_t* triangles;  // triangleCount x 3 indices into points
    int triangleCount;
};

enum MeshId : int {
    MESH_EYESHADOW_A = 0,
    MESH_EYESHADOW_B,
    MESH_EYELASH_A,
    MESH_EYELASH_B,
    MESH_EYEBROW_A,
    MESH_EYEBROW_B,
    MESH_UPPER_LIP,
    MESH_LOWER_LIP,
    MESH_COUNT,
};

/// The mesh of id (0 .. MESH_COUNT - 1).
const Mesh& mesh(MeshId id);

/// The mesh of the face-wide layers: every face point i (0 .. pointCount - 1) at its place in the
/// face picture, the face mask's layout. pointCount 108 (face data versions 1 and 2) or 172.
struct FaceMesh {
    int pointCount;
    const float* texcoords;    // pointCount (u, v) pairs
    const uint8_t* triangles;  // triangleCount x 3 indices
    int triangleCount;
};
constexpr int kFacePoints108 = 108;
constexpr int kFacePoints172 = 172;
/// The 108-point mesh for 108, the 172-point mesh for any other count.
const FaceMesh& faceMesh(int pointCount);

}  // namespace facemakeup
