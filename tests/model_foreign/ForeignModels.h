// What the tests of models that nobody here wrote share: the sample models of Debian's
// assimp-testmodels, copied into a package on disk in the layout the engine reads (an OBJ folder
// "3D_model_<n>/" with "model.obj", "model.mtl" and its textures; a glTF folder "3D_character_<n>/" with
// "model.gltf" and the files beside it), a GL context with a program manager and the model programs, one
// draw of a loaded model into a frame buffer fitted to its bounds, and the table of outcomes that the
// tests print.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <GLES3/gl3.h>
#include <android/log.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "egl/DeferredRelease.h"
#include "egl/EglProgramManager.h"
#include "egl/GlTestSupport.h"
#include "model/gltf/glTFModel.h"
#include "model/obj/ObjModel.h"
#include "model/program/AssetProgram.h"
#include "platform/asset/AssetHelper.h"

namespace foreign {

namespace fs = std::filesystem;

/// Where Debian's assimp-testmodels puts its models.
inline fs::path modelsRoot() {
    return fs::path(VEX_FOREIGN_MODELS_DIR);
}

/// Every file under folder (recursively) with the extension (lower case, with the dot), sorted.
inline std::vector<fs::path> filesWithExtension(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext == extension) out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

/// Whether a sample file is one of the deliberately broken ones: its folder or file name says so.
inline bool namedMalformed(const fs::path& file) {
    static const char* const kBroken[] = {"invalid",   "malformed", "incorrect",     "outofrange", "missingbin",
                                          "recursive", "crash",     "schemafailure", "wrongtype",  "bad"};
    std::string name = fs::relative(file, modelsRoot()).string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::any_of(std::begin(kBroken), std::end(kBroken),
                       [&](const char* word) { return name.find(word) != std::string::npos; });
}

inline std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The MTL file of an OBJ sample: the file its "mtllib" names when that exists beside it, else the
/// ".mtl" of the same name; empty when it has none.
inline fs::path mtlOf(const fs::path& obj) {
    std::istringstream text(readText(obj));
    for (std::string line; std::getline(text, line);) {
        if (line.rfind("mtllib", 0) != 0) continue;
        std::string name = line.substr(6);
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t\r") + 1);
        if (!name.empty() && fs::is_regular_file(obj.parent_path() / name)) return obj.parent_path() / name;
    }
    fs::path same = obj;
    same.replace_extension(".mtl");
    return fs::is_regular_file(same) ? same : fs::path();
}

/// A package registered under its own temporary folder name, without an asset manager: files live in
/// "<root>/assets/<path>".
class DiskPackage {
  public:
    DiskPackage() {
        std::string pattern = (fs::temp_directory_path() / "vexlo-foreign-XXXXXX").string();
        mRoot = mkdtemp(pattern.data()) ? pattern : std::string();
        AssetHelper::getInstance()->putAssetManager(mRoot.c_str(), nullptr);
    }
    ~DiskPackage() {
        std::error_code ec;
        if (!mRoot.empty()) fs::remove_all(mRoot, ec);
    }
    DiskPackage(const DiskPackage&) = delete;
    DiskPackage& operator=(const DiskPackage&) = delete;

    const char* name() const { return mRoot.c_str(); }

    /// Makes the model folder "sample/<folder>/" of an OBJ sample: model.obj, model.mtl (the sample's own,
    /// mtl when it has none and mtl is given, else none) and the pictures beside the sample. Returns the
    /// folder's path inside the package.
    std::string addObj(const fs::path& obj, int n, const char* mtl = nullptr) const {
        const std::string folder = "sample/3D_model_" + std::to_string(n) + "/";
        const fs::path dir = fs::path(mRoot) / "assets" / folder;
        fs::create_directories(dir);
        fs::copy_file(obj, dir / "model.obj", fs::copy_options::overwrite_existing);
        const fs::path own = mtlOf(obj);
        if (!own.empty()) {
            fs::copy_file(own, dir / "model.mtl", fs::copy_options::overwrite_existing);
        } else if (mtl != nullptr) {
            std::ofstream(dir / "model.mtl", std::ios::binary) << mtl;
        }
        copyPictures(obj.parent_path(), dir);
        return folder;
    }

    /// Makes the model folder "sample/<folder>/" of a glTF sample: every file beside it, and the sample
    /// itself as model.gltf.
    std::string addGltf(const fs::path& gltf, int n) const {
        const std::string folder = "sample/3D_character_" + std::to_string(n) + "/";
        const fs::path dir = fs::path(mRoot) / "assets" / folder;
        fs::create_directories(dir);
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(gltf.parent_path(), ec)) {
            if (e.is_regular_file() && e.path().extension() != ".gltf")
                fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing, ec);
        }
        fs::copy_file(gltf, dir / "model.gltf", fs::copy_options::overwrite_existing);
        return folder;
    }

  private:
    static void copyPictures(const fs::path& from, const fs::path& to) {
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(from, ec)) {
            const std::string ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".jpg" || ext == ".png" || ext == ".JPG" || ext == ".PNG"))
                fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing, ec);
        }
    }

    std::string mRoot;
};

