// The tone curves of the tone-curve presets and of sticker packages: a natural cubic spline through a
// curve's control points, sampled at the 256 input levels. No GL, no state, no heap memory.
// Thread: any.
#pragma once
#include <ui/Point.h>

namespace tone {
/// Input and output levels run from 0 to kMaxLevel; a table has kLevels entries.
constexpr int kLevels = 256;
constexpr int kMaxLevel = 255;
}  // namespace tone

/// Second derivatives of the natural cubic spline (zero at both ends) through count points, one
/// double per point into y2. Nothing is written when count is below 2 or above 256. Points are used
/// as given: x must strictly ascend, otherwise the values are infinite or not numbers.
void secondDerivative(const android::Point* points, double* y2, int count);

/// Evaluates the spline into samples, 256 points indexed by x. Control points are first made a
/// curve: coordinates are clamped to 0..255, points are ordered by x, and of points with equal x the
/// last one given counts. Every sample from the first control x through 255 is written; below the
/// first control x only samples[0].x, which then holds that x. 1 after filling; 0 when points is
/// null or count is below 1 (nothing written).
int splineCurve(const android::Point* points, android::Point* samples, int count);

/// Writes out[x] = curve(x) - x for x = 0..255: 0 - x below the first control x, the spline (clamped
/// to 0..255, rounded half away from zero) from there up to the last control x, the last point's y at
/// 255 when the last control x is 255, and 255 - x from the last control x on otherwise. A single
/// point is a step: 0 below its x, 255 from its x (its y when its x is 255). Control points are made
/// a curve as splineCurve says, whatever their order, range or number. 0 after writing; 1 (out
/// untouched) when points is null or count is below 1. Callers zero out beforehand, so that a curve
/// without points is the identity.
int getPreparedSplineCurve(const android::Point* points, float* out, int count);
