// The avatar component on a real GL context with a recording model: where its matrices put the model
// (smoothing per camera type, the z clamp, the avatar's halving, the depth range), which units the face
// mask and the lighting maps take with and without a clipping mask, the trigger rule, and what happens
// without a perspective, with missing or malformed lighting pictures, and on release.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include <GLES3/gl3.h>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include "AvatarTestSupport.h"
#include "PxImage.h"
#include "StickerGlSupport.h"
#include "model/clip/ClipHelper.h"
#include "sticker/component/IComponent.h"

using android::sp;
using avatartest::DrawCall;
using avatartest::RecordingModel;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A perspective of the draw context: x and y scales 2.0 and 2.5, depth terms that the component replaces.
void perspective(float* p) {
    std::memset(p, 0, 16 * sizeof(float));
    p[0] = 2.0f;
    p[5] = 2.5f;
    p[10] = -1.0f;
    p[11] = -1.0f;
    p[14] = -100.0f;
}

class AvatarComponent : public stickergl::StickerDraw {
  protected:
    void SetUp() override {
        stickergl::StickerDraw::SetUp();
        prepare(kWidth, kHeight);
        perspective(mInfo.mProjection3D);
        mModel = new RecordingModel();
    }
    void TearDown() override {
        mModel = nullptr;
        stickergl::StickerDraw::TearDown();
    }

    sp<Component3DAvatar> make(StickerInfo::Category category, const StickerInfo::Component* record = nullptr,
                               const char* package = "", const char* name = "avatar") {
        const StickerInfo::Component r = record != nullptr ? *record : avatartest::avatarRecord(category);
        sp<IComponent> c = IComponent::create(package, name, 0, r);
        EXPECT_TRUE(c != nullptr);
        auto* avatar = static_cast<Component3DAvatar*>(c.get());
        EXPECT_EQ(0, avatar->initialize());
        return avatar;
    }

    /// One draw of the component into the target; the model's record of it.
    DrawCall draw(Component3DAvatar& avatar, float* face) {
        begin();
        const size_t before = mModel->draws.size();
        EXPECT_EQ(0, avatar.drawModel(*mManager, mInfo, face, mModel));
        end();
        EXPECT_EQ(before + 1, mModel->draws.size());
        return mModel->draws.empty() ? DrawCall{} : mModel->draws.back();
    }

    static void expectMatrix(const float* expected, const glm::mat4& got, const char* what) {
        const float* g = glm::value_ptr(got);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(expected[i], g[i], 1e-3f * (1.0f + std::fabs(expected[i]))) << what << " [" << i << "]";
    }

    sp<RecordingModel> mModel;
};

TEST_F(AvatarComponent, factory_makes_the_avatar_for_both_categories_and_nothing_for_a_missing_model) {
    for (StickerInfo::Category category : {StickerInfo::CATEGORY_3D_AVATAR, StickerInfo::CATEGORY_3D_CHARACTER}) {
        sp<IComponent> c = IComponent::create("", "avatar", 0, avatartest::avatarRecord(category));
        ASSERT_TRUE(c != nullptr);
        EXPECT_TRUE(dynamic_cast<Component3DAvatar*>(c.get()) != nullptr);
        EXPECT_STREQ(category == StickerInfo::CATEGORY_3D_AVATAR ? "3D_avatar_0" : "3D_character_0", c->getAssetPath());
    }
    // A format outside the model kinds: the cache gives no model, nothing is drawn, no GL state changes.
    const StickerInfo::Component r = avatartest::avatarRecord(StickerInfo::CATEGORY_3D_CHARACTER, 10001);
    sp<IComponent> c = IComponent::create("", "avatar", 0, r);
    ASSERT_EQ(0, c->initialize());
    float face[16];
    avatartest::faceMatrix(face, -300.0f);
    begin();
    EXPECT_EQ(0, c->onDrawFrame(*mManager, mInfo, face));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    end();
    c->release();
}

