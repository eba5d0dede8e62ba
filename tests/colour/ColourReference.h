// The colour stages evaluated on the CPU as the shader text describes them, for comparing drawn
// pixels, and the drawing fixture of the colour tests.
#pragma once
#include <algorithm>

#include "EffectTestSupport.h"
#include "filter/colour/ColourParameters.h"

namespace colourtest {

using effecttest::Picture;
using effecttest::Reference;
using effecttest::vec2;
using effecttest::vec3;
using effecttest::vec4;

// The stages a filter applies, in the shader's order.
enum Stage : unsigned {
    kTint = 1u << 0,
    kSaturate = 1u << 1,
    kTemperature = 1u << 2,
    kContrast = 1u << 3,
    kLevel = 1u << 4,
    kBrightness = 1u << 5,
};
constexpr unsigned kFullLook = kTint | kSaturate | kTemperature | kContrast | kLevel;

inline vec3 applyStages(unsigned stages, const ColourParameters& p, vec3 c) {
    if ((stages & kTint) != 0) c = vec3(p.tint[0], p.tint[1], p.tint[2]) * (1.0f - c) + c;
    if ((stages & kSaturate) != 0) {
        const float a = (c.r + c.g + c.b) * 0.333f;
        c = glm::mix(c, vec3(a), -1.0f * p.saturate);
    }
    if ((stages & kTemperature) != 0) {
        const float r = c.r + c.r * (1.0f - c.r) * p.temperature;
        const float b = c.b - c.b * (1.0f - c.b) * p.temperature;
        const float g = c.g + c.g * (1.0f - c.g) * p.temperaturePositive;
        c = vec3(r, g, b) / std::max(std::max(r, 1.0f), std::max(g, b));
    }
    if ((stages & kContrast) != 0) c = (c - 0.5f) * p.contrast + 0.5f;
    if ((stages & kLevel) != 0) {
        const ColourLevels& l = p.levels;
        c = glm::clamp((c - l.inputShadow) / l.inputLevel * l.outputLevel + l.outputShadow, 0.0f, 1.0f);
    }
    if ((stages & kBrightness) != 0) c = c * (1.0f + p.brightness);
    return c;
}

/// The expected picture of a colour filter over camera: its stages on the nearest camera texel, alpha 1.
inline effecttest::Formula formulaOf(const Picture& camera, unsigned stages, const ColourParameters& p) {
    return [&camera, stages, p](Reference& r, vec2 uv) {
        return vec4(applyStages(stages, p, vec3(r.nearest(camera, uv))), 1.0f);
    };
}

/// Levels in the order of the stage's uniforms.
inline ColourLevels levels(float inputShadow, float outputShadow, float inputLevel, float outputLevel) {
    ColourLevels l;
    l.inputShadow = inputShadow;
    l.outputShadow = outputShadow;
    l.inputLevel = inputLevel;
    l.outputLevel = outputLevel;
    return l;
}

/// The levels of 8-bit colours compared with the formula: the shader's colour maths may be 16-bit.
constexpr int kTolerance = 2;

}  // namespace colourtest
