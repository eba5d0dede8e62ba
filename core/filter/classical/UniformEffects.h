// The single-shader effects whose snippet reads uniforms derived from the camera size or the frame
// count; they are registered once the snippet is linked and set on every frame.
// Thread: as ClassicalEffects.
#pragma once
#include "filter/classical/ClassicalEffects.h"
#include "filter/classical/ClassicalIds.h"

/// 441: grey relief; "u_step_x" = 1 / camera width, "u_step_y" = 1 / camera height, every frame.
class Embossed final : public ClassicalEffects {
  public:
    int getFilterType() const override { return kFilterEmbossed; }
    const char* getFragmentShader() const override;
    int initResource(EglProgramManager& manager) override;
    int onDrawFrame(EglProgramManager& manager) override;
};

/// 417: fish-eye lens in a centred circle, black outside; "aspectRatio" = camera height / camera width,
/// every frame.
class FisheyeSingle final : public ClassicalEffects {
  public:
    int getFilterType() const override { return kFilterFisheyeSingle; }
    const char* getFragmentShader() const override;
    int initResource(EglProgramManager& manager) override;
    int onDrawFrame(EglProgramManager& manager) override;
};

/// 445: blocks 32 camera pixels wide (the same step in texture units vertically); "u_step" =
/// 32 / camera width, every frame.
class Mosaic final : public ClassicalEffects {
  public:
    static constexpr float kBlockPixels = 32.0f;

    int getFilterType() const override { return kFilterMosaic; }
    const char* getFragmentShader() const override;
    int initResource(EglProgramManager& manager) override;
    int onDrawFrame(EglProgramManager& manager) override;
};

/// 444: ripples whose phase "u_time" turns once every 30 frames. The frame counter starts at 15 and is
/// advanced before each frame (so the first frame uses 16); it lives as long as the object, across reloads.
class Ripple final : public ClassicalEffects {
  public:
    static constexpr int kFramesPerTurn = 30;
    static constexpr int kFirstCounter = 15;

    int getFilterType() const override { return kFilterRipple; }
    const char* getFragmentShader() const override;
    int initResource(EglProgramManager& manager) override;
    int onDrawFrame(EglProgramManager& manager) override;

  private:
    int mCounter = kFirstCounter;
};
