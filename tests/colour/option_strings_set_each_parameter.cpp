// How the adjustable colour filters turn their "parameter" option string into stage values, the level
// rule they share with the smart filter and the thumbnails, and which keys the filters accept.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "filter/colour/ColourAdjustments.h"
#include "filter/colour/ColourParameters.h"
#include "filter/colour/LevelRule.h"

namespace {

// Feeds option strings to colour filters and compares the resulting ColourParameters, field by
// field within a small tolerance, with expected values. The main table pairs a filter id and a
// string with a function that builds the expected values, mostly by changing a neutral set. Two
// further tests set strings on the same filter in turn, to show what is reset and what is left
// alone. The last one calls the level rule directly, without a filter. Nothing is drawn, so no GL
// context is set up.
constexpr float kEpsilon = 1e-6f;

// Serves as the starting point for most expected values, and is itself the table entry for strings
// that must set nothing.
ColourParameters neutral() {
    return ColourParameters{};
}

// The checks are EXPECT, not ASSERT, so one bad field does not hide the others; what names the
// failing case in each message.
void expectParameters(const ColourParameters& expected, const ColourParameters& got, const std::string& what) {
    EXPECT_NEAR(expected.temperature, got.temperature, kEpsilon) << what;
    EXPECT_NEAR(expected.temperaturePositive, got.temperaturePositive, kEpsilon) << what;
    EXPECT_NEAR(expected.contrast, got.contrast, kEpsilon) << what;
    EXPECT_NEAR(expected.saturate, got.saturate, kEpsilon) << what;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(expected.tint[i], got.tint[i], kEpsilon) << what << " tint " << i;
    EXPECT_NEAR(expected.levels.inputShadow, got.levels.inputShadow, kEpsilon) << what;
    EXPECT_NEAR(expected.levels.outputShadow, got.levels.outputShadow, kEpsilon) << what;
    EXPECT_NEAR(expected.levels.inputLevel, got.levels.inputLevel, kEpsilon) << what;
    EXPECT_NEAR(expected.levels.outputLevel, got.levels.outputLevel, kEpsilon) << what;
    EXPECT_NEAR(expected.brightness, got.brightness, kEpsilon) << what;
}

// All four arguments are floats, so a swapped pair still compiles: the order is both shadows, then
// both levels, input before output.
ColourLevels levels(float inputShadow, float outputShadow, float inputLevel, float outputLevel) {
    ColourLevels l;
    l.inputShadow = inputShadow;
    l.outputShadow = outputShadow;
    l.inputLevel = inputLevel;
    l.outputLevel = outputLevel;
    return l;
}

struct OptionCase {
    int id;
    const char* options;
    // A plain function pointer, so the table's lambdas must not capture anything.
    ColourParameters (*expected)();
};

// Expected values worked out by hand from the conversions (v / 200 and the level rule).
const OptionCase kOptionCases[] = {
    {kFilterBrightness, "intensity=100",
     [] {
         auto p = neutral();
         // 100 / 200 is 0.5, and brightness takes 0.8 of that; -100 mirrors it.
         p.brightness = 0.4f;
         return p;
     }},
    {kFilterBrightness, "intensity=-100",
     [] {
         auto p = neutral();
         p.brightness = -0.4f;
         return p;
     }},
    {kFilterContrast, "intensity=100",
     [] {
         auto p = neutral();
         p.contrast = 1.5f;
         return p;
     }},
    {kFilterContrast, "intensity=-100",
     [] {
         auto p = neutral();
         // Contrast is centred on 1 and falls at half the rate it rises: 100 gives 1 + 0.5, but
         // -100 gives 1 - 0.5 / 2.
         p.contrast = 0.75f;
         return p;
     }},
    {kFilterContrast, "intensity=abc", neutral},
    {kFilterContrast, "intensity=", neutral},
    {kFilterContrast, "level=100", neutral},
    {kFilterContrast, "xintensity=100", neutral},
    {kFilterContrast, "mode=1,intensity=20",
     [] {
         auto p = neutral();
         // The unknown mode entry is skipped and the next one still counts: 1 + 20 / 200.
         p.contrast = 1.1f;
         return p;
     }},
    {kFilterContrast, "intensity= 40abc",
     [] {
         auto p = neutral();
         // The number is read past a leading space and ends at the first letter, so 40 gives 1 +
         // 0.2.
         p.contrast = 1.2f;
         return p;
     }},
    {kFilterSaturate, "intensity=-100",
     [] {
         auto p = neutral();
         p.saturate = -0.5f;
         return p;
     }},
    {kFilterSaturate, "intensity=50",
     [] {
         auto p = neutral();
         p.saturate = 0.25f;
         return p;
     }},
    {kFilterTemperature, "intensity=-100",
     [] {
         auto p = neutral();
         p.temperature = -0.5f;
         return p;
     }},
    {kFilterTemperature, "intensity=100",
     [] {
         auto p = neutral();
         p.temperature = 0.5f;
         // Set only for a positive temperature, to a quarter of it: 0.5 / 4. In the -100 case
         // above it stays neutral.
         p.temperaturePositive = 0.125f;
         return p;
     }},
    {kFilterTintControl, "intensity=100",
     [] {
         auto p = neutral();
         // A positive tint raises the first and third channels by 0.3 x 0.5; a negative one raises
         // the middle channel instead.
         p.tint = {0.15f, 0.0f, 0.15f};
         return p;
     }},
    {kFilterTintControl, "intensity=-100",
     [] {
         auto p = neutral();
         p.tint = {0.0f, 0.15f, 0.0f};
         return p;
     }},
    {kFilterHighlightShadow, "highlight=100",
     [] {
         auto p = neutral();
         // The strength is 0.25 x 0.5 = 0.125, added to the neutral output level of 0.5.
         p.levels = levels(0.0f, 0.0f, 0.5f, 0.625f);
         return p;
     }},
    {kFilterHighlightShadow, "shadow=100",
     [] {
         auto p = neutral();
         p.levels = levels(0.125f, 0.0f, 0.375f, 0.5f);
         return p;
     }},
    {kFilterHighlightShadow, "shadow=-100",
     [] {
         auto p = neutral();
         p.levels = levels(0.0f, 0.125f, 0.5f, 0.375f);
         return p;
     }},
    {kFilterHighlightShadow, "highlight=-60,shadow=40",
     [] {
         auto p = neutral();
         // Both settings meet in the input level: highlight -60 adds 0.075 and shadow 40 takes
         // away 0.05, so 0.5 becomes 0.525.
         p.levels = levels(0.05f, 0.0f, 0.525f, 0.5f);
         return p;
     }},
    {kFilterCustomColor, "CO=100",
     [] {
         auto p = neutral();
         p.contrast = 1.5f;
         return p;
     }},
    {kFilterCustomColor, "TE=40,TI=-30,CO=-50,SA=30,HL=50,SL=-20",
     [] {
         ColourParameters p;
         p.temperature = 0.2f;
         p.temperaturePositive = 0.05f;
         p.tint = {0.0f, 0.045f, 0.0f};
         p.contrast = 0.875f;
         p.saturate = 0.15f;
         // HL=50 has strength 0.0625 and SL=-20 has -0.025, so the output level is 0.5 + 0.0625 -
         // 0.025.
         p.levels = levels(0.0f, 0.025f, 0.5f, 0.5375f);
         return p;
     }},
    // Keys of other filters mean nothing here.
    {kFilterCustomColor, "intensity=100,highlight=100", neutral},
};

TEST(ColourOptions, EachAdjustableFilterComputesItsValuesFromTheString) {
    for (const OptionCase& c : kOptionCases) {
        std::unique_ptr<VexFilter> made(makeColourAdjustment(c.id));
        ASSERT_NE(nullptr, made) << c.id;
        // The downcast is unchecked, so the table may hold only ids whose class derives from
        // ColourAdjustment.
        auto& filter = static_cast<ColourAdjustment&>(*made);
        // The result is 1 even for strings that leave the values neutral, such as "intensity=abc":
        // it reports that the key was accepted, not that a value was found.
        EXPECT_EQ(1, filter.setOption("parameter", c.options)) << c.options;
        expectParameters(c.expected(), filter.parameters(), std::to_string(c.id) + " \"" + c.options + "\"");
    }
}

// Each string describes the whole state rather than a change to it, so a caller must resend the
// entries it wants to keep.
TEST(ColourOptions, AnEntryLeftOutGoesBackToNeutral) {
    CustomColor custom;
    ASSERT_EQ(1, custom.setOption("parameter", "TE=100,TI=100,CO=100,SA=100,HL=100,SL=100"));
    ASSERT_EQ(1, custom.setOption("parameter", "SA=-40"));
    ColourParameters expected;
    expected.saturate = -0.2f;
    expectParameters(expected, custom.parameters(), "only SA after all six");

    HighlightShadow highlightShadow;
    ASSERT_EQ(1, highlightShadow.setOption("parameter", "highlight=100,shadow=100"));
    ASSERT_EQ(1, highlightShadow.setOption("parameter", "shadow=-100"));
    expected = ColourParameters{};
    // Had highlight=100 survived, the output level would be 0.5 rather than 0.375.
    expected.levels = levels(0.0f, 0.125f, 0.5f, 0.375f);
    expectParameters(expected, highlightShadow.parameters(), "shadow after highlight and shadow");

    Brightness brightness;
    ASSERT_EQ(1, brightness.setOption("parameter", "intensity=100"));
    EXPECT_EQ(1, brightness.setOption("parameter", nullptr)) << "a null string is an empty one";
    expectParameters(ColourParameters{}, brightness.parameters(), "null string");
}

TEST(ColourOptions, OtherKeysAndTheFixedLooksChangeNothing) {
    for (int id = kFirstColourAdjustment; id <= kLastColourAdjustment; ++id) {
        std::unique_ptr<VexFilter> made(makeColourAdjustment(id));
        ASSERT_NE(nullptr, made) << id;
        auto& filter = static_cast<ColourAdjustment&>(*made);
        // Held by value, so the later calls on the filter cannot alter what they are compared
        // with.
        const ColourParameters before = filter.parameters();
        EXPECT_EQ(0, filter.setOption("mode", "intensity=100,CO=100,highlight=100")) << id;
        EXPECT_EQ(0, filter.setOption(nullptr, "intensity=100")) << id;
        // The right key with a number instead of a string is refused too.
        EXPECT_EQ(0, filter.setOption("parameter", 5)) << id;
        EXPECT_EQ(0, filter.setOption("Parameter", "intensity=100")) << id;
        expectParameters(before, filter.parameters(), std::to_string(id) + " after foreign keys");

        // Tests a range, so it relies on the fixed looks having consecutive ids from Breezy to
        // Serene.
        const bool fixedLook = id >= kFilterBreezy && id <= kFilterSerene;
        EXPECT_EQ(fixedLook ? 0 : 1, filter.setOption("parameter", "intensity=100,CO=100,highlight=100")) << id;
        if (fixedLook) expectParameters(before, filter.parameters(), std::to_string(id) + " fixed look");
    }
}

struct LevelCase {
    float highlight;
    float shadow;
    ColourLevels expected;
};

// The sign picks which levels move. Positive highlight raises the output level and negative the
// input level; positive shadow raises the input shadow and lowers the input level, negative does
// the same to the output pair. In the last case, 0.05 and -0.025 give an output level of 0.5 +
// 0.05 - 0.025 = 0.525.
TEST(LevelRule, HighlightAndShadowMoveTheFourLevels) {
    // Strengths as the callers pass them: 0.25 * v / 200.
    const LevelCase cases[] = {
        {0.0f, 0.0f, levels(0.0f, 0.0f, 0.5f, 0.5f)},
        {0.125f, 0.0f, levels(0.0f, 0.0f, 0.5f, 0.625f)},
        {-0.125f, 0.0f, levels(0.0f, 0.0f, 0.625f, 0.5f)},
        {0.0f, 0.125f, levels(0.125f, 0.0f, 0.375f, 0.5f)},
        {0.0f, -0.125f, levels(0.0f, 0.125f, 0.5f, 0.375f)},
        {0.125f, 0.125f, levels(0.125f, 0.0f, 0.375f, 0.625f)},
        {-0.125f, -0.125f, levels(0.0f, 0.125f, 0.625f, 0.375f)},
        {0.05f, -0.025f, levels(0.0f, 0.025f, 0.5f, 0.525f)},
    };
    for (const LevelCase& c : cases) {
        const ColourLevels got = levelsFor(c.highlight, c.shadow);
        const std::string what = "h " + std::to_string(c.highlight) + " s " + std::to_string(c.shadow);
        EXPECT_NEAR(c.expected.inputShadow, got.inputShadow, kEpsilon) << what;
        EXPECT_NEAR(c.expected.outputShadow, got.outputShadow, kEpsilon) << what;
        EXPECT_NEAR(c.expected.inputLevel, got.inputLevel, kEpsilon) << what;
        EXPECT_NEAR(c.expected.outputLevel, got.outputLevel, kEpsilon) << what;
    }
    // Ties the strengths used above to slider values: 100 gives 0.125, and the sign is kept, so
    // -50 gives -0.0625.
    EXPECT_NEAR(0.125f, levelStrength(100.0f), kEpsilon);
    EXPECT_NEAR(-0.0625f, levelStrength(-50.0f), kEpsilon);
}

}  // namespace
