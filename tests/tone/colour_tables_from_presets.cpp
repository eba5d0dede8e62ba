// The 256-entry colour tables the tone-curve filter bakes at construction, and its options.
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "filter/VexFilter.h"
#include "filter/tone/ModernEffects.h"
#include "filter/tone/SmartFilter.h"

namespace {

// Checks the colour tables baked from curve records, together with the option parsing, the
// vignette radii and the factory that go with them. A raw table is read through entryOf as four
// bytes per level. Expected bytes come from literals or from contrastExposure, a CPU copy of the
// table's last step; where the curves matter, tone::curveTables supplies the levels that enter
// that step. Tests of single settings start from identityRecord and alter one or two fields, so a
// difference points at the field changed. No frame is drawn here.
struct Entry {
    int r, g, b, a;
};

// There is no bounds check: i must lie in 0..255 and the table must hold 1024 bytes.
Entry entryOf(const uint8_t* table, int i) {
    return Entry{table[i * 4], table[i * 4 + 1], table[i * 4 + 2], table[i * 4 + 3]};
}

EffectTableParms identityRecord() {
    // Value-initialising sets contrast, exposure and the unused points to 0; the level is then
    // raised to 1, as in the default preset.
    EffectTableParms p{};
    for (EffectTableCurve* c : {&p.master, &p.red, &p.green, &p.blue}) {
        c->count = 2;
        c->points[0] = {0, 0};
        c->points[1] = {255, 255};
    }
    p.level = 1.0f;
    return p;
}

// The contrast and exposure steps, in single precision, on one byte.
int contrastExposure(int b, float k, float e) {
    auto clamp = [](float v) { return v <= 0.0f ? 0.0f : v >= 255.0f ? 255.0f : v; };
    // The cast between the two steps changes results. For level 200 with k = 1.44 and e = 1.1025
    // the contrast gives 231.9, cut to 231, and the exposure then gives 254.7, cut to 254; without
    // the first cut it would be 255.
    const float w = static_cast<float>(static_cast<int>(clamp((0.5f + k * (b / 255.0f - 0.5f)) * 255.0f)));
    return static_cast<int>(clamp(e * w));
}

}  // namespace

TEST(ColourTable, ClassicBakesContrastAndExposureIntoGreyLevels) {
    ModernEffects classic(510);  // contrast 0.2, exposure 0.05: k = 1.44, e = 1.1025
    const uint8_t* table = classic.getCurveData();
    // These literals do not depend on contrastExposure, so they also anchor the helper that the
    // sweep below relies on.
    const int levels[][2] = {{0, 0}, {64, 39}, {128, 141}, {200, 254}, {255, 255}};
    for (const auto& level : levels) {
        const Entry e = entryOf(table, level[0]);
        EXPECT_EQ(level[1], e.r) << level[0];
        EXPECT_EQ(level[1], e.g) << level[0];
        EXPECT_EQ(level[1], e.b) << level[0];
        EXPECT_EQ(255, e.a) << level[0];
    }
    for (int i = 0; i < 256; ++i) ASSERT_EQ(contrastExposure(i, 1.44f, 1.1025f), entryOf(table, i).r) << i;
}

TEST(ColourTable, TheDefaultTableTruncatesInSinglePrecision) {
    ModernEffects plain(500);
    const uint8_t* table = plain.getCurveData();
    const Entry zero = entryOf(table, 0), one = entryOf(table, 1), top = entryOf(table, 255);
    EXPECT_EQ(0, zero.r + zero.g + zero.b);
    EXPECT_EQ(0, one.r + one.g + one.b);  // (1 / 255 - 0.5 + 0.5) x 255 falls just short of 1
    EXPECT_EQ(255, top.r);
    EXPECT_EQ(255, top.b);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(255, entryOf(table, i).a);
}

