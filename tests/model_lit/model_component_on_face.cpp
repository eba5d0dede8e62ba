// The 3D model component drawing real OBJ models from a package on disk: the outline where P x V x M
// puts the model, the smoothing of the face matrix, the lit colour against the formula with the
// matrices and light the component derives, the winding per camera mode and geometry, the uniforms each
// program type gets, the face-clipping uniforms on every draw, many sub-meshes within the texture
// units, and the cases that draw nothing.
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include <GLES2/gl2.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include "LitReference.h"
#include "ModelPackage.h"
#include "StickerGlSupport.h"
#include "model/program/AssetProgram.h"
#include "platform/math/GLMath.h"
#include "sticker/component/Component3DModel.h"
#include "sticker/component/IComponent.h"

namespace {

using glm::mat4;
using glm::vec2;
using glm::vec3;
using glm::vec4;
using gltest::Picture;
using gltest::Rgba;
using litmodel::Material;
using litmodel::ModelPackage;
using litmodel::ObjBuilder;

// Writes small OBJ models to a temporary package, lets Component3DModel load and draw them, and
// checks the pixels, the uniforms left in the programs and the GL state afterwards. A drawing test
// goes through writeModel(), component(), initialize() and drawOnce() in this order, since the
// files must exist before the component loads them. Expected positions and matrices are rebuilt in
// the tests from perspective(), view() and the face matrix. The component smooths that matrix from
// frame to frame, so the number of draws since creation or reset() is part of what a test expects.
constexpr int kSize = 96;
constexpr float kPi = 3.14159265f;

// Together with view(), half of the window's height covers 500 x tan 20 degrees, about 182 units,
// at z 0. One unit is thus about 0.26 pixels, which helps when choosing sizes and sample points.
mat4 perspective() {
    return glm::perspective(glm::radians(40.0f), 1.0f, 50.0f, 3500.0f);
}

// Puts the eye at (0, 0, 500) looking along -z. Only the projection is handed to the component,
// through mProjection3D; the view is its own, and this function has to agree with it.
mat4 view() {
    return glm::translate(mat4(1.0f), vec3(0.0f, 0.0f, -500.0f));
}

/// A 3D model record of the OBJ format; clip factor (0, 0, 0, 2) puts every vertex in front of the
/// clip plane unless a test asks for the package default.
StickerInfo::Component modelRecord(int index = 0) {
    StickerInfo::Component r;
    r.category = StickerInfo::CATEGORY_3D_MODEL;
    // Picks the folder "3D_model_<index>", so it must be the index given to writeModel().
    r.index = index;
    r.version = IModel::MODEL_FORMAT_OBJ_MTL;
    r.clip_factor[0] = r.clip_factor[1] = r.clip_factor[2] = 0.0f;
    // A vertex is in front of the plane from a clip value of 1 upwards. With zero weights for x, y
    // and z the value is 2 for any position and any clip matrix.
    r.clip_factor[3] = 2.0f;
    return r;
}

Material flatMaterial(const char* name = "paint") {
    Material m;
    m.name = name;
    m.ambient = vec3(0.2f, 0.2f, 0.2f);
    m.diffuse = vec3(0.7f, 0.6f, 0.5f);
    m.specular = vec3(0.5f, 0.5f, 0.5f);
    m.shininess = 16.0f;
    // writeModel() puts a picture of this name into each model folder. A material that names
    // another map needs its picture written by the test.
    m.diffuseMap = "paint.png";
    return m;
}

// Fixture with a package on disk, a program manager and a draw context. The package belongs to the
// fixture, so its files last until the test is over, across several components.
class ModelOnFace : public stickergl::StickerDraw {
  protected:
    void SetUp() override {
        stickergl::StickerDraw::SetUp();
        // The default pairing is one for which counter-clockwise faces are the front ones, the
        // winding that ObjBuilder::square() gives unless told otherwise.
        useCamera(EglProgramManager::CAMERA_MODE_SINGLE, EglProgramManager::GEOMETRY_TYPE_FLIP);
    }

