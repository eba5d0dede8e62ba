// Every single-shader effect whose result is a closed formula of the camera, drawn for real through
// the program manager and compared pixel by pixel with that formula evaluated on the CPU.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "EffectTestSupport.h"
#include "filter/VexFilter.h"
#include "filter/classical/TextureEffects.h"

namespace {

using effecttest::bytesOf;
using effecttest::chromaUOf;
using effecttest::chromaVOf;
using effecttest::lumaOf;
using effecttest::Picture;
using effecttest::Reference;
using effecttest::Rgba;
using effecttest::rgbOf;
using effecttest::vec2;
using effecttest::vec3;
using effecttest::vec4;

// The expected colour at uv for a camera picture.
using CameraFormula = vec4 (*)(Reference&, const Picture& camera, vec2 uv);

struct EffectCase {
    const char* name;
    int id;
    Picture (*camera)();
    CameraFormula formula;
    int tolerance;
};

Picture scene() {
    return effecttest::scene();
}
// The middle 60 rows of the scene: one pixel across is less than half a pixel up, so the emboss
// neighbour that steps by the horizontal amount on both axes stays in the pixel's own row.
Picture wideScene() {
    const Picture full = effecttest::scene();
    Picture p{full.width, 60, {}};
    p.pixels.assign(full.pixels.begin() + 30 * full.width, full.pixels.begin() + 90 * full.width);
    return p;
}
// Mosaic blocks are 32 texels wide and, in texture units, as high: 16 rows on a camera half as high.
Picture mosaicCamera() {
    return effecttest::pairedCells(256, 128);
}

vec4 sepia(Reference& r, const Picture& p, vec2 uv) {
    const vec4 c = r.nearest(p, uv);
    const vec3 rgb(c);
    return vec4(std::min(glm::dot(vec3(0.393f, 0.769f, 0.189f), rgb), 1.0f),
                std::min(glm::dot(vec3(0.349f, 0.686f, 0.168f), rgb), 1.0f),
                std::min(glm::dot(vec3(0.272f, 0.536f, 0.131f), rgb), 1.0f), c.a);
}

vec4 grayscale(Reference& r, const Picture& p, vec2 uv) {
    const vec4 c = r.nearest(p, uv);
    const float y = lumaOf(vec3(c));
    return vec4(y, y, y, c.a);
}

vec4 negative(Reference& r, const Picture& p, vec2 uv) {
    const vec4 c = r.nearest(p, uv);
    return vec4(1.0f - vec3(c), c.a);
}

vec4 verticalFlip(Reference& r, const Picture& p, vec2 uv) {
    return r.nearest(p, vec2(uv.x, 1.0f - uv.y));
}

vec4 horizontalFlip(Reference& r, const Picture& p, vec2 uv) {
    return r.nearest(p, vec2(1.0f - uv.x, uv.y));
}

vec4 fadedColor(Reference& r, const Picture& p, vec2 uv) {
    const float s = 64.0f;
    const vec4 c = r.nearest(p, uv);
    return vec4(c.r * (1.0f - 0.00351f * s) + 0.8125f * s / 256.0f,
                c.g * (1.0f - 0.002075f * s) + 0.40625f * s / 256.0f,
                c.b * (1.0f - 0.004547f * s) + 0.5625f * s / 256.0f, 1.0f);
}

// The luma, its three neighbours at step s down and to the left, the edge strength and the smoothed luma.
struct EdgeMeasure {
    float edge;
    float smoothed;
    float left;  // L3
};

EdgeMeasure edgeMeasure(Reference& r, const Picture& p, vec2 uv, float s) {
    const float y = lumaOf(vec3(r.nearest(p, uv)));
    const float l1 = lumaOf(vec3(r.nearest(p, vec2(uv.x - s, uv.y - s))));
    const float l2 = lumaOf(vec3(r.nearest(p, vec2(uv.x, uv.y - s))));
    const float l3 = lumaOf(vec3(r.nearest(p, vec2(uv.x - s, uv.y))));
    const vec2 gradient = vec2((l1 - l2) + (l3 - y), (l1 - l3) + (l2 - y)) / 2.0f;
    return EdgeMeasure{glm::length(gradient), (y + l1 + l2 + l3) / 4.0f, l3};
}

vec4 comic(Reference& r, const Picture& p, vec2 uv) {
    const vec4 c = r.nearest(p, uv);
    const float u = chromaUOf(vec3(c)) * 0.8f;
    const float v = chromaVOf(vec3(c)) * 0.8f;
    const EdgeMeasure e = edgeMeasure(r, p, uv, 0.002f);
    const float w = std::fabs(e.left - e.smoothed);
    float y = std::max(r.floorOf(6.0f * e.smoothed) / 6.0f - 6.0f * w, 0.0f);
    const float t = glm::dot(vec3(0.299f, 0.587f, 0.114f), vec3(0.738f));
    y = (y + t / 4.0f) * t;
    return vec4(rgbOf(y, u, v) * r.step(e.edge, 0.08f), c.a);
}

vec4 gothicNoir(Reference& r, const Picture& p, vec2 uv) {
    const vec4 c = r.nearest(p, uv);
    const EdgeMeasure e = edgeMeasure(r, p, uv, 0.002f);
    float y = r.step(e.edge, 0.07f) * std::min(r.floorOf(5.0f * e.smoothed) / 5.0f, 1.0f);
    y = (y - 0.5f) * 0.7f + 0.4f;
    y = y * (1.0f - glm::smoothstep(0.2f, 0.9f, glm::distance(uv, vec2(0.5f))));
    return vec4(y, y, y, c.a);
}

vec4 rainbow(Reference& r, const Picture& p, vec2 uv) {
    const vec4 c = r.nearest(p, uv);
    const float d1 = 1.0f - glm::distance(uv, vec2(0.0f, 1.0f));
    const float d2 = 1.0f - glm::distance(uv, vec2(1.0f, 1.0f));
    const float d3 = 1.0f - glm::distance(uv, vec2(1.0f, 0.0f));
    return vec4(0.7f * vec3(c) + 0.3f * vec3(0.9f, 0.2f, 0.2f) * d1 + 0.2f * vec3(0.9f, 0.9f, 0.2f) * d2 +
                    0.2f * vec3(0.2f, 0.2f, 0.9f) * d3,
                c.a);
}

vec4 nashville(Reference& r, const Picture& p, vec2 uv) {
    return 0.7f * r.nearest(p, uv) + 0.3f * vec4(0.26f, 0.38f, 0.68f, 1.0f);
}

vec4 vignette(Reference& r, const Picture& p, vec2 uv) {
    const vec4 c = r.nearest(p, uv);
    return vec4(vec3(c) * (1.0f - glm::smoothstep(0.3f, 0.7f, glm::distance(uv, vec2(0.5f)))), c.a);
}

vec4 bw(Reference& r, const Picture& p, vec2 uv) {
    const vec4 c = r.nearest(p, uv);
    const float mean = (c.r + c.g + c.b) / 3.0f;
    const bool low = r.less(mean, 0.3f);
    const bool high = r.less(0.8f, mean);
    const float m = (low || high) ? 0.0f : 1.0f;
    return vec4(m, m, m, 1.0f);
}

vec4 posterize(Reference& r, const Picture& p, vec2 uv) {
    return vec4(r.floorOf(4.0f * vec3(r.nearest(p, uv))) / 3.0f, 1.0f);
}

vec4 thermalVision(Reference& r, const Picture& p, vec2 uv) {
    const vec3 palette[3] = {vec3(0.0f, 0.0f, 1.0f), vec3(1.0f, 1.0f, 0.0f), vec3(1.0f, 0.0f, 0.0f)};
    const vec4 c = r.nearest(p, uv);
    const float m = (c.r + c.g + c.b) / 3.0f;
    const int i = m < 0.5f ? 0 : 1;  // both sides meet at yellow: no discontinuity
    return vec4(glm::mix(palette[i], palette[i + 1], (m - 0.5f * i) / 0.5f), 1.0f);
}

// The first frame: the counter starts at 15 and is advanced before the draw.
vec4 rippleFirstFrame(Reference& r, const Picture& p, vec2 uv) {
    const float time = static_cast<float>(16 / 30.0 * 6.283185307179586);
    const vec2 t = 0.025f + 0.95f * uv;
    const float d = 10.0f * glm::distance(t, vec2(0.5f));
    const float o = 0.005f * d * std::sin(d - time);
    return r.nearest(p, t + vec2(o, o));
}

vec4 mosaic(Reference& r, const Picture& p, vec2 uv) {
    const float step = (1.0f / static_cast<float>(p.width)) * 32.0f;
    return r.nearest(p, step * glm::floor(uv / step));
}

vec4 fisheye(Reference& r, const Picture& p, vec2 uv) {
    const float aspect = static_cast<float>(p.height) / static_cast<float>(p.width);
    const vec2 centre(0.5f);
    const vec2 m((uv.x - (1.0f - aspect) / 2.0f) / aspect, uv.y);
    const float d = glm::distance(m, centre) + 0.0001f;
    const vec2 q(0.5f * (uv.x - 0.5f) / aspect, 0.5f * (uv.y - 0.5f));
    const float inside = r.step(glm::length(q), 0.25f);
    // Outside the circle (d > 0.5) only the alpha of the sample shows; the root is kept defined there.
    const float d1 = d + 4.5f * (1.0f - std::sqrt(std::max(1.0f - d * d, 0.0f)));
    vec2 lens = d1 * (m - centre) / d * 0.45f + centre;
    lens.x = lens.x * aspect + (1.0f - aspect) / 2.0f;
    const vec4 c = r.nearest(p, lens);
    return vec4(vec3(c) * inside, c.a);
}

vec4 embossed(Reference& r, const Picture& p, vec2 uv) {
    const float sx = 1.0f / p.width;
    const float sy = 1.0f / p.height;
    auto at = [&](float x, float y) { return vec3(r.nearest(p, vec2(x, y))); };
    const vec3 a0 = at(uv.x - sx, uv.y - sy);
    const vec3 a1 = at(uv.x - sx, uv.y);
    const vec3 a2 = at(uv.x - sx, uv.y + sx);  // the horizontal step on both axes
    const vec3 a3 = at(uv.x, uv.y - sy);
    const vec3 a4 = at(uv.x, uv.y + sy);
    const vec3 a5 = at(uv.x, uv.y);
    const vec3 a6 = at(uv.x + sx, uv.y - sy);
    const vec3 a7 = at(uv.x + sx, uv.y);
    const vec3 a8 = at(uv.x + sx, uv.y + sy);
    const vec3 e = 1.0f - (a0 + a1 + a2 + a3 + a5 + a6 + a7 + a8 - 8.0f * a4);
    float m = std::max(e.r, std::max(e.g, e.b));
    m = glm::mix(m, 0.3f, r.step(m, 0.2f));
    m = m * m;
    const float f = 1.0f / (1.0f + 0.25f / m) + 0.1f;
    return vec4(f, f, f, 1.0f);
}

vec4 vintage(Reference& r, const Picture& p, vec2 uv) {
    static const Picture table = [] {
        Picture t{Vintage::kTableLevels, 1, std::vector<Rgba>(Vintage::kTableLevels)};
        std::copy(Vintage::colorTable(), Vintage::colorTable() + Vintage::kTableLevels * 4,
                  reinterpret_cast<uint8_t*>(t.pixels.data()));
        return t;
    }();
    const vec4 c = r.nearest(p, uv);
    const float d = glm::distance(uv, vec2(0.5f));
    const float f = 1.0f - 1.75f * d * d;
    const vec3 rgb(effecttest::linear(table, vec2(c.r, 1.0f)).r, effecttest::linear(table, vec2(c.g, 1.0f)).g,
                   effecttest::linear(table, vec2(c.b, 1.0f)).b);
    return vec4(rgb * f, 1.0f);
}

const EffectCase kCases[] = {
    {"Sepia", 401, scene, sepia, 2},
    {"Grayscale", 402, scene, grayscale, 2},
    {"Negative", 403, scene, negative, 2},
    {"VerticalFlip", 404, scene, verticalFlip, 0},
    {"HorizontalFlip", 405, scene, horizontalFlip, 0},
    {"Vintage", 406, scene, vintage, 3},
    {"FadedColor", 408, scene, fadedColor, 2},
    {"Comic", 410, scene, comic, 2},
    {"GothicNoir", 412, scene, gothicNoir, 2},
    {"Rainbow", 415, scene, rainbow, 2},
    {"InstagramNashville", 416, scene, nashville, 2},
    {"FisheyeSingle", 417, scene, fisheye, 2},
    {"Vignette", 422, scene, vignette, 2},
    {"BW", 440, scene, bw, 0},
    {"Embossed", 441, wideScene, embossed, 2},
    {"Posterize", 442, scene, posterize, 2},
    {"ThermalVision", 443, scene, thermalVision, 2},
    {"Ripple", 444, scene, rippleFirstFrame, 2},
    {"Mosaic", 445, mosaicCamera, mosaic, 0},
};

// Lays the outputs side by side, the way a screen shows them, for a look at them.
void saveContactSheet(const std::vector<Picture>& outputs, const std::string& path) {
    const int columns = 5;
    int cellWidth = 0;
    int cellHeight = 0;
    for (const Picture& p : outputs) {
        cellWidth = std::max(cellWidth, p.width + 4);
        cellHeight = std::max(cellHeight, p.height + 4);
    }
    const int rows = (static_cast<int>(outputs.size()) + columns - 1) / columns;
    Picture sheet = effecttest::solid(cellWidth * columns, cellHeight * rows, Rgba{255, 255, 255, 255});
    for (size_t i = 0; i < outputs.size(); ++i) {
        const Picture& p = outputs[i];
        const int left = static_cast<int>(i % columns) * cellWidth + 2;
        const int top = static_cast<int>(i / columns) * cellHeight + 2;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                Rgba c = p.at(x, p.height - 1 - y);
                c.a = 255;
                sheet.pixels[static_cast<size_t>(top + y) * sheet.width + left + x] = c;
            }
        }
    }
    EXPECT_TRUE(effecttest::writePng(sheet, path));
}