TEST(ColourTable, TheChannelCurveComesBeforeTheMasterCurve) {
    // Straight lines, so each curve is known exactly: red halves, the master doubles up to 127.
    EffectTableParms p = identityRecord();
    // Order shows at level 200: red first gives 100, which the master turns into 201. With the
    // master first, 200 would become 255 and red would then halve it to 127.
    p.red.points[1] = {255, 127};
    p.master.points[1] = {127, 255};
    std::array<int32_t, 256> red{}, green{}, blue{};
    tone::curveTables(p, red.data(), green.data(), blue.data());
    auto halve = [](int x) { return static_cast<int>(std::lround(x * 127.0 / 255.0)); };
    auto twice = [](int x) { return x >= 127 ? 255 : static_cast<int>(std::lround(x * 255.0 / 127.0)); };
    for (int i = 0; i < 255; ++i) {
        ASSERT_EQ(twice(halve(i)), red[i]) << i;
        ASSERT_EQ(twice(i), green[i]) << i;
    }
    // Contrast below 0 counts half: -0.4 gives k = 0.64; exposure 0.1 gives e = 1.21.
    p = identityRecord();
    // Both factors are squares: half of -0.4 is -0.2 and 0.8 x 0.8 = 0.64, while 1.1 x 1.1 = 1.21.
    p.contrast = -0.4f;
    p.exposure = 0.1f;
    const tone::ColourTable table = tone::buildColourTable(p);
    for (int i = 0; i < 255; ++i) ASSERT_EQ(contrastExposure(i, 0.64f, 1.21f), table[i * 4]) << i;
}

TEST(ColourTable, ACurveClaimingMorePointsThanItHoldsReadsOnlyItsOwn) {
    EffectTableParms p = identityRecord();
    p.master.count = EffectTableCurve::kMaxPoints;
    // A full falling curve, so that an extra point taken from the next field would change the
    // table.
    for (int i = 0; i < EffectTableCurve::kMaxPoints; ++i) p.master.points[i] = {i * 25, 255 - i * 25};
    const tone::ColourTable expected = tone::buildColourTable(p);
    // Counts one past the limit and far past it must both act like kMaxPoints.
    for (int32_t count : {11, 40, 100000}) {
        SCOPED_TRACE(count);
        p.master.count = count;  // point 10 would be the red curve's count and first x
        EXPECT_EQ(expected, tone::buildColourTable(p));
    }
    p.master.count = -5;  // no points: the identity master
    EXPECT_EQ(tone::buildColourTable(identityRecord()), tone::buildColourTable(p));
}

TEST(ColourTable, ThePresetTableMatchesItsCurves) {
    // Film (501): red then master, no contrast or exposure (the default's truncation only).
    ModernEffects film(501);
    EffectTableParms p{};
    IEffectTable::parseEffectInfo(501, p);
    std::array<int32_t, 256> red{}, green{}, blue{};
    tone::curveTables(p, red.data(), green.data(), blue.data());
    const uint8_t* table = film.getCurveData();
    for (int i = 0; i < 256; ++i) {
        // The red levels have already been through the master curve. Factors of 1 are still not a
        // plain copy, because the single-precision cut can turn a level such as 1 into 0.
        ASSERT_EQ(contrastExposure(red[i], 1.0f, 1.0f), table[i * 4]) << i;
        ASSERT_EQ(contrastExposure(blue[i], 1.0f, 1.0f), table[i * 4 + 2]) << i;
    }
    // Its blue curve starts at (4, 10): levels below 4 go to 0 before the master curve.
    EXPECT_EQ(0, blue[0]);
    EXPECT_EQ(0, blue[3]);
}

TEST(ToneFilter, AnswersItsParametersUnscaledByTheIntensity) {
    ModernEffects deep(502);
    EXPECT_EQ(502, deep.getFilterType());
    // The intensity of 50 is accepted, yet the level below still reads 1: getEffectParms gives the
    // preset's own numbers, and whoever draws must multiply by the intensity.
    EXPECT_EQ(1, deep.setOption("parameter", "intensity=50,vignette=10"));
    EXPECT_FLOAT_EQ(1.0f, deep.getEffectParms(ModernEffects::kParmLevel));
    EXPECT_FLOAT_EQ(0.45f, deep.getEffectParms(ModernEffects::kParmSaturate));
    EXPECT_FLOAT_EQ(0.125f, deep.getEffectParms(ModernEffects::kParmFade));
    EXPECT_FLOAT_EQ(0.0f, deep.getEffectParms(ModernEffects::kParmBw));
    // An index outside the four parameters answers -1 instead of reading past them.
    EXPECT_EQ(-1.0f, deep.getEffectParms(4));
    EXPECT_EQ(-1.0f, deep.getEffectParms(-1));
    EXPECT_FLOAT_EQ(0.8f, ModernEffects(501).getEffectParms(0));

    // The result tells only whether the option's name was recognised. An unknown key or a null
    // value inside "parameter" still answers 1, while another name or a null name answers 0.
    EXPECT_EQ(1, deep.setOption("parameter", "nothing=3"));
    EXPECT_EQ(1, deep.setOption("parameter", nullptr));
    EXPECT_EQ(0, deep.setOption("intensity", "intensity=50"));
    EXPECT_EQ(0, deep.setOption(nullptr, "intensity=50"));
}

