// Each program type of the sticker program cache, drawn on a real context and compared pixel by pixel
// with its formula: the textured quad, the debug points, the sky box on the far plane, the camera pass
// with its colour table and face warp, and the camera pass mixed with (or replaced by) a sticker layer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "StickerGlSupport.h"
#include "egl/EglImage.h"
#include "egl/EglProgramManager.h"
#include "platform/math/GLMath.h"
#include "model/program/AssetProgram.h"

namespace {

using glm::vec2;
using glm::vec3;
using glm::vec4;
using gltest::Picture;
using gltest::Rgba;
using stickergl::kClear;
using stickergl::solid;

// Triangle-strip order: lower left, lower right, upper left, upper right in clip space, so it
// fills the target under no transform.
constexpr float kQuad[12] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
// Matches the corner order of kQuad, with t = 0 at y = -1: texture row 0 lands on target row 0.
constexpr float kUpright[8] = {0, 0, 1, 0, 0, 1, 1, 1};

vec4 colourOf(Rgba c) {
    return vec4(c.r, c.g, c.b, c.a) / 255.0f;
}

Rgba bytesOf(vec4 c) {
    // Clamped before the cast, since a value such as 1.2 (306) does not fit a byte. Rounds to
    // nearest: 0.8 gives 204 and 0.5 gives 128.
    auto b = [](float v) { return static_cast<uint8_t>(std::lround(glm::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return Rgba{b(c.r), b(c.g), b(c.b), b(c.a)};
}

// Compares every pixel with expected(x, y, &skip); skipped pixels are not compared.
::testing::AssertionResult matches(const Picture& out, const std::function<vec4(int, int, bool*)>& expected,
                                   int tolerance) {
    int failures = 0;
    int checked = 0;
    std::string report;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            bool skip = false;
            // The formula runs before the skip test because it is the formula that sets skip.
            const Rgba want = bytesOf(expected(x, y, &skip));
            if (skip) continue;
            ++checked;
            const Rgba got = out.at(x, y);
            if (std::abs(got.r - want.r) > tolerance || std::abs(got.g - want.g) > tolerance ||
                std::abs(got.b - want.b) > tolerance || std::abs(got.a - want.a) > tolerance) {
                // All failures are counted, but the first five alone are spelled out, to keep the
                // message readable.
                if (++failures <= 5) {
                    report += " (" + std::to_string(x) + "," + std::to_string(y) + ") got " +
                              ::testing::PrintToString(got) + " want " + ::testing::PrintToString(want) + ";";
                }
            }
        }
    }
    // Guards against a formula that skips its way to success: at least half of the pixels must
    // really be compared.
    if (checked < out.width * out.height / 2) return ::testing::AssertionFailure() << "too few pixels compared";
    if (failures) return ::testing::AssertionFailure() << failures << " of " << checked << " differ:" << report;
    return ::testing::AssertionSuccess();
}

// Nearest, clamp-to-edge texel of a picture (row 0 = t 0).
vec4 nearest(const Picture& p, vec2 uv) {
    // With width 4, u = 0.5 gives texel 2, and u = 1.0 gives 4, which the clamp brings back to 3.
    const int x = std::clamp(static_cast<int>(std::floor(uv.x * p.width)), 0, p.width - 1);
    const int y = std::clamp(static_cast<int>(std::floor(uv.y * p.height)), 0, p.height - 1);
    return colourOf(p.at(x, y));
}

// Bilinear, clamp-to-edge sampling, as GL_LINEAR reads a texture.
vec4 bilinear(const Picture& p, vec2 uv) {
    // Texel centres lie at half positions, so half a texel is taken off first. With width 48, u =
    // 0.5 gives 23.5: an even mix of texels 23 and 24. The clamp makes samples beyond the outer
    // centres repeat the edge texel.
    const float x = glm::clamp(uv.x * p.width - 0.5f, 0.0f, p.width - 1.0f);
    const float y = glm::clamp(uv.y * p.height - 0.5f, 0.0f, p.height - 1.0f);
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    // At the last texel x0 + 1 would lie outside the picture. The fraction is 0 there, so
    // repeating the texel changes nothing.
    const int x1 = std::min(x0 + 1, p.width - 1);
    const int y1 = std::min(y0 + 1, p.height - 1);
    const vec4 top = glm::mix(colourOf(p.at(x0, y0)), colourOf(p.at(x1, y0)), x - x0);
    const vec4 bottom = glm::mix(colourOf(p.at(x0, y1)), colourOf(p.at(x1, y1)), x - x0);
    return glm::mix(top, bottom, y - y0);
}

// Uploads the pixels as raw bytes, so Rgba must be four bytes in the order r, g, b, a. The caller
// releases the image, in the test body or in TearDown.
android::sp<EglImage> textureOf(const Picture& p, int filter) {
    android::sp<EglImage> image = EglImage::create(EglImage::IMAGE_TYPE_TEXTURE, p.width, p.height, kPxFourccRGBA,
                                                   GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, filter, filter);
    EXPECT_EQ(0, image->initialize());
    EXPECT_EQ(0, image->setImageData(reinterpret_cast<const uint8_t*>(p.pixels.data()), 0));
    return image;
}

// Shared base of the program tests: programs come from the cache in mInfo, which prepare() must
// have made usable before program() is called.
class ProgramTypes : public stickergl::StickerDraw {
  protected:
    android::sp<EglProgram> program(AssetProgram::ProgramType type) {
        android::sp<EglProgram> p = mInfo.mAssetProgram->getProgram(type);
        // A non-fatal check, so the null pointer still reaches the caller. Callers test it before
        // they bind.
        EXPECT_NE(nullptr, p.get()) << "type " << type;
        return p;
    }
};

// ---- 104 textured quad -----------------------------------------------------------------------------

TEST_F(ProgramTypes, TexturedQuadShowsItsTextureWhereTheProjectionPutsIt) {
    prepare(48, 48);
    Picture texture = stickergl::quadrants(4, 4);
    for (int y = 2; y < 4; ++y) {
        for (int x = 2; x < 4; ++x) texture.pixels[y * 4 + x] = Rgba{255, 255, 255, 128};  // alpha is kept
    }
    android::sp<EglImage> image = textureOf(texture, GL_NEAREST);
    // The projection maps one unit to one pixel, so the corners lie on pixel borders and no pixel
    // centre falls on an edge. The 32 by 24 rectangle gives each of the 4 by 4 texels 8 by 6
    // pixels.
    const vec2 low(8.0f, 12.0f);
    const vec2 high(40.0f, 36.0f);
    const float vertices[12] = {low.x, low.y, 0, high.x, low.y, 0, low.x, high.y, 0, high.x, high.y, 0};
    float mvp[16];
    GLMath::setIdentityM(mvp);
    GLMath::orthoM(mvp, 0, 48, 0, 48, -1, 1);

    begin();
    android::sp<EglProgram> p = program(AssetProgram::PROGRAM_TYPE_TEXTURED_QUAD);
    ASSERT_NE(nullptr, p.get());
    p->bindProgram();
    // A unit other than 0 shows that the sampler uniform is obeyed: a sampler left at its default
    // would read unit 0.
    glActiveTexture(GL_TEXTURE2);
    image->bindTexture();
    p->setUniformi("texSampler", 2);
    p->setUniformMatrixfv("u_MVPMatrix", 4, 1, mvp);
    p->bindVertexAttrib("a_position", 3, vertices);
    p->bindVertexAttrib("a_texcoord", 2, kUpright);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    p->unBindVertexAttrib("a_position");
    p->unBindVertexAttrib("a_texcoord");
    glActiveTexture(GL_TEXTURE0);
    const Picture out = end();

    EXPECT_TRUE(matches(
        out,
        [&](int x, int y, bool* skip) {
            const vec2 centre(x + 0.5f, y + 0.5f);
            if (centre.x < low.x || centre.x > high.x || centre.y < low.y || centre.y > high.y) return vec4(0.0f);
            // Pixel (20, 20) has its centre at (20.5, 20.5), so uv is (12.5 / 32, 8.5 / 24), about
            // (0.39, 0.35), which is texel (1, 1).
            const vec2 uv = (centre - low) / (high - low);
            *skip = std::fabs(uv.x * 4 - std::round(uv.x * 4)) < 0.05f ||
                    std::fabs(uv.y * 4 - std::round(uv.y * 4)) < 0.05f;
            return nearest(texture, uv);
        },
        1));
    image->release();
}

// ---- 103 debug points ------------------------------------------------------------------------------

TEST_F(ProgramTypes, DebugPointsAreFivePixelBlueSquares) {
    prepare(40, 30);
    // Both points sit on pixel centres, so an odd-sized square spreads evenly around them.
    const float points[6] = {10.5f, 10.5f, 0, 30.5f, 20.5f, 0};
    float mvp[16];
    GLMath::setIdentityM(mvp);
    GLMath::orthoM(mvp, 0, 40, 0, 30, -1, 1);
    begin();
    android::sp<EglProgram> p = program(AssetProgram::PROGRAM_TYPE_DEBUG_POINTS);
    ASSERT_NE(nullptr, p.get());
    p->bindProgram();
    p->setUniformMatrixfv("u_MVPMatrix", 4, 1, mvp);
    p->bindVertexAttrib("a_position", 3, points);
    glDrawArrays(GL_POINTS, 0, 2);
    p->unBindVertexAttrib("a_position");
    const Picture out = end();
    EXPECT_TRUE(matches(
        out,
        [&](int x, int y, bool*) {
            for (int i = 0; i < 2; ++i) {
                // For the point at 10.5, columns 8 to 12 pass: column 12 is 2 away, column 13 is 3
                // away. That makes five pixels each way.
                if (std::fabs(x + 0.5f - points[3 * i]) < 2.5f && std::fabs(y + 0.5f - points[3 * i + 1]) < 2.5f) {
                    return vec4(0.0f, 0.0f, 1.0f, 0.8f);
                }
            }
            return vec4(0.0f);
        },
        1));
}

// ---- 110 sky box -----------------------------------------------------------------------------------

class SkyBox : public ProgramTypes {
  protected:
    // A cube map with one colour per face, +X, -X, +Y, -Y, +Z, -Z.
    void SetUp() override {
        ProgramTypes::SetUp();
        prepare(32, 32);
        const Rgba faces[6] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                               {255, 255, 0, 255}, {255, 0, 255, 255}, {0, 255, 255, 255}};
        // The six 4 by 4 faces are stacked top to bottom in one picture, 16 pixels each. Face 4
        // (+Z) therefore starts at pixel 64, byte 256.
        PxImage* stack = PxImage_createNew(4, 24, kPxFourccRGBA);
        for (int f = 0; f < 6; ++f) {
            for (int i = 0; i < 16; ++i) std::memcpy(stack->data + (f * 16 + i) * 4, &faces[f], 4);
        }
        std::copy(faces, faces + 6, mFaces);
        mCube = EglImage::create(EglImage::IMAGE_TYPE_CUBE_MAP, 4, 4, kPxFourccRGBA, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE,
                                 GL_NEAREST, GL_NEAREST);
        ASSERT_EQ(0, mCube->initialize());
        // Unit 2 is made active for the upload so that a binding made there leaves unit 0 alone.
        glActiveTexture(GL_TEXTURE2);
        ASSERT_EQ(0, mCube->setImageData(*stack, 0));
        glActiveTexture(GL_TEXTURE0);
        PxImage_destroy(stack);
        // A target with its own depth buffer, since these tests judge the sky by the depth test.
        mDepth = EglImage::create(EglImage::IMAGE_TYPE_FRAMEBUFFER_DEPTH, 32, 32, kPxFourccRGBA, GL_CLAMP_TO_EDGE,
                                  GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
        ASSERT_EQ(0, mDepth->initialize());
    }
    void TearDown() override {
        // SetUp can stop at a failed assertion before either image exists. Both are released
        // before the base class tears down.
        if (mCube != nullptr) mCube->release();
        if (mDepth != nullptr) mDepth->release();
        ProgramTypes::TearDown();
    }

    // Draws a screen-filling square at model depth z with mvp into the depth target, whose depth buffer
    // was cleared to clearDepth, with the depth test GL_LEQUAL.
    Picture draw(float z, const float* mvp, float clearDepth) {
        const float square[12] = {-1, -1, z, 1, -1, z, -1, 1, z, 1, 1, z};
        mDepth->bindFrameBuffer();
        glViewport(0, 0, 32, 32);
        glClearColor(0, 0, 0, 0);
        // The clear value must be set before glClear, which fills the depth buffer with it.
        glClearDepthf(clearDepth);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        // A fragment on the far plane has depth 1.0. GL_LEQUAL lets it pass against a buffer
        // cleared to 1.0, where GL_LESS would reject it.
        glDepthFunc(GL_LEQUAL);
        android::sp<EglProgram> p = program(AssetProgram::PROGRAM_TYPE_SKY_BOX);
        if (p != nullptr) {
            p->bindProgram();
            glActiveTexture(GL_TEXTURE2);
            mCube->bindTexture();
            p->setUniformi("texSampler", 2);
            glActiveTexture(GL_TEXTURE0);
            p->setUniformMatrixfv("u_MVPMatrix", 4, 1, mvp);
            p->bindVertexAttrib("a_position", 3, square);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            p->unBindVertexAttrib("a_position");
        }
        // Depth test and clear depth go back to their GL defaults, so the next drawing does not
        // inherit them.
        glDisable(GL_DEPTH_TEST);
        glClearDepthf(1.0f);
        Picture out = readBack(mDepth);
        mDepth->unbindFrameBuffer();
        return out;
    }

    Rgba mFaces[6];
    android::sp<EglImage> mCube;
    android::sp<EglImage> mDepth;
};

TEST_F(SkyBox, EveryFragmentLiesOnTheFarPlaneWhateverTheMatrix) {
    float squeeze[16];
    GLMath::setScaleM(squeeze, 1.0f, 1.0f, 0.25f);  // would put z at 0.25 without the far-plane rule
    // Element 14 is the z translation of a column-major matrix. An ordinary transform would now
    // give z = 0.25 * 1 - 0.5 = -0.25, a window depth of 0.375, and the square would show up in
    // the "hidden" picture too.
    squeeze[14] = -0.5f;
    // Cleared just in front of the far plane, nothing passes; cleared to it, everything does.
    const Picture hidden = draw(1.0f, squeeze, 0.999f);
    const Picture shown = draw(1.0f, squeeze, 1.0f);
    EXPECT_TRUE(matches(
        hidden, [](int, int, bool*) { return vec4(0.0f); }, 0));
    // The lookup uses the untransformed position. With z = 1, and x and y at most 31/32 at pixel
    // centres, z is the largest component everywhere.
    EXPECT_TRUE(matches(
        shown, [&](int, int, bool*) { return colourOf(mFaces[4]); }, 0));  // +Z all over
}

TEST_F(SkyBox, TheCubeIsLookedUpInTheDirectionOfThePosition) {
    float identity[16];
    GLMath::setIdentityM(identity);
    // A square at z = -1 looks along -Z in the middle; near its edges x or y (up to 1) are not larger.
    const Picture back = draw(-1.0f, identity, 1.0f);
    // At z = 0.5 the middle still looks along +Z, the outer parts along +-X and +-Y.
    const Picture front = draw(0.5f, identity, 1.0f);
    EXPECT_TRUE(matches(
        back, [&](int, int, bool*) { return colourOf(mFaces[5]); }, 0));
    EXPECT_TRUE(matches(
        front,
        [&](int x, int y, bool* skip) {
            // Rebuilds the interpolated position at the pixel centre. Pixel (28, 16) gives (0.78,
            // 0.03, 0.5): x is largest and positive, so the +X face is expected.
            const vec3 d((x + 0.5f) / 16.0f - 1.0f, (y + 0.5f) / 16.0f - 1.0f, 0.5f);
            const vec3 a = glm::abs(d);
            const float major = std::max(a.x, std::max(a.y, a.z));
            // The sum less the largest and the smallest leaves the middle component. Where it
            // comes close to the largest, the pixel lies near a seam between two faces and either
            // colour may come out, so it is skipped.
            const float second = a.x + a.y + a.z - major - std::min(a.x, std::min(a.y, a.z));
            *skip = major - second < 0.05f;
            // Exact comparison is sound here because major is a copy of one of these three values.
            if (a.z == major) return colourOf(mFaces[4]);
            if (a.x == major) return colourOf(mFaces[d.x > 0 ? 0 : 1]);
            return colourOf(mFaces[d.y > 0 ? 2 : 3]);
        },
        0));
}

// ---- 101 and 102: the camera pass ------------------------------------------------------------------

// The camera pass's uniforms; warp data laid out as the shaders read it.
struct CameraPass {
    // The table, saturate and fade apply when this is exactly 1; graded() treats any other value
    // as off.
    float level = 0.0f;
    // Works towards grey: 0 keeps the graded colour, 1 leaves its luma alone.
    float saturate = 0.0f;
    // Share of white mixed in last; 1 gives plain white.
    float fade = 0.0f;
    // At most 3 faces are read, the number that data has room for.
    int faces = 0;
    // Points per face, at most 6; a point of zero intensity ends a face's list sooner.
    int points = 0;
    // Scales vertical distances before an ellipse is measured; the warp test uses height / width,
    // 48 / 64 = 0.75.
    float ratio = 1.0f;
    // Three blocks of 52 floats, one per face: 4 for the roll, then 6 points of 8 floats each.
    float data[156] = {};
};

// Sets warp point j of face i.
void setPoint(CameraPass& pass, int i, int j, vec2 centre, float rx, float ry, float intensity, float type) {
    // Point 2 of face 1 starts at 52 + 4 + 16 = 72. The last two of a point's eight floats are not
    // written and stay 0.
    float* p = pass.data + 52 * i + 4 + 8 * j;
    p[0] = centre.x;
    p[1] = centre.y;
    // rx and ry are factors for squared distances, not radii: a radius of 0.2 is passed as 1 /
    // 0.04 = 25.
    p[2] = rx;
    p[3] = ry;
    p[4] = intensity;
    p[5] = type;
}

// Stores sine and cosine of the angle, then of its negative: 30 degrees gives 0.5, 0.866, -0.5,
// 0.866. The CPU warp below reads the first pair.
void setRoll(CameraPass& pass, int i, float degrees) {
    const float r = glm::radians(degrees);
    pass.data[52 * i + 0] = std::sin(r);
    pass.data[52 * i + 1] = std::cos(r);
    pass.data[52 * i + 2] = std::sin(-r);
    pass.data[52 * i + 3] = std::cos(-r);
}

// The warp of the camera pass, on the CPU.
vec2 warped(const CameraPass& pass, vec2 uv) {
    for (int i = 0; i < std::min(pass.faces, 3); ++i) {
        const float s = pass.data[52 * i];
        const float c = pass.data[52 * i + 1];
        for (int j = 0; j < std::min(pass.points, 6); ++j) {
            const float* p = pass.data + 52 * i + 4 + 8 * j;
            // Leaves this face's points only; the next face is still processed.
            if (p[4] == 0.0f) break;
            const vec2 centre(p[0], p[1]);
            vec2 d = uv - centre;
            // The offset is turned by the roll and corrected for the aspect ratio just to measure
            // the distance. The displacement further down scales the original, unturned offset.
            const float ex = d.x * c - d.y * pass.ratio * s;
            const float ey = d.x * s + d.y * pass.ratio * c;
            // A squared distance in units of the ellipse: 0 at the centre, 1 on the rim.
            const float dist = ex * ex * p[2] + ey * ey * p[3];
            if (dist < 1.0f) {
                // f is 1 on the rim, so the warp fades out without a jump. At the centre an
                // intensity of 0.24 gives f = 0.76. With type 1 the offset shrinks to 0.58 of
                // itself, which magnifies; type -1 turns the factor over and the picture shrinks
                // instead.
                const float f = 1.0f - (1.0f - dist) * p[4];
                d *= std::pow(f * f, p[5]);
            }
            // The next point starts from the moved coordinate, so points build on one another and
            // their order matters.
            uv = d + centre;
        }
    }
    return uv;
}

// The colour table: red and blue inverted, green unchanged.
Picture invertingTable() {
    // One row of 256 entries. Each channel is looked up on its own, at the column given by its
    // value.
    Picture table = solid(256, 1, kClear);
    for (int i = 0; i < 256; ++i) {
        table.pixels[i] =
            Rgba{static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 255};
    }
    return table;
}

vec3 graded(const CameraPass& pass, const Picture& table, vec3 colour) {
    if (pass.level != 1.0f) return colour;
    auto look = [&](float v, int channel) {
        // A byte value i comes in as i / 255 and lands on entry i: 128 gives 128.5, so entry 128.
        // Full 255 gives 256, which the clamp brings back to 255.
        const int i = std::clamp(static_cast<int>(std::floor(v * 256.0f)), 0, 255);
        return colourOf(table.pixels[i])[channel];
    };
    const vec3 g(look(colour.r, 0), look(colour.g, 1), look(colour.b, 2));
    const float y = glm::dot(g, vec3(0.299f, 0.587f, 0.114f));
    // The order counts: towards grey first, then towards white. Fade 1 therefore gives white
    // whatever saturate is.
    return glm::mix(glm::mix(g, vec3(y), pass.saturate), vec3(1.0f), pass.fade);
}

// A camera whose colour encodes the texel: red x, green y, blue a mix.
Picture gradientCamera(int width, int height) {
    // Needs at least two columns and two rows, because the ramps divide by width - 1 and height -
    // 1.
    Picture p = solid(width, height, kClear);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            p.pixels[y * width + x] =
                Rgba{static_cast<uint8_t>(x * 255 / (width - 1)), static_cast<uint8_t>(y * 255 / (height - 1)),
                     static_cast<uint8_t>((x * 7 + y * 13) % 256), 255};
        }
    }
    return p;
}

