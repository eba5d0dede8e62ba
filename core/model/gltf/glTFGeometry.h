// Geometry that a parsed glTF document implies but does not store, made once at load and written back
// into the document as buffers, buffer views and accessors of its own, so that everything built or
// drawn later reads plain dense data: dense copies of sparse accessors, and flat normals for triangle
// primitives without NORMAL. No GL.
//
// Thread: any; the document is the caller's.
#pragma once

#include <cstddef>

#include <tiny_gltf.h>

namespace gltfdoc {

/// Bytes that the steps below may add to one document, all together; what would pass it is not made.
constexpr size_t kMaxMadeBytes = size_t{128} << 20;

/// Replaces every sparse accessor by a dense one in a buffer of its own: the elements of its buffer view
/// (zeros without one), then each sparse value written at its index. A sparse accessor whose indices or
/// values do not lie inside their views and buffers, whose indices are not unsigned scalars or name an
/// element past its count, or whose dense copy would pass the budget, stays sparse (unreadable) with a
/// warning. Returns the bytes added.
size_t densifySparseAccessors(tinygltf::Model& model, size_t budget = kMaxMadeBytes);

/// Gives every triangle primitive (triangles, strip or fan) that has float VEC3 positions and no NORMAL
/// the flat normals of its triangles, counter-clockwise faces facing front; a triangle without area
/// faces +z. A primitive whose vertices triangles share (indexed, strip or fan) is first written out as
/// plain triangles, three vertices each, with its attributes and morph-target positions copied per
/// corner; its TANGENT, its attributes that the models do not read and its morph-target normals and
/// tangents are dropped, as normals made here have neither. Primitives must have passed checkDocument.
/// One that would pass the budget keeps no normals, with a warning. Returns the bytes added.
size_t addFlatNormals(tinygltf::Model& model, size_t budget = kMaxMadeBytes);

}  // namespace gltfdoc
