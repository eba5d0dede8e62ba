// The darkening toward the picture's corners that the tone-curve, look-up-table and thumbnail effects
// share, and the "intensity" / "vignette" keys of their "parameter" option string.
// Thread: setAmount and readStrengthOptions on any thread; apply on the render thread.
#pragma once
#include <atomic>

class EglProgram;
class EglProgramManager;

/// Named apart from the single-shader effect 422 (class Vignette).
/// The shader computes dist = length(((s - 0.5) x u_ratio, t - 0.5)) and multiplies the colour by
/// 1 - smoothstep(u_vignette_min, u_vignette_max, dist). With amount 0 u_vignette_min is the corner
/// distance, so nothing is darkened.
class EdgeVignette {
  public:
    /// A "vignette" option step of n is the amount n x kAmountPerStep.
    static constexpr float kAmountPerStep = 0.1f;
    /// Each unit of amount moves the inner edge this much toward the centre.
    static constexpr float kInnerPerAmount = 0.55f;
    /// The outer edge lies this far beyond the corner distance.
    static constexpr float kOuterScale = 1.1f;

    /// The three uniforms for a picture of width x height pixels. A width or height below 1 counts as a
    /// square picture. An amount below 0 counts as 0 (no darkening).
    struct Uniforms {
        float ratio;        // "u_ratio": width / height
        float innerRadius;  // "u_vignette_min"
        float outerRadius;  // "u_vignette_max"
    };
    static Uniforms compute(int width, int height, float amount);

    /// The amount, 0 = none, 1 = full. Any thread.
    void setAmount(float amount) { mAmount.store(amount, std::memory_order_relaxed); }
    float amount() const { return mAmount.load(std::memory_order_relaxed); }

    /// Sets "u_ratio", "u_vignette_min" and "u_vignette_max" of the bound program from the manager's
    /// preview size and the current amount (read once). Render thread, between beginDraw and endDraw.
    void apply(EglProgram& program, const EglProgramManager& manager) const;

  private:
    std::atomic<float> mAmount{0.0f};
};

/// Reads the "parameter" option string of the tone-curve and look-up-table effects: "intensity" n sets
/// intensity to n x 0.01 and "vignette" n sets the vignette's amount to n x 0.1. A key that is absent,
/// does not convert, or reads -1 leaves its value. No clamping. value may be null (changes nothing).
void readStrengthOptions(const char* value, std::atomic<float>& intensity, EdgeVignette& vignette);
