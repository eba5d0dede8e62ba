// Turns a filter type id into a new filter object by scanning a constant table of id ranges.
// VexFilter::create logs the id and hands it to VexFilterFactory::create, which calls the make
// function of the first row that covers it. Rows that span several ids pass the id on, so that one
// class or helper can serve the whole range. The lookup changes no shared state; the caller owns
// the filter it gets.
#define LOG_TAG "VEXIMAGING"
#include "factory/VexFilterFactory.h"

#include <iterator>
#include <memory>

#include <log/log.h>

#include "filter/FilterIds.h"
#include "filter/beauty/Beauty.h"
#include "filter/classical/ClassicalIds.h"
#include "filter/classical/NoEffect.h"
#include "filter/classical/PlainEffects.h"
#include "filter/classical/TextureEffects.h"
#include "filter/classical/UniformEffects.h"
#include "filter/colour/ColourAdjustments.h"
#include "filter/depth/Outfocus.h"
#include "filter/distortion/DistortionCorrection.h"
#include "filter/external/VexFilterExternal.h"
#include "filter/food/Food.h"
#include "filter/lut/lutEffects.h"
#include "filter/pip/PipLayouts.h"
#include "filter/pip/SidePanes.h"
#include "filter/stamp/Stamp.h"
#include "filter/stamp/Watermark.h"
#include "filter/tone/ModernEffects.h"
#include "filter/tone/SmartFilter.h"
#include "sticker/filter/StickerEffects.h"
#include "sticker/filter/StickerMakeupEffects.h"

