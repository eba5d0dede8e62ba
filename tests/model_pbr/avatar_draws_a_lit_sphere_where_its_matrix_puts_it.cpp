// The avatar component end to end on a real GL context: a sphere model drawn through the component with
// the avatar program and the device's own lighting set. Its outline sits where the face matrix, the view
// and the projection put it, it is lit (the sky above is brighter than the floor below), and the frame is
// written as avatar_sphere.png for a look.
#include <cmath>
#include <cstring>
#include <vector>

#include <GLES3/gl3.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include "AvatarTestSupport.h"
#include "StickerGlSupport.h"
#include "sticker/component/IComponent.h"

using android::sp;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr float kRadius = 120.0f;
constexpr float kCot30 = 1.7320508f;

// A sphere of radius kRadius around the origin, drawn with the program it is handed.
class SphereModel : public IModel {
  public:
    SphereModel() : IModel(MODEL_TYPE_CHARACTER, android::String8(""), android::String8("")) {
        const int rings = 24;
        const int segments = 48;
        auto point = [&](int i, int j) {
            const float theta = 3.14159265f * i / rings;
            const float phi = 2.0f * 3.14159265f * j / segments;
            return glm::vec3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
        };
        for (int i = 0; i < rings; ++i) {
            for (int j = 0; j < segments; ++j) {
                const glm::vec3 q[4] = {point(i, j), point(i + 1, j), point(i + 1, j + 1), point(i, j + 1)};
                addTriangle(q[0], q[1], q[2]);
                addTriangle(q[0], q[2], q[3]);
            }
        }
    }
    int initialize() override { return 0; }
    int release() override { return 0; }
    void onDrawFrame(const sp<EglProgram>& program, unsigned int unit, const glm::mat4& viewProjection,
                     const glm::mat4& model) override {
        const glm::mat4 mvp = viewProjection * model;
        glm::mat4 n = model;
        n[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        n[0][3] = n[1][3] = n[2][3] = 0.0f;
        const glm::mat4 normalMatrix = glm::transpose(glm::inverse(n));
        program->setUniformMatrixfv("u_MVPMatrix", 4, 1, glm::value_ptr(mvp));
        program->setUniformMatrixfv("u_NormalMatrix", 4, 1, glm::value_ptr(normalMatrix));
        const int none[7] = {0, 0, 0, 0, 0, 0, 0};
        program->setUniformiv("u_primitive_usage", 1, 4, none);
        program->setUniformiv("u_sampler_usage", 1, 7, none);
        for (const char* s : {"baseColorSampler", "metallicRoughnessSampler", "normalSampler", "occlusionSampler",
                              "emissiveSampler", "alphaSampler", "texSampler"}) {
            program->setUniformi(s, static_cast<int>(unit));
        }
        const float base[4] = {0.9f, 0.9f, 0.9f, 1.0f};
        const float emissive[3] = {0.0f, 0.0f, 0.0f};
        const float orm[3] = {1.0f, 0.35f, 0.7f};
        const float offset[2] = {0.0f, 0.0f};
        program->setUniformfv("u_basecolor_factor", 4, 1, base);
        program->setUniformfv("u_emissive_factor", 3, 1, emissive);
        program->setUniformfv("u_occlusion_roughness_metallic_factor", 3, 1, orm);
        program->setUniformfv("u_texcoord_offset", 2, 1, offset);
        program->setUniformf("u_alpha_cutoff", -1.0f);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        program->bindVertexAttrib("a_position", 3, mPositions.data());
        program->bindVertexAttrib("a_normal", 3, mNormals.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(mPositions.size() / 3));
        program->unBindVertexAttrib("a_position");
        program->unBindVertexAttrib("a_normal");
        ++draws;
    }
    int draws = 0;

  private:
    // Counter-clockwise seen from outside, so that the outside is the front face.
    void addTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        if (glm::dot(glm::cross(b - a, c - a), a + b + c) < 0.0f) std::swap(b, c);
        for (const glm::vec3& p : {a, b, c}) {
            for (int k = 0; k < 3; ++k) {
                mPositions.push_back(p[k] * kRadius);
                mNormals.push_back(p[k]);
            }
        }
    }
    std::vector<float> mPositions;
    std::vector<float> mNormals;
};

