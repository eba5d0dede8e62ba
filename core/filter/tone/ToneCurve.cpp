#include "filter/tone/ToneCurve.h"

#include <algorithm>
#include <array>
#include <cmath>

using android::Point;

namespace {
// Distinct x values a curve can hold; more points than this cannot ascend.
constexpr int kMaxSplinePoints = tone::kLevels;

int clampLevel(int32_t v) {
    return std::min(std::max(v, 0), tone::kMaxLevel);
}

// The control points made a curve: clamped, ordered by x, the last given of equal x kept. Returns the
// number of points written to out (at most kMaxSplinePoints).
int normalisePoints(const Point* points, int count, std::array<Point, kMaxSplinePoints>& out) {
    // Slot per x; the last point given for an x wins.
    std::array<int, tone::kLevels> yAt;
    yAt.fill(-1);
    for (int i = 0; i < count; ++i) yAt[clampLevel(points[i].x)] = clampLevel(points[i].y);
    int n = 0;
    for (int x = 0; x < tone::kLevels; ++x) {
        if (yAt[x] >= 0) out[n++] = Point{x, yAt[x]};
    }
    return n;
}

bool isCurve(const Point* points, int count) {
    if (count > kMaxSplinePoints) return false;
    for (int i = 0; i < count; ++i) {
        if (points[i].x != clampLevel(points[i].x) || points[i].y != clampLevel(points[i].y)) return false;
        if (i > 0 && points[i].x <= points[i - 1].x) return false;
    }
    return true;
}

// splineCurve on points that already are a curve.
void sampleCurve(const Point* points, Point* samples, int n) {
    std::array<double, kMaxSplinePoints> y2{};
    secondDerivative(points, y2.data(), n);
    // Marks the first control x for getPreparedSplineCurve (a curve from 0 overwrites it).
    if (points[0].x != 0) samples[0].x = points[0].x;
    for (int i = 0; i + 1 < n; ++i) {
        const Point p0 = points[i];
        const Point p1 = points[i + 1];
        if (p1.x <= p0.x) continue;
        const int h = p1.x - p0.x;
        for (int k = 0; k < h; ++k) {
            const double t = static_cast<double>(k) / h;
            const double a = 1.0 - t;
            double y = a * p0.y + t * p1.y +
                       (static_cast<double>(h) * h / 6.0) * ((t * t * t - t) * y2[i + 1] + (a * a * a - a) * y2[i]);
            if (y > tone::kMaxLevel) y = tone::kMaxLevel;
            if (!(y >= 0.0)) y = 0.0;  // below 0, or not a number
            samples[p0.x + k] = Point{p0.x + k, static_cast<int32_t>(std::lround(y))};
        }
    }
    samples[tone::kMaxLevel] = points[n - 1];
}
}  // namespace

void secondDerivative(const Point* points, double* y2, int count) {
    const int n = count;
    if (n < 2 || n > kMaxSplinePoints) return;
    std::array<std::array<double, 3>, kMaxSplinePoints> A{};
    std::array<double, kMaxSplinePoints> b{};
    A[0] = {0.0, 1.0, 0.0};
    A[n - 1] = {0.0, 1.0, 0.0};
    for (int i = 1; i < n - 1; ++i) {
        const double xm = points[i - 1].x, x = points[i].x, xp = points[i + 1].x;
        const double ym = points[i - 1].y, y = points[i].y, yp = points[i + 1].y;
        A[i] = {(x - xm) / 6.0, (xp - xm) / 3.0, (xp - x) / 6.0};
        b[i] = (yp - y) / (xp - x) - (y - ym) / (x - xm);
    }
    for (int i = 1; i < n; ++i) {
        const double k = A[i][0] / A[i - 1][1];
        A[i][1] -= k * A[i - 1][2];
        A[i][0] = 0.0;
        b[i] -= k * b[i - 1];
    }
    for (int i = n - 2; i >= 0; --i) {
        const double k = A[i][2] / A[i + 1][1];
        A[i][1] -= k * A[i + 1][0];
        A[i][2] = 0.0;
        b[i] -= k * b[i + 1];
    }
    for (int i = 0; i < n; ++i) y2[i] = b[i] / A[i][1];
}

int splineCurve(const Point* points, Point* samples, int count) {
    if (points == nullptr || count < 1) return 0;
    if (isCurve(points, count)) {
        sampleCurve(points, samples, count);
    } else {
        std::array<Point, kMaxSplinePoints> curve;
        sampleCurve(curve.data(), samples, normalisePoints(points, count, curve));
    }
    return 1;
}

int getPreparedSplineCurve(const Point* points, float* out, int count) {
    if (points == nullptr || count < 1) return 1;
    std::array<Point, tone::kLevels> samples;
    for (int k = 0; k < tone::kLevels; ++k) samples[k] = Point{k, k};
    splineCurve(points, samples.data(), count);

    // Below the first control x the curve is 0; the first point's own sample stays.
    const int first = samples[0].x;
    for (int k = first - 1; k >= 0; --k) samples[k] = Point{k, 0};
    // From the last control x on it is 255, unless that x is 255 itself.
    const int last = samples[tone::kMaxLevel].x;
    if (last < tone::kMaxLevel) {
        for (int k = last; k <= tone::kMaxLevel; ++k) samples[k] = Point{k, tone::kMaxLevel};
    }
    for (int k = 0; k < tone::kLevels; ++k) out[k] = static_cast<float>(samples[k].y - samples[k].x);
    return 0;
}
