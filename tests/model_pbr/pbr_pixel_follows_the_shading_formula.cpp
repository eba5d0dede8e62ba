// The avatar program (type 111) drawn on a flat quad facing the eye, one directional light, constant
// image-based-lighting maps and a BRDF table of known gradients: the pixel is the shading formula
// computed on the CPU, for the plain material and for each usage flag that changes it.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <GLES3/gl3.h>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "PbrReference.h"
#include "egl/GlTestSupport.h"
#include "model/program/AssetProgram.h"

using android::sp;
using pbrtest::Inputs;

namespace {

// Each test renders a quad through the avatar program into an 8 by 8 target, reads the picture
// back and compares one or two pixels with a value computed on the CPU. SetUp leaves every texture
// bound on its own unit and fills mInputs with the same numbers those textures hold. A test then
// changes mInputs, draw() turns its factors and lights into uniforms, and pbrtest::shade() turns
// the same struct into the expected colour. The usage flags are given twice, as arrays to draw()
// and as fields of mInputs, so a test must keep the two in step.
constexpr int kSide = 8;
constexpr int kLitX = 5;  // a pixel in the upper half: in front of the clip plane
constexpr int kLitY = 5;
constexpr int kClipX = 2;  // a pixel in the lower half: behind the clip plane
constexpr int kClipY = 2;
// So far away that the view direction is close to +z everywhere: a pixel 0.375 off the axis tilts
// it by only 0.375 / 500 = 0.00075.
constexpr float kEye = 500.0f;
constexpr int kTolerance = 3;  // 8-bit steps: texture filtering and the framebuffer's rounding

// Units of the test's textures.
enum Unit : int {
    kUnitIrradiance = 3,
    kUnitSpecular = 4,
    kUnitBrdf = 5,
    kUnitMetalRoughness = 6,
    kUnitOcclusion = 7,
    kUnitPreview = 8,
    kUnitFace = 9,
    kUnitJunk = 10,  // every material map the flags leave off: a bright texture that must not show
};

// Two triangles covering -1 to 1 in x and y. With the identity matrices that draw() sets, these
// are clip coordinates, so the quad fills the whole viewport.
const float kQuad[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, -1, 1, 0};

// Maps a pixel's centre to its point on the quad, which works because the quad spans the viewport
// exactly. Pixel 5 gives 5.5 / 4 - 1 = 0.375 and pixel 2 gives 2.5 / 4 - 1 = -0.375.
glm::vec3 pixelWorld(int x, int y) {
    return glm::vec3((x + 0.5f) / (kSide / 2.0f) - 1.0f, (y + 0.5f) / (kSide / 2.0f) - 1.0f, 0.0f);
}

glm::vec3 viewAt(int x, int y) {
    return glm::normalize(glm::vec3(0.0f, 0.0f, kEye) - pixelWorld(x, y));
}

// Clamps before scaling, because a lit colour can exceed 1 and the framebuffer clamps it as well.
// For example 1.3 becomes 255 and 0.2 becomes 51.
uint8_t byteOf(float v) {
    return static_cast<uint8_t>(std::lround(std::min(std::max(v, 0.0f), 1.0f) * 255.0f));
}

class PbrProgram : public gltest::GlTest {
  protected:
    void SetUp() override {
        gltest::GlTest::SetUp();
        mCache = new AssetProgram();
        mCache->initialize();
        mProgram = mCache->getProgram(AssetProgram::PROGRAM_TYPE_AVATAR_PBR);
        // A failure here ends SetUp before the target and the textures exist, but TearDown still
        // runs, which is why it tests the pointers for null.
        ASSERT_TRUE(mProgram != nullptr);
        mTarget = makeTarget(kSide, kSide);
        // The bytes 51, 102, 153 are exactly 0.2, 0.4, 0.6. The texture colours set here are
        // repeated as fractions in mInputs below, so a change to one needs the same change to the
        // other.
        mTextures.push_back(cube(kUnitIrradiance, {51, 102, 153, 255}));
        mTextures.push_back(cube(kUnitSpecular, {204, 153, 102, 255}));
        std::vector<uint8_t> table(pbrtest::kBrdfSide * pbrtest::kBrdfSide * 4);
        for (int y = 0; y < pbrtest::kBrdfSide; ++y) {
            for (int x = 0; x < pbrtest::kBrdfSide; ++x)
                pbrtest::brdfTexel(x, y, &table[(y * pbrtest::kBrdfSide + x) * 4]);
        }
        mTextures.push_back(texture(kUnitBrdf, pbrtest::kBrdfSide, pbrtest::kBrdfSide, table.data()));
        setMetalRoughness({128, 128, 255, 255});
        const uint8_t occlusion[4] = {64, 0, 0, 255};
        mTextures.push_back(texture(kUnitOcclusion, 1, 1, occlusion));
        const uint8_t preview[4] = {10, 200, 90, 255};
        mTextures.push_back(texture(kUnitPreview, 1, 1, preview));
        setFaceMask(255);
        // Green and alpha are 0, so a stray sample multiplied into the material would wipe out
        // both channels and show up in the comparison.
        const uint8_t junk[4] = {255, 0, 255, 0};
        mTextures.push_back(texture(kUnitJunk, 1, 1, junk));
        // The texture helpers leave their own unit active. Going back to unit 0, which holds none
        // of the test's textures, keeps a later bind from replacing one of them.
        glActiveTexture(GL_TEXTURE0);
        mInputs.view = viewAt(kLitX, kLitY);
        // Normal and light are both of unit length, and the normal is tilted so that it differs
        // from the view direction. Their dot product is 0.6 * 0.3 + 0.8 * 0.866 = 0.873, so the
        // light strikes the front of the surface.
        mInputs.normal = glm::vec3(0.6f, 0.0f, 0.8f);
        mInputs.light = glm::vec3(0.3f, 0.4f, 0.866f);
        mInputs.lightIntensity = 1.5f;
        mInputs.irradiance = glm::vec3(51, 102, 153) / 255.0f;
        mInputs.specular = glm::vec3(204, 153, 102) / 255.0f;
        mInputs.irradianceIntensity = 0.8f;
        mInputs.specularIntensity = 0.6f;
        mInputs.baseFactor = glm::vec4(0.8f, 0.5f, 0.3f, 1.0f);
        mInputs.emissiveFactor = glm::vec3(0.02f, 0.01f, 0.0f);
        // In order: occlusion strength, roughness, metallic. The tests rewrite x and y on their
        // own.
        mInputs.orm = glm::vec3(1.0f, 0.3f, 0.2f);
        mInputs.metalRoughness = glm::vec3(128, 128, 255) / 255.0f;
        mInputs.occlusionTexture = 64.0f / 255.0f;
        mInputs.preview = glm::vec3(10, 200, 90) / 255.0f;
    }
    void TearDown() override {
        // Deleting textures needs a current GL context, so this comes before the base class's
        // TearDown. The list also holds face masks that a test has since replaced.
        for (GLuint t : mTextures) glDeleteTextures(1, &t);
        if (mProgram != nullptr) mProgram->release();
        mProgram = nullptr;
        mCache = nullptr;
        if (mTarget != nullptr) mTarget->release();
        gltest::GlTest::TearDown();
    }