TEST_F(AvatarComponent, smoothing_follows_the_camera_type_and_clamps_z_outside_enable) {
    struct Case {
        StickerInfo::CameraType camera;
        float z;         // the face matrix's z translation
        float clampedZ;  // what the caller's matrix holds after the draw
        float first;     // M = first x F, then second x F
        float second;
    };
    const Case cases[] = {
        {StickerInfo::CAMERA_ENABLE, -500.0f, -500.0f, 0.9f, 0.99f},
        {StickerInfo::CAMERA_ADAPTIVE_FACE, -500.0f, -350.0f, 0.6f, 0.84f},
        {StickerInfo::CAMERA_ADAPTIVE_FACE, 400.0f, 160.0f, 0.6f, 0.84f},
        {StickerInfo::CAMERA_DISABLE, -100.0f, -100.0f, 0.6f, 0.84f},
    };
    for (const Case& c : cases) {
        mInfo.mCameraType = c.camera;
        sp<Component3DAvatar> avatar = make(StickerInfo::CATEGORY_3D_CHARACTER);
        float face[16];
        avatartest::faceMatrix(face, c.z);
        DrawCall call = draw(*avatar, face);
        EXPECT_FLOAT_EQ(c.clampedZ, face[14]) << "camera " << c.camera;
        float expected[16];
        for (int i = 0; i < 16; ++i) expected[i] = c.first * face[i];
        expectMatrix(expected, call.model, "first draw");
        call = draw(*avatar, face);
        for (int i = 0; i < 16; ++i) expected[i] = c.second * face[i];
        expectMatrix(expected, call.model, "second draw");
        // reset() starts the smoothing again only under camera type enable.
        avatar->reset();
        call = draw(*avatar, face);
        const float third = c.camera == StickerInfo::CAMERA_ENABLE ? 0.9f : 1.0f - 0.4f * 0.4f * 0.4f;
        for (int i = 0; i < 16; ++i) expected[i] = third * face[i];
        expectMatrix(expected, call.model, "after reset");
        avatar->release();
    }
}

TEST_F(AvatarComponent, avatar_halves_x_and_y_keeps_z_and_halves_the_field_of_view) {
    sp<Component3DAvatar> avatar = make(StickerInfo::CATEGORY_3D_AVATAR);
    float face[16];
    avatartest::faceMatrix(face, -400.0f);
    const DrawCall call = draw(*avatar, face);
    float expected[16];
    for (int i = 0; i < 16; ++i) expected[i] = 0.9f * face[i] * ((i % 4) < 3 ? 0.5f : 1.0f);
    expected[14] = 0.9f * face[14];  // doubled, then halved
    expectMatrix(expected, call.model, "avatar model matrix");

    const float* p = avatar->getLastProjection();
    const float halfFov = std::atan(1.0f / 2.5f);  // half of the vertical half-angle
    EXPECT_NEAR(2.0f * std::atan(1.0f / p[5]), halfFov, 1e-5f);
    EXPECT_NEAR(p[0] / p[5], 2.0f / 2.5f, 1e-5f);  // aspect kept
    // The model is told P x V, V stepping back 500 along z.
    glm::mat4 view(1.0f);
    view[3][2] = -Component3DAvatar::kEyeDistance;
    float vp[16];
    std::memcpy(vp, glm::value_ptr(glm::make_mat4(p) * view), sizeof(vp));
    expectMatrix(vp, call.viewProjection, "view-projection");
    avatar->release();
}

TEST_F(AvatarComponent, depth_range_starts_at_the_model_distance_but_not_nearer_than_twenty) {
    struct Case {
        float smoothedZ;
        float near;
    };
    const Case cases[] = {{-10.0f, 20.0f}, {600.0f, 20.0f}, {-700.0f, 700.0f}};
    for (const Case& c : cases) {
        sp<Component3DAvatar> avatar = make(StickerInfo::CATEGORY_3D_CHARACTER);
        float face[16];
        avatartest::faceMatrix(face, c.smoothedZ / 0.9f);  // the first draw takes 0.9 F
        draw(*avatar, face);
        const float* p = avatar->getLastProjection();
        const float far = c.near + 3000.0f;
        EXPECT_NEAR((c.near + far) / (c.near - far), p[10], 1e-5f) << "z " << c.smoothedZ;
        EXPECT_NEAR(2.0f * far * c.near / (c.near - far), p[14], 1e-2f) << "z " << c.smoothedZ;
        avatar->release();
    }
}

