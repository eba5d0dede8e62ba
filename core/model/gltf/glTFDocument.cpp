// Checks a parsed glTF model against itself and edits it in place, so that code reading it later
// can index without testing again. checkDocument drives the work: it walks the scene graph, has
// sparse accessors made dense, then goes through images, textures, materials, primitives, skins,
// nodes and animation channels, and finally asks for flat normals. A fault in the graph ends the
// check with false, while later faults clear a reference or drop an entry and the check goes on.
// Nearly all range tests rest on isReadable; strideOf, elementAt and the value readers index
// without checks and count on it having passed. The set of reached nodes, filled by the graph
// walk, later decides which skins may stay.
#define LOG_TAG "VEXIMAGING"
#include "model/gltf/glTFDocument.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include <log/log.h>

#include "model/gltf/ModelRecords.h"
#include "model/gltf/glTFGeometry.h"

namespace gltfdoc {

namespace {

constexpr int kModeLast = TINYGLTF_MODE_TRIANGLE_FAN;  // modes 0 (points) to 6 (triangle fan)
// One MAT4 of floats, 16 x 4 bytes, which is also the stride of such matrices when they are
// tightly packed.
constexpr size_t kMatrixBytes = 64;

// Index -1, the usual mark for "none", is out of range too, so callers for whom "none" is legal
// test for it first.
bool inRange(int index, size_t size) {
    return index >= 0 && static_cast<size_t>(index) < size;
}

// The view's stride for the accessor: its byteStride, or the element size when tightly packed.
size_t strideOf(const tinygltf::Model& model, const tinygltf::Accessor& accessor) {
    // The buffer view index is used unchecked: the accessor must have passed isReadable.
    const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(accessor.bufferView)];
    return view.byteStride != 0 ? view.byteStride : elementSize(accessor);
}

// An explicit stride equal to the element size counts as packed: for a VEC3 of floats, byteStride
// 0 and byteStride 12 both pass.
bool isTightlyPacked(const tinygltf::Model& model, const tinygltf::Accessor& accessor) {
    return strideOf(model, accessor) == elementSize(accessor);
}

bool isUnsignedInteger(int componentType) {
    return componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
           componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
}

// Reads element i of a scalar index accessor (checked readable).
uint32_t indexValue(const tinygltf::Model& model, const tinygltf::Accessor& accessor, size_t i) {
    return unsignedAt(elementAt(model, accessor, i), accessor.componentType);
}

float floatValue(const tinygltf::Model& model, const tinygltf::Accessor& accessor, size_t i) {
    float v;
    // Copied bytewise because the element may lie at an address that is not aligned for a float.
    std::memcpy(&v, elementAt(model, accessor, i), sizeof v);
    return v;
}

// Joint indices past the matrices that reach the programs take the last one, in the document's own
// bytes, so that the buffer view goes to GL as it is. The accessor is readable, of unsigned bytes or
// shorts.
void clampJoints(tinygltf::Model& model, const tinygltf::Accessor& accessor) {
    const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(accessor.bufferView)];
    // Two bytes stand for everything that is not an unsigned byte, which holds because
    // attributeFault lets no third type through for joints.
    const size_t size = accessor.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ? 1 : 2;
    const size_t components = static_cast<size_t>(componentCount(accessor));
    unsigned char* base =
        model.buffers[static_cast<size_t>(view.buffer)].data.data() + view.byteOffset + accessor.byteOffset;
    for (size_t i = 0; i < accessor.count; ++i) {
        for (size_t k = 0; k < components; ++k) {
            unsigned char* p = base + i * strideOf(model, accessor) + k * size;
            // glTF data is little-endian, so the low byte comes first.
            const unsigned value = size == 1 ? p[0] : static_cast<unsigned>(p[0] | (p[1] << 8));
            // Indices 0 to 69 stay as they are. Clamping a second time changes nothing, so
            // primitives may share a joints accessor.
            if (value < static_cast<unsigned>(kMaxJoints)) continue;
            // Both bytes are rewritten for shorts: index 300, stored as 44 and 1, becomes 69 and
            // 0. With the high byte left in place it would read as 325.
            p[0] = static_cast<unsigned char>(kMaxJoints - 1);
            if (size == 2) p[1] = 0;
        }
    }
}