    // Leaves the new texture bound on the given unit, and draw() relies on that: it only points
    // samplers at units and never binds a texture. The caller must add the returned name to
    // mTextures to have it deleted.
    static GLuint texture(int unit, int w, int h, const uint8_t* rgba) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, t);
        // Only level 0 is uploaded. The default minification filter expects mipmaps, and without
        // this line the texture would be incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return t;
    }
    // All six faces get the same single texel, so the result doesn't depend on the reflection or
    // normal direction used for the lookup. The colour is uploaded straight from the struct, which
    // must therefore be four consecutive bytes in r, g, b, a order.
    static GLuint cube(int unit, gltest::Rgba c) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_CUBE_MAP, t);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        for (int f = 0; f < 6; ++f) {
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &c);
        }
        return t;
    }
    void setMetalRoughness(gltest::Rgba c) { mTextures.push_back(texture(kUnitMetalRoughness, 1, 1, &c.r)); }
    // Makes a new texture rather than updating the old one; binding it on the same unit is what
    // puts it in place for the next draw. It is also called in the middle of a test, so it
    // restores unit 0 itself.
    void setFaceMask(uint8_t red) {
        const uint8_t mask[4] = {red, 0, 0, 255};
        mTextures.push_back(texture(kUnitFace, 1, 1, mask));
        glActiveTexture(GL_TEXTURE0);
    }

    GLint attribute(const char* name) { return glGetAttribLocation(mProgram->getProgramID(), name); }

    /// Draws the quad with the inputs and flags; the target's picture (row 0 = bottom).
    gltest::Picture draw(const int (&samplerUsage)[7], const int (&primitiveUsage)[4], float alphaCutoff = -1.0f,
                         float faceClipping = 0.0f) {
        mTarget->bindFrameBuffer();
        glViewport(0, 0, kSide, kSide);
        // Transparent black is what a discarded or uncovered pixel keeps, and the tests compare
        // against exactly that value.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // With blending off, the shader's alpha reaches the target unchanged and can be checked
        // like a colour channel.
        glDisable(GL_BLEND);
        mProgram->bindProgram();
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        mProgram->setUniformMatrixfv("u_MVPMatrix", 4, 1, identity);
        mProgram->setUniformMatrixfv("u_ClipMatrix", 4, 1, identity);
        mProgram->setUniformMatrixfv("u_ReflMatrix", 4, 1, identity);
        mProgram->setUniformMatrixfv("u_NormalMatrix", 4, 1, identity);
        // 70 joints of three vec4 rows make 210 vectors, or 840 floats, which is the size of
        // mJoints.
        mProgram->setUniformfv("u_JointMatrix", 4, 70 * 3, mJoints.data());
        mProgram->setUniformiv("u_primitive_usage", 1, 4, primitiveUsage);
        mProgram->setUniformiv("u_sampler_usage", 1, 7, samplerUsage);
        // The tests never switch these four maps on. They still need a unit of their own kind: GL
        // refuses to draw when a 2D and a cube sampler refer to the same unit.
        for (const char* name : {"baseColorSampler", "normalSampler", "emissiveSampler", "alphaSampler"}) {
            mProgram->setUniformi(name, kUnitJunk);
        }
        mProgram->setUniformi("metallicRoughnessSampler", kUnitMetalRoughness);
        mProgram->setUniformi("occlusionSampler", kUnitOcclusion);
        mProgram->setUniformi("texSampler", kUnitPreview);
        mProgram->setUniformi("faceSampler", kUnitFace);
        mProgram->setUniformi("irradianceIBLSampler", kUnitIrradiance);
        mProgram->setUniformi("specularIBLSampler", kUnitSpecular);
        mProgram->setUniformi("brdfLUTSampler", kUnitBrdf);
        mProgram->setUniformf("u_alpha_cutoff", alphaCutoff);
        mProgram->setUniformfv("u_basecolor_factor", 4, 1, &mInputs.baseFactor.x);
        mProgram->setUniformfv("u_emissive_factor", 3, 1, &mInputs.emissiveFactor.x);
        mProgram->setUniformfv("u_occlusion_roughness_metallic_factor", 3, 1, &mInputs.orm.x);
        mProgram->setUniformf("u_faceClipping", faceClipping);
        const float viewSize[2] = {kSide, kSide};
        mProgram->setUniformfv("u_viewSize", 2, 1, viewSize);
        const float offset[2] = {0.0f, 0.0f};
        mProgram->setUniformfv("u_texcoord_offset", 2, 1, offset);
        // The second and third lights have valid directions but zero intensity below, so only the
        // first contributes. The last two intensities scale the irradiance and specular maps.
        const float lights[9] = {mInputs.light.x, mInputs.light.y, mInputs.light.z, 0, 0, 1, 0, 1, 0};
        mProgram->setUniformfv("u_light_pos", 3, 3, lights);
        const float intensities[5] = {mInputs.lightIntensity, 0.0f, 0.0f, mInputs.irradianceIntensity,
                                      mInputs.specularIntensity};
        mProgram->setUniformfv("u_light_intensity", 1, 5, intensities);
        const float eye[3] = {0.0f, 0.0f, kEye};
        mProgram->setUniformfv("u_view_pos", 3, 1, eye);

        // kQuad lies in client memory. With a buffer bound, GL would take its address as an offset
        // into that buffer.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        mProgram->bindVertexAttrib("a_position", 3, kQuad);
        const glm::vec3 n = mInputs.normal;
        // A disabled array makes GL use the constant set by glVertexAttrib for every vertex, so
        // normal, texture coordinate, joint and weight are the same across the quad.
        glDisableVertexAttribArray(attribute("a_normal"));
        glVertexAttrib3f(attribute("a_normal"), n.x, n.y, n.z);
        glDisableVertexAttribArray(attribute("a_texcoord"));
        glVertexAttrib2f(attribute("a_texcoord"), 0.5f, 0.5f);
        glDisableVertexAttribArray(attribute("a_joint"));
        glVertexAttrib4f(attribute("a_joint"), mJoint, 0.0f, 0.0f, 0.0f);
        glDisableVertexAttribArray(attribute("a_weight"));
        glVertexAttrib4f(attribute("a_weight"), 1.0f, 0.0f, 0.0f, 0.0f);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        mProgram->unBindVertexAttrib("a_position");
        mProgram->unbindProgram();
        // Must happen while the target is still bound and holds this draw.
        gltest::Picture p = readBack(mTarget);
        mTarget->unbindFrameBuffer();
        return p;
    }

    // Quantises the expected colour first, so both sides are in 8-bit steps; the tolerance of 3 is
    // about 0.012 of full range.
    static void expectNear(const glm::vec4& expected, gltest::Rgba got, const std::string& what) {
        const uint8_t want[4] = {byteOf(expected.r), byteOf(expected.g), byteOf(expected.b), byteOf(expected.a)};
        const uint8_t have[4] = {got.r, got.g, got.b, got.a};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(want[i], have[i], kTolerance) << what << " channel " << i << ": got " << got;
        }
    }

    sp<AssetProgram> mCache;
    sp<EglProgram> mProgram;
    sp<EglImage> mTarget;
    std::vector<GLuint> mTextures;
    // Read by draw() for factors, light and normal, and by the CPU formula for everything. The
    // view, occlusionMode, metalRoughnessTexture, previewBlend and maskAlpha affect only the
    // expected value; draw() doesn't look at them.
    Inputs mInputs;
    // Each joint its top three rows; all zero: skinning would collapse the quad.
    std::vector<float> mJoints = std::vector<float>(70 * 3 * 4, 0.0f);
    // Goes into the first component of a_joint, whose weight is 1, so this one joint alone moves
    // the quad.
    float mJoint = 0.0f;
};