    /// A fresh manager and draw context for the camera mode and geometry type, and a target with depth.
    void useCamera(int mode, EglProgramManager::GeometryType geometry) {
        // The winding test calls this again for each case, so what exists is taken down first.
        // mInfo is released while its manager is still there, because the call takes the manager
        // as an argument.
        if (mManager != nullptr) {
            mInfo.release(*mManager);
            flush();
            mManager->release();
        }
        prepare(kSize, kSize);
        mManager = EglProgramManager::create(0);
        ASSERT_EQ(0, mManager->setPreviewGeometry(kSize, kSize, EglProgramManager::DRAW_TYPE_PREVIEW));
        ASSERT_EQ(0, mManager->setCameraGeometry(kSize, kSize, 0, 0));
        ASSERT_EQ(0, mManager->initialize(mode, false));
        mManager->setCameraGeometryType(geometry, 0);
        mInfo.initialize();
        mInfo.attachRelease(*mManager);
        const mat4 p = perspective();
        // mProjection3D is a plain array in GL's column order, the order in which glm stores a
        // matrix, so the bytes can be copied as they are.
        std::memcpy(mInfo.mProjection3D, glm::value_ptr(p), sizeof(mInfo.mProjection3D));
        // Swaps the target that prepare() made for one with a depth attachment, without which near
        // and far parts could not be told apart.
        mTarget->release();
        mTarget = EglImage::create(EglImage::IMAGE_TYPE_FRAMEBUFFER_DEPTH, kSize, kSize, kPxFourccRGBA,
                                   GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
        ASSERT_EQ(0, mTarget->initialize());
    }

    /// Writes the builder's model as "3D_model_<index>" with a 1x1 picture for every map file named.
    void writeModel(const ObjBuilder& b, int index = 0) {
        mPackage.writeText(index, "model.obj", b.obj());
        mPackage.writeText(index, "model.mtl", b.mtl());
        // All three pictures are written whether or not a material names them, so a test only has
        // to mention them in its MTL.
        mPackage.writePicture(index, "paint.png", litref::solid(1, 1, kPaint));
        mPackage.writePicture(index, "refl.png", litref::solid(1, 1, Rgba{30, 200, 90, 255}));
        mPackage.writePicture(index, "bump.png", litref::solid(1, 1, Rgba{150, 60, 220, 255}));
    }

    android::sp<Component3DModel> component(const StickerInfo::Component& record) {
        // The component comes back uninitialized; the caller has to call initialize() before
        // drawing.
        return new Component3DModel(mPackage.name(), litmodel::kSticker, 0, record);
    }

    /// One draw of c with face matrix f and head angles (a0, a1, roll).
    Picture drawOnce(Component3DModel& c, const mat4& f, vec3 angles = vec3(0.0f)) {
        float a[3] = {angles.x, angles.y, angles.z};
        // The angles are set before the draw because the frame derives the light, the clip matrix
        // and the reflection matrix from them.
        c.setData(IComponent::DATA_HEAD_ANGLES, 0.0f, 0.0f, a);
        begin();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // onDrawFrame gets a pointer to writable floats, so it is given a copy and the caller's
        // matrix stays const.
        mat4 face = f;
        // 0 is expected on each draw, including those in which the component has nothing to show.
        EXPECT_EQ(0, c.onDrawFrame(*mManager, mInfo, glm::value_ptr(face)));
        glDisable(GL_BLEND);
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
        return end();
    }

    GLuint programId(AssetProgram::ProgramType type) {
        android::sp<EglProgram> p = mInfo.mAssetProgram->getProgram(type);
        // 0 is the GL name of no program, so a missing one cannot be mistaken for a real id.
        return p != nullptr ? p->getProgramID() : 0;
    }
    // Reads a value back after drawOnce(). Uniforms are stored in the program object, so they
    // outlast the draw, and what is seen is the last value set, that of the last sub-mesh using
    // this type.
    std::vector<float> uniform(AssetProgram::ProgramType type, const char* name, int count) {
        const GLuint id = programId(type);
        const GLint location = glGetUniformLocation(id, name);
        EXPECT_NE(-1, location) << name;
        // glGetUniformfv writes the whole uniform whatever count says, up to 16 floats for a
        // matrix, so the buffer is cut to count only afterwards. NAN marks what was not written,
        // and close() rejects it.
        std::vector<float> out(16, NAN);
        if (location != -1) glGetUniformfv(id, location, out.data());
        out.resize(count);
        return out;
    }
    int uniformInt(AssetProgram::ProgramType type, const char* name) {
        const GLuint id = programId(type);
        GLint value = -1;
        glGetUniformiv(id, glGetUniformLocation(id, name), &value);
        return value;
    }

    // kPaint is the texel of paint.png, written by writeModel(). kGreen is for tests that write a
    // green.png of their own.
    static constexpr Rgba kPaint{220, 180, 120, 255};
    static constexpr Rgba kGreen{40, 200, 80, 255};
    ModelPackage mPackage;
};

/// Where the point lands in the kSize x kSize window, in pixels (row 0 = bottom).
vec2 window(const mat4& mvp, vec3 p) {
    // Clip coordinates are divided by w, moved from -1..1 to 0..1 and scaled to pixels, so a point
    // on the view axis lands at (48, 48). The point must lie in front of the eye, where w is
    // positive.
    const vec4 c = mvp * vec4(p, 1.0f);
    return (vec2(c) / c.w * 0.5f + 0.5f) * static_cast<float>(kSize);
}

/// Signed distance in pixels from q to the inside of the convex polygon (positive inside).
float insideBy(const std::vector<vec2>& polygon, vec2 q) {
    // Takes the smallest of the distances to the edge lines. For a square from (0, 0) to (10, 10),
    // the point (3, 5) gives 3 and the point (12, 5) gives -2. The corners must run
    // counter-clockwise, and neighbours must differ, or normalize would divide by zero.
    float d = 1e9f;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const vec2 a = polygon[i];
        // The remainder joins the last corner to the first and so closes the outline.
        const vec2 b = polygon[(i + 1) % polygon.size()];
        const vec2 e = glm::normalize(b - a);
        d = std::min(d, e.x * (q.y - a.y) - e.y * (q.x - a.x));  // counter-clockwise: inside is left
    }
    return d;
}

// Reports a mismatch itself through ADD_FAILURE, so callers may drop the result. It stops at the
// first wrong element.
bool close(const std::vector<float>& got, const float* want, int count, float tolerance) {
    for (int i = 0; i < count; ++i) {
        // The tolerance is relative for values above 1 and absolute below: with 1e-3, a wanted 500
        // may be off by 0.5, a wanted 0.2 by 0.001. The condition is written as a negated <=
        // because comparisons with NAN are false, so a NAN counts as a mismatch.
        if (!(std::abs(got[i] - want[i]) <= tolerance * std::max(1.0f, std::abs(want[i])))) {
            ADD_FAILURE() << "element " << i << ": " << got[i] << " instead of " << want[i];
            return false;
        }
    }
    return true;
}

// ---- placement ---------------------------------------------------------------------------------------

TEST_F(ModelOnFace, FirstFrameOutlineIsWhereProjectionViewAndNineTenthsOfTheFaceMatrixPutIt) {
    ObjBuilder b;
    b.material(flatMaterial());
    b.square("paint", vec2(0.0f), 50.0f, 5.0f);
    writeModel(b);
    android::sp<Component3DModel> c = component(modelRecord());
    ASSERT_EQ(0, c->initialize());
    // Read from the right: the model is scaled, turned about z, tilted about x and then moved. The
    // tilt makes the outline a real perspective shape instead of a square.
    const mat4 f = glm::translate(mat4(1.0f), vec3(40.0f, -25.0f, 0.0f)) *
                   glm::rotate(mat4(1.0f), glm::radians(25.0f), vec3(1.0f, 0.0f, 0.0f)) *
                   glm::rotate(mat4(1.0f), glm::radians(15.0f), vec3(0.0f, 0.0f, 1.0f)) *
                   glm::scale(mat4(1.0f), vec3(1.3f));
    const Picture out = drawOnce(*c, f);
    gltest::saveForViewing(out, "model_first_frame.png");

    // 0.9f * f scales all 16 entries, the one for w included. The factor therefore cancels in the
    // division by w, and the outline falls where f itself would put it; it would not if only the
    // upper part were scaled.
    const mat4 mvp = perspective() * view() * (0.9f * f);
    std::vector<vec2> outline;
    // The corners of the square built above, in counter-clockwise order as insideBy() needs them.
    for (vec3 corner : {vec3(-50, -50, 5), vec3(50, -50, 5), vec3(50, 50, 5), vec3(-50, 50, 5)}) {
        outline.push_back(window(mvp, corner));
    }
    int inside = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float d = insideBy(outline, vec2(x + 0.5f, y + 0.5f));
            // Pixels within one pixel of the outline are not judged, as their coverage depends on
            // how the edge is rasterized.
            if (d > 1.0f) {
                ++inside;
                ASSERT_EQ(255, out.at(x, y).a) << "inside at " << x << "," << y;
            } else if (d < -1.0f) {
                ASSERT_EQ(0, out.at(x, y).a) << "outside at " << x << "," << y;
            }
        }
    }
    // Without this, an outline outside the window or shrunk to nothing would let the loop pass
    // with no inside pixel checked.
    EXPECT_GT(inside, 300);
}