class CameraPassDraw : public ProgramTypes {
  protected:
    void load(const Picture& camera) {
        // The target takes the camera's size, so without a warp each pixel centre falls on the
        // centre of one texel.
        prepare(camera.width, camera.height);
        mCameraPicture = camera;
        makeCamera(camera);  // unit 0
        mTable = textureOf(invertingTable(), GL_NEAREST);
    }
    void TearDown() override {
        // Either texture may be missing: the table if load() was not reached, the sticker if no
        // layer was drawn.
        if (mTable != nullptr) mTable->release();
        if (mSticker != nullptr) mSticker->release();
        ProgramTypes::TearDown();
    }

    // The program must already be bound, as uniforms go to the current one. The camera texture is
    // not bound here: it is expected on unit 0, where load() left it. Unit 0 is active again on
    // return.
    void setCameraUniforms(EglProgram& p, const CameraPass& pass) {
        glActiveTexture(GL_TEXTURE2);
        mTable->bindTexture();
        glActiveTexture(GL_TEXTURE0);
        p.setUniformi("texSampler", 0);
        p.setUniformi("colorSampler", 2);
        p.setUniformf("u_level", pass.level);
        p.setUniformf("u_saturate", pass.saturate);
        p.setUniformf("u_fade", pass.fade);
        p.setUniformi("u_face_num", pass.faces);
        p.setUniformi("u_transform_size", pass.points);
        p.setUniformf("u_preview_ratio", pass.ratio);
        p.setUniformfv("u_face_data", 1, 156, pass.data);
    }

