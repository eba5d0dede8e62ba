// The 3D model component with the real face clipping mask of the canonical face: a part of the model
// behind the clip plane disappears where the face is and stays where it is not, a part in front of the
// plane stays over the face.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <GLES2/gl2.h>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include "CanonicalFace.h"
#include "LitReference.h"
#include "ModelPackage.h"
#include "SampleFace3D.h"
#include "StickerGlSupport.h"
#include "sticker/component/Component3DModel.h"

namespace {

using glm::mat4;
using glm::vec2;
using glm::vec3;
using glm::vec4;
using gltest::Picture;
using gltest::Rgba;
using litmodel::Material;
using litmodel::ObjBuilder;

constexpr int kWidth = static_cast<int>(devicefiles::kExamplePreviewWidth);
constexpr int kHeight = static_cast<int>(devicefiles::kExamplePreviewHeight);
constexpr Rgba kGreen{40, 200, 80, 255};
constexpr Rgba kPaint{220, 180, 120, 255};

/// Preview pixel (y down) of a model point.
vec2 previewPixel(const mat4& mvp, vec3 p) {
    const vec4 c = mvp * vec4(p, 1.0f);
    const vec2 ndc = vec2(c) / c.w;
    return vec2((ndc.x * 0.5f + 0.5f) * kWidth, (0.5f - ndc.y * 0.5f) * kHeight);
}

float distanceToOutline(const std::vector<vec2>& outline, vec2 p) {
    float best = 1e30f;
    for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const vec2 a = outline[j], ab = outline[i] - a;
        const float t = glm::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
        best = std::min(best, glm::length(p - (a + t * ab)));
    }
    return best;
}

class ModelBehindTheFace : public stickergl::StickerDraw {
  protected:
    void SetUp() override {
        stickergl::StickerDraw::SetUp();
        prepare(kWidth, kHeight);
        mInfo.attachRelease(*mManager);
        mTarget->release();
        mTarget = EglImage::create(EglImage::IMAGE_TYPE_FRAMEBUFFER_DEPTH, kWidth, kHeight, kPxFourccRGBA,
                                   GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
        ASSERT_EQ(0, mTarget->initialize());
    }
    void TearDown() override {
        if (mInfo.mClipHelper != nullptr && mManager != nullptr) mInfo.mClipHelper->release(*mManager);
        mInfo.mClipHelper = nullptr;
        stickergl::StickerDraw::TearDown();
    }
    litmodel::ModelPackage mPackage;
};

TEST_F(ModelBehindTheFace, PartsBehindThePlaneVanishWhereTheFaceIs) {
    const canonicalface::Placement placement = devicefiles::examplePlacement();
    mat4 face = devicefiles::exampleFaceMatrix(placement, 0.0f);
    const mat4 projection = devicefiles::exampleProjection3D();
    const mat4 mvp = projection * glm::translate(mat4(1.0f), vec3(0.0f, 0.0f, -500.0f)) * (0.9f * face);
    // Model units per preview pixel at depth z (the model's z is in face units, so depth magnifies).
    const auto unitsPerPixel = [&](float z) {
        return 1.0f / glm::length(previewPixel(mvp, vec3(1.0f, 0.0f, z)) - previewPixel(mvp, vec3(0.0f, 0.0f, z)));
    };

    // A square in the face plane (z 0, behind the clip plane z = 1 of the package's default clip factor)
    // larger than the preview, and a small one in front of the plane (z 1.5) at the face's origin.
    ObjBuilder b;
    Material paint;
    paint.name = "paint";
    paint.ambient = vec3(1.0f);
    paint.diffuseMap = "paint.png";
    b.material(paint);
    Material green = paint;
    green.name = "green";
    green.diffuseMap = "green.png";
    b.material(green);
    b.square("paint", vec2(0.0f), 400.0f * unitsPerPixel(0.0f), 0.0f);
    b.square("green", vec2(0.0f), 15.0f * unitsPerPixel(1.5f), 1.5f);
    mPackage.writeText(0, "model.obj", b.obj());
    mPackage.writeText(0, "model.mtl", b.mtl());
    mPackage.writePicture(0, "paint.png", litref::solid(1, 1, kPaint));
    mPackage.writePicture(0, "green.png", litref::solid(1, 1, kGreen));

    StickerInfo::Component record;
    record.category = StickerInfo::CATEGORY_3D_MODEL;
    record.version = IModel::MODEL_FORMAT_OBJ_MTL;
    android::sp<Component3DModel> c = new Component3DModel(mPackage.name(), litmodel::kSticker, 0, record);
    c->initialize();

    std::memcpy(mInfo.mProjection3D, glm::value_ptr(projection), sizeof(mInfo.mProjection3D));
    float angles[3] = {0.0f, 0.0f, 0.0f};
    c->setData(IComponent::DATA_HEAD_ANGLES, 0.0f, 0.0f, angles);

    begin();
    mInfo.enableClipHelper(*mManager, glm::value_ptr(face));
    ASSERT_NE(nullptr, mInfo.mClipHelper.get());
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    c->onDrawFrame(*mManager, mInfo, glm::value_ptr(face));
    glDisable(GL_BLEND);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    const Picture out = end();
    gltest::saveForViewing(out, "model_behind_the_face.png");

    std::vector<vec2> outline;
    for (int i = 0; i <= 18; ++i) outline.push_back(canonicalface::toPixels(canonicalface::point(i), placement));
    // The small square in front of the plane stays over the face.
    const vec2 front = previewPixel(mvp, vec3(0.0f, 0.0f, 1.5f));
    EXPECT_EQ(kGreen, stickergl::StickerDraw::atPreview(out, front.x, front.y));
    // The large square vanishes well inside the face: above the chin, the lower lip, both cheeks ...
    const vec2 centre = canonicalface::point(99);
    for (vec2 unit :
         {glm::mix(centre, canonicalface::point(9), 0.6f), canonicalface::point(84),
          glm::mix(centre, canonicalface::point(4), 0.5f), glm::mix(centre, canonicalface::point(14), 0.5f)}) {
        const vec2 p = canonicalface::toPixels(unit, placement);
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        ASSERT_GT(distanceToOutline(outline, p), 30.0f);
        ASSERT_GT(glm::length(p - front), 25.0f);
        EXPECT_LT(stickergl::StickerDraw::atPreview(out, p.x, p.y).a, 20);
    }
    // ... and stays, opaque, well outside it.
    for (vec2 p : {vec2(40.0f, 240.0f), vec2(600.0f, 240.0f), vec2(320.0f, 460.0f)}) {
        SCOPED_TRACE(p.x + p.y);
        ASSERT_GT(distanceToOutline(outline, p), 40.0f);
        EXPECT_EQ(kPaint, stickergl::StickerDraw::atPreview(out, p.x, p.y));
    }
}

}  // namespace