/// What became of one sample.
struct Outcome {
    explicit Outcome(std::string name) : sample(std::move(name)) {}
    std::string sample;  // relative to the models folder
    bool loaded = false;
    std::string why;  // the engine's log line when refused; what was drawn when loaded
    long drawnPixels = 0;
};

/// Prints the outcomes as a table with the counts of loaded and refused samples.
inline void report(const char* title, const std::vector<Outcome>& outcomes) {
    int loaded = 0;
    std::printf("%s\n", title);
    for (const Outcome& o : outcomes) {
        if (o.loaded) ++loaded;
        std::printf("  %-78s %-8s %s\n", o.sample.c_str(), o.loaded ? "loaded" : "refused", o.why.c_str());
    }
    std::printf("  %d loaded, %d refused\n", loaded, static_cast<int>(outcomes.size()) - loaded);
    std::fflush(stdout);
}

/// A log text on one line, cut to a table cell.
inline std::string cell(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    text.erase(text.find_last_not_of(' ') + 1);
    return text.substr(0, 160);
}

/// The first captured line of warning or error priority; empty without one.
inline std::string warningFrom(const vexhost::LogCapture& log) {
    for (const vexhost::LogEntry& e : log.entries()) {
        if (e.priority >= ANDROID_LOG_WARN) return cell(e.text);
    }
    return std::string();
}

/// Why a model was refused: its first warning or error, else its last line about a failed load, else
/// its last line; empty without lines.
inline std::string reasonFrom(const vexhost::LogCapture& log) {
    const std::string warning = warningFrom(log);
    if (!warning.empty()) return warning;
    const std::vector<vexhost::LogEntry> entries = log.entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->text.find("fail") != std::string::npos) return cell(it->text);
    }
    return entries.empty() ? std::string() : cell(entries.back().text);
}

/// A current context with a program manager, the model programs and a frame buffer of kSize x kSize.
class ForeignModelTest : public gltest::GlTest {
  protected:
    static constexpr int kSize = 128;

    void SetUp() override {
        gltest::GlTest::SetUp();
        ASSERT_TRUE(fs::is_directory(modelsRoot())) << "the package assimp-testmodels is not installed";
        mManager = EglProgramManager::create(0);
        ASSERT_EQ(0, mManager->setPreviewGeometry(kSize, kSize, EglProgramManager::DRAW_TYPE_PREVIEW));
        ASSERT_EQ(0, mManager->setCameraGeometry(kSize, kSize, 0, 0));
        ASSERT_EQ(0, mManager->initialize(EglProgramManager::CAMERA_MODE_SINGLE, false));
        mRelease.attach(*mManager);
        mPrograms = new AssetProgram();
        mPrograms->initialize();
        mTarget = makeTarget(kSize, kSize);
    }
    void TearDown() override {
        if (mTarget != nullptr) mTarget->release();
        if (mManager != nullptr) {
            if (mPrograms != nullptr) mPrograms->release(*mManager);
            flush();
            mManager->release();
        }
        mManager = nullptr;
        gltest::GlTest::TearDown();
    }
    /// Runs the manager's deferred release, as the render thread's next draw would.
    void flush() { flushRelease(*mManager); }

