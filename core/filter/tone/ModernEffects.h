// The tone-curve presets 500-508 and 510-517: the preset's curves, contrast and exposure baked into
// a 256-entry RGBA colour table at construction; strength, desaturation, black and white, fade and
// the vignette applied by the shader. Options: "parameter" with "intensity" (percent of the preset's
// strength) and "vignette" (tenths).
// Thread: construction, setOption and releaseGL on callers' threads; loadPartialShader and onDrawFrame
// on the render thread.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>

#include <utils/StrongPointer.h>

#include "filter/VexFilter.h"
#include "filter/common/Vignette.h"
#include "filter/tone/EffectTable.h"
#include "filter/tone/ToneCurve.h"

class EglImage;
class EglProgram;

namespace tone {
/// 256 RGBA entries; entry i is the colour of input level i, alpha 255.
using ColourTable = std::array<uint8_t, size_t{kLevels} * 4>;
/// Applies the four curves of parms to every level: the channel's own curve first, then the master.
/// red, green and blue get the 256 results of their channel.
void curveTables(const EffectTableParms& parms, int32_t* red, int32_t* green, int32_t* blue);
/// The colour table of parms: curves, then contrast and exposure.
ColourTable buildColourTable(const EffectTableParms& parms);
/// Contrast and exposure of parms applied to the red, green and blue bytes of every entry; alpha 255.
void applyContrastExposure(const EffectTableParms& parms, ColourTable& table);
}  // namespace tone

/// The colour-table fragment shader; a nonzero external selects the camera-input variant
/// (samplerExternalOES), 0 the plain 2D-texture variant.
const char* getEffectFragmentShader(int external);

class ModernEffects : public VexFilter {
  public:
    /// Which value getEffectParms answers.
    enum EffectParm : int { kParmLevel = 0, kParmSaturate = 1, kParmFade = 2, kParmBw = 3 };

    /// Builds the colour table of preset id (the default preset for ids without one); no GL work.
    explicit ModernEffects(int id);
    ~ModernEffects() override;

    int getFilterType() const override { return mFilterId; }
    /// Builds the program and the 256 x 1 table texture, replacing older ones. 0; -5 the program cannot
    /// be made; -1 the shader does not compile; the link result otherwise.
    int loadPartialShader(EglProgramManager& manager) override;
    /// Draws the camera texture through the table; nothing without a program. 0.
    int onDrawFrame(EglProgramManager& manager) override;
    /// Hands the program and the table texture to the manager. 0.
    int releaseGL(EglProgramManager& manager) override;
    /// "parameter": reads "intensity" and "vignette" (see readStrengthOptions); 1 whatever it found.
    /// Other keys: 0. The table is not rebuilt.
    int setOption(const char* key, const char* value) override;
    using VexFilter::setOption;

    /// Fills the red, green and blue tables from the preset's curves.
    void initCurveData();
    /// Applies the preset's contrast and exposure to the colour table.
    void applyParmsToTable();
    /// The colour table: 1024 bytes of RGBA entries, valid while the filter lives.
    const uint8_t* getCurveData() const { return mColourTable.data(); }
    /// kParmLevel, kParmSaturate, kParmFade or kParmBw of the preset, not scaled by the intensity;
    /// -1 for any other value.
    float getEffectParms(int which) const;

  private:
    android::sp<EglProgram> mProgram;
    android::sp<EglImage> mTableImage;
    const int mFilterId;
    EffectTableParms mParms;
    tone::ColourTable mColourTable{};
    std::array<int32_t, tone::kLevels> mRedTable{};
    std::array<int32_t, tone::kLevels> mGreenTable{};
    std::array<int32_t, tone::kLevels> mBlueTable{};
    std::atomic<float> mIntensity{1.0f};
    EdgeVignette mVignette;
};
