/*
 * Turns a preset id into the curves and strengths of a tone effect. The presets are rows of one
 * constant table, and a class template with one instance per id reads its row through virtual
 * getters. createEffectTable picks the instance for an id, with a default table for unknown ones;
 * getEffectParms then loads the curves into the object's vectors, copies them to the caller's
 * struct, scales the integer steps to floats and empties the vectors again. A new preset needs a
 * row, an entry in KnownPresets and an instantiation at the end.
 */
#include "filter/tone/EffectTable.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

using android::Point;

namespace {

using Points = std::initializer_list<Point>;

// One preset: its curves and its integer steps.
struct PresetRow {
    // The point lists are initializer_list objects, which refer to their arrays without owning
    // them. That works because the rows are constants at namespace scope, whose arrays last as
    // long as the program; a row built from temporary lists inside a function would be left
    // dangling.
    int id;
    Points master, red, green, blue;
    int level, contrast, saturate, exposure, fade, bw;
};

// The straight line that leaves a channel unchanged. It must stay above kPresets, which copies it
// during initialization in order of definition.
const Points kIdentity = {{0, 0}, {255, 255}};

// clang-format off
const PresetRow kPresets[] = {
    {tone::kPresetDefault, kIdentity, kIdentity, kIdentity, kIdentity, 10, 0, 0, 0, 0, 0},
    {tone::kPresetFilm,
     {{0, 0}, {39, 28}, {64, 68}, {116, 134}, {216, 212}, {255, 228}},
     {{0, 13}, {25, 20}, {68, 62}, {142, 123}, {202, 214}, {255, 241}},
     {{0, 0}, {30, 28}, {64, 67}, {133, 126}, {193, 190}, {255, 255}},
     {{4, 10}, {72, 71}, {191, 192}, {255, 232}},
     8, 0, 0, 0, 0, 0},
    {tone::kPresetDeep,
     {{0, 0}, {57, 22}, {109, 104}, {191, 219}, {255, 255}}, kIdentity, kIdentity, kIdentity,
     10, 2, -9, 0, 5, 0},
    {tone::kPresetCalm,
     {{0, 0}, {31, 57}, {66, 114}, {255, 255}}, kIdentity, {{0, 0}, {148, 154}, {255, 255}}, kIdentity,
     10, -2, -7, 0, 4, 0},
    {tone::kPresetRetro,
     {{0, 0}, {55, 35}, {89, 102}, {164, 188}, {233, 230}, {255, 236}},
     {{0, 0}, {54, 67}, {125, 128}, {182, 169}, {208, 195}, {255, 242}},
     kIdentity,
     {{0, 0}, {101, 111}, {204, 196}, {255, 255}},
     10, 1, 0, 0, 0, 0},
    {tone::kPresetPastel,
     {{0, 0}, {26, 52}, {113, 168}, {188, 210}, {255, 231}},
     {{0, 0}, {142, 144}, {255, 255}},
     {{0, 12}, {192, 173}, {255, 255}},
     {{0, 0}, {45, 51}, {192, 187}, {255, 255}},
     10, 2, -4, 1, 9, 0},
    {tone::kPresetGrayscale,
     {{37, 0}, {102, 125}, {209, 237}, {255, 255}}, kIdentity, kIdentity, kIdentity,
     10, 0, 0, 0, 2, 1},
    {tone::kPresetEvergreen,
     {{0, 0}, {48, 54}, {192, 215}, {246, 255}}, {{0, 0}, {69, 56}, {211, 211}, {255, 255}}, kIdentity, kIdentity,
     10, 1, 0, 0, 0, 0},
    {tone::kPresetDawn,
     {{0, 5}, {34, 33}, {59, 61}, {123, 147}, {247, 239}},
     {{0, 0}, {114, 108}, {255, 216}},
     {{0, 8}, {125, 124}, {255, 241}},
     {{0, 47}, {142, 143}, {255, 240}},
     10, 0, 0, 0, 0, 0},
    {tone::kPresetClassic, kIdentity, kIdentity, kIdentity, kIdentity, 10, 4, 0, 1, 0, 1},
    {tone::kPresetForest,
     {{0, 0}, {126, 150}, {255, 255}}, kIdentity, {{0, 0}, {165, 172}, {255, 255}}, kIdentity,
     10, 0, 0, 0, 0, 0},
    {tone::kPresetCreamy,
     {{0, 0}, {122, 156}, {255, 255}}, {{0, 0}, {125, 114}, {255, 255}},
     {{0, 0}, {132, 124}, {255, 255}}, {{0, 0}, {112, 125}, {255, 255}},
     10, 0, 0, 0, 0, 0},
    {tone::kPresetCozy,
     {{0, 0}, {82, 79}, {120, 130}, {180, 200}, {255, 255}}, {{0, 0}, {135, 150}, {255, 255}},
     {{0, 0}, {188, 188}, {255, 255}}, kIdentity,
     10, 0, 0, 0, 0, 0},
    {tone::kPresetBreeze,
     {{0, 0}, {157, 199}, {255, 255}}, {{0, 0}, {183, 164}, {255, 255}}, kIdentity,
     {{0, 0}, {178, 192}, {255, 255}},
     10, 0, 0, 0, 0, 0},
    {tone::kPresetBlossom,
     {{0, 0}, {149, 184}, {255, 255}}, {{0, 0}, {181, 195}, {255, 255}}, kIdentity, kIdentity,
     10, 0, 0, 0, 0, 0},
    {tone::kPresetSunshine,
     {{0, 0}, {146, 176}, {255, 255}}, {{0, 0}, {147, 164}, {255, 255}},
     {{0, 0}, {105, 115}, {255, 255}}, {{0, 0}, {137, 144}, {255, 255}},
     10, 0, 0, 0, 0, 0},
    {tone::kPresetAutumn,
     {{0, 0}, {139, 138}, {255, 255}}, {{0, 0}, {123, 152}, {255, 255}},
     {{0, 0}, {127, 139}, {255, 255}}, {{0, 0}, {132, 123}, {255, 255}},
     10, 0, 0, 0, 0, 0},
};
// clang-format on

const PresetRow& row(int id) {
    // An id without a row gets the first one, so the default preset must stay at the top.
    for (const PresetRow& r : kPresets) {
        if (r.id == id) return r;
    }
    return kPresets[0];
}

// Tries the ids from left to right and allocates a table for the first match; once table is set,
// the remaining steps do nothing. The id is known only at run time while the class needs it at
// compile time, hence the expansion over the whole list. Null when no id matches.
template <int... Ids>
IEffectTable* createOf(int id, std::integer_sequence<int, Ids...>) {
    IEffectTable* table = nullptr;
    ((table == nullptr && id == Ids ? (table = new tone::PresetTable<Ids>()) : table), ...);
    return table;
}

using KnownPresets =
    std::integer_sequence<int, tone::kPresetFilm, tone::kPresetDeep, tone::kPresetCalm, tone::kPresetRetro,
                          tone::kPresetPastel, tone::kPresetGrayscale, tone::kPresetEvergreen, tone::kPresetDawn,
                          tone::kPresetClassic, tone::kPresetForest, tone::kPresetCreamy, tone::kPresetCozy,
                          tone::kPresetBreeze, tone::kPresetBlossom, tone::kPresetSunshine, tone::kPresetAutumn>;

// Points beyond kMaxPoints are dropped from the end. Entries of the target past count keep their
// old contents, so readers must stop at count.
void copyCurve(const std::vector<Point>& from, EffectTableCurve& to) {
    const int count = static_cast<int>(std::min<size_t>(from.size(), EffectTableCurve::kMaxPoints));
    to.count = count;
    std::copy(from.begin(), from.begin() + count, to.points);
}

}  // namespace

