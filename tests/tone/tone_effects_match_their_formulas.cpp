// The tone-curve and smart filters drawn for real through the program manager and compared pixel by
// pixel with their formulas evaluated on the CPU, at several strengths.
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "ToneReference.h"
#include "filter/tone/ModernEffects.h"
#include "filter/tone/SmartFilter.h"

namespace {

using effecttest::linear;
using effecttest::matchesFormula;
using effecttest::Picture;
using effecttest::Reference;
using effecttest::vec2;
using effecttest::vec3;
using effecttest::vec4;

// Draws the tone and smart filters with real GL and compares the frames with the same formulas
// worked out on the CPU. ToneDraw owns the filter and program manager: load sets them up with a
// camera picture, draw renders one frame, and TearDown takes them apart. Each test keeps a
// reference to the filter, changes its options between draws, and passes toneFormula or
// smartFormula to matchesFormula with the settings it expects. The last tests cover reloading,
// releasing, and options set from a second thread.
float smoothstep(float e0, float e1, float x) {
    const float t = glm::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float lumaOf(vec3 c) {
    // The weights add up to 1, so a grey keeps its value.
    return glm::dot(c, vec3(0.299f, 0.587f, 0.114f));
}

// Draws one filter over a camera picture into frame buffers of the camera's size.
class ToneDraw : public gltest::GlTest {
  protected:
    void TearDown() override {
        // The manager was given a bare pointer to the filter, so it must let go before the filter
        // is destroyed. Both go before the base class takes down the GL side they may still need.
        if (mManager != nullptr) mManager->setFilter(nullptr);
        mManager = nullptr;
        mFilter.reset();
        gltest::GlTest::TearDown();
    }

    void load(std::unique_ptr<VexFilter> filter, const Picture& camera) {
        // Moving the pointer does not move the object, so a reference a test took before calling
        // load stays valid.
        mFilter = std::move(filter);
        mCamera = camera;
        makeCamera(camera);
        mManager = EglProgramManager::create(0);
        mManager->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_NORMAL, 0);
        // The preview below has the camera's size too, so each output pixel falls on one camera
        // pixel and can be compared without scaling.
        ASSERT_EQ(0, mManager->setCameraGeometry(camera.width, camera.height, 0, 0));
        ASSERT_EQ(0, mManager->setPreviewGeometry(camera.width, camera.height, EglProgramManager::DRAW_TYPE_PREVIEW));
        mManager->setFilter(mFilter.get());
        ASSERT_EQ(0, mManager->initialize(EglProgramManager::CAMERA_MODE_SINGLE, false));
    }

    Picture draw() {
        // A start value other than 0 makes the check fail if drawFrame never reports a result.
        int result = -100;
        Picture out = drawFrame(*mManager, &result);
        EXPECT_EQ(0, result);
        return out;
    }

    std::unique_ptr<VexFilter> mFilter;
    Picture mCamera;
    android::sp<EglProgramManager> mManager;
};

// ---- Tone curves -----------------------------------------------------------------------------------

struct ToneSettings {
    float intensity;  // "intensity" / 100
    float vignette;   // "vignette" / 10
};

vec4 toneFormula(Reference& ref, vec2 uv, const Picture& camera, const Picture& table, const ModernEffects& filter,
                 ToneSettings s) {
    vec3 c(ref.nearest(camera, uv));
    const float ratio = static_cast<float>(camera.width) / camera.height;
    const float corner = std::sqrt(0.25f + ratio * ratio * 0.25f);
    // With no vignette the inner radius is the corner distance, which no pixel exceeds, so
    // smoothstep stays 0 and nothing darkens. At full vignette on a 4:3 picture the fade runs from
    // 0.2833 to 0.9167.
    const float inner = s.vignette == 0.0f ? corner : corner - 0.55f * s.vignette;
    // The horizontal distance is scaled by the ratio so that the fade is round on screen and not
    // stretched with the picture.
    const float dist = std::hypot((uv.x - 0.5f) * ratio, uv.y - 0.5f);
    c *= 1.0f - smoothstep(inner, 1.1f * corner, dist);
    // Each channel is looked up on its own, with linear filtering between table entries. The
    // lookup follows the vignette, so the curves act on the darkened colour.
    vec3 t(linear(table, vec2(c.r, 1.0f)).r, linear(table, vec2(c.g, 1.0f)).g, linear(table, vec2(c.b, 1.0f)).b);
    // getEffectParms ignores the intensity, so it is applied here: Film at "intensity=50" has 0.8
    // x 0.5 = 0.4.
    const float level = filter.getEffectParms(ModernEffects::kParmLevel) * s.intensity;
    if (filter.getEffectParms(ModernEffects::kParmBw) == 0.0f) {
        t = glm::mix(c, t, level);
        // The level counts again for the desaturation: Deep at half intensity moves 0.5 x 0.45 =
        // 0.225 of the way to grey.
        c = glm::mix(t, vec3(lumaOf(t)), level * filter.getEffectParms(ModernEffects::kParmSaturate));
    } else {
        // Black and white mixes the input straight with the curve's luma and skips the saturation
        // setting, so a partial strength keeps some of the original colour.
        c = glm::mix(c, vec3(lumaOf(t)), level);
    }
    // Fade moves towards white and also scales with the level, so at level 0 every mix returns the
    // vignetted input.
    c = glm::mix(c, vec3(1.0f), level * filter.getEffectParms(ModernEffects::kParmFade));
    return vec4(c, 1.0f);
}

class ToneCurveDraw : public ToneDraw, public ::testing::WithParamInterface<int> {};

TEST_P(ToneCurveDraw, MatchesTheFormulaAtEachStrengthAndVignette) {
    const int id = GetParam();
    auto owned = std::make_unique<ModernEffects>(id);
    ModernEffects& filter = *owned;
    const Picture table{256, 1, std::vector<gltest::Rgba>(256)};
    Picture tablePicture = table;
    // 256 entries of 4 bytes. The table is copied from the filter itself, so this test checks the
    // drawing; how the table is baked is tested elsewhere.
    std::memcpy(tablePicture.pixels.data(), filter.getCurveData(), 1024);
    load(std::move(owned), effecttest::scene());

    struct Step {
        const char* option;
        ToneSettings settings;
    };
    // The steps build on one another because an option string changes only the keys it names:
    // "vignette=10" still runs at the 0.5 set before it. Reordering them would change the expected
    // settings.
    const Step steps[] = {
        {"", {1.0f, 0.0f}},
        {"intensity=50", {0.5f, 0.0f}},
        {"vignette=10", {0.5f, 1.0f}},
        {"intensity=100,vignette=4", {1.0f, 0.4f}},
        {"intensity=0,vignette=0", {0.0f, 0.0f}},  // the vignetted input, here the input itself
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.option);
        EXPECT_EQ(1, filter.setOption("parameter", step.option));
        const Picture out = draw();
        EXPECT_TRUE(matchesFormula(
            out,
            [&](Reference& r, vec2 uv) { return toneFormula(r, uv, mCamera, tablePicture, filter, step.settings); },
            2));
    }
}

