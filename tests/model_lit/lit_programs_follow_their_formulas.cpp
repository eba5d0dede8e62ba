// The lit OBJ programs (105 to 108) drawn on a real context with vertex data of the test's own and
// compared pixel by pixel with their formulas: Blinn-Phong from one light with the diffuse texture and
// the specular map, the reflection texture mixed in by its weight, the normal map with its green channel
// pointing down, and the face clipping behind the clip plane.
#include <cmath>
#include <functional>
#include <utility>
#include <optional>
#include <vector>

#include <GLES2/gl2.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include "LitReference.h"
#include "StickerGlSupport.h"
#include "model/program/AssetProgram.h"

namespace {

using glm::mat4;
using glm::vec2;
using glm::vec3;
using glm::vec4;
using gltest::Picture;
using gltest::Rgba;
using litref::Lit;
using litref::Varyings;
using litref::Vertex;

// Draws a mesh through one lit program at a time and holds the result against a reference computed
// on the CPU. A test fills one Lit record, starting from blinnPhong() or from Lit's defaults.
// draw() sends that record to the GPU as uniforms and textures and returns the picture, while
// expected() hands the same record and mesh to litref::expectedPixel. Because both sides read one
// record, a value changed for the program changes the expectation with it. Where a test must catch
// a wrong reading of its input, it adds a check of its own, such as fixed alpha values or a second
// record that must not match.
constexpr int kSize = 48;
constexpr int kTolerance = 2;

// A grid of kCells x kCells squares over the viewport (two triangles each, counter-clockwise) at z 0
// whose normals bend outwards like those of a dome, so that the per-vertex light varies over it.
constexpr int kCells = 8;

// Returns 8 x 8 x 2 triangles of 3 vertices, 384 in all, without an index list. Corner indices run
// from 0 to kCells inclusive, because the last square adds 1 to i = 7, so x and y reach exactly -1
// and 1 and the grid fills the view.
std::vector<Vertex> domeGrid() {
    auto vertex = [](int i, int j) {
        // 2.0f * i comes first, so the division is done in float: i = 3 gives 6 / 8 = 0.75 and x =
        // -0.25. An integer i / kCells would be 0 for each i below 8.
        const float x = -1.0f + 2.0f * i / kCells;
        const float y = -1.0f + 2.0f * j / kCells;
        // At the corner (1, 1) the normal is (0.6, 0.6, 1) brought to length 1, about (0.46, 0.46,
        // 0.76). The texture coordinates stay between 0.1 and 0.9, clear of the picture's edges.
        return Vertex{{x, y, 0.0f},
                      glm::normalize(vec3(0.6f * x, 0.6f * y, 1.0f)),
                      {0.5f + 0.4f * x, 0.5f + 0.4f * y},
                      {1.0f, 0.0f, 0.0f}};
    };
    std::vector<Vertex> out;
    for (int j = 0; j < kCells; ++j) {
        for (int i = 0; i < kCells; ++i) {
            // Both triangles start at the lower left corner and run counter-clockwise. Only the
            // first pair spells out its type; the range takes its element type from that one,
            // since a bare {1, 0} offers nothing to deduce from.
            for (const auto& [di, dj] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}}) {
                out.push_back(vertex(i + di, j + dj));
            }
        }
    }
    return out;
}

// Used to fill Lit::reflectionMap, so that the reference takes the same branch as the program type
// being drawn. The combined type answers true here and in hasNormalMap.
bool hasReflection(AssetProgram::ProgramType t) {
    return t == AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION || t == AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION_NORMAL;
}
bool hasNormalMap(AssetProgram::ProgramType t) {
    return t == AssetProgram::PROGRAM_TYPE_OBJ_NORMAL || t == AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION_NORMAL;
}