// Scene graph: every node reached once, within the depth limit.
bool visitNode(const tinygltf::Model& model, int node, int depth, std::set<int>& reached) {
    if (!inRange(node, model.nodes.size())) {
        ALOGE("gltf: node %d does not exist", node);
        return false;
    }
    // Depth 64 still passes and 65 fails. The limit also bounds the recursion of this function.
    if (depth > kMaxNodeDepth) {
        ALOGE("gltf: node %d lies deeper than %d levels", node, kMaxNodeDepth);
        return false;
    }
    // A cycle ends here on its second visit to a node. The set is shared by all roots of the
    // scene, so a node listed under two roots, or a root that is also a child, fails as well.
    if (!reached.insert(node).second) {
        ALOGE("gltf: node %d is reached twice (a cycle or a shared child)", node);
        return false;
    }
    for (int child : model.nodes[static_cast<size_t>(node)].children) {
        if (!visitNode(model, child, depth + 1, reached)) return false;
    }
    return true;
}

// Why an attribute accessor cannot be bound, or null when it can.
const char* attributeFault(const tinygltf::Model& model, int accessor, int type) {
    // Must come first: it proves the accessor index that the next line uses.
    if (!isReadable(model, accessor)) return "accessor outside its data";
    const tinygltf::Accessor& a = model.accessors[static_cast<size_t>(accessor)];
    const int n = componentCount(a);
    if (n < 1 || n > 4) return "not a scalar or vector accessor";
    // A normalised accessor would turn indices into fractions. The one- or two-byte types are also
    // what clampJoints relies on.
    if (type == ModelAttribute::ATTRIBUTE_JOINTS_0 && (!isUnsignedInteger(a.componentType) || a.normalized))
        return "joint indices that are not unsigned bytes or shorts";
    return nullptr;
}