// The tests set index 1 for the metal-roughness texture, 3 for the occlusion mode and 6 for the
// preview blend. Index 3 of the primitive flags turns skinning on.
constexpr int kNoSamplers[7] = {0, 0, 0, 0, 0, 0, 0};
constexpr int kNoPrimitive[4] = {0, 0, 0, 0};

TEST_F(PbrProgram, lit_pixel_is_the_formula_of_factors_light_and_image_based_light) {
    const gltest::Picture p = draw(kNoSamplers, kNoPrimitive);
    gltest::saveForViewing(p, "pbr_plain.png");
    const glm::vec4 expected = pbrtest::shade(mInputs);
    // Not black, not the junk texture: a warm lit colour.
    EXPECT_GT(expected.r, expected.b);
    expectNear(expected, p.at(kLitX, kLitY), "plain material");
}

TEST_F(PbrProgram, metal_roughness_and_occlusion_flags_change_the_pixel_as_the_formula_says) {
    struct Case {
        const char* name;
        int occlusionMode;
        float strength;
    };
    const Case cases[] = {
        {"texture, occlusion mode 0: strength ignored", 0, 1.0f},
        {"own occlusion texture, strength 1", 1, 1.0f},
        {"occlusion in the red of the metal-roughness texture, strength 1", 2, 1.0f},
        {"occlusion in the red, strength 0 ignores it", 2, 0.0f},
        {"own occlusion texture, half strength", 1, 0.5f},
    };
    for (const Case& c : cases) {
        mInputs.metalRoughnessTexture = true;
        mInputs.occlusionMode = c.occlusionMode;
        mInputs.orm.x = c.strength;
        // The occlusion entry is a mode from 0 to 2, not an on/off flag, and must equal
        // mInputs.occlusionMode.
        const int samplers[7] = {0, 1, 0, c.occlusionMode, 0, 0, 0};
        const gltest::Picture p = draw(samplers, kNoPrimitive);
        expectNear(pbrtest::shade(mInputs), p.at(kLitX, kLitY), c.name);
    }
    // Occlusion by the texture darkens the pixel compared with no occlusion.
    mInputs.occlusionMode = 0;
    const glm::vec4 open = pbrtest::shade(mInputs);
    mInputs.occlusionMode = 2;
    mInputs.orm.x = 1.0f;
    // Compares two CPU results, not pixels: it proves that occlusion changes red by more than
    // 0.05, about 13 steps, so the tolerance of 3 can't hide a missing occlusion term.
    EXPECT_GT(open.r, pbrtest::shade(mInputs).r + 0.05f);
}