// Never null; the caller owns the table and must delete it. The default preset is not in
// KnownPresets, so its id takes the same fallback as an unknown one.
IEffectTable* IEffectTable::createEffectTable(int id) {
    IEffectTable* table = createOf(id, KnownPresets{});
    return table != nullptr ? table : new EffectTableDefault();
}

// The table lives just for this call; out holds its own copy of the curves and needs nothing from
// it afterwards.
int IEffectTable::parseEffectInfo(int id, EffectTableParms& out) {
    std::unique_ptr<IEffectTable> table(createEffectTable(id));
    return table->getEffectParms(out);
}

int IEffectTable::getEffectParms(EffectTableParms& out) {
    initCurvePoint();
    out.filterId = getFilterId();
    copyCurve(mMaster, out.master);
    copyCurve(mRed, out.red);
    copyCurve(mGreen, out.green);
    copyCurve(mBlue, out.blue);
    // Steps of a tenth: Film's 8 gives 0.8. This factor also scales contrast, saturation, exposure
    // and fade below, so lowering a preset's level weakens those too.
    const float level = static_cast<float>(getLevel()) / 10.0f;
    out.level = level;
    // The cast comes before the division; in integers 2 / 20 would be 0. Deep has level 10 and
    // contrast 2, giving 1.0 x 0.1 = 0.1.
    out.contrast = level * (static_cast<float>(getContrast()) / 20.0f);
    // The sign is turned: Deep's step of -9 becomes +0.45, so a negative step in the table arrives
    // as a positive value.
    out.saturate = -(level * (static_cast<float>(getSaturate()) / 20.0f));
    out.exposure = level * (static_cast<float>(getExposure()) / 20.0f);
    // Fade has finer steps, divided by 40 and not 20: Pastel's 9 gives 0.225.
    out.fade = level * (static_cast<float>(getFade()) / 40.0f);
    // A switch, not a strength, so level does not scale it. It is 1 for Grayscale and Classic and
    // 0 for the other rows.
    out.bw = static_cast<float>(getBw());
    // initCurvePoint appends, so without this a second call on the same table would deliver each
    // curve twice over.
    clearCurvePoint();
    return 0;
}

