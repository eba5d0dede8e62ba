// The tone-curve presets (filter ids 500-508 and 510-517), flattened into EffectTableParms.
// Thread: any; a table object is used by one thread at a time.
#pragma once
#include <cstdint>
#include <vector>

#include <ui/Point.h>

#include "platform/math/EffectTableParms.h"

/// A tone-curve preset: four curves (master, red, green, blue) and six integer steps. Made by
/// createEffectTable and deleted by its owner.
class IEffectTable {
  public:
    /// A new preset for ids 501-508 and 510-517; EffectTableDefault (id 500) for every other id.
    /// Never null; the caller owns it.
    static IEffectTable* createEffectTable(int id);
    /// Fills out from the preset of id (EffectTableDefault for unknown ids). Always 0.
    static int parseEffectInfo(int id, EffectTableParms& out);

    virtual int getFilterId() = 0;
    /// Appends the preset's control points: master, then red, green, blue, each in ascending x.
    virtual void initCurvePoint() = 0;
    virtual int getLevel() = 0;     // strength in tenths (10 = full)
    virtual int getContrast() = 0;  // contrast step
    virtual int getSaturate() = 0;  // saturation step (negative = less colour)
    virtual int getExposure() = 0;  // exposure step
    virtual int getFade() = 0;      // fade step (toward white)
    virtual int getBw() = 0;        // 1 black and white, 0 colour
    virtual ~IEffectTable() = default;

    /// initCurvePoint, then copies the curves (at most EffectTableCurve::kMaxPoints each) and the
    /// derived parameters into out, then clearCurvePoint. Curves not copied into keep their slots.
    /// Always 0.
    int getEffectParms(EffectTableParms& out);
    /// Empties the four curves.
    void clearCurvePoint();

  protected:
    std::vector<android::Point> mMaster;
    std::vector<android::Point> mRed;
    std::vector<android::Point> mGreen;
    std::vector<android::Point> mBlue;
};

namespace tone {
enum PresetId : int {
    kPresetDefault = 500,
    kPresetFilm = 501,
    kPresetDeep = 502,
    kPresetCalm = 503,
    kPresetRetro = 504,
    kPresetPastel = 505,
    kPresetGrayscale = 506,
    kPresetEvergreen = 507,
    kPresetDawn = 508,
    kSmartFilterId = 509,
    kPresetClassic = 510,
    kPresetForest = 511,
    kPresetCreamy = 512,
    kPresetCozy = 513,
    kPresetBreeze = 514,
    kPresetBlossom = 515,
    kPresetSunshine = 516,
    kPresetAutumn = 517,
};

/// A preset whose curves and steps are the row of id in the preset table.
template <int Id>
class PresetTable final : public IEffectTable {
  public:
    int getFilterId() override;
    void initCurvePoint() override;
    int getLevel() override;
    int getContrast() override;
    int getSaturate() override;
    int getExposure() override;
    int getFade() override;
    int getBw() override;
};
}  // namespace tone

using EffectTableDefault = tone::PresetTable<tone::kPresetDefault>;
using EffectTableFilm = tone::PresetTable<tone::kPresetFilm>;
using EffectTableDeep = tone::PresetTable<tone::kPresetDeep>;
using EffectTableCalm = tone::PresetTable<tone::kPresetCalm>;
using EffectTableRetro = tone::PresetTable<tone::kPresetRetro>;
using EffectTablePastel = tone::PresetTable<tone::kPresetPastel>;
using EffectTableGrayscale = tone::PresetTable<tone::kPresetGrayscale>;
using EffectTableEvergreen = tone::PresetTable<tone::kPresetEvergreen>;
using EffectTableDawn = tone::PresetTable<tone::kPresetDawn>;
using EffectTableClassic = tone::PresetTable<tone::kPresetClassic>;
using EffectTableForest = tone::PresetTable<tone::kPresetForest>;
using EffectTableCreamy = tone::PresetTable<tone::kPresetCreamy>;
using EffectTableCozy = tone::PresetTable<tone::kPresetCozy>;
using EffectTableBreeze = tone::PresetTable<tone::kPresetBreeze>;
using EffectTableBlossom = tone::PresetTable<tone::kPresetBlossom>;
using EffectTableSunshine = tone::PresetTable<tone::kPresetSunshine>;
using EffectTableAutumn = tone::PresetTable<tone::kPresetAutumn>;
