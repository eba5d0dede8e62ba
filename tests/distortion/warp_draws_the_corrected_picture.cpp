// The distortion correction drawn for real: the warp and crop under each geometry type and profile, the
// centre pixel, the frame-counted easing of level and rotation, the MVP matrix, and release.
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "DistortionDraw.h"

namespace {

using distortiontest::DistortionDraw;
using distortiontest::warped;
using effecttest::matchesFormula;
using effecttest::Reference;
using effecttest::vec2;

// A centred face in the corner zone: level 0.7 and no tilt, so the quad is untilted.
constexpr const char* kCornerFace = "FA=1,PP=1,LE=-500,TO=400,RI=500,BO=-400";
constexpr float kCornerLevel = 0.7f;
// 160 x 120 is 4:3, not above 1.3333334: the narrow strength.
constexpr float kNarrowStrength = 1.2238373f;
// The warped coordinate may land a few hundredths of a texel from where the CPU puts it: in the
// gradient that is the neighbouring texel, up to 2 levels away; hard edges still show a misplaced warp.
constexpr int kTolerance = 3;

TEST_F(DistortionDraw, WarpMatchesItsFormulaUnderEachGeometryAndProfile) {
    const EglProgramManager::GeometryType types[] = {
        EglProgramManager::GEOMETRY_TYPE_FLIP, EglProgramManager::GEOMETRY_TYPE_NORMAL,
        EglProgramManager::GEOMETRY_TYPE_ROTATE_180, EglProgramManager::GEOMETRY_TYPE_MIRROR};
    for (const auto type : types) {
        for (int profile : {0, 1}) {
            DistortionCorrection& filter = load(447, effecttest::scene(), type);
            const std::string parameter = std::string(kCornerFace) + ",DT=" + std::to_string(profile);
            filter.setOption("parameter", parameter.c_str());
            const effecttest::Picture out = draw();
            EXPECT_TRUE(matchesFormula(
                out,
                [&](Reference& r, vec2 uv) {
                    return warped(r, mCamera, uv, kCornerLevel, kCornerLevel, kNarrowStrength, type, profile);
                },
                kTolerance, 0.7f))
                << "geometry " << type << " profile " << profile;
        }
    }
}

TEST_F(DistortionDraw, WithoutAFaceOnlyTheSmallestZoomRemains) {
    load(447, effecttest::scene());
    const effecttest::Picture out = draw();
    EXPECT_TRUE(matchesFormula(
        out,
        [&](Reference& r, vec2 uv) {
            return warped(r, mCamera, uv, 0.0f, 0.0f, kNarrowStrength, EglProgramManager::GEOMETRY_TYPE_NORMAL, 0);
        },
        kTolerance, 0.7f));
}

TEST_F(DistortionDraw, TheCentrePixelKeepsItsColour) {
    // An odd size puts one pixel exactly on the warp's centre, where atan(r) / r is 0 / 0.
    const effecttest::Rgba colour{90, 160, 210, 255};
    DistortionCorrection& filter = load(447, effecttest::solid(41, 31, colour));
    for (int profile : {0, 1}) {
        filter.setOption("parameter", (std::string(kCornerFace) + ",DT=" + std::to_string(profile)).c_str());
        const effecttest::Picture out = draw();
        EXPECT_EQ(colour, out.at(20, 15)) << "profile " << profile;
    }
}

TEST_F(DistortionDraw, LevelEasesBy007PerFrameUnlessImmediate) {
    DistortionCorrection& filter = load(447, effecttest::scene());
    filter.setOption("parameter", "FA=1,LE=500,TO=-100,RI=700,BO=100");  // target 0.64
    std::vector<float> levels;
    for (int frame = 0; frame < 10; ++frame) {
        draw();
        levels.push_back(filter.currentLevel());
    }
    const std::vector<float> expected = {0.07f, 0.14f, 0.21f, 0.28f, 0.35f, 0.42f, 0.49f, 0.56f, 0.64f, 0.64f};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(expected[i], levels[i], 1e-5f) << "frame " << i;

    filter.setOption("parameter", "FA=0");
    draw();
    EXPECT_NEAR(0.57f, filter.currentLevel(), 1e-5f);
    draw();
    EXPECT_NEAR(0.50f, filter.currentLevel(), 1e-5f);

    filter.setOption("parameter", "FA=1,PP=1,LE=500,TO=-100,RI=700,BO=100");
    draw();
    EXPECT_LT(0.1f, filter.targetLevel());
    EXPECT_EQ(filter.targetLevel(), filter.currentLevel());
}

TEST_F(DistortionDraw, RotationEasesBy018AndTheMatrixIsFrustumViewRotation) {
    DistortionCorrection& filter = load(447, effecttest::scene(), EglProgramManager::GEOMETRY_TYPE_FLIP);
    const float steps[] = {0.18f, 0.36f, 0.5f, 0.5f};
    for (float step : steps) {
        filter.calcPerspectiveDistortion(0.5f, -0.5f, 0.4f, *mManager);
        EXPECT_NEAR(step, filter.rotationX(), 1e-5f);
        EXPECT_NEAR(-step, filter.rotationY(), 1e-5f);
    }
    const auto expectMatrix = [&](float x, float y, const char* what) {
        const float f = 0.095f + 0.4f * 0.01f;
        const glm::mat4 projection = glm::frustum((f - 1.0f) - 0.02f * y, (1.0f - f) - 0.02f * y,
                                                  (f - 1.0f) + 0.02f * x, (1.0f - f) + 0.02f * x, 1.0f, 2.0f);
        const glm::mat4 view = glm::lookAt(glm::vec3(0, 0, 1.1f), glm::vec3(0), glm::vec3(0, 1, 0));
        glm::mat4 rotation = glm::rotate(glm::mat4(1.0f), glm::radians(x), glm::vec3(1, 0, 0));
        rotation = glm::rotate(rotation, glm::radians(y), glm::vec3(0, 1, 0));
        const glm::mat4 mvp = projection * view * rotation;
        for (int i = 0; i < 16; ++i) EXPECT_NEAR((&mvp[0][0])[i], filter.mvpMatrix()[i], 1e-5f) << what << " " << i;
    };
    expectMatrix(0.5f, -0.5f, "flip");
    // The upright camera turns both tilts round (the y tilt stays when pictures are saved flipped).
    mManager->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_NORMAL, 0);
    filter.calcPerspectiveDistortion(0.5f, -0.5f, 0.4f, *mManager);
    expectMatrix(-0.5f, 0.5f, "normal");
}

TEST_F(DistortionDraw, ReleasedFilterDrawsNothingAndReloads) {
    DistortionCorrection& filter = load(447, effecttest::scene());
    filter.setOption("parameter", kCornerFace);
    const effecttest::Picture first = draw();
    EXPECT_EQ(0, filter.releaseGL(*mManager));
    EXPECT_EQ(0, filter.onDrawFrame(*mManager));
    EXPECT_EQ(0, filter.releaseGL(*mManager));
    ASSERT_EQ(0, filter.loadPartialShader(*mManager));
    EXPECT_EQ(first.pixels, draw().pixels);
}

}  // namespace
