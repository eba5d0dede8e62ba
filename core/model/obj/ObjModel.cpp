// Turns OBJ and MTL text into one interleaved vertex array and draws it one shape at a time with
// GL. loadObj() parses, then for each shape applyMaterial() puts its textures into the cache and
// appendTriangles() adds its vertices; the finished array is uploaded as one static buffer.
// Drawing runs beginDraw(), then for each sub-mesh getSubProgramType(), beginSubDraw() and
// endSubDraw(), and at the end endDraw(). The usage flags set while loading link the two halves:
// they decide which program type is chosen and which samplers are bound. release() drops the cache
// and the buffer, after which initialize() can load again.
#define LOG_TAG "VEXIMAGING"
#include "model/obj/ObjModel.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <utility>

#include <GLES2/gl2.h>
#include <log/log.h>

#include "platform/Status.h"
#include "platform/asset/AssetHelper.h"

using android::sp;
using android::String8;

namespace tinyobj {

bool LoadObj(attrib_t* attrib, std::vector<shape_t>* shapes, std::vector<material_t>* materials, std::string* err,
             std::istream* objStream, std::istream* mtlStream, bool triangulate) {
    attrib->vertices.clear();
    attrib->normals.clear();
    attrib->texcoords.clear();
    shapes->clear();
    MaterialStreamReader reader(*mtlStream);
    // The parser's warnings end in this local string and are dropped; the caller receives err
    // alone.
    std::string warn;
    return LoadObj(attrib, shapes, materials, &warn, err, objStream, &reader, triangulate);
}

}  // namespace tinyobj