TEST_F(ModelOnFace, FaceMatrixIsSmoothedFromNineTenthsTowardsItself) {
    ObjBuilder b;
    b.material(flatMaterial());
    b.square("paint", vec2(0.0f), 50.0f, 5.0f);
    writeModel(b);
    android::sp<Component3DModel> c = component(modelRecord());
    c->initialize();
    const mat4 f = glm::translate(mat4(1.0f), vec3(10.0f, 20.0f, -30.0f)) * glm::scale(mat4(1.0f), vec3(2.0f));
    const float* raw = glm::value_ptr(f);
    // Each draw moves the stored matrix nine tenths of the way to the new one, starting from zero:
    // 0.9, then 0.9 + 0.09 = 0.99, then 0.999. The x translation of 10 is thus stored as 9, 9.9
    // and 9.99.
    auto expectFraction = [&](float k) {
        for (int i = 0; i < 16; ++i) ASSERT_NEAR(k * raw[i], c->getLastModelMatrix()[i], 1e-4f) << i;
    };
    drawOnce(*c, f);
    expectFraction(0.9f);
    drawOnce(*c, f);
    expectFraction(0.99f);
    drawOnce(*c, f);
    expectFraction(0.999f);
    // Back to the zero matrix, so the next draw counts as a first frame again and gives 0.9.
    c->reset();
    for (int i = 0; i < 16; ++i) ASSERT_EQ(0.0f, c->getLastModelMatrix()[i]);
    drawOnce(*c, f);
    expectFraction(0.9f);
}