TEST_F(AvatarComponent, a_trigger_of_the_current_scene_asks_for_its_animation_every_frame) {
    StickerInfo::Component r = avatartest::avatarRecord(StickerInfo::CATEGORY_3D_CHARACTER);
    r.triggers[StickerInfo::SCENE_FIST] = StickerInfo::TRIGGER_ANIMATION;
    r.triggers[StickerInfo::SCENE_OPEN_MOUTH] = StickerInfo::TRIGGER_MORPHING;
    sp<Component3DAvatar> avatar = make(StickerInfo::CATEGORY_3D_CHARACTER, &r);
    float face[16];
    avatartest::faceMatrix(face, -300.0f);
    avatar->setData(IComponent::DATA_SCENE, static_cast<float>(StickerInfo::SCENE_FIST), 0.0f, nullptr);
    draw(*avatar, face);
    draw(*avatar, face);
    ASSERT_EQ(2u, mModel->animations.size());
    EXPECT_EQ(std::make_pair(401, 313), mModel->animations[0]);
    EXPECT_EQ(std::make_pair(401, 313), mModel->animations[1]);
    avatar->setData(IComponent::DATA_SCENE, static_cast<float>(StickerInfo::SCENE_OPEN_MOUTH), 0.0f, nullptr);
    draw(*avatar, face);
    ASSERT_EQ(3u, mModel->animations.size());
    EXPECT_EQ(std::make_pair(402, 307), mModel->animations[2]);
    avatar->setData(IComponent::DATA_SCENE, static_cast<float>(StickerInfo::SCENE_DEFAULT), 0.0f, nullptr);
    draw(*avatar, face);
    EXPECT_EQ(3u, mModel->animations.size()) << "a scene without a trigger calls nothing";
    avatar->release();
}

TEST_F(AvatarComponent, lighting_maps_and_face_mask_take_their_units_and_clipping_is_set_every_draw) {
    sp<Component3DAvatar> avatar = make(StickerInfo::CATEGORY_3D_CHARACTER);
    float face[16];
    avatartest::faceMatrix(face, -300.0f);
    const int u = mInfo.mTextureUnit;

    // With a clipping mask: the mask on u, the maps on u + 1 .. u + 3, the model from u + 4.
    mInfo.mClipHelper = new ClipHelper();
    DrawCall call = draw(*avatar, face);
    EXPECT_TRUE(avatar->hasIrradianceTexture());
    EXPECT_TRUE(avatar->hasSpecularTexture());
    EXPECT_TRUE(avatar->hasBrdfTexture());
    EXPECT_EQ(9, avatar->getSpecularLevels());
    EXPECT_EQ(u, call.faceSampler);
    EXPECT_EQ(1.0f, call.faceClipping);
    EXPECT_EQ(u + 1, call.irradianceSampler);
    EXPECT_EQ(u + 2, call.specularSampler);
    EXPECT_EQ(u + 3, call.brdfSampler);
    EXPECT_EQ(static_cast<unsigned>(u + 4), call.unit);
    EXPECT_NE(0, call.irradianceTexture);
    EXPECT_NE(0, call.brdfTexture);
    EXPECT_TRUE(mModel->bound);
    EXPECT_TRUE(mModel->depthTest);

    // Without one (the next package): clipping off on the same program, the mask sampler on no map's unit.
    mInfo.mClipHelper = nullptr;
    call = draw(*avatar, face);
    EXPECT_EQ(0.0f, call.faceClipping);
    EXPECT_EQ(u, call.irradianceSampler);
    EXPECT_EQ(u + 1, call.specularSampler);
    EXPECT_EQ(u + 2, call.brdfSampler);
    EXPECT_EQ(static_cast<unsigned>(u + 3), call.unit);
    for (int unit : {u, u + 1, u + 2}) EXPECT_NE(unit, call.faceSampler);
    // The draw leaves the depth test off and no program in use.
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(0, current);
    avatar->release();
}

TEST_F(AvatarComponent, a_zero_projection_draws_nothing) {
    sp<Component3DAvatar> avatar = make(StickerInfo::CATEGORY_3D_CHARACTER);
    std::memset(mInfo.mProjection3D, 0, sizeof(mInfo.mProjection3D));
    float face[16];
    avatartest::faceMatrix(face, -300.0f);
    begin();
    EXPECT_EQ(0, avatar->drawModel(*mManager, mInfo, face, mModel));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    end();
    EXPECT_TRUE(mModel->draws.empty());
    avatar->release();
}

