// What the glTF drawing tests share: a target whose projection maps model units to pixels, the caller's
// GL state as the avatar component leaves it, and checks of a drawn triangle against its corners.
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "GltfBuilder.h"
#include "egl/GlTestSupport.h"
#include "model/program/AssetProgram.h"

namespace gltftest {

using gltest::Picture;
using gltest::Rgba;

constexpr int kSize = 64;

// Signed area test: where a pixel centre lies against triangle abc, with a margin in pixels.
enum class Side { Inside, Outside, Edge };
inline Side sideOf(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c, float margin = 1.0f) {
    auto edge = [](glm::vec2 p, glm::vec2 a, glm::vec2 b) {
        const glm::vec2 d = b - a;
        return (d.x * (p.y - a.y) - d.y * (p.x - a.x)) / glm::length(d);
    };
    const float e[3] = {edge(p, a, b), edge(p, b, c), edge(p, c, a)};
    const float sign = edge(c, a, b) > 0 ? 1.0f : -1.0f;
    float inner = 1e9f;
    for (float v : e) inner = std::min(inner, v * sign);
    if (inner > margin) return Side::Inside;
    if (inner < -margin) return Side::Outside;
    return Side::Edge;
}

inline bool near(Rgba got, Rgba want, int tolerance = 2) {
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance;
}

// Every pixel inside abc shows inside, every pixel outside shows outside (edges are skipped).
inline ::testing::AssertionResult triangleAt(const Picture& p, glm::vec2 a, glm::vec2 b, glm::vec2 c, Rgba inside,
                                             Rgba outside) {
    int bad = 0;
    int checkedInside = 0;
    std::string report;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const Side side = sideOf(glm::vec2(x + 0.5f, y + 0.5f), a, b, c);
            if (side == Side::Edge) continue;
            const Rgba want = side == Side::Inside ? inside : outside;
            checkedInside += side == Side::Inside;
            if (!near(p.at(x, y), want) && ++bad <= 4)
                report += " (" + str(x) + "," + str(y) + ") " + ::testing::PrintToString(p.at(x, y));
        }
    }
    if (checkedInside < 20) return ::testing::AssertionFailure() << "triangle too small to check";
    if (bad) return ::testing::AssertionFailure() << bad << " pixels differ:" << report;
    return ::testing::AssertionSuccess();
}

/// A 64 x 64 target with depth whose projection maps model units to pixels, the skinned-mesh program (or
/// another of the cache) bound as the avatar component binds its own, and the models a test loads.
class GltfDraw : public gltest::GlTest {
  protected:
    virtual AssetProgram::ProgramType programType() const { return AssetProgram::PROGRAM_TYPE_SKINNED_MODEL; }
    void SetUp() override {
        gltest::GlTest::SetUp();
        mPrograms = new AssetProgram();
        mPrograms->initialize();
        mProgram = mPrograms->getProgram(programType());
        ASSERT_NE(nullptr, mProgram.get());
        mTarget = EglImage::create(EglImage::IMAGE_TYPE_FRAMEBUFFER_DEPTH, kSize, kSize, kPxFourccRGBA,
                                   GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
        ASSERT_EQ(0, mTarget->initialize());
    }
    void TearDown() override {
        vexhost::setManualClock(false);
        for (auto& model : mModels) model->release();
        mModels.clear();
        if (mProgram != nullptr) mProgram->release();
        if (mTarget != nullptr) mTarget->release();
        gltest::GlTest::TearDown();
    }

    android::sp<glTFModel> load(const DiskPackage& pkg, const std::string& json,
                                IModel::ModelType type = IModel::MODEL_TYPE_CHARACTER) {
        pkg.writeModel(json);
        android::sp<glTFModel> model = gltftest::modelOf(pkg, type);
        EXPECT_EQ(0, model->initialize());
        mModels.push_back(model);
        return model;
    }

    /// Clears the target, sets the caller's state (program bound, blending on, depth test LEQUAL) and
    /// draws each model with the model matrix.
    void begin() {
        mTarget->bindFrameBuffer();
        glViewport(0, 0, kSize, kSize);
        glClearColor(0, 0, 0, 0);
        glClearDepthf(1.0f);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        mProgram->bindProgram();
    }
    void drawModel(glTFModel& model, const glm::mat4& matrix = glm::mat4(1.0f)) {
        const glm::mat4 viewProjection = glm::ortho(0.0f, float(kSize), 0.0f, float(kSize), -10.0f, 10.0f);
        model.onDrawFrame(mProgram, 2, viewProjection, matrix);
    }
    Picture end(const char* png) {
        Picture p = readBack(mTarget);
        mTarget->unbindFrameBuffer();
        glDisable(GL_DEPTH_TEST);
        gltest::writePng(p, (std::filesystem::current_path() / png).string());
        return p;
    }

    android::sp<AssetProgram> mPrograms;
    android::sp<EglProgram> mProgram;
    android::sp<EglImage> mTarget;
    std::vector<android::sp<glTFModel>> mModels;
};

constexpr Rgba kClear{0, 0, 0, 0};

inline std::string colourMaterial(float r, float g, float b, float a, const std::string& extra = "") {
    return "{\"pbrMetallicRoughness\":{\"baseColorFactor\":[" + std::to_string(r) + "," + std::to_string(g) + "," +
           std::to_string(b) + "," + std::to_string(a) + "]}" + extra + "}";
}

/// An "animations" member: the track "idle" translating node by the values of accessor moves at the key
/// times of accessor times.
inline std::string idleTranslation(int node, int times, int moves) {
    return "\"animations\":[{\"name\":\"idle\",\"samplers\":[{\"input\":" + str(times) + ",\"output\":" + str(moves) +
           "}],\"channels\":[{\"sampler\":0,\"target\":{\"node\":" + str(node) + ",\"path\":\"translation\"}}]}]";
}

/// The same with keys of its own: node slides distance along x from 0 s to 2 s.
inline std::string idleSlide(GltfBuilder& b, int node, float distance) {
    const int times = b.floats({0, 2}, "SCALAR");
    const int moves = b.floats({0, 0, 0, distance, 0, 0}, "VEC3");
    return idleTranslation(node, times, moves);
}

/// The members of a skinned green triangle, corners (8, 8), (24, 8), (8, 24) weighted to joint slot 0,
/// slot 1 and half of each. Node 0 of nodes holds the mesh and skin 0, roots are the scene's nodes and
/// joints the skin's; node moved slides 20 along x over two seconds.
inline std::string skinnedTriangle(GltfBuilder& b, const std::string& nodes, const std::string& roots,
                                   const std::string& joints, int moved) {
    const int position = b.floats({8, 8, 0, 24, 8, 0, 8, 24, 0}, "VEC3");
    const int jointSlots = b.ubytes({0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0}, "VEC4");
    const int weights = b.floats({1, 0, 0, 0, 1, 0, 0, 0, 0.5f, 0.5f, 0, 0}, "VEC4");
    const std::string track = idleSlide(b, moved, 20);
    return "\"scenes\":[{\"nodes\":" + roots + "}],\"nodes\":[" + nodes + "],\"skins\":[{\"joints\":" + joints +
           "}],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":" + str(position) +
           ",\"JOINTS_0\":" + str(jointSlots) + ",\"WEIGHTS_0\":" + str(weights) +
           "},\"material\":0}]}],\"materials\":[" + colourMaterial(0, 1, 0, 1) + "]," + track;
}

}  // namespace gltftest