    Picture drawCamera(const CameraPass& pass) {
        begin();
        android::sp<EglProgram> p = program(AssetProgram::PROGRAM_TYPE_CAMERA);
        // Without a program the cleared target is returned; program() has already recorded the
        // failure.
        if (p != nullptr) {
            p->bindProgram();
            setCameraUniforms(*p, pass);
            p->bindVertexAttrib("a_position", 3, kQuad);
            p->bindVertexAttrib("a_texcoord", 2, kUpright);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            p->unBindVertexAttrib("a_position");
            p->unBindVertexAttrib("a_texcoord");
        }
        return end();
    }

    Picture drawLayered(const CameraPass& pass, const Picture& sticker, float opacity) {
        // A test may draw several layers in turn; the previous texture is released before its
        // handle is replaced.
        if (mSticker != nullptr) mSticker->release();
        // Linear filtering, because the smoothing samples between texels; bilinear() is its CPU
        // counterpart.
        mSticker = textureOf(sticker, GL_LINEAR);
        begin();
        android::sp<EglProgram> p = program(AssetProgram::PROGRAM_TYPE_CAMERA_STICKER);
        if (p != nullptr) {
            p->bindProgram();
            setCameraUniforms(*p, pass);
            glActiveTexture(GL_TEXTURE3);
            mSticker->bindTexture();
            glActiveTexture(GL_TEXTURE0);
            p->setUniformi("stickerSampler", 3);
            // The size of one texel in texture coordinates, the step by which the smoothing
            // reaches its neighbours.
            const float delta[2] = {1.0f / sticker.width, 1.0f / sticker.height};
            p->setUniformfv("u_texelDelta", 2, 1, delta);
            p->setUniformf("u_opacity", opacity);
            p->bindVertexAttrib("a_position", 3, kQuad);
            p->bindVertexAttrib("a_texcoord", 2, kUpright);
            p->bindVertexAttrib("a_sticker_texcoord", 2, kUpright);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            p->unBindVertexAttrib("a_position");
            p->unBindVertexAttrib("a_texcoord");
            p->unBindVertexAttrib("a_sticker_texcoord");
        }
        return end();
    }