namespace {

using Vec3 = std::array<float, 3>;

constexpr const char* kObjFile = "model.obj";
constexpr const char* kMtlFile = "model.mtl";

// Byte offsets of the vertex record's fields (see ObjModel::kVertexBytes).
constexpr uintptr_t kPositionOffset = 0;
// The fields follow each other without gaps: 3 position floats fill bytes 0 to 11, 3 normal floats
// 12 to 23, 2 texture floats 24 to 31, and 3 tangent floats 32 to 43, which makes the 44-byte
// stride. appendTriangles() must write in this same order.
constexpr uintptr_t kNormalOffset = 12;
constexpr uintptr_t kTexcoordOffset = 24;
constexpr uintptr_t kTangentOffset = 32;

// The values are positions in MeshInfo::usage, which goes to the program as one four-component
// uniform, so a new order here would change which component the shader reads for each map.
enum MapSlot { kDiffuseMap = 0, kSpecularMap = 1, kReflectionMap = 2, kNormalMap = 3 };

// beginSubDraw() and endSubDraw() both ask this, so a_tangent is unbound for exactly the types
// that bound it, provided the caller passes the same type to both.
bool hasNormalMapType(AssetProgram::ProgramType type) {
    return type == AssetProgram::PROGRAM_TYPE_OBJ_NORMAL || type == AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION_NORMAL;
}

bool hasReflectionType(AssetProgram::ProgramType type) {
    return type == AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION ||
           type == AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION_NORMAL;
}

// A texture name from a material file that stays inside the model's folder: not empty, not absolute and
// without a ".." component (either slash counts as a separator, as authoring tools on other systems
// write them).
bool staysInFolder(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    size_t start = 0;
    // Looks at one component per round. For "a/../b.png" the rounds see "a" and then "..", which
    // refuses the name; "a..b.png" is a single component and passes. When no separator is left,
    // end becomes the size and start moves past it, which ends the loop.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (end - start == 2 && name.compare(start, 2, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

Vec3 sub(const Vec3& a, const Vec3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

bool isFinite(const Vec3& v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// v scaled to length 1; false when it has no usable length.
bool normalized(const Vec3& v, Vec3& out) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // The negated comparison also catches a NaN length, which "length <= 0" would let through. On
    // false, out is left untouched, and callers rely on that to keep their earlier value.
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    out = {v[0] / length, v[1] / length, v[2] / length};
    return true;
}

// (p1 - p0) x (p2 - p0): the normal of a counter-clockwise face, twice its area long.
Vec3 faceCross(const Vec3 p[3]) {
    // For p0 = (0, 0, 0), p1 = (1, 0, 0), p2 = (0, 1, 0) the result is (0, 0, 1): length 1 for an
    // area of 0.5. Swapping two corners flips the sign.
    const Vec3 a = sub(p[1], p[0]);
    const Vec3 b = sub(p[2], p[0]);
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The tangent of triangle (p0, p1, p2) with texture coordinates (u, w) (w = 1 - v), not normalised.
// When the coordinates give no direction (their determinant is zero, e.g. a model without texture
// coordinates) or the result is not finite, the tangent is the triangle's first edge (else its second)
// scaled to length 1: it lies in the triangle's plane, so it is never parallel to a normal of that face.
// A triangle without area falls back to (1, 0, 0).
Vec3 triangleTangent(const Vec3 p[3], const float uv[3][2]) {
    const Vec3 e1 = sub(p[1], p[0]);
    const Vec3 e2 = sub(p[2], p[0]);
    const float du1 = uv[1][0] - uv[0][0];
    const float dw1 = uv[1][1] - uv[0][1];
    const float du2 = uv[2][0] - uv[0][0];
    const float dw2 = uv[2][1] - uv[0][1];
    // The edges satisfy e1 = du1 * T + dw1 * B and e2 = du2 * T + dw2 * B; this is the determinant
    // for solving them for T. With e1 = (2, 0, 0), e2 = (0, 2, 0) and texture corners (0, 0), (1,
    // 0), (0, 1) it is 1 and T is (2, 0, 0).
    const float det = du1 * dw2 - du2 * dw1;
    if (det != 0.0f) {
        const float f = 1.0f / det;
        const Vec3 t = {f * (dw2 * e1[0] - dw1 * e2[0]), f * (dw2 * e1[1] - dw1 * e2[1]),
                        f * (dw2 * e1[2] - dw1 * e2[2])};
        // A tiny determinant can push f to infinity, and the products then become infinite or NaN;
        // such a result, like a zero vector, goes on to the edge fallback.
        if (isFinite(t) && (t[0] != 0.0f || t[1] != 0.0f || t[2] != 0.0f)) return t;
    }
    Vec3 fallback;
    if (normalized(e1, fallback) || normalized(e2, fallback)) return fallback;
    return {1.0f, 0.0f, 0.0f};
}

// True when every index of the triangle's three corners addresses the parser's arrays; normal and
// texture-coordinate indices may also be -1 ("none").
bool indicesInRange(const tinyobj::attrib_t& attrib, const tinyobj::index_t* corner) {
    // The counts are signed so that an index of -1 compares as below zero and not as a huge
    // unsigned number. They count whole elements: 9 position floats allow indices 0 to 2.
    const long positions = static_cast<long>(attrib.vertices.size() / 3);
    const long normals = static_cast<long>(attrib.normals.size() / 3);
    const long texcoords = static_cast<long>(attrib.texcoords.size() / 2);
    for (int k = 0; k < 3; ++k) {
        const tinyobj::index_t& i = corner[k];
        if (i.vertex_index < 0 || i.vertex_index >= positions) return false;
        if (i.normal_index < -1 || i.normal_index >= normals) return false;
        if (i.texcoord_index < -1 || i.texcoord_index >= texcoords) return false;
    }
    return true;
}

}  // namespace

ObjModel::ObjModel(const String8& root, const String8& modelPath)
    : IModel(MODEL_TYPE_OBJ, root, modelPath), mMaterial(new AssetMaterial(root)) {}

// mMaterial is null here when release() ran before. The release queue is attached before the cache
// is released, so that the textures take the same route as the vertex buffer.
ObjModel::~ObjModel() {
    if (mMaterial != nullptr) {
        mMaterial->attachRelease(mRelease);
        mMaterial->release();
    }
    mRelease.releaseBuffer(mVertexBuffer);
}

int ObjModel::initialize() {
    if (mLoaded) return kOk;
    // Set before loading, so a failed load is not repeated on each call; release() clears it.
    // After a failed first load there is no vertex buffer, and beginDraw() reports 0 sub-meshes.
    mLoaded = true;
    loadObj();
    return kOk;
}

int ObjModel::loadObj() {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string err;
    if (mRootPath.isEmpty()) {
        std::string warn;
        // The null argument is the parser's base directory for material files.
        tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, mModelPath.c_str(), nullptr, true);
    } else {
        ALOGD("%s : [%s] [%s]", "loadObj", mRootPath.c_str(), mModelPath.c_str());
        const sp<AssetHelper> assets = AssetHelper::getInstance();
        char* objText = nullptr;
        const String8 objFile = String8::format("%s%s", mModelPath.c_str(), kObjFile);
        if (!assets->loadDataFile(mRootPath.c_str(), objFile.c_str(), &objText) || objText == nullptr) {
            ALOGD("load obj failed");
            return kErrorGL;
        }
        char* mtlText = nullptr;
        const String8 mtlFile = String8::format("%s%s", mModelPath.c_str(), kMtlFile);
        if (!assets->loadDataFile(mRootPath.c_str(), mtlFile.c_str(), &mtlText) || mtlText == nullptr) {
            ALOGD("load mtl failed");
            // The texts are malloc-style buffers owned by this method, so the OBJ text has to be
            // freed on this early exit too.
            free(objText);
            return kErrorGL;
        }
        // Each stream holds its own copy of the text, so both buffers can be freed before parsing
        // starts. The copy stops at the first zero byte, so the loaded text must end with one.
        std::istringstream objStream{std::string(objText)};
        std::istringstream mtlStream{std::string(mtlText)};
        free(objText);
        free(mtlText);
        tinyobj::LoadObj(&attrib, &shapes, &materials, &err, &objStream, &mtlStream, true);
    }

    // release() sets the cache to null, so loading again needs a new one; a cache that is still
    // there is emptied, so that textures of an earlier load do not stay beside the new ones.
    if (mMaterial == nullptr) mMaterial = new AssetMaterial(mRootPath);
    mMaterial->attachRelease(mRelease);
    mMaterial->release();
    mMeshes.clear();
    mVertexData.clear();
    int vertexCount = 0;
    for (const tinyobj::shape_t& shape : shapes) {
        MeshInfo mesh;
        if (!materials.empty() && !shape.mesh.material_ids.empty()) applyMaterial(materials, shape, mesh);
        // Taken before the triangles are appended, so it equals the number of vertices already in
        // mVertexData. Shapes of 2 and 4 triangles get first 0, count 6 and first 6, count 12.
        // Skipped triangles are not counted, so the ranges stay contiguous.
        mesh.first = vertexCount;
        appendTriangles(attrib, shape, mesh);
        ALOGD("bound_box_min=%f %f %f, bound_box_max=%f %f %f", mesh.bboxMin[0], mesh.bboxMin[1], mesh.bboxMin[2],
              mesh.bboxMax[0], mesh.bboxMax[1], mesh.bboxMax[2]);
        vertexCount += mesh.count;
        mMeshes.push_back(mesh);
    }

    mRelease.releaseBuffer(mVertexBuffer);
    mVertexBuffer = EglBuffer::create(GL_ARRAY_BUFFER);
    mVertexBuffer->initialize();
    // vertexCount counts the records appended above, so this size is that of the whole array: 18
    // vertices give 792 bytes, or 198 floats.
    mVertexBuffer->setData(mVertexData.data(), vertexCount * kVertexBytes, GL_STATIC_DRAW);
    mVertexBuffer->unbindBuffer();
    return kOk;
}

void ObjModel::applyMaterial(const std::vector<tinyobj::material_t>& materials, const tinyobj::shape_t& shape,
                             MeshInfo& mesh) {
    // One material serves the whole shape, even when later faces name another. The parser gives -1
    // for a face without a material.
    const int id = shape.mesh.material_ids.front();
    if (id < 0 || static_cast<size_t>(id) >= materials.size()) return;
    const tinyobj::material_t& m = materials[static_cast<size_t>(id)];
    // name and path are references, so assigning path in the loop below writes straight into mesh.
    struct MapRow {
        const std::string& name;
        int wrap;
        String8& path;
        MapSlot slot;
    };
    // The wrap values match those of the sampler table in beginSubDraw(), which asks the cache for
    // the same files again.
    const MapRow maps[] = {
        {m.diffuse_texname, 0, mesh.diffusePath, kDiffuseMap},
        {m.specular_texname, 0, mesh.specularPath, kSpecularMap},
        {m.reflection_texname, GL_REPEAT, mesh.reflectionPath, kReflectionMap},
        {m.bump_texname, 0, mesh.normalPath, kNormalMap},
    };
    for (const MapRow& map : maps) {
        if (map.name.empty()) continue;
        if (!staysInFolder(map.name)) {
            ALOGW("texture \"%s\" of model %s leaves its folder; not loaded", map.name.c_str(), mModelPath.c_str());
            continue;
        }
        const String8 file = String8::format("%s%s", mModelPath.c_str(), map.name.c_str());
        // Path and usage flag are set only once the texture is there; otherwise the flag stays 0,
        // and getSubProgramType() does not choose a normal or reflection program for a map that
        // did not load.
        if (mMaterial->getMaterial(file, EglImage::IMAGE_TYPE_TEXTURE, map.wrap, 0) == nullptr) continue;
        map.path = file;
        mesh.usage[map.slot] = 1.0f;
        if (map.slot == kReflectionMap) mesh.reflection = m.reflection_texopt.turbulence[0];
    }
    for (int c = 0; c < 3; ++c) {
        mesh.ambient[c] = m.ambient[c];
        mesh.diffuse[c] = m.diffuse[c];
        mesh.specular[c] = m.specular[c];
    }
    mesh.shininess = m.shininess;
    mesh.opacity = m.dissolve;
}

// Works in two passes: the first sums face normals per smoothing group, the second writes the
// vertices. The sums must be complete first, because a vertex may share its position with a face
// that comes later in the shape.
void ObjModel::appendTriangles(const tinyobj::attrib_t& attrib, const tinyobj::shape_t& shape, MeshInfo& mesh) {
    const std::vector<tinyobj::index_t>& indices = shape.mesh.indices;
    const std::vector<unsigned int>& groups = shape.mesh.smoothing_group_ids;  // one per triangle
    // t is an offset into indices, three per triangle, so t / 3 is the triangle. A triangle
    // without a group entry counts as group 0, which means no smoothing.
    auto groupOf = [&groups](size_t t) { return t / 3 < groups.size() ? groups[t / 3] : 0u; };
    auto positionOf = [&attrib](const tinyobj::index_t& i) {
        const size_t v = static_cast<size_t>(i.vertex_index) * 3;
        return Vec3{attrib.vertices[v], attrib.vertices[v + 1], attrib.vertices[v + 2]};
    };
    // Area-weighted face normals summed by smoothing group and position, for the vertices without "vn".
    std::map<std::pair<unsigned int, int>, Vec3> smooth;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const tinyobj::index_t* corner = &indices[t];
        if (groupOf(t) == 0 || !indicesInRange(attrib, corner)) continue;
        const Vec3 p[3] = {positionOf(corner[0]), positionOf(corner[1]), positionOf(corner[2])};
        const Vec3 n = faceCross(p);
        for (int k = 0; k < 3; ++k) {
            // A new key starts at zero. Because the cross product grows with area, a face of area
            // 2 facing +z adds (0, 0, 4) and one of area 0.5 facing +x adds (1, 0, 0); the sum (1,
            // 0, 4) normalises to about (0.24, 0, 0.97). Sharing goes by position index, so equal
            // coordinates under two indices are not merged.
            Vec3& sum = smooth[{groupOf(t), corner[k].vertex_index}];
            for (int c = 0; c < 3; ++c) sum[c] += n[c];
        }
    }
    bool first = true;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const tinyobj::index_t* corner = &indices[t];
        if (!indicesInRange(attrib, corner)) continue;  // an index the parser let through
        Vec3 p[3];
        Vec3 n[3];
        float uv[3][2];
        for (int k = 0; k < 3; ++k) {
            const size_t v = static_cast<size_t>(corner[k].vertex_index) * 3;
            p[k] = {attrib.vertices[v], attrib.vertices[v + 1], attrib.vertices[v + 2]};
            n[k] = {0.0f, 0.0f, 0.0f};
            if (corner[k].normal_index >= 0) {
                const size_t i = static_cast<size_t>(corner[k].normal_index) * 3;
                n[k] = {attrib.normals[i], attrib.normals[i + 1], attrib.normals[i + 2]};
            }
            uv[k][0] = 0.0f;
            uv[k][1] = 0.0f;
            if (corner[k].texcoord_index >= 0) {
                const size_t i = static_cast<size_t>(corner[k].texcoord_index) * 2;
                uv[k][0] = attrib.texcoords[i];
                // Turns v upside down, for example 0.25 into 0.75. A corner without a coordinate
                // keeps (0, 0) and is not flipped.
                uv[k][1] = 1.0f - attrib.texcoords[i + 1];
            }
        }
        Vec3 flat = {0.0f, 0.0f, 0.0f};
        // The result can be ignored: for a face without area, flat keeps its zeros.
        normalized(faceCross(p), flat);
        for (int k = 0; k < 3; ++k) {
            if (corner[k].normal_index >= 0) continue;
            const auto shared = smooth.find({groupOf(t), corner[k].vertex_index});
            // Group 0 has no entry in the map, so its vertices take the flat normal. So does a
            // vertex whose summed normals cancel out, such as two equal faces back to back.
            if (shared == smooth.end() || !normalized(shared->second, n[k])) n[k] = flat;
        }
        // Computed once from the already flipped coordinates and repeated for the three vertices;
        // tangents are not averaged between triangles.
        const Vec3 tangent = triangleTangent(p, uv);
        for (int k = 0; k < 3; ++k) {
            for (int c = 0; c < 3; ++c) {
                // The first vertex seeds the box. Starting from the initial zeros would pull the
                // origin into it: a shape spanning 2 to 5 would get a minimum of 0. A shape with
                // no accepted triangle keeps the zero box.
                if (first) {
                    mesh.bboxMin[c] = mesh.bboxMax[c] = p[k][c];
                } else {
                    mesh.bboxMin[c] = std::fmin(mesh.bboxMin[c], p[k][c]);
                    mesh.bboxMax[c] = std::fmax(mesh.bboxMax[c], p[k][c]);
                }
            }
            first = false;
            mVertexData.insert(mVertexData.end(), p[k].begin(), p[k].end());
            mVertexData.insert(mVertexData.end(), n[k].begin(), n[k].end());
            mVertexData.insert(mVertexData.end(), uv[k], uv[k] + 2);
            mVertexData.insert(mVertexData.end(), tangent.begin(), tangent.end());
        }
        mesh.count += 3;
    }
}

