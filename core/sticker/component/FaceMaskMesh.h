// The triangle meshes that lay a face-mask picture over a tracked face, one for each landmark layout:
// mesh point i is the face's 2D point i (landmarks 0 .. N-1, then the derived cheek points N, N+1 and
// the five forehead points N+2 .. N+6, Face::points), and its texture coordinate says where that point
// lies in the mask picture (u from the left edge, v from the first row).
//
// The texture coordinates of the landmarks are the canonical face's points, in the same units: a mask
// picture drawn over the canonical face fits every tracked face. Both meshes cover the face from the
// outline up to the forehead with the mouth left open (the inner lips bound a hole), consistently wound,
// without folded or overlapping triangles; the 172-point mesh ends with the empty triangle (0, 0, 0).
//
// Thread: any; constant data.
#pragma once

#include <cstdint>

namespace facemask {

struct Mesh {
    int pointCount;          // points (and texture coordinates) per face
    const float* texcoords;  // pointCount (u, v) pairs
    int triangleCount;       // triangles drawn, the empty last one of the 172-point mesh included
    const uint8_t* indices;  // triangleCount x 3 point numbers, GL_UNSIGNED_BYTE
};

/// Points per face of the layouts: 101 landmarks + 7 derived, 165 landmarks + 7 derived.
constexpr int kPoints101 = 108;
constexpr int kPoints165 = 172;

/// The mesh of the 101-landmark layout (face data versions 1 and 2): 108 points, 164 triangles.
const Mesh& mesh101();
/// The mesh of the 165-landmark layout (every other version): 172 points, 283 triangles.
const Mesh& mesh165();
/// The mesh for a face-data version as the groups send it (a float carrying an integer).
const Mesh& meshForVersion(float faceVersion);

}  // namespace facemask