    // The camera pass's formula at pixel (x, y); near a texel border the sampled texel is ambiguous.
    vec3 expectedCamera(const CameraPass& pass, int x, int y, bool* skip) {
        // Warp first, then sample, then grade: the warp moves the place that is read, not the
        // colour.
        const vec2 uv = warped(pass, vec2((x + 0.5f) / mWidth, (y + 0.5f) / mHeight));
        const vec2 t = uv * vec2(mWidth, mHeight);
        if (std::fabs(t.x - std::round(t.x)) < 0.05f || std::fabs(t.y - std::round(t.y)) < 0.05f) *skip = true;
        return graded(pass, mTablePicture, vec3(nearest(mCameraPicture, uv)));
    }

    Picture mCameraPicture;
    // The CPU copy of the table that load() uploads; both must come from the same function.
    Picture mTablePicture = invertingTable();
    android::sp<EglImage> mTable;
    android::sp<EglImage> mSticker;
};

struct GradeCase {
    const char* what;
    float level;
    float saturate;
    float fade;
};

TEST_F(CameraPassDraw, ColourTableSaturationAndFadeApplyOnlyAtLevelOne) {
    load(gradientCamera(32, 24));
    // The two cases below level 1 keep saturate and fade at 1. They would turn white if any
    // grading leaked through, and level 0.5 shows that there is no partial effect.
    const GradeCase cases[] = {
        {"table only", 1.0f, 0.0f, 0.0f}, {"grey", 1.0f, 1.0f, 0.0f},    {"half grey, some fade", 1.0f, 0.5f, 0.25f},
        {"white", 1.0f, 0.0f, 1.0f},      {"level 0", 0.0f, 1.0f, 1.0f}, {"level 0.5", 0.5f, 1.0f, 1.0f},
    };
    for (const GradeCase& c : cases) {
        SCOPED_TRACE(c.what);
        CameraPass pass;
        pass.level = c.level;
        pass.saturate = c.saturate;
        pass.fade = c.fade;
        const Picture out = drawCamera(pass);
        EXPECT_TRUE(matches(
            out, [&](int x, int y, bool* skip) { return vec4(expectedCamera(pass, x, y, skip), 1.0f); }, 2));
    }
}

