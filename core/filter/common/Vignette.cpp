/*
 * Derives the vignette's radii from the picture's shape and the amount, and passes them to the
 * shader. Options and drawing meet only in atomics, so a strength stored on one thread is picked
 * up by a later apply without a lock.
 */
#include "filter/common/Vignette.h"

#include <cmath>

#include "egl/EglProgram.h"
#include "egl/EglProgramManager.h"
#include "platform/text/StringHelper.h"

namespace {
constexpr float kIntensityPerStep = 0.01f;
constexpr int kUnset = -1;
}  // namespace

EdgeVignette::Uniforms EdgeVignette::compute(int width, int height, float amount) {
    const float ratio = (width >= 1 && height >= 1) ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    const float corner = std::sqrt(0.25f + (ratio * 0.5f) * (ratio * 0.5f));
    Uniforms u{};
    u.ratio = ratio;
    // For a square picture the corner distance is about 0.707; amount 1 then gives an inner radius
    // of about 0.157 and an outer one of 0.778.
    u.innerRadius = amount > 0.0f ? corner - kInnerPerAmount * amount : corner;
    // Lying beyond the corner keeps the two edges apart even at amount 0; smoothstep is undefined
    // when they are equal.
    u.outerRadius = kOuterScale * corner;
    return u;
}

void EdgeVignette::apply(EglProgram& program, const EglProgramManager& manager) const {
    const Uniforms u = compute(manager.getPreviewWidth(), manager.getPreviewHeight(), amount());
    program.setUniformf("u_ratio", u.ratio);
    program.setUniformf("u_vignette_min", u.innerRadius);
    program.setUniformf("u_vignette_max", u.outerRadius);
}

void readStrengthOptions(const char* value, std::atomic<float>& intensity, EdgeVignette& vignette) {
    if (value == nullptr) return;
    const int percent = StringHelper::parseStringI(value, "intensity", kUnset, ',');
    if (percent != kUnset) intensity.store(static_cast<float>(percent) * kIntensityPerStep, std::memory_order_relaxed);
    const int steps = StringHelper::parseStringI(value, "vignette", kUnset, ',');
    if (steps != kUnset) vignette.setAmount(static_cast<float>(steps) * EdgeVignette::kAmountPerStep);
}