// Film (strength 0.8), Deep (desaturation and fade), Grayscale (black and white, fade), Classic (black and
// white with contrast and exposure in the table), Autumn (plain curves).
INSTANTIATE_TEST_SUITE_P(Presets, ToneCurveDraw, ::testing::Values(501, 502, 506, 510, 517));

TEST_F(ToneDraw, AFullVignetteDarkensTheCornersOnly) {
    auto owned = std::make_unique<ModernEffects>(500);
    ModernEffects& filter = *owned;
    load(std::move(owned), effecttest::solid(160, 120, gltest::Rgba{200, 200, 200, 255}));
    filter.setOption("parameter", "vignette=10");
    const Picture out = draw();
    const gltest::Rgba centre = out.at(80, 60), corner = out.at(0, 0);
    EXPECT_NEAR(200, centre.r, 2);  // the default table keeps 200
    // At the corner the fade leaves about 5 percent of 200, so roughly 10.
    EXPECT_LT(corner.r, 40);
}

// ---- Smart filter --------------------------------------------------------------------------------

// The shader's functions, on the CPU.
vec3 rgb2hsl(vec3 c) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    const float l = (mx + mn) * 0.5f, delta = mx - mn;
    // A grey has no hue, and returning here avoids dividing by a delta of 0.
    if (delta == 0.0f) return vec3(0.0f, 0.0f, l);
    const float s = l < 0.5f ? delta / (mx + mn) : delta / (2.0f - mx - mn);
    const vec3 d = ((vec3(mx) - c) * 0.167f + delta * 0.5f) / delta;
    // The rounded sixths and thirds belong to the formula; exact fractions would shift hues
    // slightly. Pure green gives d = (0.667, 0.5, 0.667) and so a hue of 0.333.
    float h = c.r == mx ? d.b - d.g : c.g == mx ? 0.333f + d.r - d.b : 0.667f + d.g - d.r;
    // The hue is a circle: magenta (1, 0, 1) comes out at -0.167 and wraps to 0.833.
    if (h < 0.0f) h += 1.0f;
    if (h > 1.0f) h -= 1.0f;
    return vec3(h, s, l);
}