TEST_F(CameraPassDraw, FaceWarpMovesPixelsInsideEachEllipseUntilAZeroIntensity) {
    load(gradientCamera(64, 48));
    CameraPass pass;
    pass.faces = 2;
    pass.points = 3;
    pass.ratio = 0.75f;
    setRoll(pass, 0, 30.0f);
    setPoint(pass, 0, 0, vec2(0.35f, 0.45f), 1.0f / (0.3f * 0.3f), 1.0f / (0.2f * 0.2f), 0.24f, 1.0f);
    setPoint(pass, 0, 1, vec2(0.7f, 0.5f), 1.0f / (0.15f * 0.15f), 1.0f / (0.15f * 0.15f), 0.16f, -1.0f);
    setPoint(pass, 0, 2, vec2(0.5f, 0.5f), 1.0f, 1.0f, 0.0f, 1.0f);  // ends face 0's list
    setRoll(pass, 1, 0.0f);
    setPoint(pass, 1, 0, vec2(0.8f, 0.2f), 1.0f / (0.1f * 0.1f), 1.0f / (0.1f * 0.1f), 0.24f, 1.0f);
    // The drawn pass gets a fourth point behind the zero one, and its count is raised to 4 so that
    // the shader could reach it. The expected picture is still computed from the three-point pass.
    CameraPass ignored = pass;
    setPoint(ignored, 0, 3, vec2(0.5f, 0.5f), 4.0f, 4.0f, 0.24f, 1.0f);  // after the zero: no effect
    ignored.points = 4;
    const Picture out = drawCamera(ignored);
    EXPECT_TRUE(matches(
        out, [&](int x, int y, bool* skip) { return vec4(expectedCamera(pass, x, y, skip), 1.0f); }, 1));
    // The warp really moved pixels: compared with the plain camera, many differ.
    int moved = 0;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) moved += !(out.at(x, y) == mCameraPicture.at(x, y));
    }
    // Without this the comparison could also pass if neither side warped anything. More than 307
    // of the 3072 pixels must differ.
    EXPECT_GT(moved, out.width * out.height / 10);

    for (int count : {0, 1}) {  // no face, or faces without points: the camera unwarped
        CameraPass none = pass;
        none.faces = count;
        // Count 0 keeps three points but no face; count 1 keeps a face but no points. Level is 0
        // as well, so the camera must come back exactly.
        none.points = count == 0 ? 3 : 0;
        const Picture plain = drawCamera(none);
        EXPECT_TRUE(matches(
            plain, [&](int x, int y, bool*) { return colourOf(mCameraPicture.at(x, y)); }, 0));
    }
}