void IEffectTable::clearCurvePoint() {
    mMaster.clear();
    mRed.clear();
    mGreen.clear();
    mBlue.clear();
}

namespace tone {

// Returns the id of the row found, not Id itself: an instance without a row would report the
// default preset's id along with its values.
template <int Id>
int PresetTable<Id>::getFilterId() {
    return row(Id).id;
}
template <int Id>
void PresetTable<Id>::initCurvePoint() {
    // Appends to the vectors and does not clear them first, so they must be empty on entry;
    // getEffectParms sees to that by clearing them after use.
    const PresetRow& r = row(Id);
    mMaster.insert(mMaster.end(), r.master.begin(), r.master.end());
    mRed.insert(mRed.end(), r.red.begin(), r.red.end());
    mGreen.insert(mGreen.end(), r.green.begin(), r.green.end());
    mBlue.insert(mBlue.end(), r.blue.begin(), r.blue.end());
}
template <int Id>
int PresetTable<Id>::getLevel() {
    return row(Id).level;
}
template <int Id>
int PresetTable<Id>::getContrast() {
    return row(Id).contrast;
}
template <int Id>
int PresetTable<Id>::getSaturate() {
    return row(Id).saturate;
}
template <int Id>
int PresetTable<Id>::getExposure() {
    return row(Id).exposure;
}
template <int Id>
int PresetTable<Id>::getFade() {
    return row(Id).fade;
}
template <int Id>
int PresetTable<Id>::getBw() {
    return row(Id).bw;
}

// The template's members are defined in this source file, so other files can link against an
// instance only if it is instantiated here. The default preset is included although createOf never
// makes it.
template class PresetTable<kPresetDefault>;
template class PresetTable<kPresetFilm>;
template class PresetTable<kPresetDeep>;
template class PresetTable<kPresetCalm>;
template class PresetTable<kPresetRetro>;
template class PresetTable<kPresetPastel>;
template class PresetTable<kPresetGrayscale>;
template class PresetTable<kPresetEvergreen>;
template class PresetTable<kPresetDawn>;
template class PresetTable<kPresetClassic>;
template class PresetTable<kPresetForest>;
template class PresetTable<kPresetCreamy>;
template class PresetTable<kPresetCozy>;
template class PresetTable<kPresetBreeze>;
template class PresetTable<kPresetBlossom>;
template class PresetTable<kPresetSunshine>;
template class PresetTable<kPresetAutumn>;

}  // namespace tone