TEST_F(ModelOnFace, NearPartsHideFarOnesWhateverTheirOrder) {
    // The near square (z 40, toward the eye) comes first in the file, the far one (z 10) after it and
    // larger; where they overlap the near one stays.
    ObjBuilder b;
    b.material(flatMaterial("paint"));
    Material green;
    green.name = "green";
    // With full ambient and no diffuse or specular colour, the drawn pixel is exactly the map's
    // texel, which allows the comparison with kGreen below.
    green.ambient = vec3(1.0f);
    green.diffuseMap = "green.png";
    b.material(green);
    // The near square is drawn first, so without a depth test the larger green one would paint
    // over it.
    b.square("paint", vec2(0.0f), 30.0f, 40.0f);
    b.square("green", vec2(0.0f), 60.0f, 10.0f);
    writeModel(b);
    mPackage.writePicture(0, "green.png", litref::solid(1, 1, kGreen));
    android::sp<Component3DModel> c = component(modelRecord());
    c->initialize();
    for (int frame = 0; frame < 2; ++frame) {  // the depth buffer is cleared on every draw
        const Picture out = drawOnce(*c, mat4(1.0f));
        if (frame == 0) gltest::saveForViewing(out, "model_near_hides_far.png");
        // This serves both frames although the second one is smoothed to 0.99: a factor on the
        // whole matrix drops out in window().
        const mat4 mvp = perspective() * view() * 0.9f;
        const vec2 centre = window(mvp, vec3(0.0f, 0.0f, 40.0f));
        // x = 45 is beyond the near square's edge at 30 but within the far one's at 60, so only
        // green can show here.
        const vec2 rim = window(mvp, vec3(45.0f, 0.0f, 10.0f));
        EXPECT_FALSE(kGreen == out.at(static_cast<int>(centre.x), static_cast<int>(centre.y)));
        EXPECT_EQ(255, out.at(static_cast<int>(centre.x), static_cast<int>(centre.y)).a);
        EXPECT_EQ(kGreen, out.at(static_cast<int>(rim.x), static_cast<int>(rim.y)));
    }
}

// ---- light -------------------------------------------------------------------------------------------

// The whole frame against the lit formula, with the matrices and light derived by hand from the face
// matrix, the head angles and the package's light.
TEST_F(ModelOnFace, LitColourFollowsTheFormulaWithTheDerivedMatricesAndLight) {
    ObjBuilder b;
    Material m = flatMaterial();
    b.material(m);
    b.square("paint", vec2(0.0f), 60.0f, 5.0f);
    writeModel(b);
    StickerInfo::Component record = modelRecord();
    record.light_position[0][0] = 120.0f;
    record.light_position[0][1] = 60.0f;
    record.light_position[0][2] = 300.0f;
    android::sp<Component3DModel> c = component(record);
    c->initialize();
    const mat4 f = glm::translate(mat4(1.0f), vec3(-15.0f, 10.0f, 0.0f)) * glm::scale(mat4(1.0f), vec3(1.2f));
    const vec3 angles(10.0f, -20.0f, 30.0f);
    const Picture out = drawOnce(*c, f, angles);
    gltest::saveForViewing(out, "model_lit_colour.png");

    // One draw from a fresh component, so the stored matrix is nine tenths of f.
    const mat4 m1 = 0.9f * f;
    litref::Lit u;
    u.mvp = perspective() * view() * m1;
    u.model = m1;
    // The lighting uses the model matrix without its translation; only the w entry stays in the
    // last column. The full m1 is still used for u.mvp, which places the square.
    u.model[3] = vec4(0.0f, 0.0f, 0.0f, m1[3][3]);
    // The light turns by the negative of the roll: 30 degrees become 330, and the light (120, 60,
    // 300) moves to about (133.9, -8.0, 300). The other two angles have no part in it.
    const float t = glm::radians(360.0f - angles.z);
    u.lightPos = vec3(120.0f * std::cos(t) - 60.0f * std::sin(t), 120.0f * std::sin(t) + 60.0f * std::cos(t), 300.0f);
    u.viewPos = vec3(0.0f, 0.0f, 500.0f);
    u.clipFactor = vec4(0.0f, 0.0f, 0.0f, 2.0f);
    u.ambient = m.ambient;
    u.diffuse = m.diffuse;
    u.specular = m.specular;
    u.shininess = m.shininess;
    u.usage = vec4(1.0f, 0.0f, 0.0f, 0.0f);
    u.diffuseMap = litref::solid(1, 1, kPaint);
    // The square covers about 38 x 38 pixels, some 1470, so a demand for 1000 leaves room for its
    // edges.
    EXPECT_TRUE(litref::matches(
        out, [&](int x, int y) { return litref::expectedPixel(u, b.triangles(), kSize, kSize, x, y); }, 2, 1000));
}

