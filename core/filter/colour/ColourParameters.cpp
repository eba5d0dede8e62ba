/*
 * Turns option integers into shader uniforms. parametersFromOptions starts from a neutral
 * ColourParameters and overwrites just the values its control reads, so nothing carries over from
 * an earlier string. An integer passes through optionOf and then through a conversion in colour
 * or, for highlight and shadow, through levelStrength and levelsFor. Nothing is clamped on the
 * way.
 */
#include "filter/colour/ColourParameters.h"

#include "platform/text/StringHelper.h"

namespace {

constexpr float kOptionScale = 200.0f;
constexpr float kBrightnessRange = 0.8f;
constexpr float kNegativeContrastShare = 0.5f;
constexpr float kWarmGreenShare = 0.25f;
constexpr float kTintRange = 0.3f;
constexpr char kSeparator = ',';

float scaled(int v) {
    return static_cast<float>(v) / kOptionScale;
}

// The default of 0 makes a missing key neutral, because each conversion used here maps 0 to the
// value that changes nothing.
int optionOf(const char* options, const char* key) {
    return StringHelper::parseStringI(options, key, 0, kSeparator);
}

}  // namespace

namespace colour {

float brightnessFor(int v) {
    return kBrightnessRange * scaled(v);
}

float contrastFor(int v) {
    const float c = scaled(v);
    // The negative side is half as steep: 100 gives 1.5 but -100 gives 0.75. Both branches meet at
    // 1 for 0.
    return c > 0.0f ? 1.0f + c : 1.0f + kNegativeContrastShare * c;
}

float saturateFor(int v) {
    return scaled(v);
}

void setTemperature(int v, ColourParameters* out) {
    out->temperature = scaled(v);
    const float warm = kWarmGreenShare * out->temperature;
    // 100 gives temperature 0.5 and 0.125 here; -100 gives -0.5 and 0, so green is never lowered.
    out->temperaturePositive = warm > 0.0f ? warm : 0.0f;
}

std::array<float, 3> tintFor(int v) {
    const float t = kTintRange * scaled(v);
    if (t > 0.0f) return {t, 0.0f, t};
    // t is zero or negative here, so it is negated to a share: -100 gives (0, 0.15, 0), where 100
    // gives (0.15, 0, 0.15).
    return {0.0f, -t, 0.0f};
}

}  // namespace colour

ColourParameters parametersFromOptions(ColourControl control, const char* options) {
    ColourParameters p;
    switch (control) {
        case ColourControl::kNone:
            break;
        case ColourControl::kBrightness:
            p.brightness = colour::brightnessFor(optionOf(options, "intensity"));
            break;
        case ColourControl::kContrast:
            p.contrast = colour::contrastFor(optionOf(options, "intensity"));
            break;
        case ColourControl::kSaturate:
            p.saturate = colour::saturateFor(optionOf(options, "intensity"));
            break;
        case ColourControl::kTemperature:
            colour::setTemperature(optionOf(options, "intensity"), &p);
            break;
        case ColourControl::kTint:
            p.tint = colour::tintFor(optionOf(options, "intensity"));
            break;
        case ColourControl::kHighlightShadow:
            // Both strengths go in together because the shadow adjusts the levels the highlight
            // has set: 100 for each gives inputShadow 0.125, inputLevel 0.375 and outputLevel
            // 0.625.
            p.levels = levelsFor(levelStrength(static_cast<float>(optionOf(options, "highlight"))),
                                 levelStrength(static_cast<float>(optionOf(options, "shadow"))));
            break;
        case ColourControl::kCustom:
            colour::setTemperature(optionOf(options, "TE"), &p);
            p.tint = colour::tintFor(optionOf(options, "TI"));
            p.contrast = colour::contrastFor(optionOf(options, "CO"));
            p.saturate = colour::saturateFor(optionOf(options, "SA"));
            p.levels = levelsFor(levelStrength(static_cast<float>(optionOf(options, "HL"))),
                                 levelStrength(static_cast<float>(optionOf(options, "SL"))));
            break;
    }
    return p;
}
