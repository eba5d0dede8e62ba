// The effects with a texture of their own: the pastel atlas and the sandstone grain read from device
// files (test files of known content, the generated files, and no files at all), the vintage colour
// table, and the life of each texture: made on load, handed over on release, freed by a destructor.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "EffectTestSupport.h"
#include "filter/VexFilter.h"
#include "filter/classical/TextureEffects.h"
#include "platform/device/DevicePath.h"

namespace {

using effecttest::chromaUOf;
using effecttest::chromaVOf;
using effecttest::linear;
using effecttest::lumaOf;
using effecttest::Picture;
using effecttest::Reference;
using effecttest::Rgba;
using effecttest::rgbOf;
using effecttest::vec2;
using effecttest::vec3;
using effecttest::vec4;

constexpr const char* kPastelPath = "/system/cameradata/preloadfilters/Tex/com.vex.android.filter.tex_liboilpastel.png";
constexpr const char* kSandstonePath = "/system/cameradata/preloadfilters/Tex/com.vex.android.filter.tex_librugged.png";
constexpr const char* kTextureFolder = "/system/cameradata/preloadfilters/Tex";

// The camera part of the pastel blend per luma level.
constexpr float kPastelWeights[5] = {0.6f, 0.6f, 0.5f, 0.4f, 1.0f};

// Pastel sketch with the atlas read through `atlas`; weights as given.
vec4 pastel(Reference& r, const Picture& camera, const Picture* atlas, const float* weights, vec2 uv) {
    const vec4 c = r.nearest(camera, uv);
    float y = lumaOf(vec3(c));
    const float u = chromaUOf(vec3(c));
    const float v = chromaVOf(vec3(c));
    const float l1 = lumaOf(vec3(r.nearest(camera, vec2(uv.x - 0.001f, uv.y))));
    const float l2 = lumaOf(vec3(r.nearest(camera, vec2(uv.x, uv.y - 0.001f))));
    const float edge = glm::length(vec2(l1 - y, l2 - y));
    y = std::min(0.1f + r.floorOf(4.99f * y) / 5.0f, 1.0f);
    vec3 rgb = rgbOf(y, u, v);
    const int level = static_cast<int>(std::floor(5.0f * y));
    const float i = static_cast<float>(level);
    const float stepBelow2 = i <= 2.1f ? 1.0f : 0.0f;
    const float stepBelow1 = i <= 1.1f ? 1.0f : 0.0f;
    const vec2 tile(uv.x / 2.0f + 0.5f * (stepBelow2 - i * stepBelow1), uv.y / 2.0f + 0.5f * stepBelow1);
    const vec3 chalk = atlas != nullptr ? vec3(linear(*atlas, tile)) : vec3(0.0f);
    const float w = weights[level];
    rgb = w * rgb + (1.0f - w) * chalk;
    return vec4(rgb * r.step(edge, 0.05f), c.a);
}

// Sandstone with the grain read through `grain` (none: 0).
vec4 sandstone(Reference& r, const Picture& camera, const Picture* grain, vec2 uv) {
    const vec4 c = r.nearest(camera, uv);
    const vec3 s = grain != nullptr ? vec3(linear(*grain, uv)) : vec3(0.0f);
    const float y = lumaOf(vec3(c));
    const float u = glm::clamp(1.5f * chromaUOf(vec3(c)), -0.5f, 0.5f);
    const float v = glm::clamp(1.5f * chromaVOf(vec3(c)), -0.5f, 0.5f);
    const vec3 rgb = glm::min(0.3f * (1.0f - y) * s + 0.8f * rgbOf(y, u, v), vec3(1.0f));
    return vec4(rgb, c.a);
}

// A camera whose luma runs through all five pastel levels from left to right, with some colour.
Picture lumaRamp() {
    Picture p = effecttest::solid(40, 8, Rgba{0, 0, 0, 255});
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const int level = x * 255 / 39;
            p.pixels[static_cast<size_t>(y) * p.width + x] =
                Rgba{static_cast<uint8_t>(level), static_cast<uint8_t>(level * 4 / 5),
                     static_cast<uint8_t>(60 + y * 10), 255};
        }
    }
    return p;
}