class AvatarSphere : public stickergl::StickerDraw {};

float luminance(gltest::Rgba c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

TEST_F(AvatarSphere, sphere_sits_where_the_matrices_put_it_and_is_lit_by_sky_and_floor) {
    prepare(kWidth, kHeight);
    std::memset(mInfo.mProjection3D, 0, sizeof(mInfo.mProjection3D));
    mInfo.mProjection3D[0] = kCot30 * kHeight / kWidth;
    mInfo.mProjection3D[5] = kCot30;
    mInfo.mProjection3D[11] = -1.0f;
    sp<IComponent> c =
        IComponent::create("", "avatar", 0, avatartest::avatarRecord(StickerInfo::CATEGORY_3D_CHARACTER));
    auto* avatar = static_cast<Component3DAvatar*>(c.get());
    ASSERT_EQ(0, avatar->initialize());
    sp<SphereModel> sphere = new SphereModel();

    // The face 100 in front of the eye's origin plane, a little right and down; the smoothing converges.
    const glm::vec3 t(60.0f, -30.0f, -100.0f);
    sp<EglImage> target = EglImage::create(EglImage::IMAGE_TYPE_FRAMEBUFFER_DEPTH, kWidth, kHeight, kPxFourccRGBA,
                                           GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
    ASSERT_EQ(0, target->initialize());
    gltest::Picture p;
    for (int frame = 0; frame < 40; ++frame) {
        float face[16];
        GLMath::setIdentityM(face);
        face[12] = t.x;
        face[13] = t.y;
        face[14] = t.z;
        target->bindFrameBuffer();
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(0, avatar->drawModel(*mManager, mInfo, face, sphere));
        p = readBack(target);
        target->unbindFrameBuffer();
    }
    ASSERT_EQ(40, sphere->draws);
    gltest::saveForViewing(p, "avatar_sphere.png");

    // Eye space: the model origin at t - (0, 0, 500); window position by the perspective.
    const float depth = -(t.z - Component3DAvatar::kEyeDistance);
    const float cx = (mInfo.mProjection3D[0] * t.x / depth + 1.0f) * 0.5f * kWidth;
    const float cy = (mInfo.mProjection3D[5] * t.y / depth + 1.0f) * 0.5f * kHeight;  // from the bottom row
    const float r = kCot30 * kRadius / depth * 0.5f * kHeight;                        // pixels, nearly exact
    auto at = [&](float x, float y) { return p.at(static_cast<int>(x), static_cast<int>(y)); };
    for (const glm::vec2 d :
         {glm::vec2(0, 0), glm::vec2(0.8f, 0), glm::vec2(-0.8f, 0), glm::vec2(0, 0.8f), glm::vec2(0, -0.8f)}) {
        EXPECT_EQ(255, at(cx + d.x * r, cy + d.y * r).a) << "inside at " << d.x << "," << d.y;
    }
    for (const glm::vec2 d : {glm::vec2(1.2f, 0), glm::vec2(-1.2f, 0), glm::vec2(0, 1.2f), glm::vec2(0, -1.2f)}) {
        EXPECT_EQ(0, at(cx + d.x * r, cy + d.y * r).a) << "outside at " << d.x << "," << d.y;
    }
    // Lit, not black: the upper rim reflects the warm sky, the lower rim the dark floor.
    const gltest::Rgba middle = at(cx, cy);
    EXPECT_GT(luminance(middle), 60.0f) << middle;
    const gltest::Rgba upper = at(cx, cy + 0.75f * r);
    const gltest::Rgba lower = at(cx, cy - 0.75f * r);
    EXPECT_GT(luminance(upper), luminance(lower) + 20.0f) << upper << " above " << lower;
    target->release();
    c->release();
}

}  // namespace
