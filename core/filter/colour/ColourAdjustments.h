// The colour adjustments 425-436: one full-screen pass through a program of their own whose stages
// (tint, saturation, colour temperature, contrast, levels, brightness) and values are a row of a table.
// Seven are adjustable through the option "parameter"; five are fixed looks.
// Thread: construction, options, parameters() and releaseGL on any thread; loadPartialShader,
// onDrawFrame and deletion of a filter still holding its program on the render thread.
#pragma once
#include <mutex>

#include <utils/StrongPointer.h>

#include "filter/VexFilter.h"
#include "filter/colour/ColourParameters.h"

class EglProgram;
struct ColourRow;

enum ColourAdjustmentId : int {
    kFilterCustomColor = 425,
    kFilterBreezy = 426,
    kFilterVivid = 427,
    kFilterNostalgic = 428,
    kFilterSoft = 429,
    kFilterSerene = 430,
    kFilterBrightness = 431,
    kFilterTemperature = 432,
    kFilterContrast = 433,
    kFilterSaturate = 434,
    kFilterTintControl = 435,
    kFilterHighlightShadow = 436,
    kFirstColourAdjustment = kFilterCustomColor,
    kLastColourAdjustment = kFilterHighlightShadow,
};

class ColourAdjustment : public VexFilter {
  public:
    /// Releases a program still held directly (needs the render thread's context then).
    ~ColourAdjustment() override;

    int getFilterType() const override;
    /// Builds the program of the filter's stages (releasing an earlier one first) and tells the manager
    /// that the filter draws with its own program. 0; -5 the program cannot be made; -1 the shader does
    /// not compile; otherwise the link result. On failure no program is held and draws do nothing.
    int loadPartialShader(EglProgramManager& manager) override;
    /// Draws the camera through the program with the values of the latest option string, taken once
    /// per frame. 0, also without a program (then nothing is drawn).
    int onDrawFrame(EglProgramManager& manager) override;
    /// Hands the program to the manager's deferred release. 0.
    int releaseGL(EglProgramManager& manager) override;

    using VexFilter::setOption;
    /// Adjustable filters: key "parameter" recomputes every value from the option string value (see
    /// parametersFromOptions; a null value gives the neutral values) and returns 1; the next frame
    /// uses all of them. Any other key, a null key, and every key of a fixed look: 0, nothing changes.
    int setOption(const char* key, const char* value) override;

    /// The complete fragment shader of the filter's stages, a static string.
    virtual const char* getFragmentShader() const;

    /// The values the next frame is drawn with.
    ColourParameters parameters() const;

  protected:
    /// id is one of ColourAdjustmentId.
    explicit ColourAdjustment(int id);

  private:
    const ColourRow& mRow;
    android::sp<EglProgram> mProgram;
    mutable std::mutex mLock;  // guards mParameters
    ColourParameters mParameters;
};

/// 425: every stage; "TE", "TI", "CO", "SA", "HL", "SL".
class CustomColor final : public ColourAdjustment {
  public:
    CustomColor() : ColourAdjustment(kFilterCustomColor) {}
};
/// 426: a cool, slightly lifted look.
class Breezy final : public ColourAdjustment {
  public:
    Breezy() : ColourAdjustment(kFilterBreezy) {}
};
/// 427: stronger colours and contrast, no tint.
class Vivid final : public ColourAdjustment {
  public:
    Vivid() : ColourAdjustment(kFilterVivid) {}
};
/// 428: warm, faded colours.
class Nostalgic final : public ColourAdjustment {
  public:
    Nostalgic() : ColourAdjustment(kFilterNostalgic) {}
};
/// 429: low contrast, brighter.
class Soft final : public ColourAdjustment {
  public:
    Soft() : ColourAdjustment(kFilterSoft) {}
};
/// 430: green tint and more contrast, no temperature.
class Serene final : public ColourAdjustment {
  public:
    Serene() : ColourAdjustment(kFilterSerene) {}
};
/// 431: "intensity".
class Brightness final : public ColourAdjustment {
  public:
    Brightness() : ColourAdjustment(kFilterBrightness) {}
};
/// 432: "intensity".
class Temperature final : public ColourAdjustment {
  public:
    Temperature() : ColourAdjustment(kFilterTemperature) {}
};
/// 433: "intensity".
class Contrast final : public ColourAdjustment {
  public:
    Contrast() : ColourAdjustment(kFilterContrast) {}
};
/// 434: "intensity".
class Saturate final : public ColourAdjustment {
  public:
    Saturate() : ColourAdjustment(kFilterSaturate) {}
};
/// 435: "intensity".
class TintControl final : public ColourAdjustment {
  public:
    TintControl() : ColourAdjustment(kFilterTintControl) {}
};
/// 436: "highlight", "shadow".
class HighlightShadow final : public ColourAdjustment {
  public:
    HighlightShadow() : ColourAdjustment(kFilterHighlightShadow) {}
};

/// The colour adjustment of id (owned by the caller), or null when id is not 425-436.
VexFilter* makeColourAdjustment(int id);
