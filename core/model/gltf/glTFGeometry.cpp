// Expands a parsed document in place with data worked out from what it stores, appending buffers,
// views and accessors and leaving the bytes of existing buffers as they are.
// densifySparseAccessors repoints a sparse accessor at its dense copy, so its index stays valid
// for whatever refers to it. addFlatNormals gives the primitives it accepts new accessors, either
// beside the old vertices or over a corner-by-corner copy of them. It takes positions that
// isReadable accepts, so sparse positions have to be made dense first. Both passes keep a running
// total and hand each step what is left of the budget.
#define LOG_TAG "VEXIMAGING"
#include "model/gltf/glTFGeometry.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <log/log.h>

#include "model/gltf/ModelRecords.h"
#include "model/gltf/glTFDocument.h"

namespace gltfdoc {

namespace {

// Refuses -1, which the document uses for an absent reference, as well as an index past the end.
// An empty list has no valid index.
bool inRange(int index, size_t size) {
    return index >= 0 && static_cast<size_t>(index) < size;
}

// The bytes [offset, offset + length) of a buffer view, or null when they do not lie inside the view
// and its buffer.
const unsigned char* viewBytes(const tinygltf::Model& model, int view, size_t offset, size_t length) {
    if (!inRange(view, model.bufferViews.size())) return nullptr;
    const tinygltf::BufferView& v = model.bufferViews[static_cast<size_t>(view)];
    if (!inRange(v.buffer, model.buffers.size())) return nullptr;
    const std::vector<unsigned char>& data = model.buffers[static_cast<size_t>(v.buffer)].data;
    // Subtracts from a size already known to be larger instead of adding, so a huge offset cannot
    // wrap round and pass. In a buffer of 100 bytes, offset 40 with length 60 passes and length 61
    // does not.
    if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset) return nullptr;
    if (offset > v.byteLength || length > v.byteLength - offset) return nullptr;
    // The pointer borrows the buffer's storage and holds only while that data is neither resized
    // nor replaced.
    return data.data() + v.byteOffset + offset;
}

bool isIndexType(int componentType) {
    return componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
           componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ||
           componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
}

// Appends a buffer of its own holding data and one tightly packed view over all of it; the view.
int addView(tinygltf::Model& model, std::vector<unsigned char> data) {
    tinygltf::Buffer buffer;
    buffer.data = std::move(data);
    tinygltf::BufferView view;
    // Taken before push_back, when the size equals the slot the new buffer will get: with three
    // buffers present it becomes number 3.
    view.buffer = static_cast<int>(model.buffers.size());
    // Has to be read before the buffer is moved into the model, since a moved-from vector no
    // longer vouches for its size.
    view.byteLength = buffer.data.size();
    model.buffers.push_back(std::move(buffer));
    model.bufferViews.push_back(std::move(view));
    return static_cast<int>(model.bufferViews.size()) - 1;
}

// A dense accessor like source (type, component type, normalisation) over data of count elements; its
// index.
int addAccessor(tinygltf::Model& model, const tinygltf::Accessor& source, size_t count,
                std::vector<unsigned char> data) {
    tinygltf::Accessor made;
    made.componentType = source.componentType;
    made.type = source.type;
    made.normalized = source.normalized;
    made.count = count;
    made.bufferView = addView(model, std::move(data));
    // All that is needed from source has been read by now; growing the list may move it and leave
    // a reference into it dangling.
    model.accessors.push_back(std::move(made));
    return static_cast<int>(model.accessors.size()) - 1;
}

// The dense elements of a sparse accessor into out; null, or why they cannot be made.
const char* densify(const tinygltf::Model& model, const tinygltf::Accessor& accessor, size_t room,
                    std::vector<unsigned char>& out) {
    const size_t element = elementSize(accessor);
    // Also keeps the next line from dividing by zero.
    if (element == 0) return "an unknown component or element type";
    // Dividing the room avoids the product count * element, which could overflow. With 100 bytes
    // of room and 12-byte elements, 100 / 12 = 8 elements fit.
    if (accessor.count > room / element) return "its dense copy would pass the memory budget";
    out.assign(accessor.count * element, 0);
    if (accessor.bufferView != -1) {
        // A copy with the sparse flag cleared asks about the base values alone, and the document's
        // own accessor stays untouched in case a later check fails.
        tinygltf::Accessor base = accessor;
        base.sparse.isSparse = false;
        if (!isReadable(model, base)) return "its base values lie outside their data";
        for (size_t i = 0; i < accessor.count; ++i)
            std::memcpy(out.data() + i * element, elementAt(model, base, i), element);
    }
    const auto& sparse = accessor.sparse;
    // The count is signed; a negative one would become an enormous size_t below.
    if (sparse.count < 0) return "a negative count of sparse values";
    // Nothing to override: the base values, or the zeros, are already the whole result.
    if (sparse.count == 0) return nullptr;
    const size_t n = static_cast<size_t>(sparse.count);
    if (!isIndexType(sparse.indices.componentType)) return "sparse indices that are not unsigned scalars";
    const size_t indexSize =
        static_cast<size_t>(tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(sparse.indices.componentType)));
    if (sparse.indices.byteOffset < 0 || sparse.values.byteOffset < 0) return "a negative byte offset";
    if (n > SIZE_MAX / element) return "sparse values outside their data";
    const unsigned char* indices =
        viewBytes(model, sparse.indices.bufferView, static_cast<size_t>(sparse.indices.byteOffset), n * indexSize);
    if (indices == nullptr) return "sparse indices outside their data";
    const unsigned char* values =
        viewBytes(model, sparse.values.bufferView, static_cast<size_t>(sparse.values.byteOffset), n * element);
    if (values == nullptr) return "sparse values outside their data";
    for (size_t k = 0; k < n; ++k) {
        // Indices are stored in one, two or four bytes, so each is widened according to its
        // component type before it is compared.
        const uint32_t index = unsignedAt(indices + k * indexSize, sparse.indices.componentType);
        // The values before this one are already written, so out is half done on this return; the
        // caller throws it away.
        if (index >= accessor.count) return "a sparse index past the accessor's elements";
        // For 12-byte elements, sparse index 5 overwrites bytes 60 to 71. If an index occurs
        // twice, the later value stands.
        std::memcpy(out.data() + size_t{index} * element, values + k * element, element);
    }
    return nullptr;
}