TEST_F(PbrProgram, roughness_below_the_floor_is_raised_to_four_hundredths) {
    mInputs.orm.y = 0.0f;
    const gltest::Picture p = draw(kNoSamplers, kNoPrimitive);
    // The program was given roughness 0, while the expected value is computed from a copy with
    // 0.04, so the check doesn't depend on the CPU formula applying the floor itself.
    Inputs floor = mInputs;
    floor.orm.y = 0.04f;
    expectNear(pbrtest::shade(floor), p.at(kLitX, kLitY), "roughness 0 shades as 0.04");
}

TEST_F(PbrProgram, preview_blend_mixes_the_preview_by_alpha_and_is_opaque) {
    const int samplers[7] = {0, 0, 0, 0, 0, 0, 1};
    for (const float alpha : {0.0f, 0.4f, 1.0f}) {
        mInputs.baseFactor.a = alpha;
        mInputs.previewBlend = true;
        const gltest::Picture p = draw(samplers, kNoPrimitive);
        expectNear(pbrtest::shade(mInputs), p.at(kLitX, kLitY), "preview blend, alpha " + std::to_string(alpha));
    }
    mInputs.baseFactor.a = 0.0f;
    const gltest::Picture p = draw(samplers, kNoPrimitive);
    // The expected colour is written out here instead of coming from the formula, so an error
    // common to formula and shader would still be noticed. The default cutoff of -1 keeps alpha 0
    // from being discarded.
    expectNear(glm::vec4(mInputs.preview, 1.0f), p.at(kLitX, kLitY), "alpha 0 shows the preview");
}

