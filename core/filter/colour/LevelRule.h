// The level rule: how a highlight and a shadow strength become the four parameters of the
// "color_level" shader stage, out = clamp((c - inputShadow) / inputLevel * outputLevel + outputShadow,
// 0, 1). Shared by the colour adjustments, the smart filter and the thumbnails. Pure arithmetic, no GL.
// Thread: any.
#pragma once

/// The four "color_level" parameters ("u_input_shadow", "u_output_shadow", "u_input_level",
/// "u_output_level"). The default leaves every colour unchanged.
struct ColourLevels {
    float inputShadow = 0.0f;
    float outputShadow = 0.0f;
    float inputLevel = 0.5f;
    float outputLevel = 0.5f;
};

/// Levels for a highlight strength h and a shadow strength s, both already scaled (the callers divide
/// their integers by 200 and multiply by 0.25, so -100..100 maps to -0.125..0.125). h > 0 raises the
/// output level by h, h <= 0 raises the input level by -h; s > 0 lifts the input shadow to s and
/// lowers the input level by s, s <= 0 lifts the output shadow to -s and lowers the output level by
/// -s. No range is enforced: a shadow strength of 0.5 + max(-h, 0) or more (option values from 400)
/// makes inputLevel 0 or negative, and the stage's division then gives no meaningful colour.
constexpr ColourLevels levelsFor(float highlight, float shadow) {
    const float baseInput = highlight > 0.0f ? 0.5f : 0.5f - highlight;
    const float baseOutput = highlight > 0.0f ? 0.5f + highlight : 0.5f;
    ColourLevels levels;
    if (shadow > 0.0f) {
        levels.inputShadow = shadow;
        levels.outputShadow = 0.0f;
        levels.inputLevel = baseInput - shadow;
        levels.outputLevel = baseOutput;
    } else {
        levels.inputShadow = 0.0f;
        levels.outputShadow = -shadow;
        levels.inputLevel = baseInput;
        levels.outputLevel = baseOutput + shadow;
    }
    return levels;
}

/// The scale from an option integer to a level strength: 0.25 * v / 200 (100 gives 0.125).
constexpr float levelStrength(float optionValue) {
    return 0.25f * (optionValue / 200.0f);
}
