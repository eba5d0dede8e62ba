// Reference maths for the tone tests, written from the formulas rather than from the code under test:
// a natural cubic spline solved the textbook way, straight-line curves, and little-endian record
// builders.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <ui/Point.h>

namespace tonetest {

using android::Point;

/// Curve levels 0..255 of the natural cubic spline through ascending points, by the tridiagonal
/// recurrence for the second derivatives (zero at both ends) and piecewise evaluation; rounded half
/// away from zero and clamped. Levels outside [first x, last x) keep the value -1.
inline std::vector<int> splineLevels(const std::vector<Point>& p) {
    const size_t n = p.size();
    std::vector<double> y2(n, 0.0), u(n, 0.0);
    for (size_t i = 1; i + 1 < n; ++i) {
        const double sig = double(p[i].x - p[i - 1].x) / (p[i + 1].x - p[i - 1].x);
        const double q = sig * y2[i - 1] + 2.0;
        y2[i] = (sig - 1.0) / q;
        const double slope =
            double(p[i + 1].y - p[i].y) / (p[i + 1].x - p[i].x) - double(p[i].y - p[i - 1].y) / (p[i].x - p[i - 1].x);
        u[i] = (6.0 * slope / (p[i + 1].x - p[i - 1].x) - sig * u[i - 1]) / q;
    }
    y2[n - 1] = 0.0;
    for (size_t k = n - 1; k-- > 0;) y2[k] = y2[k] * y2[k + 1] + u[k];
    std::vector<int> levels(256, -1);
    for (size_t i = 0; i + 1 < n; ++i) {
        const double h = p[i + 1].x - p[i].x;
        for (int x = p[i].x; x < p[i + 1].x; ++x) {
            const double b = (x - p[i].x) / h;
            const double a = 1.0 - b;
            const double y =
                a * p[i].y + b * p[i + 1].y + ((a * a * a - a) * y2[i] + (b * b * b - b) * y2[i + 1]) * h * h / 6.0;
            levels[x] = static_cast<int>(std::lround(std::clamp(y, 0.0, 255.0)));
        }
    }
    return levels;
}

/// Writes little-endian 4-byte fields one after another.
class RecordBuilder {
  public:
    RecordBuilder& f(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u(bits);
    }
    RecordBuilder& i(int32_t v) { return u(static_cast<uint32_t>(v)); }
    std::vector<unsigned char> bytes() const { return mBytes; }

  private:
    RecordBuilder& u(uint32_t v) {
        for (int k = 0; k < 4; ++k) mBytes.push_back(static_cast<unsigned char>(v >> (8 * k)));
        return *this;
    }
    std::vector<unsigned char> mBytes;
};

/// The fields of a smart-filter record, in the record's order.
struct SmartFields {
    float saturation = 0, contrast = 0, highlight = 0, shadow = 0, faceExists = 0;
    int32_t faceHueMean = 0;
    float splitToning = 0;
    int32_t lowlight[3] = {0, 0, 0};
    int32_t highlight3[3] = {0, 0, 0};
};

inline std::vector<unsigned char> smartRecord(const SmartFields& s) {
    RecordBuilder b;
    b.f(s.saturation).f(s.contrast).f(s.highlight).f(s.shadow).f(s.faceExists).i(s.faceHueMean).f(s.splitToning);
    for (int32_t c : s.lowlight) b.i(c);
    for (int32_t c : s.highlight3) b.i(c);
    return b.bytes();
}

}  // namespace tonetest