namespace {

// Both ends of the range belong to it, and a row for a single id repeats that id. A class can take
// more than one row, as ModernEffects does. Since the scan stops at the first match, a row whose
// range overlaps an earlier one is hidden for the shared ids, so a narrow exception has to stand
// before the wider range.
struct FactoryRow {
    int firstId;
    int lastId;
    // A plain function pointer, which a lambda converts to only if it captures nothing and returns
    // exactly VexFilter*. That is why rows with a new expression spell out the return type: left
    // to deduction, it would be the concrete class and the row would not compile. arg comes
    // untyped from the caller and is read by two rows, the look-up table and the external filter.
    VexFilter* (*make)(int id, void* arg);
};

// One row per class; ids from firstId to lastId make it, the first matching row wins. Every other id makes nothing.
constexpr FactoryRow kFactoryTable[] = {
    {kFilterNoEffect, kFilterNoEffect, [](int, void*) -> VexFilter* { return new NoEffect(); }},
    {kFilterSepia, kFilterSepia, [](int, void*) -> VexFilter* { return new Sepia(); }},
    {kFilterGrayscale, kFilterGrayscale, [](int, void*) -> VexFilter* { return new Grayscale(); }},
    {kFilterNegative, kFilterNegative, [](int, void*) -> VexFilter* { return new Negative(); }},
    {kFilterVerticalFlip, kFilterVerticalFlip, [](int, void*) -> VexFilter* { return new VerticalFlip(); }},
    {kFilterHorizontalFlip, kFilterHorizontalFlip, [](int, void*) -> VexFilter* { return new HorizontalFlip(); }},
    {kFilterVintage, kFilterVintage, [](int, void*) -> VexFilter* { return new Vintage(); }},
    {kFilterFadedColor, kFilterFadedColor, [](int, void*) -> VexFilter* { return new FadedColor(); }},
    {kFilterComic, kFilterComic, [](int, void*) -> VexFilter* { return new Comic(); }},
    {kFilterPastelSketch, kFilterPastelSketch, [](int, void*) -> VexFilter* { return new PastelSketch(); }},
    {kFilterGothicNoir, kFilterGothicNoir, [](int, void*) -> VexFilter* { return new GothicNoir(); }},
    {kFilterSandStone, kFilterSandStone, [](int, void*) -> VexFilter* { return new SandStone(); }},
    {kFilterRainbow, kFilterRainbow, [](int, void*) -> VexFilter* { return new Rainbow(); }},
    {kFilterInstagramNashville, kFilterInstagramNashville,
     [](int, void*) -> VexFilter* { return new InstagramNashville(); }},
    {kFilterFisheyeSingle, kFilterFisheyeSingle, [](int, void*) -> VexFilter* { return new FisheyeSingle(); }},
    {kFilterVignette, kFilterVignette, [](int, void*) -> VexFilter* { return new Vignette(); }},
    {kFilterBW, kFilterBW, [](int, void*) -> VexFilter* { return new BW(); }},
    {kFilterEmbossed, kFilterEmbossed, [](int, void*) -> VexFilter* { return new Embossed(); }},
    {kFilterPosterize, kFilterPosterize, [](int, void*) -> VexFilter* { return new Posterize(); }},
    {kFilterThermalVision, kFilterThermalVision, [](int, void*) -> VexFilter* { return new ThermalVision(); }},
    {kFilterRipple, kFilterRipple, [](int, void*) -> VexFilter* { return new Ripple(); }},
    {kFilterMosaic, kFilterMosaic, [](int, void*) -> VexFilter* { return new Mosaic(); }},
    {kFirstColourAdjustment, kLastColourAdjustment, [](int id, void*) { return makeColourAdjustment(id); }},
    {kFilterLookupTable, kFilterLookupTable,
     [](int id, void* arg) -> VexFilter* { return new lutEffects(id, static_cast<const char*>(arg)); }},
    // A library that cannot be opened gives the plain camera.
    {kFilterExternal, kFilterExternal,
     [](int, void* arg) -> VexFilter* {
         // Held by a unique_ptr until the library is known to open, so the failing path below
         // deletes the object without a delete of its own.
         std::unique_ptr<VexFilterExternal> external(new VexFilterExternal(arg));
         // With a dot this is the unique_ptr's release: it gives up ownership and returns the raw
         // pointer, which the caller must delete.
         if (external->openExternalFilterLib()) return external.release();
         // With an arrow this is the filter's own release, run before the unique_ptr deletes it on
         // return. Confusing the two would leak the filter or skip its cleanup.
         external->release();
         return new NoEffect();
     }},
    {tone::kPresetDefault, tone::kPresetDawn, [](int id, void*) -> VexFilter* { return new ModernEffects(id); }},
    {tone::kSmartFilterId, tone::kSmartFilterId, [](int, void*) -> VexFilter* { return new SmartFilter(); }},
    {tone::kPresetClassic, tone::kPresetAutumn, [](int id, void*) -> VexFilter* { return new ModernEffects(id); }},
    {Beauty::kFilterBeauty, Beauty::kFilterBeauty, [](int, void*) -> VexFilter* { return new Beauty(); }},
    {Food::kFilterFood, Food::kFilterFood, [](int, void*) -> VexFilter* { return new Food(); }},
    {kFilterSplitView, kFilterSplitView, [](int, void*) -> VexFilter* { return new EffectSplitView(); }},
    {kFilterNormalPip, kFilterCircle, [](int id, void*) { return makeMaskedPip(id); }},
    {kFilterMultiTrack, kFilterMultiTrack, [](int, void*) -> VexFilter* { return new EffectMultiTrack(); }},
    {Stamp::kFilterId, Stamp::kFilterId, [](int, void*) -> VexFilter* { return new Stamp(); }},
    {Watermark::kFilterWatermark, Watermark::kFilterWatermarkShared,
     [](int id, void*) -> VexFilter* { return new Watermark(id); }},
    {DistortionCorrection::kFilterTypeOwn, DistortionCorrection::kFilterTypeLibrary,
     [](int id, void*) -> VexFilter* { return new DistortionCorrection(id); }},
    {Outfocus::kFilterType, Outfocus::kFilterType, [](int, void*) -> VexFilter* { return new Outfocus(); }},
    {kFilterStickerFirst, kFilterStickerLast, [](int id, void*) -> VexFilter* { return new StickerEffects(id); }},
    {kFilterMakeup, kFilterMakeup, [](int id, void*) -> VexFilter* { return new StickerMakeupEffects(id); }},
};

}  // namespace

VexFilter* VexFilterFactory::create(int filterType, void* arg) {
    for (const FactoryRow& row : kFactoryTable) {
        // Id 400 stops at the first row and gives NoEffect; id 600 runs on to the look-up table
        // row, whose lambda reads arg as a C string. The compiler cannot check that cast, so the
        // caller must match arg to the id.
        if (filterType >= row.firstId && filterType <= row.lastId) return row.make(filterType, arg);
    }
    // An id outside the table is not replaced by the pass-through effect, so callers have to test
    // for null.
    return nullptr;
}

VexFilter* VexFilter::create(int filterType, void* arg) {
    ALOGD("Trying to instantiate effect %d", filterType);
    return VexFilterFactory::create(filterType, arg);
}
