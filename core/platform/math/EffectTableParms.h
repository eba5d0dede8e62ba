// The record a tone-curve preset is flattened into: four tone curves of control points and six tone
// parameters. Tone filters and sticker packages fill it. Thread: any; a record is plain data.
#pragma once
#include <cstdint>

#include <ui/Point.h>

/// One tone curve as stored in EffectTableParms: count valid points (0 to kMaxPoints) in ascending x.
/// points has the layout of an android::Point array, so it goes to getPreparedSplineCurve directly.
struct EffectTableCurve {
    static constexpr int kMaxPoints = 10;
    int32_t count;
    android::Point points[kMaxPoints];
};

/// The flattened preset, copied by value.
struct EffectTableParms {
    EffectTableCurve master;
    EffectTableCurve red;
    EffectTableCurve green;
    EffectTableCurve blue;
    int32_t filterId;  // the preset that filled the record
    float contrast;    // 0 = unchanged
    float saturate;    // mixing toward grey; 0 = unchanged, positive = less colour
    float exposure;    // 0 = unchanged
    float fade;        // mixing toward white; 0 = unchanged
    float level;       // strength, 0..1
    float bw;          // nonzero: black and white
};
static_assert(sizeof(EffectTableCurve) == 84, "a curve is a count and 10 (x, y) pairs of int32");
static_assert(sizeof(EffectTableParms) == 4 * 84 + 7 * 4, "four curves, the filter id and six floats");