TEST_F(PbrProgram, alpha_at_or_below_the_cutoff_is_discarded) {
    mInputs.baseFactor.a = 0.3f;
    // Alpha 0.3 is below 0.5, so the pixel must keep the clear colour exactly, without tolerance.
    const gltest::Picture cut = draw(kNoSamplers, kNoPrimitive, 0.5f);
    EXPECT_EQ((gltest::Rgba{0, 0, 0, 0}), cut.at(kLitX, kLitY));
    const gltest::Picture kept = draw(kNoSamplers, kNoPrimitive, -1.0f);
    expectNear(pbrtest::shade(mInputs), kept.at(kLitX, kLitY), "cutoff -1 keeps alpha 0.3");
}

TEST_F(PbrProgram, face_clipping_hides_only_what_lies_behind_the_plane_under_the_mask) {
    // Mask 1.0 everywhere: behind the plane (lower half) discarded, in front drawn.
    gltest::Picture p = draw(kNoSamplers, kNoPrimitive, -1.0f, 1.0f);
    EXPECT_EQ((gltest::Rgba{0, 0, 0, 0}), p.at(kClipX, kClipY));
    expectNear(pbrtest::shade(mInputs), p.at(kLitX, kLitY), "in front of the plane");

    // Clipping off: everything is drawn, also behind the plane.
    p = draw(kNoSamplers, kNoPrimitive, -1.0f, 0.0f);
    Inputs behind = mInputs;
    // The expected value needs the view direction of the pixel being read, which here is the lower
    // one.
    behind.view = viewAt(kClipX, kClipY);
    expectNear(pbrtest::shade(behind), p.at(kClipX, kClipY), "clipping 0 draws behind the plane");

    // A soft mask edge scales alpha by 1 - mask.
    setFaceMask(128);
    p = draw(kNoSamplers, kNoPrimitive, -1.0f, 1.0f);
    // 1 - 128 / 255 = 0.498, so a base alpha of 1 should be read back as 127.
    behind.maskAlpha = 1.0f - 128.0f / 255.0f;
    expectNear(pbrtest::shade(behind), p.at(kClipX, kClipY), "mask 0.5 halves alpha");
}

