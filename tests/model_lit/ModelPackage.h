// Small builders for the 3D model tests: a package on disk (registered without an asset manager, so its
// files live in "<root>/assets/...") holding OBJ model folders, and an OBJ/MTL text builder of squares
// that also gives the triangles the model draws, for the lit formula.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "LitReference.h"
#include "egl/GlTestSupport.h"
#include "platform/asset/AssetHelper.h"

namespace litmodel {

using glm::vec2;
using glm::vec3;

/// The sticker folder inside the package.
constexpr const char* kSticker = "sticker";

class ModelPackage {
  public:
    ModelPackage() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexlo-modellit-XXXXXX").string();
        mRoot = mkdtemp(pattern.data()) ? pattern : std::string();
        AssetHelper::getInstance()->putAssetManager(mRoot.c_str(), nullptr);
    }
    ~ModelPackage() {
        std::error_code ec;
        if (!mRoot.empty()) std::filesystem::remove_all(mRoot, ec);
    }
    const char* name() const { return mRoot.c_str(); }
    /// "<sticker>/3D_model_<index>/<file>" inside the package's assets.
    std::filesystem::path modelFile(int index, const std::string& file) const {
        const std::filesystem::path dir =
            std::filesystem::path(mRoot) / "assets" / kSticker / ("3D_model_" + std::to_string(index));
        std::filesystem::create_directories(dir);
        return dir / file;
    }
    void writeText(int index, const std::string& file, const std::string& text) const {
        std::ofstream(modelFile(index, file)) << text;
    }
    void writePicture(int index, const std::string& file, const gltest::Picture& picture) const {
        ASSERT_TRUE(gltest::writePng(picture, modelFile(index, file).string()));
    }

  private:
    std::string mRoot;
};

/// One MTL material.
struct Material {
    std::string name;
    vec3 ambient{0.0f}, diffuse{0.0f}, specular{0.0f};
    float shininess = 0.0f;
    float opacity = 1.0f;
    std::string diffuseMap, specularMap, reflectionMap, normalMap;
    float reflection = 0.0f;  // -t of "refl"
};

/// OBJ and MTL texts of squares, one shape each; triangles() are the vertices the model draws.
class ObjBuilder {
  public:
    void material(const Material& m) {
        std::ostringstream out;
        out << "newmtl " << m.name << "\n"
            << "Ka " << m.ambient.x << " " << m.ambient.y << " " << m.ambient.z << "\n"
            << "Kd " << m.diffuse.x << " " << m.diffuse.y << " " << m.diffuse.z << "\n"
            << "Ks " << m.specular.x << " " << m.specular.y << " " << m.specular.z << "\n"
            << "Ns " << m.shininess << "\n"
            << "d " << m.opacity << "\n";
        if (!m.diffuseMap.empty()) out << "map_Kd " << m.diffuseMap << "\n";
        if (!m.specularMap.empty()) out << "map_Ks " << m.specularMap << "\n";
        // -t takes up to three values: all three given, so that the file name is not read as one.
        if (!m.reflectionMap.empty()) {
            out << "refl -t " << m.reflection << " " << m.reflection << " " << m.reflection << " " << m.reflectionMap
                << "\n";
        }
        if (!m.normalMap.empty()) out << "bump " << m.normalMap << "\n";
        mMtl += out.str();
    }
    /// A square of half side `half` around centre at height z, facing +z; counter-clockwise seen from +z
    /// unless clockwise. Two triangles (0, 1, 2) and (0, 2, 3) of its corners.
    void square(const std::string& material, vec2 centre, float half, float z, bool clockwise = false) {
        vec3 corners[4] = {{centre.x - half, centre.y - half, z},
                           {centre.x + half, centre.y - half, z},
                           {centre.x + half, centre.y + half, z},
                           {centre.x - half, centre.y + half, z}};
        const vec2 uv[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        if (clockwise) std::swap(corners[1], corners[3]);
        std::ostringstream out;
        out << "o shape" << mShapes++ << "\n";
        for (const vec3& c : corners) out << "v " << c.x << " " << c.y << " " << c.z << "\n";
        for (const vec2& t : uv) out << "vt " << t.x << " " << t.y << "\n";
        out << "vn 0 0 1\n";
        if (!material.empty()) out << "usemtl " << material << "\n";
        const int v = mVertices + 1;
        const int n = mShapes;  // one normal per shape
        auto corner = [&](int i) {
            return std::to_string(v + i) + "/" + std::to_string(v + i) + "/" + std::to_string(n);
        };
        out << "f " << corner(0) << " " << corner(1) << " " << corner(2) << "\n";
        out << "f " << corner(0) << " " << corner(2) << " " << corner(3) << "\n";
        mVertices += 4;
        mObj += out.str();
        for (int i : {0, 1, 2, 0, 2, 3}) {
            const vec2 t = clockwise && (i == 1 || i == 3) ? uv[4 - i] : uv[i];
            mTriangles.push_back(litref::Vertex{corners[i], {0.0f, 0.0f, 1.0f}, {t.x, 1.0f - t.y}, {1.0f, 0.0f, 0.0f}});
        }
    }
    std::string obj() const { return "mtllib model.mtl\n" + mObj; }
    const std::string& mtl() const { return mMtl; }
    const std::vector<litref::Vertex>& triangles() const { return mTriangles; }

  private:
    std::string mObj;
    std::string mMtl;
    int mVertices = 0;
    int mShapes = 0;
    std::vector<litref::Vertex> mTriangles;
};

}  // namespace litmodel