vec3 hsl2rgb(vec3 hsl) {
    const vec3 k = glm::mod(vec3(hsl.x * 6.0f) + vec3(0.0f, 4.0f, 2.0f), vec3(6.0f));
    // At hue 0, k is (0, 4, 2), which gives (1, 0, 0), pure red.
    const vec3 rgb = glm::clamp(glm::abs(k - 3.0f) - 1.0f, 0.0f, 1.0f);
    // The last factor is 0 at lightness 0 and 1, so black and white stay free of colour whatever
    // the saturation.
    return glm::clamp(vec3(hsl.z) + hsl.y * (rgb - 0.5f) * (1.0f - std::fabs(2.0f * hsl.z - 1.0f)), 0.0f, 1.0f);
}

vec4 smartFormula(Reference& ref, vec2 uv, const Picture& camera, const SmartFilterValues& v) {
    vec3 c(ref.nearest(camera, uv));
    const float avg0 = (c.r + c.g + c.b) * 0.333f;
    vec3 face(0.0f);
    if (v.existsFace > 0.0f) {
        const float hue = rgb2hsl(c).x;
        float weight = std::fabs(hue - v.faceHue);
        // Takes the short way round the hue circle: a face at 0.1 and a pixel at 0.9 are 0.2
        // apart, not 0.8. The next line does the same for a face hue in the upper half.
        if (v.faceHue < 0.5f && ref.less(v.faceHue + 0.5f, hue)) weight = v.faceHue + (1.0f - hue);
        if (v.faceHue >= 0.5f && ref.less(hue, v.faceHue - 0.5f)) weight = hue + (1.0f - v.faceHue);
        // A negative mix factor pushes the colour away from grey, so saturation grows with the hue
        // distance and a pixel at exactly the face hue is unchanged.
        face = glm::mix(c, vec3(avg0), -2.0f * weight);
    }
    // The sign is turned round: a stored saturation of -60 arrives as -0.3 and moves the colour
    // 0.3 of the way to grey.
    c = glm::mix(c, vec3(avg0), -v.saturate);
    c = (c - 0.5f) * v.contrast + 0.5f;
    // The face colour was made from the untouched input, so at existsFace = 1 it replaces the
    // saturation and contrast results entirely.
    c = glm::mix(c, face, v.existsFace);
    // With shadow 100 an input of 0.125 goes to 0, while 0.5 stays at (0.5 - 0.125) / 0.375 x 0.5
    // = 0.5.
    c = glm::clamp((c - v.inputShadow) / v.inputLevel * v.outputLevel + v.outputShadow, 0.0f, 1.0f);
    const float l0 = (std::max({c.r, c.g, c.b}) + std::min({c.r, c.g, c.b})) / 2.0f;
    // Light pixels take the highlight colour and dark ones the lowlight colour, weighted by the
    // lightness after the levels step.
    const vec3 tone = vec3(v.highlight[0], v.highlight[1], v.highlight[2]) * l0 +
                      (1.0f - l0) * vec3(v.lowlight[0], v.lowlight[1], v.lowlight[2]);
    vec3 toned;
    for (int i = 0; i < 3; ++i) {
        // An overlay blend: at a tone of exactly 0.5 both branches return c, so there is no jump
        // where they meet.
        toned[i] = ref.less(tone[i], 0.5f) ? 2.0f * c[i] * tone[i] : 1.0f - 2.0f * (1.0f - c[i]) * (1.0f - tone[i]);
    }
    const vec3 hsl = rgb2hsl(toned);
    // Only hue and saturation come from the toned colour. The lightness is l0, so split toning
    // tints without brightening or darkening.
    const vec3 split = hsl2rgb(vec3(hsl.x, hsl.y, l0));
    c = glm::mix(c, split, 0.6f * v.splitToningStrength);
    return vec4(c, 1.0f);
}