// FXAA of the sticker layer, on the CPU.
vec3 smoothed(const Picture& s, vec2 u, bool* skip) {
    const vec2 delta(1.0f / s.width, 1.0f / s.height);
    const vec3 w(0.299f, 0.587f, 0.114f);
    auto S = [&](vec2 q) { return vec3(bilinear(s, q)); };
    // Luma of the four diagonal neighbours, one texel away each way; together with the middle they
    // give the local range and the edge direction.
    const float lt = glm::dot(S(u + vec2(-1, -1) * delta), w);
    const float rt = glm::dot(S(u + vec2(1, -1) * delta), w);
    const float lb = glm::dot(S(u + vec2(-1, 1) * delta), w);
    const float rb = glm::dot(S(u + vec2(1, 1) * delta), w);
    const float m = glm::dot(S(u), w);
    const float lmin = std::min(m, std::min(std::min(lt, rt), std::min(lb, rb)));
    const float lmax = std::max(m, std::max(std::max(lt, rt), std::max(lb, rb)));
    // Points along the edge, across the change in luma. Bright on the left and dark on the right
    // (1 and 0) gives (0, 2), a vertical direction.
    vec2 dir(-((lt + rt) - (lb + rb)), (lt + lb) - (rt + rb));
    // Keeps the divisor below above zero, even on flat or black areas. In the example the four
    // lumas sum to 2, so it is 0.0625, and 2 / 0.0625 = 32 is then limited to 8 texels.
    const float reduce = std::max((lt + rt + lb + rb) * 0.25f / 8.0f, 1.0f / 128.0f);
    dir = glm::clamp(dir / (std::min(std::fabs(dir.x), std::fabs(dir.y)) + reduce), vec2(-8.0f), vec2(8.0f)) * delta;
    // The narrow average takes two samples a sixth of dir either side of the middle. The wide one
    // below adds the two ends, each with a quarter of the weight.
    const vec3 a = 0.5f * (S(u + dir * (1.0f / 3.0f - 0.5f)) + S(u + dir * (2.0f / 3.0f - 0.5f)));
    const vec3 b = a * 0.5f + 0.25f * (S(u - 0.5f * dir) + S(u + 0.5f * dir));
    const float lumaB = glm::dot(b, w);
    // Near the limit of the luma range a small rounding difference decides between a and b. The
    // pixel is skipped if those two differ visibly.
    if ((std::fabs(lumaB - lmin) < 0.01f || std::fabs(lumaB - lmax) < 0.01f) && glm::length(a - b) > 2.0f / 255.0f) {
        *skip = true;
    }
    // A wide average outside the neighbours' luma range has picked up something beyond the edge,
    // so the narrow one is used.
    return lumaB < lmin || lumaB > lmax ? a : b;
}