// The vertex of every triangle corner of a primitive, three per triangle, in the winding GL draws.
std::vector<uint32_t> triangleCorners(const tinygltf::Model& model, const tinygltf::Primitive& primitive,
                                      size_t vertices) {
    // Holds the vertices in drawing order first, from the indices or simply 0, 1, 2 and so on; the
    // code below then cuts that order into triangles.
    std::vector<uint32_t> sequence;
    if (primitive.indices >= 0) {
        const tinygltf::Accessor& a = model.accessors[static_cast<size_t>(primitive.indices)];
        sequence.resize(a.count);
        for (size_t i = 0; i < a.count; ++i) sequence[i] = unsignedAt(elementAt(model, a, i), a.componentType);
    } else {
        sequence.resize(vertices);
        for (size_t i = 0; i < vertices; ++i) sequence[i] = static_cast<uint32_t>(i);
    }
    std::vector<uint32_t> corners;
    const size_t m = sequence.size();
    if (primitive.mode == TINYGLTF_MODE_TRIANGLES) {
        // One or two vertices left over at the end form no triangle: of 8, the first 6 are used.
        corners.assign(sequence.begin(), sequence.begin() + static_cast<std::ptrdiff_t>(m - m % 3));
        return corners;
    }
    // Written as i + 2 < m because m - 2 would wrap for fewer than two vertices. Five vertices
    // give i = 0, 1, 2, so three triangles.
    for (size_t i = 0; i + 2 < m; ++i) {
        if (primitive.mode == TINYGLTF_MODE_TRIANGLE_FAN) {
            // Vertices 0 1 2 3 of a fan give (0, 1, 2) and (0, 2, 3).
            corners.insert(corners.end(), {sequence[0], sequence[i + 1], sequence[i + 2]});
        } else if (i % 2 == 0) {
            corners.insert(corners.end(), {sequence[i], sequence[i + 1], sequence[i + 2]});
        } else {
            // Every second triangle of a strip runs the other way round, so its first two corners
            // are swapped. Vertices 0 1 2 3 give (0, 1, 2) and (2, 1, 3), and both face the same
            // side.
            corners.insert(corners.end(), {sequence[i + 1], sequence[i], sequence[i + 2]});
        }
    }
    return corners;
}

// Reads 12 bytes as three floats, so the accessor must be float VEC3, which wantsFlatNormals
// checks. The copy through memcpy allows for data that is not aligned for float.
glm::vec3 positionAt(const tinygltf::Model& model, const tinygltf::Accessor& positions, size_t i) {
    float p[3];
    std::memcpy(p, elementAt(model, positions, i), sizeof p);
    return glm::vec3(p[0], p[1], p[2]);
}