// Checks one primitive; false when it must be dropped (logged). Clears bad morph targets and a bad
// material reference in place.
bool checkPrimitive(tinygltf::Model& model, int mesh, int index, tinygltf::Primitive& primitive) {
    // Logs the reason and yields false, so that a failed check can leave the function in one
    // statement.
    auto drop = [&](const char* why) {
        ALOGW("gltf: primitive %d of mesh %d dropped: %s", index, mesh, why);
        return false;
    };
    if (primitive.mode < 0 || primitive.mode > kModeLast) return drop("unknown mode");

    // Bound attributes, as the builder visits them: ascending names, a negative accessor ends the list.
    std::vector<size_t> counts;
    size_t positionCount = 0;
    bool hasPosition = false;
    for (const auto& [name, accessor] : primitive.attributes) {
        if (accessor < 0) break;
        const int type = attributeTypeOf(name);
        // Attributes with other names, such as TEXCOORD_1, are passed over without a look at their
        // accessor, so a fault there does not cost the primitive.
        if (type == 0) continue;
        if (const char* why = attributeFault(model, accessor, type)) return drop(why);
        const size_t count = model.accessors[static_cast<size_t>(accessor)].count;
        if (type == ModelAttribute::ATTRIBUTE_POSITION) {
            hasPosition = true;
            positionCount = count;
        }
        // Colours may have fewer elements than the draw reads, since no shader input receives
        // them.
        if (type != ModelAttribute::ATTRIBUTE_COLOR_0) counts.push_back(count);
        // Comes after attributeFault, which proves the range and type of the bytes rewritten here.
        // The change stays in the buffer even if a later check drops the primitive.
        if (type == ModelAttribute::ATTRIBUTE_JOINTS_0)
            clampJoints(model, model.accessors[static_cast<size_t>(accessor)]);
    }

    // Vertices a draw reads: one past the largest index, or the position count.
    size_t needed = hasPosition ? positionCount : 0;
    if (primitive.indices >= 0) {
        // The index values are read below, so their whole range has to be proven first.
        if (!isReadable(model, primitive.indices)) return drop("index accessor outside its data");
        const tinygltf::Accessor& a = model.accessors[static_cast<size_t>(primitive.indices)];
        const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
        if (componentCount(a) != 1 ||
            (!isUnsignedInteger(a.componentType) && a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
            return drop("indices that are not unsigned scalars");
        // The readable range alone is not enough here: an index draw takes a type and a start
        // offset but no stride, and the offset must be a multiple of the index size.
        if (!isTightlyPacked(model, a) || a.byteOffset % static_cast<size_t>(size) != 0)
            return drop("indices that are strided or misaligned");
        // With indices the position count no longer matters, just the vertices they name: indices
        // 0, 2 and 5 need 6 elements from each attribute. An empty index accessor needs none.
        needed = 0;
        for (size_t i = 0; i < a.count; ++i) needed = std::max<size_t>(needed, size_t{indexValue(model, a, i)} + 1);
    } else if (primitive.indices < -1) {
        // Other negative values become -1, the one mark for a draw without indices.
        primitive.indices = -1;
    }
    for (size_t count : counts) {
        // Equality passes: with a largest index of 5, an attribute of 6 elements is just enough.
        if (count < needed) return drop("an index or vertex beyond an attribute's elements");
    }

    // Morph targets: float, tightly packed, of one size, covering every vertex drawn.
    const char* targetFault = nullptr;
    // Element count of each attribute kind in target 0, the measure for the targets after it.
    std::map<int, size_t> firstCounts;
    for (size_t t = 0; t < primitive.targets.size() && targetFault == nullptr; ++t) {
        for (const auto& [name, accessor] : primitive.targets[t]) {
            if (accessor < 0) break;
            const int type = targetAttributeTypeOf(name);
            if (type == 0) continue;
            if (!isReadable(model, accessor)) {
                targetFault = "accessor outside its data";
                break;
            }
            const tinygltf::Accessor& a = model.accessors[static_cast<size_t>(accessor)];
            const int n = componentCount(a);
            if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || n < 1 || n > 4 || !isTightlyPacked(model, a)) {
                targetFault = "not tightly packed float vectors";
                break;
            }
            // Target 0 records its own count first and so goes through the same comparison below,
            // where it is measured against the vertices drawn and the positions.
            if (t == 0) firstCounts[type] = a.count;
            // Drawing blends a kind of delta only when the first target has it.
            const auto first = firstCounts.find(type);
            if (first == firstCounts.end()) continue;
            // The positions must match exactly, not just suffice: with 24 positions, a target of
            // 30 deltas fails although every vertex drawn is covered.
            if (first->second != a.count || a.count < needed || (hasPosition && a.count != positionCount)) {
                targetFault = "targets of unequal size";
                break;
            }
        }
    }
    if (targetFault != nullptr) {
        ALOGW("gltf: morph targets of primitive %d of mesh %d dropped: %s", index, mesh, targetFault);
        // One bad target clears them all, which keeps the remaining indices from shifting against
        // shape names and weights. The primitive itself stays.
        primitive.targets.clear();
    }

    if (primitive.material != -1 && !inRange(primitive.material, model.materials.size())) {
        ALOGW("gltf: material %d of primitive %d of mesh %d does not exist", primitive.material, index, mesh);
        // From here on the primitive counts as one without a material.
        primitive.material = -1;
    }
    return true;
}

// The texture index is a reference into the document, so setting it to -1 edits the material
// itself. A slot that is already -1 is legal and gives no warning.
void checkTextureSlot(const tinygltf::Model& model, int material, const char* slot, int& texture) {
    if (texture == -1) return;
    if (!inRange(texture, model.textures.size())) {
        ALOGW("gltf: %s %d of material %d does not exist", slot, texture, material);
        texture = -1;
    }
}

// Why a channel cannot be played, or null when it can.
const char* channelFault(const tinygltf::Model& model, const tinygltf::Animation& animation,
                         const tinygltf::AnimationChannel& channel) {
    // A channel without a target node carries -1 and is dropped here too.
    if (!inRange(channel.target_node, model.nodes.size())) return "no such target node";
    if (!inRange(channel.sampler, animation.samplers.size())) return "no such sampler";
    const tinygltf::AnimationSampler& sampler = animation.samplers[static_cast<size_t>(channel.sampler)];
    // Both accessors are proven before either is indexed, and before the loop below reads the key
    // times.
    if (!isReadable(model, sampler.input) || !isReadable(model, sampler.output)) return "accessor outside its data";
    const tinygltf::Accessor& input = model.accessors[static_cast<size_t>(sampler.input)];
    const tinygltf::Accessor& output = model.accessors[static_cast<size_t>(sampler.output)];
    if (input.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || componentCount(input) != 1 ||
        !isTightlyPacked(model, input))
        return "key times that are not packed floats";
    // isReadable accepts an accessor with no elements, so the empty track has to be caught
    // separately.
    if (input.count == 0) return "no key times";
    // Starting at 0 makes the first comparison reject a negative key time.
    float previous = 0.0f;
    for (size_t i = 0; i < input.count; ++i) {
        const float t = floatValue(model, input, i);
        // Equal neighbours pass: 0, 0.5, 0.5 is accepted, while 0.5, 0.4 is not. NaN needs the
        // isfinite test, as every comparison with it is false.
        if (!std::isfinite(t) || t < previous) return "key times that are not finite and increasing";
        previous = t;
    }
    // After the loop this is the last key time. A track whose keys all lie at 0 is a constant pose
    // and passes; one ending at 0.0005 s does not.
    if (previous != 0.0f && previous < kMinTrackDuration) return "a track shorter than a millisecond";
    const bool floats = output.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT;
    const bool normalisedIntegers =
        output.normalized && (output.componentType == TINYGLTF_COMPONENT_TYPE_BYTE ||
                              output.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                              output.componentType == TINYGLTF_COMPONENT_TYPE_SHORT ||
                              output.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
    if ((!floats && !normalisedIntegers) || !isTightlyPacked(model, output))
        return "values that are not packed floats or normalised integers";
    // A cubic spline stores an in-tangent, a value and an out-tangent per key, so 4 keys need at
    // least 12 output elements. Surplus elements are accepted.
    const size_t perKey = sampler.interpolation == "CUBICSPLINE" ? 3 : 1;
    if (output.count < input.count * perKey) return "fewer values than key times";
    return nullptr;
}

}  // namespace

int attributeTypeOf(const std::string& name) {
    // Built once, on the first call. The match is exact and case-sensitive, and 0 can mean
    // "unknown" because the enum values start at 301.
    static const std::map<std::string, int> kTypes = {
        {"POSITION", ModelAttribute::ATTRIBUTE_POSITION},   {"NORMAL", ModelAttribute::ATTRIBUTE_NORMAL},
        {"TANGENT", ModelAttribute::ATTRIBUTE_TANGENT},     {"TEXCOORD_0", ModelAttribute::ATTRIBUTE_TEXCOORD_0},
        {"COLOR_0", ModelAttribute::ATTRIBUTE_COLOR_0},     {"JOINTS_0", ModelAttribute::ATTRIBUTE_JOINTS_0},
        {"WEIGHTS_0", ModelAttribute::ATTRIBUTE_WEIGHTS_0},
    };
    const auto found = kTypes.find(name);
    return found == kTypes.end() ? 0 : found->second;
}

int targetAttributeTypeOf(const std::string& name) {
    // Reuses the primitive table and narrows it, so a known name such as TEXCOORD_0 also gives 0
    // here.
    const int type = attributeTypeOf(name);
    return type == ModelAttribute::ATTRIBUTE_POSITION || type == ModelAttribute::ATTRIBUTE_NORMAL ||
                   type == ModelAttribute::ATTRIBUTE_TANGENT
               ? type
               : 0;
}

bool isPackageRelative(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos || name.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    // Takes the name apart at each '/' and compares whole components: "a/../b" fails, but "a..b"
    // passes. With a trailing slash start equals the size once, which compare still accepts as an
    // empty component.
    while (start <= name.size()) {
        // find gives npos after the last slash; min turns that into the end of the name, and the
        // next start then ends the loop.
        const size_t end = std::min(name.find('/', start), name.size());
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

std::string decodeUri(const std::string& uri) {
    auto hex = [](unsigned char c) -> unsigned char {
        if (c >= '0' && c <= '9') return static_cast<unsigned char>(c - '0');
        if (c >= 'a' && c <= 'f') return static_cast<unsigned char>(c - 'a' + 10);
        if (c >= 'A' && c <= 'F') return static_cast<unsigned char>(c - 'A' + 10);
        // A character that is no hex digit counts as 0 and is not reported.
        return 0;
    };
    std::string out;
    for (size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] == '+') {
            out += ' ';
        } else if (uri[i] == '%' && uri.size() > i + 2) {
            // "%41" gives (4 << 4) | 1 = 65, the letter A. The result is not decoded again, so
            // "%252e" becomes "%2e".
            out += static_cast<char>((hex(static_cast<unsigned char>(uri[i + 1])) << 4) |
                                     hex(static_cast<unsigned char>(uri[i + 2])));
            // Skips the two digits; the loop's own step moves past the '%'.
            i += 2;
        } else {
            out += uri[i];
        }
    }
    return out;
}

int componentCount(const tinygltf::Accessor& accessor) {
    switch (accessor.type) {
        case TINYGLTF_TYPE_SCALAR:
            return 1;
        case TINYGLTF_TYPE_VEC2:
            return 2;
        case TINYGLTF_TYPE_VEC3:
            return 3;
        case TINYGLTF_TYPE_VEC4:
        case TINYGLTF_TYPE_MAT2:
            return 4;
        case TINYGLTF_TYPE_MAT3:
            return 9;
        case TINYGLTF_TYPE_MAT4:
            return 16;
        default:
            return 0;
    }
}

size_t elementSize(const tinygltf::Accessor& accessor) {
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(accessor.componentType));
    // The parser's size function gives a negative number for an unknown component type, which must
    // not reach the cast. A VEC3 of floats gives 4 x 3 = 12.
    return size > 0 ? static_cast<size_t>(size) * static_cast<size_t>(componentCount(accessor)) : 0;
}