// mMeshes and mVertexData keep their contents until the next successful read in loadObj(); the
// null mMaterial is what makes beginDraw() return 0 meanwhile.
int ObjModel::release() {
    if (!mLoaded) return kOk;
    if (mMaterial != nullptr) {
        mMaterial->attachRelease(mRelease);
        mMaterial->release();
        mMaterial = nullptr;
    }
    mRelease.releaseBuffer(mVertexBuffer);
    mLoaded = false;
    return kOk;
}

// Returns how many sub-meshes to draw, with indices from 0; 0 means there is nothing to draw, and
// the buffer is then not bound.
int ObjModel::beginDraw() {
    if (mVertexBuffer == nullptr || mMaterial == nullptr || mMeshes.empty()) return 0;
    mVertexBuffer->bindBuffer();
    return static_cast<int>(mMeshes.size());
}

AssetProgram::ProgramType ObjModel::getSubProgramType(unsigned int subMesh) {
    if (subMesh >= mMeshes.size()) return AssetProgram::PROGRAM_TYPE_OBJ;
    const MeshInfo& mesh = mMeshes[subMesh];
    // The flags are only ever set to exactly 0 or 1, so comparing floats for equality is reliable
    // here. Diffuse and specular maps do not affect the type; the shader learns of them through
    // u_sampler_usage.
    const bool normal = mesh.usage[kNormalMap] == 1.0f;
    const bool reflection = mesh.usage[kReflectionMap] == 1.0f;
    if (normal) {
        return reflection ? AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION_NORMAL : AssetProgram::PROGRAM_TYPE_OBJ_NORMAL;
    }
    return reflection ? AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION : AssetProgram::PROGRAM_TYPE_OBJ;
}

