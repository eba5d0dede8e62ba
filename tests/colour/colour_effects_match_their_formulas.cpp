// Every colour adjustment drawn for real through the program manager over a known camera picture, at
// several strengths, and compared pixel by pixel with its stages evaluated on the CPU. The expected
// values are worked out by hand from the option conversions and the presets.
#include <string>

#include <gtest/gtest.h>

#include "ColourReference.h"
#include "filter/colour/ColourAdjustments.h"

namespace {

using colourtest::formulaOf;
using colourtest::kContrast;
using colourtest::kFullLook;
using colourtest::kLevel;
using colourtest::kSaturate;
using colourtest::kTemperature;
using colourtest::kTint;
using colourtest::levels;
using effecttest::Picture;

// One row of the table the test walks: the filter to load, the option string to give it, and the
// stages and parameters from which the CPU works out the same picture. A stage missing from the
// mask is skipped in the formula even if the parameters set values for it, so both must describe
// the filter.
struct DrawCase {
    int id;
    const char* options;  // null: drawn as constructed
    unsigned stages;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    ColourParameters (*expected)();
};

// The starting point of the single-adjustment rows: they overwrite only the fields their option
// moves and rely on the defaults leaving colours unchanged.
ColourParameters neutral() {
    return ColourParameters{};
}

// Brightness is not an argument and keeps its default, which kFullLook never reads. The four
// leading floats are easily swapped: contrast comes before saturate.
ColourParameters look(float temperature, float temperaturePositive, float contrast, float saturate,
                      std::array<float, 3> tint, ColourLevels l) {
    ColourParameters p;
    p.temperature = temperature;
    p.temperaturePositive = temperaturePositive;
    p.contrast = contrast;
    p.saturate = saturate;
    p.tint = tint;
    p.levels = l;
    return p;
}

const DrawCase kCases[] = {
    // Adjustable filters as constructed: the camera colours, opaque.
    {kFilterCustomColor, nullptr, kFullLook, neutral},
    {kFilterBrightness, nullptr, colourtest::kBrightness, neutral},
    {kFilterTemperature, nullptr, kTemperature, neutral},
    {kFilterContrast, nullptr, kContrast, neutral},
    {kFilterSaturate, nullptr, kSaturate, neutral},
    {kFilterTintControl, nullptr, kTint, neutral},
    {kFilterHighlightShadow, nullptr, kLevel, neutral},
    // Strengths.
    {kFilterBrightness, "intensity=100", colourtest::kBrightness,
     [] {
         // Expected brightness is 0.004 per step, so 100 multiplies the colour by 1.4 and 25 by
         // 1.1.
         auto p = neutral();
         p.brightness = 0.4f;
         return p;
     }},
    {kFilterBrightness, "intensity=-100", colourtest::kBrightness,
     [] {
         auto p = neutral();
         p.brightness = -0.4f;
         return p;
     }},
    {kFilterBrightness, "intensity=25", colourtest::kBrightness,
     [] {
         auto p = neutral();
         p.brightness = 0.1f;
         return p;
     }},
    {kFilterContrast, "intensity=100", kContrast,
     [] {
         auto p = neutral();
         p.contrast = 1.5f;
         return p;
     }},
    {kFilterContrast, "intensity=-100", kContrast,
     [] {
         // Contrast moves half as fast below zero: 100 adds 0.5, -100 takes only 0.25. A channel
         // at 0.75 becomes 0.5 + 0.25 * 0.75 = 0.6875.
         auto p = neutral();
         p.contrast = 0.75f;
         return p;
     }},
    {kFilterSaturate, "intensity=100", kSaturate,
     [] {
         auto p = neutral();
         p.saturate = 0.5f;
         return p;
     }},
    {kFilterSaturate, "intensity=-100", kSaturate,
     [] {
         auto p = neutral();
         p.saturate = -0.5f;
         return p;
     }},
    {kFilterSaturate, "intensity=-200", kSaturate,
     [] {
         // At -1 the mix lands wholly on the average of the channels, so the picture turns grey.
         auto p = neutral();
         p.saturate = -1.0f;
         return p;
     }},
    {kFilterTemperature, "intensity=100", kTemperature,
     [] {
         auto p = neutral();
         // Warming also lifts green, at a quarter of the strength. Mid grey 0.5 becomes red 0.625,
         // green 0.531, blue 0.375.
         p.temperature = 0.5f;
         p.temperaturePositive = 0.125f;
         return p;
     }},
    {kFilterTemperature, "intensity=-100", kTemperature,
     [] {
         auto p = neutral();
         p.temperature = -0.5f;
         return p;
     }},
    {kFilterTintControl, "intensity=100", kTint,
     [] {
         // Positive tint raises red and blue, negative raises green, each by a share of what the
         // channel lacks to 1: 0.2 becomes 0.2 + 0.15 * 0.8 = 0.32.
         auto p = neutral();
         p.tint = {0.15f, 0.0f, 0.15f};
         return p;
     }},
    {kFilterTintControl, "intensity=-100", kTint,
     [] {
         auto p = neutral();
         p.tint = {0.0f, 0.15f, 0.0f};
         return p;
     }},
    {kFilterHighlightShadow, "highlight=100", kLevel,
     [] {
         auto p = neutral();
         // Works out as 1.25 * c, so channels above 0.8 clip to 1.
         p.levels = levels(0.0f, 0.0f, 0.5f, 0.625f);
         return p;
     }},
    {kFilterHighlightShadow, "shadow=100", kLevel,
     [] {
         auto p = neutral();
         // Channels up to 0.125 become black while 0.5 stays 0.5.
         p.levels = levels(0.125f, 0.0f, 0.375f, 0.5f);
         return p;
     }},
    {kFilterHighlightShadow, "highlight=-100,shadow=-100", kLevel,
     [] {
         auto p = neutral();
         // Works out as 0.6 * c + 0.125: black rises to 0.125 and white falls to 0.725.
         p.levels = levels(0.0f, 0.125f, 0.625f, 0.375f);
         return p;
     }},
    {kFilterCustomColor, "TE=40,TI=-30,CO=-50,SA=30,HL=50,SL=-20", kFullLook,
     [] {
         // Highlight and shadow both move the output level: 0.5 + 0.0625 for HL=50, less 0.025 for
         // SL=-20, gives 0.5375.
         return look(0.2f, 0.05f, 0.875f, 0.15f, {0.0f, 0.045f, 0.0f}, levels(0.0f, 0.025f, 0.5f, 0.5375f));
     }},
    {kFilterCustomColor, "TE=-100,TI=100,CO=100,SA=-100,HL=-100,SL=100", kFullLook,
     [] {
         // The two input level changes cancel, leaving a plain shift of c - 0.125.
         return look(-0.5f, 0.0f, 1.5f, -0.5f, {0.15f, 0.0f, 0.15f}, levels(0.125f, 0.0f, 0.5f, 0.5f));
     }},
    // The fixed looks.
    {kFilterBreezy, nullptr, kFullLook,
     [] {
         return look(0.1f, 0.025f, 1.05f, 0.2f, {0.015f, 0.0f, 0.015f}, levels(0.0f, 0.075f, 0.5f, 0.4875f));
     }},
    {kFilterVivid, nullptr, kSaturate | kTemperature | kContrast | kLevel,
     [] { return look(-0.15f, 0.0f, 1.1f, 0.25f, {}, levels(0.0f, 0.0f, 0.5f, 0.525f)); }},
    {kFilterNostalgic, nullptr, kFullLook,
     [] {
         return look(0.2f, 0.05f, 0.9f, -0.5f, {0.09f, 0.0f, 0.09f}, levels(0.0f, 0.0f, 0.5375f, 0.5f));
     }},
    {kFilterSoft, nullptr, kFullLook,
     [] {
         return look(0.1f, 0.025f, 0.85f, -0.1f, {0.06f, 0.0f, 0.06f}, levels(0.0f, 0.0f, 0.5f, 0.55f));
     }},
    {kFilterSerene, nullptr, kTint | kSaturate | kContrast | kLevel,
     [] {
         return look(0.0f, 0.0f, 1.15f, 0.15f, {0.0f, 0.045f, 0.0f}, levels(0.0f, 0.0125f, 0.5125f, 0.4875f));
     }},
};

class ColourEffects : public effecttest::EffectDraw {};

TEST_F(ColourEffects, EachFilterAtEachStrengthMatchesItsStages) {
    const Picture camera = effecttest::scene();
    int index = 0;
    for (const DrawCase& c : kCases) {
        const std::string what = std::to_string(c.id) + " " + (c.options != nullptr ? c.options : "(as made)");
        VexFilter* filter = load(c.id, camera);
        // A failed assertion ends the whole test, so later rows are not drawn.
        ASSERT_NE(nullptr, filter) << what;
        if (c.options != nullptr) {
            ASSERT_EQ(1, filter->setOption("parameter", c.options)) << what;
        }
        EXPECT_FALSE(mManager->getUsePrimaryProgram()) << what << ": draws with its own program";
        const Picture out = draw();
        EXPECT_TRUE(effecttest::matchesFormula(out, formulaOf(camera, c.stages, c.expected()), colourtest::kTolerance))
            << what;
        // Filter ids repeat across rows, so the running index keeps one picture from overwriting
        // another. A mismatch above does not stop the loop, so the differing picture is saved too.
        effecttest::saveForViewing(out, "colour_" + std::to_string(index++) + "_" + std::to_string(c.id) + ".png");
    }
}

}  // namespace