// A 2x2 atlas of solid tiles; tiles[k] lies at texture offset (k % 2, k / 2) / 2.
Picture solidAtlas(const Rgba tiles[4], int size) {
    Picture p = effecttest::solid(size, size, Rgba{0, 0, 0, 255});
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            p.pixels[static_cast<size_t>(y) * size + x] = tiles[(x * 2 / size) + 2 * (y * 2 / size)];
        }
    }
    return p;
}

// A smooth grain pattern of known values.
Picture ramp(int size) {
    Picture p = effecttest::solid(size, size, Rgba{0, 0, 0, 255});
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            p.pixels[static_cast<size_t>(y) * size + x] =
                Rgba{static_cast<uint8_t>(x * 255 / (size - 1)), static_cast<uint8_t>(y * 255 / (size - 1)), 200, 255};
        }
    }
    return p;
}

class TextureEffects : public effecttest::EffectDraw {
  protected:
    // A device root holding the given texture files (null: that file is absent).
    std::string deviceWith(const char* name, const Picture* pastelAtlas, const Picture* sandGrain) {
        const std::string root = effecttest::newFolder(name);
        EXPECT_EQ(0, std::system(("mkdir -p '" + root + kTextureFolder + "'").c_str()));
        if (pastelAtlas != nullptr) {
            EXPECT_TRUE(effecttest::writePng(*pastelAtlas, root + kPastelPath));
        }
        if (sandGrain != nullptr) {
            EXPECT_TRUE(effecttest::writePng(*sandGrain, root + kSandstonePath));
        }
        return root;
    }

    // The texture bound on the effects' unit after a draw; also checks that unit 0 is active again.
    static GLuint textureOnEffectUnit() {
        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        EXPECT_EQ(GL_TEXTURE0, active) << "the camera binds its frames on the active unit";
        glActiveTexture(GL_TEXTURE0 + TextureEffect::kTextureUnit);
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        glActiveTexture(GL_TEXTURE0);
        return static_cast<GLuint>(name);
    }
};

TEST_F(TextureEffects, PastelBlendsEachLumaLevelWithItsAtlasTile) {
    const Rgba tiles[4] = {{250, 20, 20, 255}, {20, 250, 20, 255}, {20, 20, 250, 255}, {200, 200, 20, 255}};
    const Picture atlas = solidAtlas(tiles, 256);
    effecttest::DeviceRootOverride root(deviceWith("pastel_tiles", &atlas, nullptr));
    vexhost::LogCapture log;
    const Picture camera = lumaRamp();
    VexFilter* filter = load(411, camera);
    ASSERT_NE(nullptr, filter);
    EXPECT_TRUE(log.contains("Pastel texture loaded"));
    const Picture out = draw();
    EXPECT_EQ(TextureEffect::kTextureUnit, uniformInt("pastelTexture"));
    EXPECT_TRUE(effecttest::matchesFormula(
        out, [&](Reference& r, vec2 uv) { return pastel(r, camera, &atlas, kPastelWeights, uv); }, 2));
    // The darkest column (r = g = 0, b = 100: level 0, luma 0.1) takes 40 % of the yellow tile at (0.5, 0.5).
    const float red = 0.1f + 1.14f * (-0.1f * 100.0f / 255.0f);
    EXPECT_NEAR((0.6f * red + 0.4f * 200.0f / 255.0f) * 255.0f, out.at(0, 4).r, 2);
}

TEST_F(TextureEffects, SandstoneAddsItsGrainInDarkAreas) {
    const Picture grain = ramp(16);
    effecttest::DeviceRootOverride root(deviceWith("sand_ramp", nullptr, &grain));
    vexhost::LogCapture log;
    const Picture camera = effecttest::scene();
    VexFilter* filter = load(414, camera);
    ASSERT_NE(nullptr, filter);
    EXPECT_TRUE(log.contains("Sandstone texture loaded"));
    const Picture out = draw();
    EXPECT_EQ(TextureEffect::kTextureUnit, uniformInt("sandstoneTexture"));
    EXPECT_TRUE(effecttest::matchesFormula(
        out, [&](Reference& r, vec2 uv) { return sandstone(r, camera, &grain, uv); }, 2));
}