TEST_F(ToneDraw, SmartFilterMatchesItsFormulaForEachRecord) {
    auto owned = std::make_unique<SmartFilter>();
    SmartFilter& filter = *owned;
    load(std::move(owned), effecttest::scene());

    // Before any record the input comes back unchanged.
    EXPECT_TRUE(matchesFormula(
        draw(), [&](Reference& r, vec2 uv) { return smartFormula(r, uv, mCamera, SmartFilterValues{}); }, 2));

    tonetest::SmartFields levels;  // saturation, contrast and both levels, no face, no toning
    levels.saturation = -60;
    levels.contrast = 80;
    levels.highlight = 120;
    levels.shadow = 100;
    // Starts as a copy of levels, so the saturation of -60 and highlight of 120 still apply.
    tonetest::SmartFields artist = levels;  // a face of hue 30 degrees and split toning
    artist.contrast = -100;
    artist.shadow = -60;
    artist.faceExists = 0.7f;
    artist.faceHueMean = 30;
    artist.splitToning = 0.8f;
    artist.lowlight[0] = 20, artist.lowlight[1] = 60, artist.lowlight[2] = 200;
    artist.highlight3[0] = 250, artist.highlight3[1] = 180, artist.highlight3[2] = 40;
    tonetest::SmartFields warmFace;  // a face hue above one half
    warmFace.faceExists = 1.0f;
    // 300 / 360 = 0.833, which takes the branch for a face hue of one half or more.
    warmFace.faceHueMean = 300;
    warmFace.saturation = 40;

    for (const tonetest::SmartFields& fields : {levels, artist, warmFace}) {
        const std::vector<unsigned char> record = tonetest::smartRecord(fields);
        ASSERT_EQ(1, filter.setOption("smartfilter", record.data(), static_cast<int>(record.size()), 0));
        SmartFilterRecord decoded{};
        ASSERT_TRUE(smart::readRecord(record.data(), 52, &decoded));
        // The expected values come from the real decoder, so a failure here points at the shader
        // or its uniforms and not at the scaling.
        const SmartFilterValues values = smart::toValues(decoded, smart::kFilterHueDivisor);
        EXPECT_TRUE(matchesFormula(
            draw(), [&](Reference& r, vec2 uv) { return smartFormula(r, uv, mCamera, values); }, 3, 0.7f));
    }
}

