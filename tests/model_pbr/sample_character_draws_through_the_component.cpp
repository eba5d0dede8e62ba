// The device's sample character ("buddy", a skinned glTF model) drawn through the avatar component, its
// model cache and the avatar program with the device's lighting set: it appears, lit, around the place
// that the face matrix gives the centre of its meshes' bounds. The frame is written as
// sample_character.png for a look.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <GLES3/gl3.h>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "AvatarTestSupport.h"
#include "StickerGlSupport.h"
#include "model/gltf/glTFModel.h"
#include "sticker/component/IComponent.h"

using android::sp;

namespace {

// Draws the sample model for 40 frames under a fixed face matrix and checks the last picture in
// two ways. The expected screen position comes from the model's own bounds, put through the face
// matrix and the projection by hand; the actual one is the mean position of all pixels that differ
// from the background. The brightness range of those pixels then shows that the model is lit. The
// projection, asset root and light must be set before the component is created and drawn.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
// 1 / tan(30°), the projection scale for a vertical field of view of 60 degrees.
constexpr float kCot30 = 1.7320508f;
constexpr float kScale = 250.0f;
constexpr gltest::Rgba kBackground{25, 25, 25, 255};

class SampleCharacter : public stickergl::StickerDraw {};

TEST_F(SampleCharacter, sample_character_is_drawn_lit_where_the_face_matrix_puts_it) {
    prepare(kWidth, kHeight);
    std::memset(mInfo.mProjection3D, 0, sizeof(mInfo.mProjection3D));
    // The matrix is column-major. The x scale is reduced by the aspect ratio, 1.732 * 240 / 320 =
    // 1.299, so that shapes keep their proportions, and the -1 at index 11 makes clip w equal to
    // -z for the perspective division.
    mInfo.mProjection3D[0] = kCot30 * kHeight / kWidth;
    mInfo.mProjection3D[5] = kCot30;
    mInfo.mProjection3D[11] = -1.0f;
    const std::string root = vexhost::deviceRoot() + "/system/cameradata/veximaging/Sticker/com.vexlo.sample.character";
    AssetHelper::getInstance()->putAssetManager(root.c_str(), nullptr);
    StickerInfo::Component r = avatartest::avatarRecord(StickerInfo::CATEGORY_3D_CHARACTER);
    r.light_position[0][0] = 0.4f;
    r.light_position[0][1] = 0.7f;
    r.light_position[0][2] = 1.0f;
    r.light_intensity[0] = 2.2f;
    sp<IComponent> c = IComponent::create(root.c_str(), "buddy", 0, r);
    ASSERT_EQ(0, c->initialize());

    // Off centre to the left, so a model drawn in the middle regardless of the matrix has a chance
    // to be told apart.
    const glm::vec3 t(-200.0f, 10.0f, -100.0f);
    sp<EglImage> target = EglImage::create(EglImage::IMAGE_TYPE_FRAMEBUFFER_DEPTH, kWidth, kHeight, kPxFourccRGBA,
                                           GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
    ASSERT_EQ(0, target->initialize());
    gltest::Picture p;
    for (int frame = 0; frame < 40; ++frame) {  // the smoothing converges on the face matrix
        float face[16];
        GLMath::setIdentityM(face);
        // Uniform scale on the diagonal; the translation goes into elements 12 to 14, the last
        // column.
        face[0] = face[5] = face[10] = kScale;
        face[12] = t.x;
        face[13] = t.y;
        face[14] = t.z;
        target->bindFrameBuffer();
        glViewport(0, 0, kWidth, kHeight);
        // Dividing by 255 lets the clear colour come back as exactly 25, which the pixel loop's
        // equality test depends on.
        glClearColor(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        mInfo.attachRelease(*mManager);
        EXPECT_EQ(0, c->onDrawFrame(*mManager, mInfo, face));
        // Each frame overwrites the picture, so only the last, settled one is examined.
        p = readBack(target);
        target->unbindFrameBuffer();
    }
    gltest::saveForViewing(p, "sample_character.png");

    // The centre of the bounds of the meshes' positions, as the document states them.
    const sp<IModel> model = mInfo.mAssetModel->getModel(IModel::MODEL_FORMAT_GLTF, android::String8(root.c_str()),
                                                         android::String8("buddy"), android::String8("3D_character_0"),
                                                         IModel::MODEL_TYPE_CHARACTER);
    auto* gltf = dynamic_cast<glTFModel*>(model.get());
    ASSERT_TRUE(gltf != nullptr);
    // Starts inverted, so the first accessor sets both ends. The negated maximum is needed because
    // min() for float is the smallest positive value.
    glm::vec3 low(std::numeric_limits<float>::max());
    glm::vec3 high(-std::numeric_limits<float>::max());
    for (const tinygltf::Mesh& mesh : gltf->document().meshes) {
        for (const tinygltf::Primitive& primitive : mesh.primitives) {
            const auto found = primitive.attributes.find("POSITION");
            if (found == primitive.attributes.end()) continue;
            const tinygltf::Accessor& a = gltf->document().accessors[static_cast<size_t>(found->second)];
            // Accessors without three components of both bounds are skipped, as the loop below
            // would read past the end.
            if (a.minValues.size() < 3 || a.maxValues.size() < 3) continue;
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], static_cast<float>(a.minValues[k]));
                high[k] = std::max(high[k], static_cast<float>(a.maxValues[k]));
            }
        }
    }
    // Fails if no mesh supplied bounds, because low would still be above high.
    ASSERT_LT(low.x, high.x);
    // Node transforms and the skin's pose are not applied, so this is an estimate; the checks
    // below allow a tenth of the frame, 32 pixels across and 24 up.
    const glm::vec3 centre = t + kScale * (low + high) * 0.5f;
    // Distance from the eye along z; dividing by it does by hand what the GPU does with clip w.
    const float depth = Component3DAvatar::kEyeDistance - centre.z;
    // Maps -1..1 to pixels: 0 lands on 160, -0.5 on 80.
    const float cx = (mInfo.mProjection3D[0] * centre.x / depth + 1.0f) * 0.5f * kWidth;
    const float cy = (mInfo.mProjection3D[5] * centre.y / depth + 1.0f) * 0.5f * kHeight;

    // Drawn pixels: their centre lies near that place, and they are lit (not black, not one flat colour).
    double sx = 0.0;
    double sy = 0.0;
    int drawn = 0;
    int darkest = 255;
    int brightest = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const gltest::Rgba c = p.at(x, y);
            // A model pixel that happens to equal the background is left out too, which hardly
            // shifts the mean.
            if (c == kBackground) continue;
            sx += x;
            sy += y;
            ++drawn;
            // Integer luma with weights that add up to 1000, so the result stays within 0 to 255;
            // the background itself would give 25.
            const int l = (c.r * 299 + c.g * 587 + c.b * 114) / 1000;
            darkest = std::min(darkest, l);
            brightest = std::max(brightest, l);
        }
    }
    // Stops the test before the divisions below when nothing, or just a few stray pixels, was
    // drawn.
    ASSERT_GT(drawn, 500);
    EXPECT_NEAR(cx, sx / drawn, 0.1 * kWidth);
    EXPECT_NEAR(cy, sy / drawn, 0.1 * kHeight);
    EXPECT_GT(brightest, 100);
    EXPECT_GT(brightest - darkest, 40);
    target->release();
    c->release();
}

}  // namespace