TEST_F(ModelOnFace, LightTurnsAgainstTheRoll) {
    ObjBuilder b;
    b.material(flatMaterial());
    b.square("paint", vec2(0.0f), 50.0f, 5.0f);
    writeModel(b);
    struct Case {
        vec3 light;
        float roll;
        vec3 want;
    };
    // With a roll of 90 the angle is 270, cosine 0 and sine -1, so (100, 0) goes to (0, -100). A
    // light on the z axis stays where it is. A roll of -30 turns the light by +30, from (30, 40)
    // to about (6.0, 49.6).
    const Case cases[] = {
        {{100.0f, 0.0f, 500.0f}, 0.0f, {100.0f, 0.0f, 500.0f}},
        {{0.0f, 0.0f, 500.0f}, 90.0f, {0.0f, 0.0f, 500.0f}},
        {{100.0f, 0.0f, 500.0f}, 90.0f, {0.0f, -100.0f, 500.0f}},
        {{30.0f, 40.0f, 7.0f},
         -30.0f,
         {30.0f * std::cos(kPi / 6) - 40.0f * std::sin(kPi / 6), 30.0f * std::sin(kPi / 6) + 40.0f * std::cos(kPi / 6),
          7.0f}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.roll);
        StickerInfo::Component record = modelRecord();
        std::memcpy(record.light_position[0], glm::value_ptr(k.light), sizeof(float) * 3);
        android::sp<Component3DModel> c = component(record);
        c->initialize();
        drawOnce(*c, mat4(1.0f), vec3(0.0f, 0.0f, k.roll));
        close(uniform(AssetProgram::PROGRAM_TYPE_OBJ, "u_light_pos", 3), glm::value_ptr(k.want), 3, 1e-3f);
        // The eye does not turn with the head, so the same point is expected, exactly, for each
        // roll.
        const float eye[3] = {0.0f, 0.0f, 500.0f};
        close(uniform(AssetProgram::PROGRAM_TYPE_OBJ, "u_view_pos", 3), eye, 3, 0.0f);
    }
}

// ---- winding -----------------------------------------------------------------------------------------