bool isReadable(const tinygltf::Model& model, int accessor) {
    return inRange(accessor, model.accessors.size()) &&
           isReadable(model, model.accessors[static_cast<size_t>(accessor)]);
}

bool isReadable(const tinygltf::Model& model, const tinygltf::Accessor& a) {
    // Sparse accessors fail even when they have a buffer view, because the view alone does not
    // hold their final values.
    if (a.sparse.isSparse || !inRange(a.bufferView, model.bufferViews.size())) return false;
    const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(a.bufferView)];
    if (!inRange(view.buffer, model.buffers.size())) return false;
    const size_t bufferSize = model.buffers[static_cast<size_t>(view.buffer)].data.size();
    // Comparing the offset first keeps the unsigned subtraction from wrapping. The INT_MAX limit
    // exists because ModelAttribute keeps the view's length in an int.
    if (view.byteOffset > bufferSize || view.byteLength > bufferSize - view.byteOffset ||
        view.byteLength > static_cast<size_t>(INT_MAX))
        return false;
    const size_t element = elementSize(a);
    // Besides rejecting unknown types, this keeps the stride from being 0 in the division at the
    // end.
    if (element == 0) return false;
    const size_t stride = view.byteStride != 0 ? view.byteStride : element;
    if (stride < element || a.byteOffset > view.byteLength) return false;
    // Must precede the last line, where count - 1 would wrap to a huge number. An empty accessor
    // is therefore readable, and callers that need an element check the count.
    if (a.count == 0) return true;
    // The last element ends at byteOffset + (count - 1) x stride + element; no overflow on the way.
    const size_t room = view.byteLength - a.byteOffset;
    if (element > room) return false;
    // Example: a view of 100 bytes, accessor offset 4, element 12, stride 16. The room is 96 and
    // (96 - 12) / 16 = 5, so 6 elements fit: the last ends at 4 + 80 + 12 = 96, while a seventh
    // would end at 112.
    return (a.count - 1) <= (room - element) / stride;
}