class ClosedFormEffects : public effecttest::EffectDraw {};

TEST_F(ClosedFormEffects, EveryPixelMatchesTheFormula) {
    std::vector<Picture> outputs{scene()};
    for (const EffectCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const Picture camera = c.camera();
        VexFilter* filter = load(c.id, camera);
        ASSERT_NE(nullptr, filter);
        EXPECT_EQ(c.id, filter->getFilterType());
        vexhost::LogCapture log;
        const Picture out = draw();
        EXPECT_FALSE(log.contains("Loading default")) << "the effect's own shader was not used";
        EXPECT_TRUE(effecttest::matchesFormula(
            out, [&](Reference& r, vec2 uv) { return c.formula(r, camera, uv); }, c.tolerance));
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
        unload();
        outputs.push_back(out);
    }
    if (effecttest::saveFolder() != nullptr) {
        saveContactSheet(outputs, std::string(effecttest::saveFolder()) + "/closed_form_effects.png");
    }
}

// The edge cases the formulas are known for, on single colours.
TEST_F(ClosedFormEffects, SingleColoursLandWhereTheFormulaSays) {
    struct Case {
        int id;
        Rgba camera;
        Rgba expected;
    };
    const Case cases[] = {
        {442, {255, 255, 255, 255}, {255, 255, 255, 255}},  // 4/3, saturated
        {442, {189, 189, 189, 255}, {170, 170, 170, 255}},  // 0.74 -> 2/3
        {440, {128, 128, 128, 255}, {255, 255, 255, 255}},  // mid grey is white
        {440, {230, 230, 230, 255}, {0, 0, 0, 255}},        // 0.9 is black
        {440, {51, 51, 51, 255}, {0, 0, 0, 255}},           // 0.2 is black
        {403, {10, 100, 200, 128}, {245, 155, 55, 128}},    // alpha kept
        {408, {0, 0, 0, 128}, {52, 26, 36, 255}},           // faded colour is opaque
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.camera) + " through " + std::to_string(c.id));
        VexFilter* filter = load(c.id, effecttest::solid(4, 4, c.camera));
        ASSERT_NE(nullptr, filter);
        const Picture out = draw();
        const Rgba got = out.at(1, 1);
        EXPECT_NEAR(c.expected.r, got.r, 1);
        EXPECT_NEAR(c.expected.g, got.g, 1);
        EXPECT_NEAR(c.expected.b, got.b, 1);
        EXPECT_NEAR(c.expected.a, got.a, 1);
        unload();
    }
}

}  // namespace
