// The one check of a parsed glTF document, made right after parsing and before anything is built from
// it: every index, every accessor and buffer-view range against its buffer, index values against the
// vertex counts of their primitive, the node graph of the drawn scene (no cycle, no node reached twice,
// at most kMaxNodeDepth levels), skins, materials, textures, images, and animation channels. A broken
// structure fails the document; a bad primitive, morph-target set, material, texture, skin or channel is
// dropped (or its reference cleared) in the document itself, with a warning, so that nothing built or
// drawn later meets it. No GL.
//
// Thread: any; the document is the caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <tiny_gltf.h>

namespace gltfdoc {

/// Levels below a root of the scene a node may sit at (a root is at depth 0).
constexpr int kMaxNodeDepth = 64;
/// Key times of an animation track: the last key lies at 0 or at least this many seconds.
constexpr double kMinTrackDuration = 0.001;

/// True for a file name that stays inside its package folder: not empty, not absolute, no "\\", no
/// ':' (drive letters and data URIs), no ".." component.
bool isPackageRelative(const std::string& name);
/// A URI with its %XX escapes (and '+') decoded, as the parser decodes the names of external files.
std::string decodeUri(const std::string& uri);

/// The ModelAttribute::ATTRIBUTE_TYPE of a primitive attribute name; 0 for names the models do not use.
int attributeTypeOf(const std::string& name);
/// The same for a morph-target attribute: only POSITION, NORMAL and TANGENT; 0 otherwise.
int targetAttributeTypeOf(const std::string& name);

/// Bytes of one element of the accessor (components x component size); 0 for an unknown type.
size_t elementSize(const tinygltf::Accessor& accessor);
/// Components per element: SCALAR 1, VEC2 2, VEC3 3, VEC4 4, MAT2 4, MAT3 9, MAT4 16; 0 otherwise.
int componentCount(const tinygltf::Accessor& accessor);

/// True when the accessor names an existing buffer view whose bytes lie inside its buffer and every
/// element of the accessor (with the view's stride) lies inside the view. Sparse accessors and accessors
/// without a buffer view are not readable.
bool isReadable(const tinygltf::Model& model, int accessor);
bool isReadable(const tinygltf::Model& model, const tinygltf::Accessor& accessor);
/// The first byte of element i of a readable accessor, at the view's stride.
const unsigned char* elementAt(const tinygltf::Model& model, const tinygltf::Accessor& accessor, size_t i);
/// The value at p of an unsigned byte, short or int component (any other type reads as an int).
uint32_t unsignedAt(const unsigned char* p, int componentType);

/// Checks and repairs the document as described above. The scene drawn is max(defaultScene, 0). False
/// (with an error line) when the structure is broken: no such scene, a node index that names no node, a
/// cycle, a node reached twice, or a tree deeper than kMaxNodeDepth. On the way, sparse accessors become
/// dense before anything is checked, joint indices past the programs' matrices take the last matrix, and
/// triangle primitives without normals get flat ones once they have passed (glTFGeometry.h).
bool checkDocument(tinygltf::Model& model);

}  // namespace gltfdoc
