// What the OBJ model tests share: a package folder on disk registered without an asset manager (files in
// "<root>/assets/<path>"), small builders of OBJ and MTL texts, a GL context with a program manager whose
// deferred release a flush runs, and a small program builder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <GLES2/gl2.h>
#include <GLES3/gl31.h>
#include <gtest/gtest.h>

#include "egl/DeferredRelease.h"
#include "egl/EglProgram.h"
#include "egl/EglProgramManager.h"
#include "egl/GlTestSupport.h"
#include "model/obj/ObjModel.h"
#include "platform/asset/AssetHelper.h"

namespace objtest {

using gltest::Picture;
using gltest::Rgba;

/// A package registered under its own temporary folder name, without an asset manager.
class ModelPackage {
  public:
    ModelPackage() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexlo-objmodel-XXXXXX").string();
        mRoot = mkdtemp(pattern.data()) ? pattern : std::string();
        AssetHelper::getInstance()->putAssetManager(mRoot.c_str(), nullptr);
    }
    ~ModelPackage() {
        std::error_code ec;
        if (!mRoot.empty()) std::filesystem::remove_all(mRoot, ec);
    }
    ModelPackage(const ModelPackage&) = delete;
    ModelPackage& operator=(const ModelPackage&) = delete;

    const char* name() const { return mRoot.c_str(); }
    std::filesystem::path assets() const { return std::filesystem::path(mRoot) / "assets"; }

    /// Writes text as the asset file (folders are made).
    void write(const std::string& file, const std::string& text) const {
        const std::filesystem::path path = assets() / file;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    /// Writes a solid width x height PNG as the asset file.
    void writePng(const std::string& file, int width, int height, Rgba colour = gltest::kWhite) const {
        writePngAt(assets() / file, width, height, colour);
    }
    static void writePngAt(const std::filesystem::path& path, int width, int height, Rgba colour) {
        std::filesystem::create_directories(path.parent_path());
        const Picture p{width, height, std::vector<Rgba>(static_cast<size_t>(width) * height, colour)};
        ASSERT_TRUE(gltest::writePng(p, path.string()));
    }
    /// Writes "<folder>/model.obj" and, unless mtl is null, "<folder>/model.mtl".
    void writeModel(const std::string& folder, const std::string& obj, const char* mtl) const {
        write(folder + "/model.obj", obj);
        if (mtl != nullptr) write(folder + "/model.mtl", mtl);
    }

  private:
    std::string mRoot;
};

/// An OBJ text built line by line.
class ObjText {
  public:
    ObjText& line(const std::string& text) {
        mText += text + "\n";
        return *this;
    }
    ObjText& mtllib() { return line("mtllib model.mtl"); }
    ObjText& v(float x, float y, float z) { return line("v " + num(x) + " " + num(y) + " " + num(z)); }
    ObjText& vt(float u, float v) { return line("vt " + num(u) + " " + num(v)); }
    ObjText& vn(float x, float y, float z) { return line("vn " + num(x) + " " + num(y) + " " + num(z)); }
    ObjText& f(const std::string& corners) { return line("f " + corners); }
    const std::string& str() const { return mText; }
    operator std::string() const { return mText; }

  private:
    static std::string num(float value) { return std::to_string(value); }
    std::string mText;
};

/// The model of folder "<folder>/" in package, loaded, with its GL objects going to release.
inline android::sp<ObjModel> loadModel(const ModelPackage& package, const std::string& folder,
                                       const DeferredRelease* release = nullptr) {
    android::sp<ObjModel> model =
        new ObjModel(android::String8(package.name()), android::String8((folder + "/").c_str()));
    if (release != nullptr) model->attachRelease(*release);
    model->initialize();
    return model;
}

/// One vertex record of a model's CPU copy.
struct Vertex {
    float position[3];
    float normal[3];
    float texcoord[2];
    float tangent[3];
};

inline Vertex vertexAt(const ObjModel& model, size_t k) {
    Vertex out{};
    const float* p = model.vertexData().data() + k * ObjModel::kVertexFloats;
    std::copy(p, p + 3, out.position);
    std::copy(p + 3, p + 6, out.normal);
    std::copy(p + 6, p + 8, out.texcoord);
    std::copy(p + 8, p + 11, out.tangent);
    return out;
}

/// Builds and links a program from sources and indexes the names (attributes first, then uniforms); null
/// when it does not build.
inline android::sp<EglProgram> buildProgram(const char* vertex, const char* fragment,
                                            std::initializer_list<const char*> attributes,
                                            std::initializer_list<const char*> uniforms) {
    android::sp<EglProgram> program = EglProgram::create(0);
    if (program->initialize(false) != 0) return nullptr;
    const GLuint vs = program->loadShader(GL_VERTEX_SHADER, vertex);
    if (vs == 0 || program->bindVertexShader(vs, false) != 0) return nullptr;
    const GLuint fs = program->loadShader(GL_FRAGMENT_SHADER, fragment);
    if (fs == 0 || program->bindFragmentShader(fs, true) != 0) return nullptr;
    program->bindProgram();
    for (const char* name : attributes) program->addNameIndexer(name, EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC3);
    for (const char* name : uniforms) program->addNameIndexer(name, EglProgram::INDEXER_UNIFORM, GL_FLOAT);
    program->unbindProgram();
    return program;
}

/// A current context with a program manager for a preview of 64 x 64; flush() runs the manager's
/// deferred release as the render thread's next draw would.
class ObjGlTest : public gltest::GlTest {
  protected:
    static constexpr int kSize = 64;

    void SetUp() override {
        gltest::GlTest::SetUp();
        mManager = EglProgramManager::create(0);
        ASSERT_EQ(0, mManager->setPreviewGeometry(kSize, kSize, EglProgramManager::DRAW_TYPE_PREVIEW));
        ASSERT_EQ(0, mManager->setCameraGeometry(kSize, kSize, 0, 0));
        ASSERT_EQ(0, mManager->initialize(EglProgramManager::CAMERA_MODE_SINGLE, false));
        mRelease.attach(*mManager);
    }
    void TearDown() override {
        if (mManager != nullptr) {
            flush();
            mManager->release();
        }
        mManager = nullptr;
        gltest::GlTest::TearDown();
    }
    void flush() { flushRelease(*mManager); }
    static GLint boundArrayBuffer() {
        GLint buffer = 0;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
        return buffer;
    }
    /// The 2D texture bound on unit, and its level-0 width.
    static GLint textureOnUnit(int unit, GLint* width = nullptr) {
        GLint texture = 0;
        glActiveTexture(GL_TEXTURE0 + unit);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        if (width != nullptr) glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, width);
        glActiveTexture(GL_TEXTURE0);
        return texture;
    }

    android::sp<EglProgramManager> mManager;
    DeferredRelease mRelease;
};

}  // namespace objtest