TEST_F(AvatarComponent, lighting_textures_go_through_the_deferred_release) {
    sp<Component3DAvatar> avatar = make(StickerInfo::CATEGORY_3D_CHARACTER);
    float face[16];
    avatartest::faceMatrix(face, -300.0f);
    const DrawCall call = draw(*avatar, face);
    const GLuint irradiance = static_cast<GLuint>(call.irradianceTexture);
    const GLuint brdf = static_cast<GLuint>(call.brdfTexture);
    ASSERT_TRUE(glIsTexture(irradiance));
    ASSERT_TRUE(glIsTexture(brdf));
    EXPECT_EQ(0, avatar->release());
    EXPECT_FALSE(avatar->hasIrradianceTexture());
    // Queued with the manager, not freed on the releasing thread.
    EXPECT_TRUE(glIsTexture(irradiance));
    EXPECT_TRUE(glIsTexture(brdf));
    flush();
    EXPECT_FALSE(glIsTexture(irradiance));
    EXPECT_FALSE(glIsTexture(brdf));
    // A second release, and a release of a component never initialized, do nothing.
    EXPECT_EQ(0, avatar->release());
    sp<IComponent> fresh =
        IComponent::create("", "avatar", 0, avatartest::avatarRecord(StickerInfo::CATEGORY_3D_AVATAR));
    EXPECT_EQ(0, fresh->release());
}

// Writes six stacked faces of side w (or any w x h) as a JPEG asset of the package.
void writeCube(const std::string& root, const std::string& file, int w, int h) {
    PxImage* image = PxImage_createNew(w, h, kPxFourccRGBA);
    ASSERT_TRUE(image != nullptr);
    std::memset(image->data, 128, image->size);
    const std::filesystem::path path = std::filesystem::path(root) / "assets" / file;
    std::filesystem::create_directories(path.parent_path());
    EXPECT_EQ(kPxOk, PxImage_saveToFile(image, path.c_str(), 98));
    PxImage_destroy(image);
}

TEST_F(AvatarComponent, customised_pictures_that_are_not_six_squares_make_no_texture) {
    stickergl::FramePackage package;
    const std::string folder = "avatar/3D_character_0/ibl/";
    writeCube(package.name(), folder + "ibl_irradiance.jpg", 8, 8);  // one square, not six
    // Specular levels 4 and 2 px, then a level of the wrong size: the chain ends before it.
    writeCube(package.name(), folder + "ibl_specular_0.jpg", 4, 24);
    writeCube(package.name(), folder + "ibl_specular_1.jpg", 2, 12);
    writeCube(package.name(), folder + "ibl_specular_2.jpg", 3, 18);
    writeCube(package.name(), folder + "ibl_specular_3.jpg", 1, 6);
    StickerInfo::Component r = avatartest::avatarRecord(StickerInfo::CATEGORY_3D_CHARACTER);
    r.customized_irradiance = true;
    r.customized_specular = true;
    sp<Component3DAvatar> avatar = make(StickerInfo::CATEGORY_3D_CHARACTER, &r, package.name(), "avatar");
    float face[16];
    avatartest::faceMatrix(face, -300.0f);
    const DrawCall call = draw(*avatar, face);
    EXPECT_FALSE(avatar->hasIrradianceTexture());
    EXPECT_TRUE(avatar->hasSpecularTexture());
    EXPECT_EQ(2, avatar->getSpecularLevels());
    EXPECT_TRUE(avatar->hasBrdfTexture());
    // The missing map still has a unit of its own, with no texture on it.
    EXPECT_EQ(mInfo.mTextureUnit, call.irradianceSampler);
    EXPECT_EQ(0, call.irradianceTexture);
    EXPECT_EQ(static_cast<unsigned>(mInfo.mTextureUnit + 3), call.unit);
    avatar->release();

    // A package without the pictures: no cube textures at all, the draw goes on.
    stickergl::FramePackage empty;
    sp<Component3DAvatar> bare = make(StickerInfo::CATEGORY_3D_CHARACTER, &r, empty.name(), "avatar");
    draw(*bare, face);
    EXPECT_FALSE(bare->hasIrradianceTexture());
    EXPECT_FALSE(bare->hasSpecularTexture());
    bare->release();
}

}  // namespace