// The files the build generates, read where the engine reads them.
TEST_F(TextureEffects, GeneratedDeviceFilesAreLoadedAndDrawn) {
    const Picture atlas = effecttest::readPicture(DevicePath::resolve(kPastelPath));
    const Picture grain = effecttest::readPicture(DevicePath::resolve(kSandstonePath));
    ASSERT_GT(atlas.width, 0) << "no pastel atlas at " << DevicePath::resolve(kPastelPath);
    ASSERT_GT(grain.width, 0) << "no sandstone grain at " << DevicePath::resolve(kSandstonePath);
    EXPECT_EQ(0, atlas.width % 2);
    EXPECT_EQ(0, atlas.height % 2);
    const Picture camera = effecttest::scene();

    vexhost::LogCapture log;
    VexFilter* pastelFilter = load(411, camera);
    ASSERT_NE(nullptr, pastelFilter);
    EXPECT_TRUE(log.contains("Pastel texture loaded"));
    EXPECT_FALSE(dynamic_cast<FileTextureEffect&>(*pastelFilter).usesStandIn());
    Picture out = draw();
    EXPECT_TRUE(effecttest::matchesFormula(
        out, [&](Reference& r, vec2 uv) { return pastel(r, camera, &atlas, kPastelWeights, uv); }, 3, 0.7f));
    effecttest::saveForViewing(out, "pastel_sketch.png");

    VexFilter* sandFilter = load(414, camera);
    ASSERT_NE(nullptr, sandFilter);
    EXPECT_TRUE(log.contains("Sandstone texture loaded"));
    out = draw();
    EXPECT_TRUE(effecttest::matchesFormula(
        out, [&](Reference& r, vec2 uv) { return sandstone(r, camera, &grain, uv); }, 3));
    effecttest::saveForViewing(out, "sand_stone.png");
}