TEST_F(ModelOnFace, FrontFacesTurnClockwiseWhenTheCameraPictureIsMirroredOnce) {
    struct Case {
        int mode;
        EglProgramManager::GeometryType geometry;
        // True if clockwise faces are the front ones, in which case the right square stays and the
        // left one is culled.
        bool clockwise;
    };
    // For the single camera, FLIP and MIRROR keep the counter-clockwise front, while NORMAL and
    // ROTATE_180 turn it. The front camera reverses each of these four answers. The dual mode is
    // checked for NORMAL, where it agrees with the single camera.
    const Case cases[] = {
        {EglProgramManager::CAMERA_MODE_SINGLE, EglProgramManager::GEOMETRY_TYPE_FLIP, false},
        {EglProgramManager::CAMERA_MODE_SINGLE, EglProgramManager::GEOMETRY_TYPE_NORMAL, true},
        {EglProgramManager::CAMERA_MODE_SINGLE, EglProgramManager::GEOMETRY_TYPE_ROTATE_180, true},
        {EglProgramManager::CAMERA_MODE_SINGLE, EglProgramManager::GEOMETRY_TYPE_MIRROR, false},
        {EglProgramManager::CAMERA_MODE_SINGLE_FRONT, EglProgramManager::GEOMETRY_TYPE_FLIP, true},
        {EglProgramManager::CAMERA_MODE_SINGLE_FRONT, EglProgramManager::GEOMETRY_TYPE_NORMAL, false},
        {EglProgramManager::CAMERA_MODE_SINGLE_FRONT, EglProgramManager::GEOMETRY_TYPE_ROTATE_180, false},
        {EglProgramManager::CAMERA_MODE_SINGLE_FRONT, EglProgramManager::GEOMETRY_TYPE_MIRROR, true},
        {EglProgramManager::CAMERA_MODE_DUAL, EglProgramManager::GEOMETRY_TYPE_NORMAL, true},
    };
    // Left: wound counter-clockwise as seen from the camera; right: clockwise.
    ObjBuilder b;
    b.material(flatMaterial());
    b.square("paint", vec2(-60.0f, 0.0f), 40.0f, 5.0f);
    b.square("paint", vec2(60.0f, 0.0f), 40.0f, 5.0f, true);
    writeModel(b);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.mode) + " / " + std::to_string(k.geometry));
        // Replaces the manager and the draw context, so the component has to be created after this
        // call. The model files stay in the package and are written only once.
        useCamera(k.mode, k.geometry);
        android::sp<Component3DModel> c = component(modelRecord());
        c->initialize();
        const Picture out = drawOnce(*c, mat4(1.0f));
        // A centre 60 units from the axis is about 16 pixels from the middle of the window. A
        // culled square leaves the alpha at 0 there.
        const int left = out.at(kSize / 2 - 16, kSize / 2).a;
        const int right = out.at(kSize / 2 + 16, kSize / 2).a;
        EXPECT_EQ(k.clockwise ? 0 : 255, left);
        EXPECT_EQ(k.clockwise ? 255 : 0, right);
        GLint front = 0;
        glGetIntegerv(GL_FRONT_FACE, &front);
        // Checked in the clockwise cases too: the draw has to put the front face back, or code
        // that culls later would drop the wrong side.
        EXPECT_EQ(GL_CCW, front);
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
        GLint depthFunc = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        // GL starts with GL_LESS, so this state is not simply the default of a fresh context.
        EXPECT_EQ(GL_LEQUAL, depthFunc);
    }
}

// ---- uniforms per program type ---------------------------------------------------------------------

TEST_F(ModelOnFace, EachProgramTypeGetsItsMatrices) {
    // Sub-mesh 0 plain (105), sub-mesh 1 with reflection and normal maps (108).
    ObjBuilder b;
    b.material(flatMaterial("plain"));
    // Having both a reflection and a normal map moves this sub-mesh to the combined program, so
    // one draw sets the uniforms of two programs.
    Material rich = flatMaterial("rich");
    rich.reflectionMap = "refl.png";
    rich.reflection = 0.5f;
    rich.normalMap = "bump.png";
    b.material(rich);
    b.square("plain", vec2(-60.0f, 0.0f), 40.0f, 5.0f);
    b.square("rich", vec2(60.0f, 0.0f), 40.0f, 5.0f);
    writeModel(b);
    StickerInfo::Component record = modelRecord();
    record.clip_type = 3;
    // The weights form a vector about 0.0114 long and the corners are at most 108 units from the
    // origin, so the clip value stays above 2.7 however the clip matrix turns them.
    const float factor[4] = {0.005f, -0.01f, 0.002f, 4.0f};  // every vertex in front of the plane
    std::memcpy(record.clip_factor, factor, sizeof(factor));
    android::sp<Component3DModel> c = component(record);
    c->initialize();
    const mat4 f = glm::translate(mat4(1.0f), vec3(5.0f, -8.0f, 12.0f)) *
                   glm::rotate(mat4(1.0f), glm::radians(20.0f), vec3(0.3f, 1.0f, 0.2f)) *
                   glm::scale(mat4(1.0f), vec3(1.5f, 1.2f, 0.8f));
    const vec3 angles(12.0f, -7.0f, 40.0f);
    const Picture out = drawOnce(*c, f, angles);
    gltest::saveForViewing(out, "model_program_types.png");

    const mat4 m1 = 0.9f * f;
    const mat4 mvp = perspective() * view() * m1;
    float clip[16];
    // Expected from the first two head angles, the second one passed first. The roll is left out
    // and given as 0.
    GLMath::setRotateQuaternionM(clip, angles.y, angles.x, 0.0f);
    mat4 modelOnly = m1;
    modelOnly[3] = vec4(0.0f, 0.0f, 0.0f, m1[3][3]);
    // Here the full m1 is used, translation included, and the roll enters with a further half
    // turn: 40 gives 220 degrees.
    const mat4 reflection =
        view() * glm::rotate(mat4(1.0f), glm::radians(angles.z + 180.0f), vec3(0.0f, 0.0f, 1.0f)) * m1;
    // f scales by 1.5, 1.2 and 0.8, so normals moved by the plain model matrix would no longer be
    // perpendicular to the surface; the inverse transpose keeps them so.
    const mat4 normal = glm::transpose(glm::inverse(modelOnly));

    for (AssetProgram::ProgramType type :
         {AssetProgram::PROGRAM_TYPE_OBJ, AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION_NORMAL}) {
        SCOPED_TRACE(type);
        // These four uniforms do not depend on the material, so both programs must hold the same
        // values after the one draw.
        close(uniform(type, "u_MVPMatrix", 16), glm::value_ptr(mvp), 16, 1e-5f);
        close(uniform(type, "u_ClipMatrix", 16), clip, 16, 1e-6f);
        close(uniform(type, "u_MMatrix", 16), glm::value_ptr(modelOnly), 16, 1e-5f);
        close(uniform(type, "u_clip_factor", 4), factor, 4, 0.0f);
    }
    close(uniform(AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION_NORMAL, "u_ReflMatrix", 16), glm::value_ptr(reflection), 16,
          1e-3f);
    close(uniform(AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION_NORMAL, "u_NormalMatrix", 16), glm::value_ptr(normal), 16,
          1e-4f);
    // Program 105 has neither matrix.
    EXPECT_EQ(-1, glGetUniformLocation(programId(AssetProgram::PROGRAM_TYPE_OBJ), "u_ReflMatrix"));
    EXPECT_EQ(-1, glGetUniformLocation(programId(AssetProgram::PROGRAM_TYPE_OBJ), "u_NormalMatrix"));
    // Both squares were drawn.
    for (vec2 centre : {vec2(-60.0f, 0.0f), vec2(60.0f, 0.0f)}) {
        const vec2 w = window(mvp, vec3(centre, 5.0f));
        EXPECT_EQ(255, out.at(static_cast<int>(w.x), static_cast<int>(w.y)).a) << centre.x;
    }
}