TEST_F(PbrProgram, skinning_off_ignores_the_joints_and_joint_indices_stay_in_the_matrices) {
    // Every joint matrix zero: with skinning off the quad is drawn as it is.
    gltest::Picture p = draw(kNoSamplers, kNoPrimitive);
    expectNear(pbrtest::shade(mInputs), p.at(kLitX, kLitY), "skinning off");

    // Skinning on with joint 0 zero collapses the quad: nothing drawn.
    const int skinned[4] = {0, 0, 0, 1};
    // A zero matrix sends every vertex to the same point, and triangles without area cover no
    // pixel.
    p = draw(kNoSamplers, skinned);
    EXPECT_EQ((gltest::Rgba{0, 0, 0, 0}), p.at(kLitX, kLitY));

    // Joint 0 the identity with weight (1, 0, 0, 0): drawn as unskinned.
    for (int i = 0; i < 3; ++i) mJoints[i * 4 + i] = 1.0f;
    p = draw(kNoSamplers, skinned);
    expectNear(pbrtest::shade(mInputs), p.at(kLitX, kLitY), "identity joint 0");

    // Joint 0 moves the quad right by one (its first row 1 0 0 1): the left half is empty, the right
    // half lit as before, since the normal and the view hardly change.
    mJoints[3] = 1.0f;
    p = draw(kNoSamplers, skinned);
    // The moved quad spans x from 0 to 2. Pixel column 2 lies at -0.375 and is uncovered, while
    // column 5 at 0.375 is still inside.
    EXPECT_EQ((gltest::Rgba{0, 0, 0, 0}), p.at(kClipX, kLitY));
    expectNear(pbrtest::shade(mInputs), p.at(kLitX, kLitY), "joint 0 moves the quad");

    // An index past the 70 matrices reads the last one, never beyond: only matrix 69 is the identity.
    std::fill(mJoints.begin(), mJoints.end(), 0.0f);
    for (int i = 0; i < 3; ++i) mJoints[69 * 12 + i * 4 + i] = 1.0f;
    mJoint = 200.0f;
    p = draw(kNoSamplers, skinned);
    expectNear(pbrtest::shade(mInputs), p.at(kLitX, kLitY), "joint 200 reads matrix 69");
}

}  // namespace