// The normal of a counter-clockwise face; +z for a triangle without area.
glm::vec3 faceNormal(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    // For a = (0, 0, 0), b = (1, 0, 0) and c = (0, 1, 0) the cross product is (0, 0, 1), towards a
    // viewer who sees the corners counter-clockwise.
    const glm::vec3 n = glm::cross(b - a, c - a);
    const float length = glm::length(n);
    // The negated comparison also catches NaN, which fails every ordering test; the second test
    // catches a length that overflowed.
    if (!(length > 0.0f) || !std::isfinite(length)) return glm::vec3(0.0f, 0.0f, 1.0f);
    return n / length;
}

std::vector<unsigned char> bytesOf(const std::vector<glm::vec3>& normals) {
    std::vector<unsigned char> out(normals.size() * sizeof(glm::vec3));
    if (!out.empty()) std::memcpy(out.data(), normals.data(), out.size());
    return out;
}

// A copy of a readable accessor with one element per corner; -1 when a corner lies past its elements.
int perCorner(tinygltf::Model& model, int accessor, const std::vector<uint32_t>& corners) {
    const tinygltf::Accessor source = model.accessors[static_cast<size_t>(accessor)];
    const size_t element = elementSize(source);
    std::vector<unsigned char> data(corners.size() * element);
    for (size_t c = 0; c < corners.size(); ++c) {
        // Nothing has been added to the model yet, so giving up here leaves no orphaned data
        // behind.
        if (corners[c] >= source.count) return -1;
        std::memcpy(data.data() + c * element, elementAt(model, source, corners[c]), element);
    }
    return addAccessor(model, source, corners.size(), std::move(data));
}

// Counts what flatNormals will copy, so its filter on names has to match the one there. Float
// positions and two float texture coordinates with the new normal make 12 + 8 + 12 = 32 bytes per
// corner, or 1152 for 36 corners.
size_t perCornerBytes(const tinygltf::Model& model, const tinygltf::Primitive& primitive, size_t corners) {
    size_t perVertex = sizeof(glm::vec3);  // the normal
    for (const auto& [name, accessor] : primitive.attributes) {
        if (accessor >= 0 && attributeTypeOf(name) != 0 && name != "TANGENT")
            perVertex += elementSize(model.accessors[static_cast<size_t>(accessor)]);
    }
    for (const auto& target : primitive.targets) {
        const auto position = target.find("POSITION");
        if (position != target.end() && position->second >= 0)
            perVertex += elementSize(model.accessors[static_cast<size_t>(position->second)]);
    }
    // A product too large for size_t is reported as the largest value, which the caller's
    // comparison with its room then refuses.
    return corners > SIZE_MAX / perVertex ? SIZE_MAX : corners * perVertex;
}

// Normals made here have no tangents to go with them, nor morph-target normals.
void dropTargetNormals(std::map<std::string, int>& target) {
    target.erase("NORMAL");
    target.erase("TANGENT");
}