TEST_F(ToneDraw, SmartValuesSurviveAReloadAndIgnoreShortRecords) {
    auto owned = std::make_unique<SmartFilter>();
    SmartFilter& filter = *owned;
    load(std::move(owned), effecttest::scene());
    tonetest::SmartFields strong;
    strong.contrast = 150;
    strong.saturation = -100;
    const std::vector<unsigned char> record = tonetest::smartRecord(strong);
    ASSERT_EQ(1, filter.setOption("smartfilter", record.data(), 52, 0));

    tonetest::SmartFields other;
    other.contrast = -150;
    const std::vector<unsigned char> shortRecord = tonetest::smartRecord(other);
    // The bytes form a full record with another contrast, so had the short length been ignored,
    // the draw below would show it.
    EXPECT_EQ(0, filter.setOption("smartfilter", shortRecord.data(), 51, 0));

    // Uniforms belong to a GL program, and a newly built one starts without them, so the filter
    // has to keep the values and supply them again.
    ASSERT_EQ(0, filter.loadPartialShader(*mManager));
    SmartFilterRecord decoded{};
    smart::readRecord(record.data(), 52, &decoded);
    const SmartFilterValues values = smart::toValues(decoded, smart::kFilterHueDivisor);
    EXPECT_TRUE(matchesFormula(
        draw(), [&](Reference& r, vec2 uv) { return smartFormula(r, uv, mCamera, values); }, 3));
}

TEST_F(ToneDraw, ReleasedFiltersDrawNothingOfTheirOwn) {
    auto owned = std::make_unique<ModernEffects>(506);
    ModernEffects& filter = *owned;
    load(std::move(owned), effecttest::scene());
    EXPECT_EQ(0, filter.releaseGL(*mManager));
    // With its GL objects gone the filter still answers 0, so a draw after release is not an
    // error.
    EXPECT_EQ(0, filter.onDrawFrame(*mManager));
    EXPECT_EQ(0, filter.releaseGL(*mManager));  // twice is harmless
    // This one was never loaded, so both calls run with no GL objects made beforehand.
    SmartFilter smartFilter;
    EXPECT_EQ(0, smartFilter.onDrawFrame(*mManager));
    EXPECT_EQ(0, smartFilter.releaseGL(*mManager));
}

}  // namespace

namespace {

// Options arrive on another thread while frames are drawn; run under the thread sanitizer this shows
// that every value the draw reads is shared safely.
TEST_F(ToneDraw, OptionsFromAnotherThreadDuringDraws) {
    auto tone = std::make_unique<ModernEffects>(502);
    ModernEffects& filter = *tone;
    load(std::move(tone), effecttest::scene());
    auto smartOwned = std::make_unique<SmartFilter>();
    SmartFilter& smartFilter = *smartOwned;
    // The manager draws only the tone filter it was given, so the smart filter is loaded by hand
    // here and drawn by its own call in the loop.
    ASSERT_EQ(0, smartFilter.loadPartialShader(*mManager));

    std::atomic<bool> done{false};
    // The thread captures locals by reference, so it must be joined before any of them goes out of
    // scope. It only sets options; all GL calls stay on the test's thread, where the context is
    // current.
    std::thread options([&] {
        tonetest::SmartFields fields;
        for (int i = 0; i < 200; ++i) {
            filter.setOption(
                "parameter",
                (std::string("intensity=") + std::to_string(i % 100) + ",vignette=" + std::to_string(i % 10)).c_str());
            fields.contrast = static_cast<float>(i);
            const std::vector<unsigned char> record = tonetest::smartRecord(fields);
            smartFilter.setOption("smartfilter", record.data(), 52, 0);
        }
        done = true;
    });
    int frames = 0;
    // Drawing goes on until the last option is set, and for at least three frames in case the
    // options finish first.
    while (!done || frames < 3) {
        draw();
        EXPECT_EQ(0, smartFilter.onDrawFrame(*mManager));
        ++frames;
    }
    options.join();
    // TearDown knows only mFilter, so this filter's GL objects are freed here, after the join,
    // while the manager still exists.
    smartFilter.releaseGL(*mManager);
}

}  // namespace