// Fixture that pairs a GPU draw with its CPU expectation. begin(), end(), prepare() and mInfo come
// from StickerDraw; a picture exists only after end().
class LitPrograms : public stickergl::StickerDraw {
  protected:
    void SetUp() override {
        stickergl::StickerDraw::SetUp();
        // The same kSize goes into u_viewSize in draw() and into expected(), so the three have to
        // change together.
        prepare(kSize, kSize);
    }

    /// Draws the mesh through program type with the uniforms and maps of u, blending off.
    Picture draw(AssetProgram::ProgramType type, const Lit& u, const std::vector<Vertex>& mesh) {
        begin();
        android::sp<EglProgram> p = mInfo.mAssetProgram->getProgram(type);
        EXPECT_NE(nullptr, p.get()) << "program " << type;
        // EXPECT is used above because ASSERT cannot return from a function that yields a Picture.
        // The early exit still calls end(), so that the begin() before it stays paired.
        if (p == nullptr) return end();
        // With blending on, the target would hold a mix with what was there before. Off, the
        // read-back pixel is the program's own output, alpha included, which the opacity and
        // clipping checks depend on.
        glDisable(GL_BLEND);
        p->bindProgram();
        // With no buffer bound, GL takes the attribute pointers as addresses in client memory
        // instead of offsets into a buffer. The mesh must therefore have at least one vertex and
        // stay alive and unmoved until glDrawArrays has returned.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        const int stride = sizeof(Vertex);
        p->bindVertexAttrib("a_position", 3, stride, &mesh[0].position);
        p->bindVertexAttrib("a_normal", 3, stride, &mesh[0].normal);
        p->bindVertexAttrib("a_texcoord", 2, stride, &mesh[0].texcoord);
        p->bindVertexAttrib("a_tangent", 3, stride, &mesh[0].tangent);

        // Keeps the textures referenced through the draw; they are released only after end() has
        // delivered the picture.
        std::vector<android::sp<EglImage>> textures;
        // Maps start above unit 0 because uploads happen there: a map sampled from unit 0 would
        // lose its binding to the next upload.
        int unit = 2;
        auto bindMap = [&](const Picture& picture, const char* sampler) {
            // An empty picture takes no unit and leaves its sampler uniform untouched. With only a
            // diffuse map and a mask, the diffuse map gets unit 2 and the mask unit 3.
            if (picture.pixels.empty()) return;
            glActiveTexture(GL_TEXTURE0);  // the upload binds on the active unit
            textures.push_back(litref::textureOf(picture));
            glActiveTexture(GL_TEXTURE0 + unit);
            textures.back()->bindTexture();
            p->setUniformi(sampler, unit++);
        };
        bindMap(u.diffuseMap, "materialSampler");
        bindMap(u.specularMap, "specularSampler");
        bindMap(u.reflectionTexture, "reflectionSampler");
        bindMap(u.normalTexture, "normalSampler");
        bindMap(u.mask, "faceSampler");
        glActiveTexture(GL_TEXTURE0);

        // The full set goes to each program type, even to one without the uniform, as 105 has no
        // u_ReflMatrix. The glGetError check after the draw covers these calls as well.
        p->setUniformMatrixfv("u_MVPMatrix", 4, 1, glm::value_ptr(u.mvp));
        p->setUniformMatrixfv("u_MMatrix", 4, 1, glm::value_ptr(u.model));
        p->setUniformMatrixfv("u_ClipMatrix", 4, 1, glm::value_ptr(u.clip));
        p->setUniformMatrixfv("u_ReflMatrix", 4, 1, glm::value_ptr(u.reflection));
        p->setUniformMatrixfv("u_NormalMatrix", 4, 1, glm::value_ptr(u.normalMatrix));
        p->setUniformfv("u_clip_factor", 4, 1, glm::value_ptr(u.clipFactor));
        p->setUniformfv("u_light_pos", 3, 1, glm::value_ptr(u.lightPos));
        p->setUniformfv("u_view_pos", 3, 1, glm::value_ptr(u.viewPos));
        p->setUniformfv("u_ambient_color", 3, 1, glm::value_ptr(u.ambient));
        p->setUniformfv("u_diffuse_color", 3, 1, glm::value_ptr(u.diffuse));
        p->setUniformfv("u_specular_color", 3, 1, glm::value_ptr(u.specular));
        p->setUniformfv("u_sampler_usage", 4, 1, glm::value_ptr(u.usage));
        p->setUniformf("u_opacity", u.opacity);
        p->setUniformf("u_shininess", u.shininess);
        p->setUniformf("u_reflection", u.reflectionWeight);
        p->setUniformf("u_faceClipping", u.faceClipping);
        const float viewSize[2] = {static_cast<float>(kSize), static_cast<float>(kSize)};
        p->setUniformfv("u_viewSize", 2, 1, viewSize);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(mesh.size()));
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
        // The attributes still point into the caller's mesh, so they are detached before that
        // memory can go away.
        for (const char* name : {"a_position", "a_normal", "a_texcoord", "a_tangent"}) p->unBindVertexAttrib(name);
        p->unbindProgram();
        Picture out = end();
        for (auto& t : textures) t->release();
        return out;
    }

    // An empty result means that the pixel has no definite expectation. skip lets a test declare
    // such pixels from their interpolated values, for example close to a texel border.
    static std::optional<vec4> expected(const Lit& u, const std::vector<Vertex>& mesh, int x, int y,
                                        const std::function<bool(const Varyings&)>& skip = nullptr) {
        return litref::expectedPixel(u, mesh, kSize, kSize, x, y, skip);
    }
};