// Without its file an effect still binds a texture of its own on its unit (a sampler left unset would
// share unit 0 with the camera and the draw would fail) and draws as if the texture were not there.
TEST_F(TextureEffects, MissingFilesDrawWithANeutralTexture) {
    effecttest::DeviceRootOverride root(effecttest::newFolder("no_textures"));
    const Picture camera = effecttest::scene();
    const float allCamera[5] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

    vexhost::LogCapture log;
    VexFilter* pastelFilter = load(411, camera);
    ASSERT_NE(nullptr, pastelFilter);
    EXPECT_TRUE(log.contains("Pastel texture not loaded"));
    EXPECT_FALSE(log.contains("Loading default")) << "the effect still loads";
    EXPECT_TRUE(dynamic_cast<FileTextureEffect&>(*pastelFilter).usesStandIn());
    Picture out = draw();
    EXPECT_EQ(TextureEffect::kTextureUnit, uniformInt("pastelTexture"));
    EXPECT_NE(0u, textureOnEffectUnit());
    EXPECT_TRUE(effecttest::matchesFormula(
        out, [&](Reference& r, vec2 uv) { return pastel(r, camera, nullptr, allCamera, uv); }, 2));

    VexFilter* sandFilter = load(414, camera);
    ASSERT_NE(nullptr, sandFilter);
    EXPECT_TRUE(log.contains("Sandstone texture not loaded"));
    out = draw();
    EXPECT_EQ(TextureEffect::kTextureUnit, uniformInt("sandstoneTexture"));
    EXPECT_TRUE(effecttest::matchesFormula(
        out, [&](Reference& r, vec2 uv) { return sandstone(r, camera, nullptr, uv); }, 2));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

// A file that is there but is no picture counts as missing.
TEST_F(TextureEffects, UnreadableFileCountsAsMissing) {
    const std::string folder = deviceWith("bad_texture", nullptr, nullptr);
    ASSERT_EQ(0, std::system(("printf 'not a picture' > '" + folder + kSandstonePath + "'").c_str()));
    effecttest::DeviceRootOverride root(folder);
    vexhost::LogCapture log;
    const Picture camera = effecttest::scene();
    VexFilter* filter = load(414, camera);
    ASSERT_NE(nullptr, filter);
    EXPECT_TRUE(log.contains("Sandstone texture not loaded"));
    const Picture out = draw();
    EXPECT_TRUE(effecttest::matchesFormula(
        out, [&](Reference& r, vec2 uv) { return sandstone(r, camera, nullptr, uv); }, 2));
}

TEST(VintageTable, CurvesHoldTheirListedLevels) {
    struct Entry {
        int level;
        int channel;
        int value;
    };
    // Ends of every run of each curve, and a few listed levels.
    const Entry entries[] = {
        {0, 0, 0},  {93, 0, 0}, {94, 0, 11}, {95, 0, 20},   {150, 0, 171}, {216, 0, 242}, {217, 0, 243}, {255, 0, 243},
        {0, 1, 0},  {41, 1, 0}, {42, 1, 5},  {100, 1, 87},  {208, 1, 253}, {209, 1, 254}, {210, 1, 255}, {255, 1, 255},
        {0, 2, 57}, {4, 2, 57}, {5, 2, 58},  {100, 2, 110}, {199, 2, 220}, {200, 2, 221}, {255, 2, 221},
    };
    const uint8_t* table = Vintage::colorTable();
    for (const Entry& e : entries) EXPECT_EQ(e.value, table[e.level * 4 + e.channel]) << e.level << "/" << e.channel;
    for (int level = 0; level < Vintage::kTableLevels; ++level) {
        EXPECT_EQ(255, table[level * 4 + 3]);
        for (int channel = 0; channel < 3 && level > 0; ++channel) {
            EXPECT_LE(table[(level - 1) * 4 + channel], table[level * 4 + channel]) << level << "/" << channel;
        }
    }
}

// Loading makes the texture, releaseGL hands it to the manager (freed at its next draw), a reload makes a
// new one, and a destructor frees what it still holds.
TEST_F(TextureEffects, TexturesAreHandedOverOnReleaseAndFreedByTheDestructor) {
    for (int id : {406, 411, 414}) {
        SCOPED_TRACE(id);
        VexFilter* filter = load(id, effecttest::solid(8, 8, Rgba{90, 120, 150, 255}));
        ASSERT_NE(nullptr, filter);
        draw();
        const GLuint first = textureOnEffectUnit();
        ASSERT_NE(0u, first);
        EXPECT_TRUE(glIsTexture(first));

        mManager->setFilter(filter);  // released and loaded again
        EXPECT_TRUE(glIsTexture(first)) << "releaseGL must not delete on the caller's behalf";
        draw();
        const GLuint second = textureOnEffectUnit();
        // A GL that hands freed names out again (as device drivers do) may give the reload the first name:
        // a live name is never handed out twice, so that too shows the first texture freed.
        EXPECT_TRUE(second == first || !glIsTexture(first))
            << "the manager frees the handed-over texture at its next draw";
        EXPECT_TRUE(glIsTexture(second));

        mManager->setFilter(nullptr);
        draw();
        EXPECT_FALSE(glIsTexture(second));

        // A filter that never went through releaseGL frees its texture in its destructor. (Loaded by hand
        // into a program that still holds a fragment shader, it does not link; its texture is made anyway.)
        std::unique_ptr<VexFilter> unreleased(VexFilter::create(id, nullptr));
        unreleased->loadPartialShader(*mManager);
        EXPECT_EQ(0, unreleased->onDrawFrame(*mManager));
        const GLuint held = textureOnEffectUnit();
        EXPECT_TRUE(glIsTexture(held));
        unreleased.reset();
        EXPECT_FALSE(glIsTexture(held)) << "the destructor releases a texture it still holds";
        unload();
    }
}

}  // namespace
