// The values of the colour adjustment stages and how the adjustable filters compute them from their
// option strings. Pure arithmetic, no GL. Thread: any (no state).
#pragma once
#include <array>

#include "filter/colour/LevelRule.h"

/// The stages' uniforms. The defaults are the neutral values: every stage leaves colours unchanged.
struct ColourParameters {
    float temperature = 0.0f;          // "u_temperature": red up and blue down (negative: the reverse)
    float temperaturePositive = 0.0f;  // "u_temperature_positive": green up
    float contrast = 1.0f;             // "u_contrast": scale about 0.5
    float saturate = 0.0f;             // "u_saturate": away from grey (-1: grey)
    std::array<float, 3> tint{};       // "u_tint_color": per-channel share of the way to 1
    ColourLevels levels;               // "u_input_shadow", "u_output_shadow", "u_input_level", "u_output_level"
    float brightness = 0.0f;           // "u_brightness": scale 1 + brightness
};

/// Which keys an adjustable filter reads from its "parameter" string, and into which values.
enum class ColourControl {
    kNone,             // a fixed look: no option string
    kBrightness,       // "intensity"
    kContrast,         // "intensity"
    kSaturate,         // "intensity"
    kTemperature,      // "intensity"
    kTint,             // "intensity"
    kHighlightShadow,  // "highlight", "shadow"
    kCustom,           // "TE" temperature, "TI" tint, "CO" contrast, "SA" saturate, "HL" highlight, "SL" shadow
};

/// The conversions of one option integer v (any value; -100..100 is the designed range).
namespace colour {
/// 0.8 * v / 200.
float brightnessFor(int v);
/// 1 + v / 200 when v > 0, else 1 + 0.5 * v / 200.
float contrastFor(int v);
/// v / 200.
float saturateFor(int v);
/// Sets temperature v / 200 and temperaturePositive a quarter of it when positive, else 0.
void setTemperature(int v, ColourParameters* out);
/// t = 0.3 * v / 200: (t, 0, t) when t > 0, else (0, -t, 0).
std::array<float, 3> tintFor(int v);
}  // namespace colour

/// Every value of the control recomputed from an option string of "key=integer" pairs separated by ','
/// (a key left out, an empty or non-numeric value count as 0, so its value goes back to neutral); values
/// the control does not read stay neutral. A null string gives the neutral values.
ColourParameters parametersFromOptions(ColourControl control, const char* options);