// Base scene for the tests of 105 to 108. The light (z 0.8) and the eye (z 2) are both on the +z
// side that the grid faces. Only u.model is turned, not u.mvp, so the rotation is there for the
// lighting and not for the outline.
Lit blinnPhong() {
    Lit u;
    u.model = glm::rotate(mat4(1.0f), 0.15f, vec3(0.0f, 1.0f, 0.0f));
    u.lightPos = vec3(0.2f, 0.3f, 0.8f);
    u.viewPos = vec3(-0.1f, 0.1f, 2.0f);
    u.ambient = vec3(0.15f, 0.1f, 0.05f);
    u.diffuse = vec3(0.7f, 0.6f, 0.5f);
    u.specular = vec3(0.6f, 0.6f, 0.7f);
    u.shininess = 20.0f;
    // x switches the diffuse map on and y the specular map. The normal map test sets z and w too.
    u.usage = vec4(1.0f, 0.0f, 0.0f, 0.0f);
    // A single texel gives the same colour at any texture coordinate, so differences across the
    // surface come from the light alone.
    u.diffuseMap = litref::solid(1, 1, Rgba{200, 150, 100, 255});
    return u;
}

// ---- 105: Blinn-Phong ------------------------------------------------------------------------------

struct PhongCase {
    const char* what;
    // Goes into usage.y: at 0 the map below has to be ignored, at 1 it scales the highlight.
    float specularUsage;
    Rgba specularMap;
    float opacity;
    Rgba diffuseMap;
};

