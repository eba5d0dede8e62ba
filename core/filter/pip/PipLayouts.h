// The masked picture-in-picture layouts: each is the base with its own pair of masks under
// "/system/cameradata/veximaging/PIP/", some with the orientation turn, a fish-eye inset or a date stamp.
// Thread: as PipEffect.
#pragma once
#include <cstdint>

#include "filter/pip/PipEffect.h"

struct PipLayoutRow;

enum PipFilterId : int {
    kFilterNormalPip = 200,
    kFilterCubism = 201,
    kFilterPostcard = 202,
    kFilterOvalBlur = 204,
    kFilterShape = 206,
    kFilterSplitView = 208,
    kFilterPolaroid = 209,
    kFilterFisheyePip = 210,
    kFilterCircle = 213,
    kFilterMultiTrack = 214,
};

/// The folder of the masks and of the date-stamp glyph atlas.
constexpr const char* kPipFolder = "/system/cameradata/veximaging/PIP/";

/// A masked layout of the table in PipLayouts.cpp; id selects its row (masks, turn, shader).
class MaskedPip : public PipEffect {
  public:
    explicit MaskedPip(int id);
    int getFilterType() const override;
    const char* loadFrontCameraFragmentCode() override;

  private:
    const PipLayoutRow& mRow;
};

class EffectNormalPip : public MaskedPip {
  public:
    EffectNormalPip() : MaskedPip(kFilterNormalPip) {}
};
class EffectCubism : public MaskedPip {
  public:
    EffectCubism() : MaskedPip(kFilterCubism) {}
};
class EffectPostcard : public MaskedPip {
  public:
    EffectPostcard() : MaskedPip(kFilterPostcard) {}
};
class EffectOvalBlur : public MaskedPip {
  public:
    EffectOvalBlur() : MaskedPip(kFilterOvalBlur) {}
};
class EffectShape : public MaskedPip {
  public:
    EffectShape() : MaskedPip(kFilterShape) {}
};
class EffectFisheyePip : public MaskedPip {
  public:
    EffectFisheyePip() : MaskedPip(kFilterFisheyePip) {}
};
class EffectCircle : public MaskedPip {
  public:
    EffectCircle() : MaskedPip(kFilterCircle) {}
};

/// One rectangle (left, top, right, bottom) of the glyph atlas, in atlas pixels.
struct GlyphRect {
    int left;
    int top;
    int right;
    int bottom;
};

/// Prints the load day's date onto the overlay mask, from glyphs of "glyphs.png".
class EffectPolaroid : public MaskedPip {
  public:
    /// Rows copied of every glyph.
    static constexpr int kGlyphRows = 72;
    /// Glyph 0 is the separator, 1-12 the months January to December, 13-22 the digits 0-9.
    static const GlyphRect kGlyphs[23];

    EffectPolaroid() : MaskedPip(kFilterPolaroid) {}
    /// The overlay with the date of now; without overlay or atlas the overlay is loaded unstamped.
    int loadFrontMaskImage(PxImage& image) override;

    /// Blends glyph of atlas (RGBA) into image (RGBA) at (x, y), top left, by the atlas alpha; the image's
    /// alpha stays. Pixels outside either image are skipped; a glyph out of range draws nothing (width 0).
    /// The glyph's width.
    static int drawText(int glyph, PxImage& image, int x, int y, const PxImage& atlas);
    /// Stamps the date (day 1-31, month 0-11, full year) as the layout places it.
    static void stampDate(PxImage& image, const PxImage& atlas, int day, int month, int year);
};

/// The masked layout of id (200, 201, 202, 204, 206, 209, 210, 213); null for any other id.
VexFilter* makeMaskedPip(int id);