TEST(EdgeVignette, UniformsFollowThePreviewShapeAndAmount) {
    // The corner distance is sqrt(0.25 + ratio x ratio x 0.25), in units of the height. The outer
    // radius is 1.1 times that and the inner one is the corner less 0.55 x amount, so 640 x 480
    // gives a corner of 0.8333.
    const EdgeVignette::Uniforms wide = EdgeVignette::compute(1920, 1080, 0.0f);
    EXPECT_NEAR(1.7778f, wide.ratio, 1e-4f);
    EXPECT_NEAR(1.0198f, wide.innerRadius, 1e-4f);  // the corner: nothing is darkened
    EXPECT_NEAR(1.1218f, wide.outerRadius, 1e-4f);

    const EdgeVignette::Uniforms full = EdgeVignette::compute(640, 480, 1.0f);
    EXPECT_NEAR(0.8333f, full.outerRadius / 1.1f, 1e-4f);
    EXPECT_NEAR(0.8333f - 0.55f, full.innerRadius, 1e-4f);

    // No size yet, or an amount below 0 (which would put the inner edge outside the outer one).
    const EdgeVignette::Uniforms none = EdgeVignette::compute(0, 0, 0.0f);
    EXPECT_EQ(1.0f, none.ratio);
    // The amount is held at 0. Taken as it stands, -2 would put the inner radius at 0.8333 + 1.1 =
    // 1.9333, beyond the outer 0.9167.
    const EdgeVignette::Uniforms negative = EdgeVignette::compute(640, 480, -2.0f);
    EXPECT_LT(negative.innerRadius, negative.outerRadius);
    EXPECT_NEAR(0.8333f, negative.innerRadius, 1e-4f);
}

TEST(EdgeVignette, StrengthOptionsChangeOnlyTheKeysGiven) {
    std::atomic<float> intensity{1.0f};
    EdgeVignette vignette;
    readStrengthOptions("intensity=250", intensity, vignette);
    EXPECT_FLOAT_EQ(2.5f, intensity.load());  // no clamp
    EXPECT_EQ(0.0f, vignette.amount());
    // A negative value is skipped for its own key only; the vignette in the same string still
    // takes effect, as 10 / 10 = 1.
    readStrengthOptions("vignette=10,intensity=-1", intensity, vignette);
    EXPECT_FLOAT_EQ(2.5f, intensity.load());
    EXPECT_FLOAT_EQ(1.0f, vignette.amount());
    readStrengthOptions("intensity=abc,vignette=", intensity, vignette);
    EXPECT_FLOAT_EQ(2.5f, intensity.load());
    EXPECT_FLOAT_EQ(1.0f, vignette.amount());
    // Zero is a valid intensity, unlike the negative and unreadable values above, which leave the
    // old one in place.
    readStrengthOptions("intensity=0", intensity, vignette);
    EXPECT_EQ(0.0f, intensity.load());
}

TEST(ToneFactory, MakesEachToneEffectUnderItsId) {
    for (int id = 500; id <= 517; ++id) {
        SCOPED_TRACE(id);
        std::unique_ptr<VexFilter> filter(VexFilter::create(id, nullptr));
        ASSERT_NE(nullptr, filter);
        EXPECT_EQ(id, filter->getFilterType());
        if (id == 509) {
            // The id alone would not show which class was made, so the dynamic type is checked
            // too.
            EXPECT_NE(nullptr, dynamic_cast<SmartFilter*>(filter.get()));
        } else {
            EXPECT_NE(nullptr, dynamic_cast<ModernEffects*>(filter.get()));
        }
    }
}