TEST_F(LitPrograms, BlinnPhongFromOneLightMatchesTheFormula) {
    // The first case binds a black map at usage 0: a program that read it anyway would lose the
    // highlight and miss the expectation. In the last case alpha is 0.5 x 128 / 255, about 0.25,
    // so 64 in the picture.
    const PhongCase cases[] = {
        {"specular map ignored at usage 0", 0.0f, Rgba{0, 0, 0, 255}, 1.0f, Rgba{200, 150, 100, 255}},
        {"black specular map removes the highlight", 1.0f, Rgba{0, 0, 0, 255}, 1.0f, Rgba{200, 150, 100, 255}},
        {"grey specular map scales it", 1.0f, Rgba{128, 64, 255, 255}, 1.0f, Rgba{200, 150, 100, 255}},
        {"opacity and texture alpha multiply", 0.0f, Rgba{0, 0, 0, 255}, 0.5f, Rgba{90, 200, 40, 128}},
    };
    const std::vector<Vertex> mesh = domeGrid();
    for (const PhongCase& c : cases) {
        SCOPED_TRACE(c.what);
        Lit u = blinnPhong();
        u.usage.y = c.specularUsage;
        u.specularMap = litref::solid(1, 1, c.specularMap);
        u.diffuseMap = litref::solid(1, 1, c.diffuseMap);
        u.opacity = c.opacity;
        const Picture out = draw(AssetProgram::PROGRAM_TYPE_OBJ, u, mesh);
        EXPECT_TRUE(litref::matches(
            out, [&](int x, int y) { return expected(u, mesh, x, y); }, kTolerance, kSize * kSize));
    }
    // The light matters: the highlight is bright somewhere, and the lit side differs from the dark one.
    const Lit u = blinnPhong();
    const Picture out = draw(AssetProgram::PROGRAM_TYPE_OBJ, u, mesh);
    // Blue is the channel that shows the highlight best: the diffuse part can add at most 0.5 x
    // 100 = 50 steps, while the specular colour has its largest value, 0.7, there. A spread above
    // 60 thus needs the highlight too.
    int brightest = 0;
    int darkest = 255;
    for (const Rgba& p : out.pixels) {
        brightest = std::max(brightest, static_cast<int>(p.b));
        darkest = std::min(darkest, static_cast<int>(p.b));
    }
    EXPECT_GT(brightest - darkest, 60);
    gltest::saveForViewing(out, "lit_105_blinn_phong.png");
}

TEST_F(LitPrograms, WithoutADiffuseMapTheSurfaceIsWhiteWhateverIsBound) {
    const std::vector<Vertex> mesh = domeGrid();
    Lit u = blinnPhong();
    u.usage.x = 0.0f;                                         // no diffuse map ...
    u.diffuseMap = litref::solid(1, 1, Rgba{255, 0, 0, 40});  // ... though a red, faint one is bound
    const Picture out = draw(AssetProgram::PROGRAM_TYPE_OBJ, u, mesh);
    EXPECT_TRUE(litref::matches(
        out, [&](int x, int y) { return expected(u, mesh, x, y); }, kTolerance, kSize * kSize));
    // Were the bound texture's alpha still used, this would be 40.
    EXPECT_EQ(255, out.at(kSize / 2, kSize / 2).a);
}

// ---- 106: reflection ---------------------------------------------------------------------------------

TEST_F(LitPrograms, ReflectionTextureIsMixedInByItsWeight) {
    const std::vector<Vertex> mesh = domeGrid();
    // A 2x2 reflection picture, so that the sphere-map coordinates decide the colour.
    const Picture reflection{
        2, 2, {Rgba{255, 0, 0, 255}, Rgba{0, 255, 0, 255}, Rgba{0, 0, 255, 255}, Rgba{255, 255, 0, 255}}};
    // The 2x2 picture changes colour at 0.5 in both directions, where a tiny rounding difference
    // picks another texel. A coordinate of 0.49 is left out, one of 0.47 is compared. This is also
    // why the count given to matches is only half of the pixels.
    const auto unsureTexel = [](const Varyings& v) {
        return std::abs(v.reflection.x - 0.5f) < 0.02f || std::abs(v.reflection.y - 0.5f) < 0.02f;
    };
    // Keeps the weight 0 picture from the loop for the comparison with program 105 below.
    Picture plain;
    for (float weight : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(weight);
        Lit u = blinnPhong();
        u.reflectionMap = true;
        u.reflectionWeight = weight;
        u.reflectionTexture = reflection;
        u.opacity = 0.75f;
        u.reflection =
            glm::translate(mat4(1.0f), vec3(0.0f, 0.0f, -2.0f)) * glm::rotate(mat4(1.0f), 0.5f, vec3(0.0f, 0.0f, 1.0f));
        const Picture out = draw(AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION, u, mesh);
        EXPECT_TRUE(litref::matches(
            out, [&](int x, int y) { return expected(u, mesh, x, y, unsureTexel); }, kTolerance, kSize * kSize / 2));
        if (weight == 0.0f) plain = out;
        if (weight == 1.0f) gltest::saveForViewing(out, "lit_106_reflection.png");
    }
    // Weight 0 is program 105.
    Lit u = blinnPhong();
    // Must equal the opacity used in the loop, so that the two programs differ only in the
    // reflection.
    u.opacity = 0.75f;
    const Picture phong = draw(AssetProgram::PROGRAM_TYPE_OBJ, u, mesh);
    // The loop below indexes both pictures with one counter, so equal sizes are a precondition and
    // a mismatch ends the test.
    ASSERT_EQ(phong.pixels.size(), plain.pixels.size());
    for (size_t i = 0; i < phong.pixels.size(); ++i) {
        // Green is telling here because the reflection picture's texels hold either 0 or 255 in
        // it. The bytes are widened to int before the subtraction, so a negative difference is
        // possible and abs is needed.
        ASSERT_LE(std::abs(phong.pixels[i].g - plain.pixels[i].g), 1) << "pixel " << i;
    }
}