TEST_F(CameraPassDraw, StickerLayerMixesByOpacityAndIsSmoothedAloneAtZero) {
    load(gradientCamera(48, 36));
    // A sticker layer with a slanted edge between yellow and dark blue.
    Picture sticker = solid(48, 36, kClear);
    for (int y = 0; y < 36; ++y) {
        for (int x = 0; x < 48; ++x) {
            // The edge moves one column for every two rows: it is at x = 30 in row 0 and at x = 20
            // in row 20.
            sticker.pixels[y * 48 + x] = x * 2 + y < 60 ? Rgba{240, 220, 30, 255} : Rgba{20, 30, 120, 255};
            if (x >= 30 && y < 12 && (x + y) % 3 == 0)
                sticker.pixels[y * 48 + x] = Rgba{250, 250, 250, 255};  // fine lines
        }
    }
    CameraPass pass;
    pass.level = 1.0f;
    pass.saturate = 0.5f;
    for (float opacity : {1.0f, 0.25f}) {
        SCOPED_TRACE(opacity);
        const Picture out = drawLayered(pass, sticker, opacity);
        EXPECT_TRUE(matches(
            out,
            [&](int x, int y, bool* skip) {
                const vec2 uv((x + 0.5f) / 48.0f, (y + 0.5f) / 36.0f);
                // Opacity is the camera's share: 1 shows the camera alone, 0.25 three quarters of
                // the layer. This layer is opaque, so no camera shows through it in any other way.
                return vec4(glm::mix(vec3(bilinear(sticker, uv)), expectedCamera(pass, x, y, skip), opacity), 1.0f);
            },
            2));
    }
    const Picture alone = drawLayered(pass, sticker, 0.0f);
    EXPECT_TRUE(matches(
        alone,
        [&](int x, int y, bool* skip) {
            return vec4(smoothed(sticker, vec2((x + 0.5f) / 48.0f, (y + 0.5f) / 36.0f), skip), 1.0f);
        },
        3));
}

