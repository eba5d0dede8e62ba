// What the look-up-table tests share: the table layout, table builders and the lookup formula computed
// on the CPU from the layout.
#pragma once
#include <cmath>
#include <functional>
#include <string>

#include "EffectTestSupport.h"
#include "filter/lut/lutEffects.h"

namespace luttest {

using effecttest::Picture;
using effecttest::Rgba;
using effecttest::vec2;
using effecttest::vec3;
using effecttest::vec4;

constexpr int kSize = lutEffects::kTableSize;
constexpr int kTile = 64;
constexpr int kTilesPerRow = 8;

/// A table whose entry for the input (red, green, blue) levels 0..63 is entry(r, g, b) (0..255 each):
/// tile b at column b mod 8 and row b div 8 from the first stored row, red across, green down.
inline Picture tableOf(const std::function<Rgba(int r, int g, int b)>& entry, int size = kSize) {
    Picture p = effecttest::solid(size, size, Rgba{0, 0, 0, 255});
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int b = (y / kTile) * kTilesPerRow + x / kTile;
            p.pixels[static_cast<size_t>(y) * size + x] = entry(x % kTile, y % kTile, b % 64);
        }
    }
    return p;
}

/// A smooth, clearly non-identity table: out = (1 - r, (g + b) / 2, r x g).
inline Rgba testEntry(int r, int g, int b) {
    return Rgba{static_cast<uint8_t>(255 - r * 255 / 63), static_cast<uint8_t>((g + b) * 255 / 126),
                static_cast<uint8_t>(r * g * 255 / (63 * 63)), 255};
}

inline float smoothstep(float e0, float e1, float x) {
    const float t = glm::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

/// The filter's output at uv for the camera picture, the table, the strength and the vignette amount, on
/// a preview of the camera's size: vignette first, then the two-tile lookup mixed in by level.
inline effecttest::Formula lookupFormula(const Picture& camera, const Picture& table, float level, float vignette) {
    return [=](effecttest::Reference& ref, vec2 uv) {
        const vec4 c = ref.nearest(camera, uv);
        const float ratio = static_cast<float>(camera.width) / camera.height;
        const float d = std::sqrt(0.25f + (0.5f * ratio) * (0.5f * ratio));
        const float inner = vignette == 0.0f ? d : d - 0.55f * vignette;
        const float w = (uv.x - 0.5f) * ratio;
        const float h = uv.y - 0.5f;
        const vec3 colour = vec3(c) * (1.0f - smoothstep(inner, 1.1f * d, std::sqrt(w * w + h * h)));
        const float blue = glm::clamp(colour.b, 0.01f, 0.99f) * 63.0f;
        // Which tiles are mixed is decided by floor and ceil: near a whole level the GPU may pick others.
        const float lower = ref.floorOf(blue);
        const float upper = std::ceil(blue);
        const vec2 quad1(lower - std::floor(lower / 8.0f) * 8.0f, std::floor(lower / 8.0f));
        const vec2 quad2(upper - std::floor(upper / 8.0f) * 8.0f, std::floor(upper / 8.0f));
        const vec2 range = glm::clamp(vec2(0.5f / 512.0f) + (0.125f - 0.5f / 512.0f) * vec2(colour.r, colour.g),
                                      vec2(0.001f), vec2(0.123f));
        const vec3 t1 = vec3(effecttest::linear(table, quad1 * 0.125f + range));
        const vec3 t2 = vec3(effecttest::linear(table, quad2 * 0.125f + range));
        const vec3 looked = glm::mix(t1, t2, blue - lower);
        return vec4(glm::mix(colour, looked, level), c.a);
    };
}

}  // namespace luttest
