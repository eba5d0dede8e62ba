// A Wavefront OBJ mesh with its MTL materials, drawn by the sub-mesh protocol of IModel: one sub-mesh per
// OBJ shape, all in one static vertex buffer of 44-byte records (position, normal, texture coordinate
// with v turned into 1 - v, and the tangent of the vertex's triangle), each sub-mesh's textures in the
// model's own texture cache. A package model reads "model.obj" and "model.mtl" of its folder (both must
// exist); a model with an empty package reads one OBJ file from the file system.
//
// A face vertex without a "vn" normal gets one from the faces, as the format's smoothing groups say: in a
// group ("s 1" and on), the area-weighted mean of the normals of the shape's faces of that group that
// share its position; outside any group ("s off", or no "s" at all), its own face's flat normal. Faces
// are taken counter-clockwise; a face without area leaves the normal at 0, 0, 0.
//
// Malformed input: a triangle with an index outside the parsed arrays is left out; texture names that are
// absolute or have a ".." component are not loaded; a triangle whose texture coordinates give no
// direction gets its first edge (else its second, else (1, 0, 0)), at length 1, as its tangent.
//
// Thread: the render thread of the sticker filter (loading uploads the buffer and the textures there);
// release() also on the thread that replaces it, through the deferred release.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include <tiny_obj_loader.h>
#include <utils/String8.h>
#include <utils/StrongPointer.h>

#include "egl/EglBuffer.h"
#include "model/AssetMaterial.h"
#include "model/IModel.h"

namespace tinyobj {
/// Parses OBJ and MTL texts that are already in memory: every "mtllib" statement reads mtlStream,
/// whatever file it names; an OBJ text without "mtllib" gets no materials. Empties the positions,
/// normals and texture coordinates of attrib and the shape list (not the materials).
bool LoadObj(attrib_t* attrib, std::vector<shape_t>* shapes, std::vector<material_t>* materials, std::string* err,
             std::istream* objStream, std::istream* mtlStream, bool triangulate);
}  // namespace tinyobj

class ObjModel : public IModel {
  public:
    /// Floats and bytes of one vertex record.
    static constexpr int kVertexFloats = 11;
    static constexpr int kVertexBytes = kVertexFloats * 4;

    struct MeshInfo {
        int first = -1;  // first vertex in the vertex array
        int count = 0;   // vertices, 3 per triangle
        float bboxMin[3] = {0, 0, 0};
        float bboxMax[3] = {0, 0, 0};
        float ambient[3] = {0, 0, 0};   // Ka
        float diffuse[3] = {0, 0, 0};   // Kd
        float specular[3] = {0, 0, 0};  // Ks
        float opacity = 1.0f;           // d
        float shininess = 0.0f;         // Ns
        float reflection = 0.0f;        // first -t value of "refl"
        float usage[4] = {0, 0, 0, 0};  // 1.0 where the diffuse, specular, reflection, normal map loaded
        android::String8 diffusePath;
        android::String8 specularPath;
        android::String8 reflectionPath;
        android::String8 normalPath;
    };

    /// An unloaded model of package root (empty: modelPath is an OBJ file on disk) in folder modelPath
    /// (ending with "/").
    ObjModel(const android::String8& root, const android::String8& modelPath);

    /// The first call loads (loadObj) whatever the result; always 0.
    int initialize() override;
    /// 0, or -1 when the OBJ or the MTL text cannot be read.
    int loadObj();
    /// When loaded: the texture cache and the vertex buffer go to the deferred release; 0.
    int release() override;
    int beginDraw() override;
    AssetProgram::ProgramType getSubProgramType(unsigned int subMesh) override;
    int beginSubDraw(unsigned int subMesh, const android::sp<EglProgram>& program, AssetProgram::ProgramType type,
                     unsigned int textureUnit) override;
    void endSubDraw(unsigned int subMesh, const android::sp<EglProgram>& program,
                    AssetProgram::ProgramType type) override;
    void endDraw() override;

    const std::vector<MeshInfo>& meshes() const { return mMeshes; }
    const std::vector<float>& vertexData() const { return mVertexData; }

  protected:
    ~ObjModel() override;

  private:
    // Fills mesh's colours and maps from the material of the shape's first face (textures go into the
    // cache now); keeps the initial values when that face has no material.
    void applyMaterial(const std::vector<tinyobj::material_t>& materials, const tinyobj::shape_t& shape,
                       MeshInfo& mesh);
    // Appends the shape's triangles to mVertexData and counts them into mesh; a triangle with an index
    // outside the parser's arrays is skipped.
    void appendTriangles(const tinyobj::attrib_t& attrib, const tinyobj::shape_t& shape, MeshInfo& mesh);

    std::vector<MeshInfo> mMeshes;
    std::vector<float> mVertexData;
    android::sp<AssetMaterial> mMaterial;
    android::sp<EglBuffer> mVertexBuffer;
    bool mLoaded = false;
    GLint mMaxTextureUnits = 0;  // GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, read at the first sub-mesh draw
};