// Binds everything one sub-mesh needs and returns the next unused texture unit, or
// kErrorBadArgument. With textureUnit 0 and only diffuse and normal maps in use, they take units 1
// and 2 and the result is 3. The drawing itself is left to endSubDraw().
int ObjModel::beginSubDraw(unsigned int subMesh, const sp<EglProgram>& program, AssetProgram::ProgramType type,
                           unsigned int textureUnit) {
    if (subMesh >= mMeshes.size() || program == nullptr || mVertexBuffer == nullptr) return kErrorBadArgument;
    const MeshInfo& mesh = mMeshes[subMesh];
    program->bindProgram();
    // The attribute offsets below address this buffer, whatever the caller left bound.
    mVertexBuffer->bindBuffer();
    program->bindVertexAttrib("a_position", 3, kVertexBytes, reinterpret_cast<const void*>(kPositionOffset));
    program->bindVertexAttrib("a_normal", 3, kVertexBytes, reinterpret_cast<const void*>(kNormalOffset));
    program->bindVertexAttrib("a_texcoord", 2, kVertexBytes, reinterpret_cast<const void*>(kTexcoordOffset));
    if (hasNormalMapType(type)) {
        program->bindVertexAttrib("a_tangent", 3, kVertexBytes, reinterpret_cast<const void*>(kTangentOffset));
    }

    // Queried here and not in the constructor because it needs a current GL context; the value is
    // kept for later draws.
    if (mMaxTextureUnits == 0) glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &mMaxTextureUnits);
    const GLint unitLimit = mMaxTextureUnits;
    struct SamplerRow {
        const char* sampler;
        const String8& path;
        MapSlot slot;
        int wrap;
        bool wanted;
    };
    const SamplerRow samplers[] = {
        {"materialSampler", mesh.diffusePath, kDiffuseMap, 0, true},
        {"specularSampler", mesh.specularPath, kSpecularMap, 0, true},
        {"reflectionSampler", mesh.reflectionPath, kReflectionMap, GL_REPEAT, hasReflectionType(type)},
        {"normalSampler", mesh.normalPath, kNormalMap, 0, hasNormalMapType(type)},
    };
    unsigned int unit = textureUnit + 1;
    for (const SamplerRow& row : samplers) {
        if (!row.wanted || mesh.usage[row.slot] != 1.0f || mMaterial == nullptr) continue;
        // Units run from 0 to the limit minus 1, so with a limit of 8 the last usable one is 7.
        if (static_cast<long>(unit) >= unitLimit) {
            ALOGW("no texture unit left for %s of %s", row.sampler, row.path.c_str());
            continue;
        }
        const sp<EglImage> texture = mMaterial->getMaterial(row.path, EglImage::IMAGE_TYPE_TEXTURE, row.wrap, 0);
        if (texture == nullptr) continue;
        // The unit must be selected before the bind, since a texture binds to whichever unit is
        // active. The last unit used stays active on return.
        glActiveTexture(GL_TEXTURE0 + unit);
        texture->bindTexture();
        program->setUniformi(row.sampler, static_cast<int>(unit));
        ++unit;
    }
    if (hasReflectionType(type)) program->setUniformf("u_reflection", mesh.reflection);
    // Sent as one vector in MapSlot order: diffuse and normal maps alone give (1, 0, 0, 1).
    program->setUniformfv("u_sampler_usage", 4, 1, mesh.usage);
    program->setUniformfv("u_ambient_color", 3, 1, mesh.ambient);
    program->setUniformfv("u_diffuse_color", 3, 1, mesh.diffuse);
    program->setUniformfv("u_specular_color", 3, 1, mesh.specular);
    program->setUniformf("u_opacity", mesh.opacity);
    program->setUniformf("u_shininess", mesh.shininess);
    return static_cast<int>(unit);
}

void ObjModel::endSubDraw(unsigned int subMesh, const sp<EglProgram>& program, AssetProgram::ProgramType type) {
    if (subMesh >= mMeshes.size() || program == nullptr || mVertexBuffer == nullptr) return;
    const MeshInfo& mesh = mMeshes[subMesh];
    // first and count are in vertices, not bytes or floats, and count from the start of the shared
    // buffer, so the attribute offsets are the same for each sub-mesh.
    glDrawArrays(GL_TRIANGLES, mesh.first, mesh.count);
    program->unBindVertexAttrib("a_position");
    program->unBindVertexAttrib("a_texcoord");
    program->unBindVertexAttrib("a_normal");
    if (hasNormalMapType(type)) program->unBindVertexAttrib("a_tangent");
    program->unbindProgram();
}

void ObjModel::endDraw() {
    if (mVertexBuffer != nullptr) mVertexBuffer->unbindBuffer();
}