TEST_F(CameraPassDraw, TheCameraShowsWhereTheStickerLayerIsUncovered) {
    // The layer holds alpha-weighted colours and their cover: covered on the left, half covered in the
    // middle, uncovered on the right. It lies over the camera, which shows through what it leaves.
    load(gradientCamera(48, 36));
    Picture layer = solid(48, 36, kClear);
    for (int y = 0; y < 36; ++y) {
        for (int x = 0; x < 48; ++x) {
            if (x < 16)
                layer.pixels[y * 48 + x] = Rgba{200, 40, 40, 255};
            else if (x < 32)
                layer.pixels[y * 48 + x] = Rgba{100, 20, 20, 128};
        }
    }
    CameraPass pass;
    for (float opacity : {0.25f, 0.0f}) {
        SCOPED_TRACE(opacity);
        EXPECT_TRUE(matches(
            drawLayered(pass, layer, opacity),
            [&](int x, int y, bool* skip) {
                // Smoothing moves the edges at opacity 0; the flat parts keep their values.
                if (opacity == 0.0f && (std::abs(x - 16) < 3 || std::abs(x - 32) < 3)) *skip = true;
                const vec4 l = vec4(layer.pixels[y * 48 + x].r, layer.pixels[y * 48 + x].g, layer.pixels[y * 48 + x].b,
                                    layer.pixels[y * 48 + x].a) /
                               255.0f;
                const vec3 camera = expectedCamera(pass, x, y, skip);
                return vec4(glm::mix(vec3(l) + camera * (1.0f - l.a), camera, opacity), 1.0f);
            },
            2));
    }
}

}  // namespace
