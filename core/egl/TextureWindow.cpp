/*
 * Reduces a texture transform to the axis-aligned rectangle its 0..1 square lands on, then uses
 * that rectangle both ways: map() squeezes picture coordinates into it and removeFrom() divides it
 * out of a transform.
 */
#include "egl/TextureWindow.h"

#include <algorithm>
#include <cmath>

namespace {

// Where a column-major transform takes (s, t).
void at(const float m[16], float s, float t, float* outS, float* outT) {
    *outS = m[0] * s + m[4] * t + m[12];
    *outT = m[1] * s + m[5] * t + m[13];
}

}  // namespace

TextureWindow TextureWindow::of(const float transform[16]) {
    TextureWindow window;
    if (transform == nullptr) return window;
    float sa, ta, sb, tb;
    // Two opposite corners are enough for a crop or flip: scale 0.5 with offset 0.25 gives s
    // 0.25..0.75, and a flipped t of 1 and 0 is sorted back to 0..1.
    at(transform, 0.0f, 0.0f, &sa, &ta);
    at(transform, 1.0f, 1.0f, &sb, &tb);
    if (!std::isfinite(sa) || !std::isfinite(ta) || !std::isfinite(sb) || !std::isfinite(tb)) return window;
    if (sa == sb || ta == tb) return window;
    window.s0 = std::min(sa, sb);
    window.s1 = std::max(sa, sb);
    window.t0 = std::min(ta, tb);
    window.t1 = std::max(ta, tb);
    return window;
}

bool TextureWindow::isWhole() const {
    return s0 == 0.0f && t0 == 0.0f && s1 == 1.0f && t1 == 1.0f;
}

void TextureWindow::map(const float* in, float* out, int pairs) const {
    for (int i = 0; i < pairs; ++i, in += 2, out += 2) {
        out[0] = s0 + in[0] * (s1 - s0);
        out[1] = t0 + in[1] * (t1 - t0);
    }
}

void TextureWindow::removeFrom(float transform[16]) const {
    if (transform == nullptr || isWhole()) return;
    // The s and t rows become (row - offset x w row) / extent: the window's 0..1 again.
    const float ws = s1 - s0;
    // Neither extent may be 0 here; of() keeps that rule by returning the whole texture for an
    // empty rectangle.
    const float wt = t1 - t0;
    for (float* column = transform; column != transform + 16; column += 4) {
        column[0] = (column[0] - s0 * column[3]) / ws;
        column[1] = (column[1] - t0 * column[3]) / wt;
    }
}