// ---- face clipping -----------------------------------------------------------------------------------

TEST_F(ModelOnFace, FaceClippingUniformsAreSetOnEveryDraw) {
    // With the package's default clip factor (0, 0, 1, 0) the clip value is the model z: the square at
    // z 0 lies behind the plane, the one at z 5 in front of it.
    ObjBuilder b;
    b.material(flatMaterial());
    b.square("paint", vec2(-60.0f, 0.0f), 40.0f, 0.0f);
    b.square("paint", vec2(60.0f, 0.0f), 40.0f, 5.0f);
    writeModel(b);
    StickerInfo::Component record = modelRecord();
    const float packageDefault[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    // Replaces the factor of modelRecord(), with which both squares would be in front of the
    // plane.
    std::memcpy(record.clip_factor, packageDefault, sizeof(packageDefault));
    android::sp<Component3DModel> c = component(record);
    c->initialize();

    // The presence of a helper is what turns face clipping on. Only the uniforms of this draw are
    // checked, not its picture.
    mInfo.mClipHelper = new ClipHelper();
    drawOnce(*c, mat4(1.0f));
    const std::vector<float> on = uniform(AssetProgram::PROGRAM_TYPE_OBJ, "u_faceClipping", 1);
    EXPECT_EQ(1.0f, on[0]);
    // The diffuse map takes the unit after the draw context's, the mask the one after it.
    EXPECT_EQ(mInfo.mTextureUnit + 2, uniformInt(AssetProgram::PROGRAM_TYPE_OBJ, "faceSampler"));
    const float viewSize[2] = {kSize, kSize};
    close(uniform(AssetProgram::PROGRAM_TYPE_OBJ, "u_viewSize", 2), viewSize, 2, 0.0f);

    // Without a mask: 0 again, so the square behind the plane goes.
    mInfo.mClipHelper = nullptr;
    const Picture out = drawOnce(*c, mat4(1.0f));
    // The program still held 1 from the draw before, so the 0 shows that the component writes the
    // uniform even with clipping off.
    EXPECT_EQ(0.0f, uniform(AssetProgram::PROGRAM_TYPE_OBJ, "u_faceClipping", 1)[0]);
    // The left square has the clip value 0, below 1, and vanishes. The right one has 5 and stays.
    EXPECT_EQ(0, out.at(kSize / 2 - 16, kSize / 2).a);
    EXPECT_EQ(255, out.at(kSize / 2 + 16, kSize / 2).a);
}

// ---- texture units -----------------------------------------------------------------------------------

TEST_F(ModelOnFace, ManySubMeshesStayWithinTheTextureUnits) {
    GLint limit = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &limit);
    ASSERT_GT(limit, 0);
    // More sub-meshes with a map each than there are units for two units per sub-mesh.
    const int count = limit / 2 + 8;
    // Enough columns for a grid with no more rows than columns: 24 sub-meshes give 5.
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    // Two materials in turn, each with a map of its own colour, so that a map bound on a wrong unit or
    // left over from the sub-mesh before shows.
    ObjBuilder b;
    for (const char* name : {"paint", "green"}) {
        Material m;
        m.name = name;
        // Full ambient and no other light, so each square shows its map's exact colour.
        m.ambient = vec3(1.0f);
        m.diffuseMap = std::string(name) + ".png";
        b.material(m);
    }
    // The grid spans -150 to 150, inside the roughly 180 units visible each way at this depth. The
    // half side of 0.4 cells leaves a gap between neighbours.
    const float cell = 300.0f / columns;
    std::vector<vec2> centres;
    for (int i = 0; i < count; ++i) {
        // The remainder gives the column and the integer division the row. With 5 columns and
        // cells of 60, i = 7 is column 2, row 1, with its centre at (0, -60).
        const vec2 centre(-150.0f + cell * (i % columns + 0.5f), -150.0f + cell * (i / columns + 0.5f));
        centres.push_back(centre);
        b.square(i % 2 ? "green" : "paint", centre, cell * 0.4f, 5.0f);
    }
    writeModel(b);
    mPackage.writePicture(0, "green.png", litref::solid(1, 1, kGreen));
    // Makes the face mask take a unit as well, next to the one for the diffuse map.
    mInfo.mClipHelper = new ClipHelper();
    android::sp<Component3DModel> c = component(modelRecord());
    c->initialize();
    const Picture out = drawOnce(*c, mat4(1.0f));
    gltest::saveForViewing(out, "model_many_sub_meshes.png");
    const mat4 mvp = perspective() * view() * (0.9f * mat4(1.0f));
    for (int i = 0; i < count; ++i) {
        const vec2 w = window(mvp, vec3(centres[i], 5.0f));
        const Rgba p = out.at(static_cast<int>(w.x), static_cast<int>(w.y));
        ASSERT_EQ(i % 2 ? kGreen : kPaint, p) << "sub-mesh " << i;
    }
    EXPECT_LT(uniformInt(AssetProgram::PROGRAM_TYPE_OBJ, "faceSampler"), limit);
}