    /// A projection that shows the box lo..hi whole, looking along its thinnest axis (a flat model is
    /// seen face on).
    static glm::mat4 fit(glm::vec3 lo, glm::vec3 hi) {
        if (!(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z)) {
            lo = glm::vec3(-1.0f);
            hi = glm::vec3(1.0f);
        }
        const glm::vec3 centre = 0.5f * (lo + hi);
        const glm::vec3 size = hi - lo;
        const float half = std::max(0.5f * std::max({size.x, size.y, size.z}), 1e-3f) * 1.1f;
        glm::mat4 turn(1.0f);
        if (size.x < size.y && size.x < size.z) {
            turn = glm::rotate(turn, glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        } else if (size.y < size.z) {
            turn = glm::rotate(turn, glm::radians(90.0f), glm::vec3(1.0f, 0.0f, 0.0f));
        }
        return glm::ortho(-half, half, -half, half, -half, half) * turn * glm::translate(glm::mat4(1.0f), -centre);
    }

    /// Clears the target to grey, runs draw, and counts the pixels that are no longer grey; fails the test
    /// on a GL error.
    template <typename Draw>
    long drawAndCount(const std::string& sample, Draw draw) {
        while (glGetError() != GL_NO_ERROR) {
        }
        mTarget->bindFrameBuffer();
        glViewport(0, 0, kSize, kSize);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_BLEND);
        draw();
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError()) << sample;
        const gltest::Picture p = readBack(mTarget);
        mTarget->unbindFrameBuffer();
        long drawn = 0;
        for (const gltest::Rgba& c : p.pixels) {
            if (std::abs(c.r - 128) > 2 || std::abs(c.g - 128) > 2 || std::abs(c.b - 128) > 2) ++drawn;
        }
        return drawn;
    }

    /// Draws every sub-mesh of an OBJ model once with the program type it picks, fitted to its vertices,
    /// never clipped; the pixels drawn.
    long drawObj(const std::string& sample, const android::sp<ObjModel>& model) {
        const std::vector<float>& data = model->vertexData();
        glm::vec3 lo(1e30f), hi(-1e30f);
        for (size_t k = 0; k + ObjModel::kVertexFloats <= data.size(); k += ObjModel::kVertexFloats) {
            const glm::vec3 p(data[k], data[k + 1], data[k + 2]);
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        const glm::mat4 mvp = fit(lo, hi);
        const glm::mat4 identity(1.0f);
        return drawAndCount(sample, [&] {
            const int n = model->beginDraw();
            for (int i = 0; i < n; ++i) {
                const AssetProgram::ProgramType type = model->getSubProgramType(static_cast<unsigned>(i));
                android::sp<EglProgram> program = mPrograms->getProgram(type);
                ASSERT_NE(nullptr, program.get()) << "program " << type;
                model->beginSubDraw(static_cast<unsigned>(i), program, type, 2);
                program->setUniformMatrixfv("u_MVPMatrix", 4, 1, glm::value_ptr(mvp));
                program->setUniformMatrixfv("u_MMatrix", 4, 1, glm::value_ptr(identity));
                program->setUniformMatrixfv("u_ClipMatrix", 4, 1, glm::value_ptr(identity));
                program->setUniformMatrixfv("u_ReflMatrix", 4, 1, glm::value_ptr(identity));
                program->setUniformMatrixfv("u_NormalMatrix", 4, 1, glm::value_ptr(identity));
                const float noClip[4] = {0.0f, 0.0f, 0.0f, 2.0f};  // clip value 2: never behind the plane
                program->setUniformfv("u_clip_factor", 4, 1, noClip);
                const float light[3] = {0.0f, 0.0f, 1000.0f};
                program->setUniformfv("u_light_pos", 3, 1, light);
                program->setUniformfv("u_view_pos", 3, 1, light);
                model->endSubDraw(static_cast<unsigned>(i), program, type);
            }
            model->endDraw();
        });
    }

    /// Draws a glTF model once with the avatar program, fitted to the bounds of its position accessors
    /// placed by their nodes' rest matrices; the pixels drawn.
    long drawGltf(const std::string& sample, const android::sp<glTFModel>& model) {
        const tinygltf::Model& document = model->document();
        glm::vec3 lo(1e30f), hi(-1e30f);
        for (const auto& entry : model->nodes()) {
            const ModelNode& node = entry.second;
            if (node.mesh < 0 || node.mesh >= static_cast<int>(document.meshes.size())) continue;
            for (const tinygltf::Primitive& primitive : document.meshes[static_cast<size_t>(node.mesh)].primitives) {
                const auto it = primitive.attributes.find("POSITION");
                if (it == primitive.attributes.end() || it->second < 0 ||
                    it->second >= static_cast<int>(document.accessors.size()))
                    continue;
                const tinygltf::Accessor& a = document.accessors[static_cast<size_t>(it->second)];
                if (a.minValues.size() < 3 || a.maxValues.size() < 3) continue;
                for (int corner = 0; corner < 8; ++corner) {
                    const glm::vec4 p(corner & 1 ? a.maxValues[0] : a.minValues[0],
                                      corner & 2 ? a.maxValues[1] : a.minValues[1],
                                      corner & 4 ? a.maxValues[2] : a.minValues[2], 1.0);
                    const glm::vec3 q(node.globalMatrix * p);
                    lo = glm::min(lo, q);
                    hi = glm::max(hi, q);
                }
            }
        }
        const glm::mat4 viewProjection = fit(lo, hi);
        return drawAndCount(sample, [&] {
            android::sp<EglProgram> program = mPrograms->getProgram(AssetProgram::PROGRAM_TYPE_AVATAR_PBR);
            ASSERT_NE(nullptr, program.get()) << "program 111";
            program->bindProgram();
            const float lights[9] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f};
            program->setUniformfv("u_light_pos", 3, 3, lights);
            const float intensities[5] = {1.0f, 0.5f, 0.5f, 0.0f, 0.0f};
            program->setUniformfv("u_light_intensity", 1, 5, intensities);
            const float viewSize[2] = {static_cast<float>(kSize), static_cast<float>(kSize)};
            program->setUniformfv("u_viewSize", 2, 1, viewSize);
            // The two cube maps need units of their own (a 2D and a cube sampler on one unit fail the
            // draw); the mask and the look-up table stay empty, as without lighting maps.
            program->setUniformi("faceSampler", 2);
            program->setUniformi("irradianceIBLSampler", 3);
            program->setUniformi("specularIBLSampler", 4);
            program->setUniformi("brdfLUTSampler", 5);
            model->onDrawFrame(program, 6, viewProjection, glm::mat4(1.0f));
            program->unbindProgram();
        });
    }

    android::sp<EglProgramManager> mManager;
    DeferredRelease mRelease;
    android::sp<AssetProgram> mPrograms;
    android::sp<EglImage> mTarget;
};

}  // namespace foreign