// Flat normals for one primitive; the bytes added.
size_t flatNormals(tinygltf::Model& model, int mesh, int index, tinygltf::Primitive& primitive, size_t room) {
    const int positions = primitive.attributes.at("POSITION");
    const size_t vertices = model.accessors[static_cast<size_t>(positions)].count;
    // Only an unindexed triangle list gives each triangle vertices of its own, on which a face
    // normal can be stored without disturbing a neighbour.
    const bool shared = primitive.indices >= 0 || primitive.mode != TINYGLTF_MODE_TRIANGLES;
    // The corners the triangles have, counted before any is listed.
    const size_t m = primitive.indices >= 0 ? model.accessors[static_cast<size_t>(primitive.indices)].count : vertices;
    // A list of 8 gives 6 corners; a strip or fan of 6 has 4 triangles and gives 12. Below three
    // vertices there are none.
    const size_t cornerCount = primitive.mode == TINYGLTF_MODE_TRIANGLES ? m - m % 3 : (m < 3 ? 0 : 3 * (m - 2));
    const size_t bytes = shared ? perCornerBytes(model, primitive, cornerCount) : vertices * sizeof(glm::vec3);
    if (bytes > room) {
        ALOGW("gltf: primitive %d of mesh %d keeps no normals: making them would pass the memory budget", index, mesh);
        return 0;
    }

    if (!shared) {
        // Starts at +z so that leftover vertices, which belong to no triangle, still get a unit
        // normal.
        std::vector<glm::vec3> normals(vertices, glm::vec3(0.0f, 0.0f, 1.0f));
        const tinygltf::Accessor p = model.accessors[static_cast<size_t>(positions)];
        for (size_t t = 0; t + 2 < vertices; t += 3) {
            const glm::vec3 n =
                faceNormal(positionAt(model, p, t), positionAt(model, p, t + 1), positionAt(model, p, t + 2));
            normals[t] = normals[t + 1] = normals[t + 2] = n;
        }
        primitive.attributes.erase("TANGENT");
        primitive.attributes["NORMAL"] = addAccessor(model, p, vertices, bytesOf(normals));
        for (auto& target : primitive.targets) dropTargetNormals(target);
        return bytes;
    }

    // Written out corner by corner: what triangles shared is now each one's own.
    const std::vector<uint32_t> corners = triangleCorners(model, primitive, vertices);
    std::map<std::string, int> attributes;
    for (const auto& [name, accessor] : primitive.attributes) {
        if (accessor < 0 || attributeTypeOf(name) == 0 || name == "TANGENT") continue;
        const int made = perCorner(model, accessor, corners);
        // An attribute with too few elements for some corner is left out, and the others are kept.
        if (made >= 0) attributes[name] = made;
    }
    const auto position = attributes.find("POSITION");
    if (position == attributes.end()) return bytes;  // the check has ruled this out
    // Each target keeps its place even if it ends up empty, because shape names refer to targets
    // by number.
    std::vector<std::map<std::string, int>> targets(primitive.targets.size());
    for (size_t t = 0; t < targets.size(); ++t) {
        const auto delta = primitive.targets[t].find("POSITION");
        if (delta == primitive.targets[t].end() || delta->second < 0) continue;
        const int made = perCorner(model, delta->second, corners);
        if (made >= 0) targets[t]["POSITION"] = made;
    }
    const tinygltf::Accessor p = model.accessors[static_cast<size_t>(position->second)];
    std::vector<glm::vec3> normals(corners.size());
    for (size_t t = 0; t + 2 < corners.size(); t += 3) {
        normals[t] = normals[t + 1] = normals[t + 2] =
            faceNormal(positionAt(model, p, t), positionAt(model, p, t + 1), positionAt(model, p, t + 2));
    }
    attributes["NORMAL"] = addAccessor(model, p, corners.size(), bytesOf(normals));
    // The primitive changes only here, once everything is built. Attributes, indices and mode must
    // change together: the old indices count vertices in the old order.
    primitive.attributes = std::move(attributes);
    primitive.targets = std::move(targets);
    primitive.indices = -1;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    return bytes;
}

bool wantsFlatNormals(const tinygltf::Model& model, const tinygltf::Primitive& primitive) {
    if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
        primitive.mode != TINYGLTF_MODE_TRIANGLE_FAN)
        return false;
    const auto normal = primitive.attributes.find("NORMAL");
    // A NORMAL entry with a negative accessor counts as missing.
    if (normal != primitive.attributes.end() && normal->second >= 0) return false;
    const auto position = primitive.attributes.find("POSITION");
    if (position == primitive.attributes.end() || !isReadable(model, position->second)) return false;
    const tinygltf::Accessor& p = model.accessors[static_cast<size_t>(position->second)];
    return p.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT && p.type == TINYGLTF_TYPE_VEC3;
}

}  // namespace

size_t densifySparseAccessors(tinygltf::Model& model, size_t budget) {
    size_t made = 0;
    for (size_t i = 0; i < model.accessors.size(); ++i) {
        if (!model.accessors[i].sparse.isSparse) continue;
        std::vector<unsigned char> dense;
        // made grows by no more than the room passed in, so budget - made cannot wrap below zero.
        if (const char* why = densify(model, model.accessors[i], budget - made, dense)) {
            ALOGW("gltf: sparse accessor %zu cannot be read: %s", i, why);
            continue;
        }
        made += dense.size();
        const int view = addView(model, std::move(dense));
        tinygltf::Accessor& a = model.accessors[i];
        a.bufferView = view;
        // The old offset belonged to the old view; the dense copy begins at the start of its own.
        a.byteOffset = 0;
        a.sparse.isSparse = false;
        a.sparse.count = 0;
    }
    return made;
}

size_t addFlatNormals(tinygltf::Model& model, size_t budget) {
    size_t made = 0;
    for (size_t m = 0; m < model.meshes.size(); ++m) {
        for (size_t p = 0; p < model.meshes[m].primitives.size(); ++p) {
            // This reference survives flatNormals, which grows the buffers, views and accessors
            // but not the meshes.
            tinygltf::Primitive& primitive = model.meshes[m].primitives[p];
            if (!wantsFlatNormals(model, primitive)) continue;
            made += flatNormals(model, static_cast<int>(m), static_cast<int>(p), primitive, budget - made);
        }
    }
    return made;
}

}  // namespace gltfdoc