// ---- 107, 108: normal map ------------------------------------------------------------------------------

TEST_F(LitPrograms, NormalMapGreenPointsDown) {
    const std::vector<Vertex> mesh = domeGrid();
    for (AssetProgram::ProgramType type :
         {AssetProgram::PROGRAM_TYPE_OBJ_NORMAL, AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION_NORMAL}) {
        SCOPED_TRACE(type);
        Lit u = blinnPhong();
        u.normalMap = true;
        // False for 107, so the reference mixes in no reflection there although a weight and a
        // texture are set below.
        u.reflectionMap = hasReflection(type);
        u.reflectionWeight = 0.25f;
        u.reflectionTexture = litref::solid(1, 1, Rgba{20, 220, 60, 255});
        // As a direction (value / 255 x 2 - 1) this is about (0.18, -0.53, 0.73). With green
        // pointing down, the -0.53 tilts the normal up.
        u.normalTexture = litref::solid(1, 1, Rgba{150, 60, 220, 255});  // tilted, green well below 0.5
        u.usage = vec4(1.0f, 0.0f, 1.0f, 1.0f);
        // Turned about x, whereas u.model turns about y, so a program using the wrong one of the
        // two matrices gives different light.
        u.normalMatrix = glm::rotate(mat4(1.0f), -0.4f, vec3(1.0f, 0.0f, 0.0f));
        const Picture out = draw(type, u, mesh);
        EXPECT_TRUE(litref::matches(
            out, [&](int x, int y) { return expected(u, mesh, x, y); }, kTolerance, kSize * kSize));
        // The same map read with green pointing up lights the surface visibly otherwise.
        Lit up = u;
        // 195 is 255 - 60, so its direction has the opposite green, +0.53. The expectation for it
        // is what a program reading green upwards would draw for the real map.
        up.normalTexture = litref::solid(1, 1, Rgba{150, 195, 220, 255});
        // The tolerance is four times the usual one, so the two readings have to differ clearly
        // and not by rounding.
        EXPECT_FALSE(litref::matches(
            out, [&](int x, int y) { return expected(up, mesh, x, y); }, 8, kSize * kSize));
        if (type == AssetProgram::PROGRAM_TYPE_OBJ_NORMAL) gltest::saveForViewing(out, "lit_107_normal_map.png");
    }
}

// ---- face clipping, all four types ------------------------------------------------------------------

struct ClipCase {
    const char* what;
    // Sent as u_faceClipping: 0 means that the mask is not consulted, 1 that it is.
    float faceClipping;
};

