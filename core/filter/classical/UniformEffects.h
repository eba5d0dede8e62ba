// The single-shader effects whose snippet reads uniforms derived from the camera size or the frame
// count; they are registered once the snippet is linked and set on every frame.
// Thread: as ClassicalEffects.
#pragma once
#include <cstddef>

#include "filter/classical/ClassicalEffects.h"
#include "filter/classical/ClassicalIds.h"
#include "filter/classical/EffectUniforms.h"

class EglProgram;

/// What these effects share: the snippet, the float uniforms registered after linking, and their
/// setting through the primary program on every frame.
class UniformEffect : public ClassicalEffects {
  public:
    const char* getFragmentShader() const override { return mSnippet; }
    /// Registers the effect's uniforms in the primary program (nothing without one). 0.
    int initResource(EglProgramManager& manager) override;
    /// Sets the uniforms through the primary program; nothing without one. 0.
    int onDrawFrame(EglProgramManager& manager) override;

  protected:
    template <size_t N>
    UniformEffect(const char* snippet, const classical::UniformSpec (&uniforms)[N])
        : mSnippet(snippet), mUniforms(uniforms), mUniformCount(N) {}
    /// The frame's values, set in the bound primary program.
    virtual void setUniforms(EglProgram& program, const EglProgramManager& manager) = 0;

  private:
    const char* const mSnippet;
    const classical::UniformSpec* const mUniforms;
    const size_t mUniformCount;
};

/// 441: grey relief; "u_step_x" = 1 / camera width, "u_step_y" = 1 / camera height, every frame.
class Embossed final : public UniformEffect {
  public:
    Embossed();
    int getFilterType() const override { return kFilterEmbossed; }

  private:
    void setUniforms(EglProgram& program, const EglProgramManager& manager) override;
};

/// 417: fish-eye lens in a centred circle, black outside; "aspectRatio" = camera height / camera width,
/// every frame.
class FisheyeSingle final : public UniformEffect {
  public:
    FisheyeSingle();
    int getFilterType() const override { return kFilterFisheyeSingle; }

  private:
    void setUniforms(EglProgram& program, const EglProgramManager& manager) override;
};

/// 445: blocks 32 camera pixels wide (the same step in texture units vertically); "u_step" =
/// 32 / camera width, every frame.
class Mosaic final : public UniformEffect {
  public:
    static constexpr float kBlockPixels = 32.0f;

    Mosaic();
    int getFilterType() const override { return kFilterMosaic; }

  private:
    void setUniforms(EglProgram& program, const EglProgramManager& manager) override;
};

/// 444: ripples whose phase "u_time" turns once every 30 frames. The frame counter starts at 15 and is
/// advanced before each frame (so the first frame uses 16), also when there is no program to draw with;
/// it lives as long as the object, across reloads.
class Ripple final : public UniformEffect {
  public:
    static constexpr int kFramesPerTurn = 30;
    static constexpr int kFirstCounter = 15;

    Ripple();
    int getFilterType() const override { return kFilterRipple; }
    int onDrawFrame(EglProgramManager& manager) override;

  private:
    void setUniforms(EglProgram& program, const EglProgramManager& manager) override;

    int mCounter = kFirstCounter;
};
