// A manager that draws the distortion correction over a camera picture into frame buffers of the
// camera's size, and the warp's formula evaluated on the CPU for an untilted quad.
#pragma once
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "filter/distortion/DistortionCorrection.h"

namespace distortiontest {

using effecttest::Picture;
using effecttest::Reference;
using effecttest::vec2;
using effecttest::vec4;

/// How far, in camera texels, the GPU's warped coordinate may lie from the CPU's.
constexpr float kWarpMargin = 0.1f;

/// The expected colour at output coordinate uv of camera drawn with an untilted quad: target level
/// (for the zoom), eased level and strength k (for the crop and warp), geometry type and profile.
inline vec4 warped(Reference& reference, const Picture& camera, vec2 uv, float target, float current, float k,
                   EglProgramManager::GeometryType type, int profile) {
    const float f = 0.095f + target * 0.01f;
    const float reach = 1.1f * (1.0f - f);  // the quad's half-size seen at the viewport's edge
    const vec2 quad = (uv * 2.0f - 1.0f) * reach;
    const vec2 s = (quad + 1.0f) * 0.5f;
    const float* table = EglProgramManager::getGeometryTable(type);
    const float lo = 0.07f * current;
    auto corner = [&](int i) {
        return vec2(table[2 * i] == 0.0f ? lo : 1.0f - lo, table[2 * i + 1] == 0.0f ? lo : 1.0f - lo);
    };
    vec2 t = glm::mix(glm::mix(corner(0), corner(1), s.x), glm::mix(corner(2), corner(3), s.x), s.y);
    const float distortion = current * k;
    if (distortion != 0.0f) {
        const float ratio = static_cast<float>(camera.width) / static_cast<float>(camera.height);
        const float w = (t.x - 0.5f) * ratio;
        const float h = t.y - 0.5f;
        const float radius = std::sqrt(w * w + h * h) * distortion;
        float theta = 1.0f;
        if (radius > 1.0e-6f) theta = profile == 0 ? std::atan(radius) / radius : std::tan(radius) / radius;
        t = vec2(0.5f) + (2.0f - theta) * (t - vec2(0.5f));
    }
    // The GPU's warp may differ from this one by a small fraction of a texel: where that reaches another
    // texel of a different colour, the pixel is not compared.
    const vec4 colour = reference.nearest(camera, t);
    const vec2 texel(kWarpMargin / static_cast<float>(camera.width), kWarpMargin / static_cast<float>(camera.height));
    for (const vec2 offset : {vec2(texel.x, 0.0f), vec2(-texel.x, 0.0f), vec2(0.0f, texel.y), vec2(0.0f, -texel.y)}) {
        Reference near;
        const vec4 d = glm::abs(near.nearest(camera, t + offset) - colour);
        if (glm::max(glm::max(d.r, d.g), d.b) > 3.5f / 255.0f) reference.less(0.0f, 0.0f);
    }
    return vec4(glm::vec3(colour), 1.0f);
}

class DistortionDraw : public gltest::GlTest {
  protected:
    void TearDown() override {
        unload();
        gltest::GlTest::TearDown();
    }

    DistortionCorrection& load(int filterType, const Picture& camera,
                               EglProgramManager::GeometryType type = EglProgramManager::GEOMETRY_TYPE_NORMAL) {
        unload();
        mFilter = std::make_unique<DistortionCorrection>(filterType);
        mCamera = camera;
        makeCamera(camera);
        mManager = EglProgramManager::create(0);
        mManager->setCameraGeometryType(type, 0);
        EXPECT_EQ(0, mManager->setCameraGeometry(camera.width, camera.height, 0, 0));
        EXPECT_EQ(0, mManager->setPreviewGeometry(camera.width, camera.height, EglProgramManager::DRAW_TYPE_PREVIEW));
        mManager->setFilter(mFilter.get());
        EXPECT_EQ(0, mManager->initialize(EglProgramManager::CAMERA_MODE_SINGLE, false));
        return *mFilter;
    }

    void unload() {
        if (mManager != nullptr) mManager->setFilter(nullptr);
        mManager = nullptr;
        mFilter.reset();
    }

    Picture draw() {
        int result = -100;
        Picture out = drawFrame(*mManager, &result);
        EXPECT_EQ(0, result);
        return out;
    }

    Picture mCamera;
    android::sp<EglProgramManager> mManager;
    std::unique_ptr<DistortionCorrection> mFilter;
};

}  // namespace distortiontest