// ---- nothing to draw ---------------------------------------------------------------------------------

TEST_F(ModelOnFace, NoModelOrNoProjectionDrawsNothingAndLeavesTheState) {
    ObjBuilder b;
    b.material(flatMaterial());
    b.square("paint", vec2(0.0f), 50.0f, 5.0f);
    writeModel(b);
    struct Case {
        const char* what;
        int version;
        // Clears mProjection3D for this case only; the model itself is valid then.
        bool zeroProjection;
    };
    const Case cases[] = {{"a version that names no model", 10001, false},
                          {"a zero projection", IModel::MODEL_FORMAT_OBJ_MTL, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        StickerInfo::Component record = modelRecord();
        record.version = k.version;
        android::sp<Component3DModel> c = component(record);
        c->initialize();
        // mInfo is shared by the cases, so the real projection is kept here and put back after the
        // draw.
        float saved[16];
        std::memcpy(saved, mInfo.mProjection3D, sizeof(saved));
        if (k.zeroProjection) std::memset(mInfo.mProjection3D, 0, sizeof(mInfo.mProjection3D));
        glEnable(GL_CULL_FACE);  // a draw would switch it off afterwards
        const Picture out = drawOnce(*c, mat4(1.0f));
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        glDisable(GL_CULL_FACE);
        std::memcpy(mInfo.mProjection3D, saved, sizeof(saved));
        // The model would be visible in the middle of the window, so alpha 0 throughout shows that
        // no sub-mesh was drawn.
        for (const Rgba& p : out.pixels) ASSERT_EQ(0, p.a);
        // The smoothing starts with the first frame that is drawn.
        for (int i = 0; i < 16; ++i) ASSERT_EQ(0.0f, c->getLastModelMatrix()[i]);
    }
}

// Needs neither the fixture nor files: no model is written for "pkg", and initialize() is still
// expected to return 0. The folder name comes from the record's index 3 and the z order from the
// third argument, and isInitialized() has to follow initialize() and release().
TEST(ModelComponentFactory, Category119MakesAModelComponentOfItsFolder) {
    StickerInfo::Component record = modelRecord(3);
    android::sp<IComponent> c = IComponent::create("pkg", "sticker", 2, record);
    ASSERT_NE(nullptr, c.get());
    EXPECT_NE(nullptr, dynamic_cast<Component3DModel*>(c.get()));
    EXPECT_STREQ("3D_model_3", c->getAssetPath());
    EXPECT_EQ(2, c->getZOrder());
    EXPECT_FALSE(c->isInitialized());
    EXPECT_EQ(0, c->initialize());
    EXPECT_TRUE(c->isInitialized());
    EXPECT_EQ(0, c->release());
    EXPECT_FALSE(c->isInitialized());
}

}  // namespace