// Does no bounds check: i must be below the count. The pointer leads into the buffer's own vector
// and is lost when that vector reallocates.
const unsigned char* elementAt(const tinygltf::Model& model, const tinygltf::Accessor& accessor, size_t i) {
    const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(accessor.bufferView)];
    return model.buffers[static_cast<size_t>(view.buffer)].data.data() + view.byteOffset + accessor.byteOffset +
           i * strideOf(model, accessor);
}

uint32_t unsignedAt(const unsigned char* p, int componentType) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return p[0];
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t v;
            // Strided elements may be unaligned, hence the copy instead of a cast pointer.
            std::memcpy(&v, p, sizeof v);
            return v;
        }
        default: {
            uint32_t v;
            std::memcpy(&v, p, sizeof v);
            return v;
        }
    }
}

bool checkDocument(tinygltf::Model& model) {
    // A file that names no default scene leaves -1 here and gets scene 0.
    const int scene = std::max(model.defaultScene, 0);
    if (!inRange(scene, model.scenes.size())) {
        ALOGE("gltf: scene %d does not exist", scene);
        return false;
    }
    // Filled completely before anything else is checked, since the skin check below asks it which
    // nodes belong to the drawn scene.
    std::set<int> reached;
    for (int root : model.scenes[static_cast<size_t>(scene)].nodes) {
        if (!visitNode(model, root, 0, reached)) return false;
    }

    // Has to run before the first isReadable, which refuses every accessor still marked sparse.
    // The result is taken off the byte limit handed to addFlatNormals at the end.
    const size_t dense = densifySparseAccessors(model);

    for (size_t i = 0; i < model.images.size(); ++i) {
        std::string& uri = model.images[i].uri;
        // Both spellings are tested: "%2e%2e/a.png" looks harmless as written but decodes to
        // "../a.png".
        if (!uri.empty() && (!isPackageRelative(uri) || !isPackageRelative(decodeUri(uri)))) {
            ALOGW("gltf: image %zu names a file outside the package: %s", i, uri.c_str());
            // The image entry stays with an empty name, because removing it would shift the
            // indices that textures use.
            uri.clear();
        }
    }
    for (size_t i = 0; i < model.textures.size(); ++i) {
        tinygltf::Texture& texture = model.textures[i];
        if (texture.source != -1 && !inRange(texture.source, model.images.size())) {
            ALOGW("gltf: image %d of texture %zu does not exist", texture.source, i);
            // The texture also keeps its place, so material slots pointing at it stay valid.
            texture.source = -1;
        }
        if (texture.sampler != -1 && !inRange(texture.sampler, model.samplers.size())) {
            ALOGW("gltf: sampler %d of texture %zu does not exist", texture.sampler, i);
            texture.sampler = -1;
        }
    }
    for (size_t i = 0; i < model.materials.size(); ++i) {
        tinygltf::Material& m = model.materials[i];
        const int index = static_cast<int>(i);
        checkTextureSlot(model, index, "baseColorTexture", m.pbrMetallicRoughness.baseColorTexture.index);
        checkTextureSlot(model, index, "metallicRoughnessTexture",
                         m.pbrMetallicRoughness.metallicRoughnessTexture.index);
        checkTextureSlot(model, index, "normalTexture", m.normalTexture.index);
        checkTextureSlot(model, index, "occlusionTexture", m.occlusionTexture.index);
        checkTextureSlot(model, index, "emissiveTexture", m.emissiveTexture.index);
    }
    for (size_t m = 0; m < model.meshes.size(); ++m) {
        std::vector<tinygltf::Primitive>& primitives = model.meshes[m].primitives;
        std::vector<tinygltf::Primitive> kept;
        for (size_t p = 0; p < primitives.size(); ++p) {
            // A primitive is moved out after its check has passed, so the check works on the
            // intact entry and the warning names its position in the file.
            if (checkPrimitive(model, static_cast<int>(m), static_cast<int>(p), primitives[p]))
                kept.push_back(std::move(primitives[p]));
        }
        // Survivors keep their order. A mesh that loses all its primitives stays as an empty one,
        // since nodes refer to meshes by index.
        primitives = std::move(kept);
    }
    for (size_t s = 0; s < model.skins.size(); ++s) {
        tinygltf::Skin& skin = model.skins[s];
        if (skin.inverseBindMatrices == -1) continue;
        // Guards the block below, which indexes the accessor and its view.
        bool usable = isReadable(model, skin.inverseBindMatrices);
        if (usable) {
            const tinygltf::Accessor& a = model.accessors[static_cast<size_t>(skin.inverseBindMatrices)];
            const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(a.bufferView)];
            // One matrix per joint is required and extra ones are tolerated. The stride must be 0
            // or 64, so the matrices lie back to back.
            usable = a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT && a.type == TINYGLTF_TYPE_MAT4 &&
                     a.count >= skin.joints.size() && (view.byteStride == 0 || view.byteStride == kMatrixBytes);
        }
        if (!usable) {
            ALOGW("gltf: inverse bind matrices of skin %zu are unreadable; the rest pose stands in", s);
            // Puts the skin in the same state as one whose file gives no matrices, the case
            // skipped at the top of this loop.
            skin.inverseBindMatrices = -1;
        }
    }
    for (size_t n = 0; n < model.nodes.size(); ++n) {
        tinygltf::Node& node = model.nodes[n];
        if (node.mesh != -1 && !inRange(node.mesh, model.meshes.size())) {
            ALOGW("gltf: mesh %d of node %zu does not exist", node.mesh, n);
            node.mesh = -1;
        }
        if (node.skin == -1) continue;
        const char* fault = nullptr;
        if (!inRange(node.skin, model.skins.size())) {
            fault = "does not exist";
        } else {
            const tinygltf::Skin& skin = model.skins[static_cast<size_t>(node.skin)];
            // Also catches joint indices that name no node: visitNode tests the range before it
            // inserts, so the set holds existing nodes.
            auto drawn = [&](int joint) { return reached.count(joint) > 0; };
            if (!std::all_of(skin.joints.begin(), skin.joints.end(), drawn) ||
                (skin.skeleton != -1 && !drawn(skin.skeleton)))
                fault = "names a joint outside the drawn scene";
        }
        if (fault != nullptr) {
            ALOGW("gltf: skin %d of node %zu dropped: it %s", node.skin, n, fault);
            // Just the link from this node is cut. The node keeps its mesh, and the skin stays in
            // the list for other nodes.
            node.skin = -1;
        }
    }
    for (size_t a = 0; a < model.animations.size(); ++a) {
        tinygltf::Animation& animation = model.animations[a];
        std::vector<tinygltf::AnimationChannel> kept;
        for (size_t c = 0; c < animation.channels.size(); ++c) {
            // The samplers are left alone even when no channel uses them any more, so the sampler
            // indices of the kept channels remain right.
            if (const char* why = channelFault(model, animation, animation.channels[c])) {
                ALOGW("gltf: channel %zu of animation %zu dropped: %s", c, a, why);
                continue;
            }
            kept.push_back(std::move(animation.channels[c]));
        }
        animation.channels = std::move(kept);
    }
    // Runs last, when bad primitives are gone and the remaining accessors have been checked. The
    // limit is what densifying the sparse accessors has left over.
    addFlatNormals(model, kMaxMadeBytes - dense);
    // Dropped or cleared entries do not change the result; they show up in the log as warnings.
    return true;
}

}  // namespace gltfdoc