TEST_F(LitPrograms, BehindTheClipPlaneTheMaskHidesOrFades) {
    // Clip value = x + 0.5 (clip matrix the identity, factor (1, 0, 0, 0.5)): the right quarter of the
    // view (x >= 0.5) lies in front of the plane. The mask's rows: red 0 at the bottom, 0.25 in the
    // middle, 1 at the top.
    Picture mask = litref::solid(kSize, kSize, Rgba{0, 0, 0, 255});
    for (int y = 0; y < kSize; ++y) {
        // Rows 0 to 15 get 0, rows 16 to 31 get 64 and rows 32 to 47 get 255. Only red is written;
        // the other channels keep the values of the solid picture.
        const uint8_t red = y < kSize / 3 ? 0 : (y < 2 * kSize / 3 ? 64 : 255);
        for (int x = 0; x < kSize; ++x) mask.pixels[static_cast<size_t>(y) * kSize + x].r = red;
    }
    const std::vector<Vertex> mesh = domeGrid();
    const ClipCase cases[] = {{"no mask: everything behind the plane goes", 0.0f},
                              {"mask: 0 keeps, 0.25 fades to 0.75, 1 hides", 1.0f}};
    for (AssetProgram::ProgramType type :
         {AssetProgram::PROGRAM_TYPE_OBJ, AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION,
          AssetProgram::PROGRAM_TYPE_OBJ_NORMAL, AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION_NORMAL}) {
        for (const ClipCase& c : cases) {
            SCOPED_TRACE(std::to_string(type) + ": " + c.what);
            // Starts from Lit's defaults and switches the maps off, so that alpha, on which the
            // clipping shows, is easy to state by hand.
            Lit u;
            u.normalMap = hasNormalMap(type);
            u.reflectionMap = hasReflection(type);
            u.ambient = vec3(0.5f, 0.25f, 1.0f);
            u.usage = vec4(0.0f);
            // Close to (0, 0, 1) as a direction, so the normal map programs see an almost untilted
            // surface.
            u.normalTexture = litref::solid(1, 1, Rgba{128, 128, 255, 255});
            u.reflectionTexture = litref::solid(1, 1, Rgba{0, 0, 0, 255});
            u.clipFactor = vec4(1.0f, 0.0f, 0.0f, 0.5f);
            u.faceClipping = c.faceClipping;
            u.mask = mask;
            const Picture out = draw(type, u, mesh);
            EXPECT_TRUE(litref::matches(
                out,
                [&](int x, int y) -> std::optional<vec4> {
                    // Maps the pixel centre to -1..1 and adds the 0.5 of the clip factor. Column
                    // 35 gives 0.979 and column 36 gives 1.021, so these two are skipped; that
                    // leaves 2208 pixels, above the 1728 passed to matches.
                    const float clip = (x + 0.5f) / kSize * 2.0f - 1.0f + 0.5f;
                    if (std::abs(clip - 1.0f) < 0.05f) return std::nullopt;  // on the plane
                    return expected(u, mesh, x, y);
                },
                kTolerance, kSize* kSize * 3 / 4));
            // Spelled out at three pixels behind the plane and one in front of it under the full mask.
            const Rgba low = out.at(4, 4), middle = out.at(4, kSize / 2), high = out.at(4, kSize - 4);
            const Rgba front = out.at(kSize - 4, kSize - 4);
            EXPECT_EQ(255, front.a);
            if (c.faceClipping == 0.0f) {
                EXPECT_EQ(0, low.a);
                EXPECT_EQ(0, middle.a);
                EXPECT_EQ(0, high.a);
            } else {
                EXPECT_EQ(255, low.a);
                // The mask byte 64 leaves 255 - 64 = 191, and 255 x 0.75 is 191.25.
                EXPECT_NEAR(255 * 0.75, middle.a, 2);
                EXPECT_EQ(0, high.a);
            }
            // The picture has one fixed name, so only one of the eight combinations writes it.
            if (type == AssetProgram::PROGRAM_TYPE_OBJ && c.faceClipping == 1.0f) {
                gltest::saveForViewing(out, "lit_face_clipping.png");
            }
        }
    }
}

}  // namespace
