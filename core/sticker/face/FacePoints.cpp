#include "sticker/face/FacePoints.h"

#include <algorithm>
#include <cmath>

#include "platform/math/GLMath.h"

namespace facepoints {
namespace {

constexpr int kNone = -1;

// How a derived x is bounded by the outline: not, at most the right outline (landmark 18), or at least
// the left outline (landmark 0).
enum Bound : int { BOUND_NONE, BOUND_AT_MOST_18, BOUND_AT_LEAST_0 };

// One derived point in the aligned frame:
//   x = mean of the x of landmarks xa (and xb) + xd * d, bounded as given;
//   y = mean of the y of landmarks ya.. (up to four) + yd * d + yh * h + yA * A.
struct Row {
    int xa, xb;
    float xd;
    Bound bound;
    int ya[4];
    float yd, yh, yA;
};

constexpr float k2_3 = 2.0f / 3.0f;
constexpr float k27_41 = 27.0f / 41.0f;
constexpr float k30_41 = 30.0f / 41.0f;
constexpr float k28_41 = 28.0f / 41.0f;

// Shorthands for the rows below.
constexpr Row X(int a, float xd, int y, float yd) {
    return {a, kNone, xd, BOUND_NONE, {y, kNone, kNone, kNone}, yd, 0, 0};
}
constexpr Row Min18(int a, float xd, int y, float yd) {
    return {a, kNone, xd, BOUND_AT_MOST_18, {y, kNone, kNone, kNone}, yd, 0, 0};
}
constexpr Row Max0(int a, float xd, int y, float yd) {
    return {a, kNone, xd, BOUND_AT_LEAST_0, {y, kNone, kNone, kNone}, yd, 0, 0};
}
constexpr Row H(int a, float xd, int y, float yh) {
    return {a, kNone, xd, BOUND_NONE, {y, kNone, kNone, kNone}, 0, yh, 0};
}
constexpr Row Arc(int a, float yA) {
    return {a, kNone, 0, BOUND_NONE, {97, kNone, kNone, kNone}, 0, 0, yA};
}
constexpr Row Mean(int xa, int xb, int y0, int y1, int y2 = kNone, int y3 = kNone) {
    return {xa, xb, 0, BOUND_NONE, {y0, y1, y2, y3}, 0, 0, 0};
}

// N+0 and N+1, the cheek points, in each layout.
constexpr Row kCheeks101[2] = {Mean(39, kNone, 2, 3), Mean(57, kNone, 15, 16)};
constexpr Row kCheeks165[2] = {Mean(3, 66, 2, 3), Mean(15, 71, 15, 16)};

// N+2 .. N+101, shared by both layouts.
constexpr Row kRows[kDerivedCount - 2] = {
    Arc(20, -0.96f),
    Arc(22, -0.98f),
    Arc(97, -1.0f),
    Arc(31, -0.98f),
    Arc(33, -0.96f),  // N+2..N+6
    Mean(19, 24, 21, 24),
    Mean(29, 34, 29, 32),  // N+7, N+8
    Mean(97, kNone, 21, 24, 29, 32),
    Mean(97, kNone, 95, 96),  // N+9, N+10
    Mean(100, kNone, 2, 3, 15, 16),
    Mean(75, 81, 89, 93),
    Mean(78, 100, 78, 100),  // N+11..N+13
    // N+14 .. N+33: around the right eye (landmarks 51..62)
    X(51, -1, 51, 0),
    X(51, 0, 51, -1),
    X(52, 0, 52, -1),
    X(53, 0, 53, -1),
    X(54, 0, 54, -1),
    X(55, 0, 55, -1),
    X(56, 0, 54, -k2_3),
    Min18(57, 0, 54, -0.5f),
    Min18(57, 1, 57, 0),
    Min18(57, 0, 60, 0.5f),
    X(58, 0, 60, k2_3),
    X(59, 0, 59, 1),
    X(60, 0, 60, 1),
    X(61, 0, 61, 1),
    X(62, 0, 62, 1),
    X(51, 0, 51, 1),
    X(51, -1, 51, -1),
    X(51, -1, 51, 1),
    Min18(57, 1, 60, 0.5f),
    Min18(57, 1, 54, -k2_3),
    // N+34 .. N+53: around the left eye (landmarks 39..50)
    Max0(39, -1, 39, 0),
    Max0(39, 0, 42, -0.5f),
    X(40, 0, 42, -k2_3),
    X(41, 0, 41, -1),
    X(42, 0, 42, -1),
    X(43, 0, 43, -1),
    X(44, 0, 44, -1),
    X(45, 0, 45, -1),
    X(45, 1, 45, 0),
    X(45, 0, 45, 1),
    X(46, 0, 46, 1),
    X(47, 0, 47, 1),
    X(48, 0, 48, 1),
    X(49, 0, 49, 1),
    X(50, 0, 48, k2_3),
    Max0(39, 0, 48, 0.5f),
    Max0(39, -1, 42, -k2_3),
    Max0(39, -1, 48, 0.5f),
    X(45, 1, 45, 1),
    X(45, 1, 45, -1),
    // N+54 .. N+57: the outer eye corners, two steps out
    Min18(57, 2, 54, -k2_3),
    Min18(57, 2, 60, 0.5f),
    Max0(39, -2, 42, -k2_3),
    Max0(39, -2, 48, 0.5f),
    // N+58 .. N+69: two steps above the eyes
    X(96, 0, 96, -2),
    X(55, 0, 96, -2),
    X(56, 0, 96, -2),
    Min18(57, 0, 96, -2),
    Min18(57, 1, 96, -2),
    Min18(57, 2, 96, -2),
    X(95, 0, 95, -2),
    X(41, 0, 95, -2),
    X(40, 0, 95, -2),
    Max0(39, 0, 95, -2),
    Max0(39, -1, 95, -2),
    Max0(39, -2, 95, -2),
    // N+70 .. N+75: around the outer lips
    X(75, -1, 78, -1),
    X(75, -1, 84, 1),
    X(84, 0, 84, 1),
    X(81, 1, 84, 1),
    X(81, 1, 78, -1),
    X(78, 0, 78, -1),
    // N+76 .. N+83: boxes around the right and the left brow
    X(29, -0.5f, 33, -0.5f),
    X(29, -0.5f, 29, 0.5f),
    X(34, 0.5f, 29, 0.5f),
    X(34, 0.5f, 33, -0.5f),
    X(19, -0.5f, 20, -0.5f),
    X(19, -0.5f, 24, 0.5f),
    X(24, 0.5f, 24, 0.5f),
    X(24, 0.5f, 20, -0.5f),
    // N+84, N+85: inner eye corners, two steps up
    X(51, -1, 96, -2),
    X(45, 1, 95, -2),
    // N+86 .. N+93: inside the lips
    H(75, -1, 88, 1),
    H(88, 0, 88, 1),
    H(90, 0, 90, 1),
    H(81, 1, 88, 1),
    H(75, -1, 94, -1),
    H(94, 0, 94, -1),
    H(92, 0, 92, -1),
    H(81, 1, 92, -1),
    // N+94 .. N+101: the eye corners of the eyeliner
    X(56, 0, 56, -1),
    X(57, 0, 56, -k27_41),
    X(57, 0, 58, k30_41),
    X(58, 0, 58, 1),
    X(39, 0, 40, -k27_41),
    X(40, 0, 40, -1),
    X(50, 0, 50, 1),
    X(39, 0, 50, k28_41),
};

// Work-list position of each landmark 0..100 (kNone for those the derivation does not read).
struct LandmarkSlots {
    int slot[101];
    constexpr LandmarkSlots() : slot() {
        for (int& s : slot) s = kNone;
        for (int k = 0; k < kAlignedLandmarkCount; ++k) slot[kAlignedLandmarks[k]] = k;
    }
};
constexpr LandmarkSlots kSlots;

glm::vec2 apply(const float* m, const glm::vec2& p) {
    return {m[0] * p.x + m[4] * p.y, m[1] * p.x + m[5] * p.y};
}

}  // namespace

void calcAdditionalFacePoint(glm::vec2* points, int landmarkCount, float previewWidth, float previewHeight,
                             float centreX, float centreY, float roll, glm::vec2* work) {
    const int n = landmarkCount == 101 ? 101 : 165;
    const float aspect = previewWidth > 0.0f && previewHeight > 0.0f ? previewWidth / previewHeight : 1.0f;
    float t[16], s[16], r[16], forward[16], inverse[16];

    // Forward: M = R x S x T.
    GLMath::setTranslateM(t, -centreX, -centreY, 0.0f);
    GLMath::setScaleM(s, aspect, 1.0f, 1.0f);
    GLMath::setRotateM(r, roll, 0.0f, 0.0f, 1.0f);
    GLMath::multiplyMM(forward, s, t);
    GLMath::multiplyMM(forward, r, forward);
    for (int k = 0; k < kAlignedLandmarkCount; ++k) work[k] = apply(forward, points[kAlignedLandmarks[k]]);

    const auto p = [&](int landmark) -> const glm::vec2& { return work[kSlots.slot[landmark]]; };
    const double dx = p(1).x - p(17).x;
    const double dy = p(1).y - p(17).y;
    const float d = static_cast<float>(0.074 * std::sqrt(dx * dx + dy * dy));
    const float a = 0.8f * std::fabs(p(100).y - p(97).y);
    const float lipGap = p(93).y - p(89).y;
    const float h = lipGap <= 2.0f * d ? lipGap / 4.0f : d / 2.0f;

    const Row* cheeks = n == 101 ? kCheeks101 : kCheeks165;
    for (int i = 0; i < kDerivedCount; ++i) {
        const Row& row = i < 2 ? cheeks[i] : kRows[i - 2];
        float x = row.xb == kNone ? p(row.xa).x : (p(row.xa).x + p(row.xb).x) / 2.0f;
        x += row.xd * d;
        if (row.bound == BOUND_AT_MOST_18) x = std::min(x, p(18).x);
        if (row.bound == BOUND_AT_LEAST_0) x = std::max(x, p(0).x);
        float y = 0.0f;
        int count = 0;
        for (int l : row.ya) {
            if (l == kNone) continue;
            y += p(l).y;
            ++count;
        }
        y = y / static_cast<float>(count) + row.yd * d + row.yh * h + row.yA * a;
        work[kAlignedLandmarkCount + i] = {x, y};
    }

    // Back: M' = T' x S' x R'. Only the derived points are written; the landmarks keep their exact values.
    GLMath::setTranslateM(t, centreX, centreY, 0.0f);
    GLMath::setScaleM(s, 1.0f / aspect, 1.0f, 1.0f);
    GLMath::setRotateM(r, -roll, 0.0f, 0.0f, 1.0f);
    GLMath::multiplyMM(inverse, s, r);
    GLMath::multiplyMM(inverse, t, inverse);
    for (int i = 0; i < kDerivedCount; ++i) points[n + i] = apply(inverse, work[kAlignedLandmarkCount + i]);
}

}  // namespace facepoints
