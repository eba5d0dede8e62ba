// Curves made from control points, and the records the presets flatten into.
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToneReference.h"
#include "filter/tone/EffectTable.h"
#include "filter/tone/ToneCurve.h"

using android::Point;
using tonetest::splineLevels;

namespace {

// Compares curves made from control points with an independent spline, and preset records with a
// table of expected numbers. getPreparedSplineCurve writes offsets, not levels: each entry is what
// must be added to x to reach the curve. The helper prepared returns those offsets and curveOf
// turns them back into levels, which splineLevels can be compared with. The later tests flatten
// presets through IEffectTable and check their point counts, strengths and fallback, without
// evaluating the curves.
std::array<float, 256> prepared(const std::vector<Point>& points) {
    std::array<float, 256> out{};
    EXPECT_EQ(0, getPreparedSplineCurve(points.data(), out.data(), static_cast<int>(points.size())));
    return out;
}

// curve(x) = out[x] + x.
std::array<int, 256> curveOf(const std::array<float, 256>& out) {
    std::array<int, 256> levels{};
    for (int x = 0; x < 256; ++x) levels[x] = static_cast<int>(out[x]) + x;
    return levels;
}

// The ends of these curves differ: blue starts at x = 4 and grayscale at 37, while dawn stops at
// 247 and evergreen at 246. Together they cover levels before the first point and after the last.
const std::vector<Point> kFilmMaster = {{0, 0}, {39, 28}, {64, 68}, {116, 134}, {216, 212}, {255, 228}};
const std::vector<Point> kFilmBlue = {{4, 10}, {72, 71}, {191, 192}, {255, 232}};
const std::vector<Point> kGrayscaleMaster = {{37, 0}, {102, 125}, {209, 237}, {255, 255}};
const std::vector<Point> kDawnMaster = {{0, 5}, {34, 33}, {59, 61}, {123, 147}, {247, 239}};
const std::vector<Point> kEvergreenMaster = {{0, 0}, {48, 54}, {192, 215}, {246, 255}};

}  // namespace

TEST(SplineCurve, FollowsTheNaturalSplineBetweenTheEndPoints) {
    for (const auto* points : {&kFilmMaster, &kFilmBlue, &kGrayscaleMaster, &kDawnMaster, &kEvergreenMaster}) {
        const std::vector<int> reference = splineLevels(*points);
        const std::array<int, 256> curve = curveOf(prepared(*points));
        // The last point is left out because the reference holds -1 from there on; the next test
        // covers the ends.
        for (int x = points->front().x; x < points->back().x; ++x) {
            ASSERT_EQ(reference[x], curve[x])
                << "x = " << x << " of the curve from (" << points->front().x << "," << points->front().y << ")";
        }
    }
}

TEST(SplineCurve, IsZeroBeforeTheFirstPointAndForcedTo255AfterTheLast) {
    const std::array<float, 256> identity = prepared({{0, 0}, {255, 255}});
    for (int k = 0; k < 256; ++k) EXPECT_EQ(0.0f, identity[k]) << k;

    const std::array<float, 256> grayscale = prepared(kGrayscaleMaster);
    // An offset of -k means level 0. The range includes 37 itself, since that first point has y =
    // 0.
    for (int k = 0; k <= 37; ++k) EXPECT_EQ(-k, grayscale[k]) << k;
    EXPECT_EQ(0.0f, grayscale[255]);

    const std::array<float, 256> dawn = prepared(kDawnMaster);  // ends at (247, 239)
    // A last point short of 255 loses its own y: at x = 247 the level is 255, an offset of 8,
    // although the point says 239.
    for (int k = 247; k < 256; ++k) EXPECT_EQ(255 - k, dawn[k]) << k;

    const std::array<float, 256> evergreen = prepared(kEvergreenMaster);  // ends at (246, 255)
    for (int k = 246; k < 256; ++k) EXPECT_EQ(255 - k, evergreen[k]) << k;

    const std::array<float, 256> filmBlue = prepared(kFilmBlue);  // starts at (4, 10)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(-k, filmBlue[k]) << k;
    EXPECT_EQ(6.0f, filmBlue[4]);
    // A last point at x = 255 keeps its y, so the level is 232 here and not 255.
    EXPECT_EQ(232 - 255, filmBlue[255]);
}

TEST(SplineCurve, TwoPointsMakeAStraightLineRoundedToTheNearest) {
    const std::array<float, 256> out = prepared({{0, 0}, {255, 128}});
    for (int x = 0; x < 255; ++x) {
        // For x = 128 the line gives 64.25, rounded to 64, which is stored as 64 - 128 = -64.
        ASSERT_EQ(std::lround(x * 128.0 / 255.0) - x, out[x]) << x;
    }
    EXPECT_EQ(-64.0f, out[128]);  // 64.25
}

TEST(SplineCurve, NoPointsLeaveTheCallersValues) {
    std::array<float, 256> out;
    out.fill(0.0f);
    const Point one{10, 20};
    // No points, a negative count and a null pointer all answer 1 and write nothing, so a caller
    // must fill the array beforehand.
    EXPECT_EQ(1, getPreparedSplineCurve(&one, out.data(), 0));
    EXPECT_EQ(1, getPreparedSplineCurve(&one, out.data(), -3));
    EXPECT_EQ(1, getPreparedSplineCurve(nullptr, out.data(), 2));
    for (float v : out) EXPECT_EQ(0.0f, v);

    std::array<Point, 256> samples;
    // -7 is no valid level, so any write would show. Unlike getPreparedSplineCurve, splineCurve
    // answers 0 for an empty list.
    samples.fill(Point{-7, -7});
    EXPECT_EQ(0, splineCurve(&one, samples.data(), 0));
    for (const Point& p : samples) EXPECT_EQ(-7, p.x);
}

// Points a sticker package may give: every curve stays within the 256 levels and equals the curve of
// its points cleaned up (clamped, ordered by x, the last of equal x kept).
TEST(SplineCurve, AnyControlPointsGiveTheCurveOfTheirCleanedPoints) {
    struct Case {
        const char* name;
        std::vector<Point> given;
        std::vector<Point> cleaned;
    };
    std::vector<Point> many;  // 40 points on a gentle S
    std::vector<Point> manyCleaned;
    for (int i = 0; i < 40; ++i) {
        // The x values rise by 6 or 7 and end exactly at 39 x 255 / 39 = 255, so no two points
        // share an x and cleaning has nothing to drop.
        const int x = i * 255 / 39;
        const int y = static_cast<int>(std::lround(127.5 - 127.5 * std::cos(x * M_PI / 255.0)));
        many.push_back({x, y});
        manyCleaned.push_back({x, y});
    }
    // Cleaning example: (-40, -10) is clamped to (0, 0) and (300, 100) to (255, 100), while of
    // (100, 50) and (100, 150) only the later one stays.
    const std::vector<Case> cases = {
        {"unordered", {{255, 200}, {0, 30}, {128, 100}}, {{0, 30}, {128, 100}, {255, 200}}},
        {"repeated x", {{0, 0}, {100, 50}, {100, 150}, {255, 255}}, {{0, 0}, {100, 150}, {255, 255}}},
        {"out of range", {{-40, -10}, {128, 400}, {300, 100}}, {{0, 0}, {128, 255}, {255, 100}}},
        {"more than ten", many, manyCleaned},
        {"all on one x", {{90, 10}, {90, 200}}, {{90, 200}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::array<float, 256> got = prepared(c.given);
        // Both sides come from the same function, so this compares only the cleaning; the
        // reference spline after the loop ties one cleaned form to the formula.
        const std::array<float, 256> expected = prepared(c.cleaned);
        for (int x = 0; x < 256; ++x) {
            // Two points on one x would make a segment of zero width, and dividing by that would
            // give infinities or NaN.
            ASSERT_TRUE(std::isfinite(got[x])) << x;
            // A spline can swing beyond its control points, so the level needs a clamp even when
            // each y is in range.
            ASSERT_GE(got[x] + x, 0.0f) << x;
            ASSERT_LE(got[x] + x, 255.0f) << x;
            ASSERT_EQ(expected[x], got[x]) << x;
        }
    }
    // The cleaned-up forms themselves follow the spline.
    const std::vector<int> reference = splineLevels({{0, 0}, {128, 255}, {255, 100}});
    const std::array<int, 256> clamped = curveOf(prepared({{-40, -10}, {128, 400}, {300, 100}}));
    for (int x = 0; x < 255; ++x) ASSERT_EQ(reference[x], clamped[x]) << x;
}

TEST(SplineCurve, OnePointIsAStepAtItsX) {
    // The point's y of 40 never appears: levels are 0 before x = 100, and from there the rule for
    // a last point short of 255 gives 255.
    const std::array<int, 256> mid = curveOf(prepared({{100, 40}}));
    for (int x = 0; x < 100; ++x) EXPECT_EQ(0, mid[x]) << x;
    for (int x = 100; x < 256; ++x) EXPECT_EQ(255, mid[x]) << x;

    const std::array<int, 256> end = curveOf(prepared({{255, 40}}));
    for (int x = 0; x < 255; ++x) EXPECT_EQ(0, end[x]) << x;
    // At x = 255 no level follows the point, so its y stands, as with a longer curve that ends
    // there.
    EXPECT_EQ(40, end[255]);
}

namespace {

// Expected values of one flattened preset, filled by position, so the order of the members must
// match the rows. Row 502 shows the scale: at level 1 a contrast step of 2 gives 2 / 20 = 0.1, a
// saturation step of -9 gives 0.45 and a fade step of 5 gives 5 / 40 = 0.125. There is no row for
// 509, which is the smart filter and has no curves.
struct PresetRecord {
    int id;
    int counts[4];  // master, red, green, blue
    float level, contrast, saturate, exposure, fade, bw;
};

// From the presets' integer steps: level / 10; contrast, saturate (negated) and exposure x level / 20;
// fade x level / 40.
const PresetRecord kRecords[] = {
    {500, {2, 2, 2, 2}, 1.0f, 0, 0, 0, 0, 0},
    {501, {6, 6, 6, 4}, 0.8f, 0, 0, 0, 0, 0},
    {502, {5, 2, 2, 2}, 1.0f, 0.1f, 0.45f, 0, 0.125f, 0},
    {503, {4, 2, 3, 2}, 1.0f, -0.1f, 0.35f, 0, 0.1f, 0},
    {504, {6, 6, 2, 4}, 1.0f, 0.05f, 0, 0, 0, 0},
    {505, {5, 3, 3, 4}, 1.0f, 0.1f, 0.2f, 0.05f, 0.225f, 0},
    {506, {4, 2, 2, 2}, 1.0f, 0, 0, 0, 0.05f, 1},
    {507, {4, 4, 2, 2}, 1.0f, 0.05f, 0, 0, 0, 0},
    {508, {5, 3, 3, 3}, 1.0f, 0, 0, 0, 0, 0},
    {510, {2, 2, 2, 2}, 1.0f, 0.2f, 0, 0.05f, 0, 1},
    {511, {3, 2, 3, 2}, 1.0f, 0, 0, 0, 0, 0},
    {512, {3, 3, 3, 3}, 1.0f, 0, 0, 0, 0, 0},
    {513, {5, 3, 3, 2}, 1.0f, 0, 0, 0, 0, 0},
    {514, {3, 3, 2, 3}, 1.0f, 0, 0, 0, 0, 0},
    {515, {3, 3, 2, 2}, 1.0f, 0, 0, 0, 0, 0},
    {516, {3, 3, 3, 3}, 1.0f, 0, 0, 0, 0, 0},
    {517, {3, 3, 3, 3}, 1.0f, 0, 0, 0, 0, 0},
};

}  // namespace

TEST(EffectTable, EachPresetFlattensIntoItsRecord) {
    for (const PresetRecord& r : kRecords) {
        SCOPED_TRACE(r.id);
        EffectTableParms p{};
        EXPECT_EQ(0, IEffectTable::parseEffectInfo(r.id, p));
        EXPECT_EQ(r.id, p.filterId);
        // The same order as the counts: master, red, green, blue.
        const EffectTableCurve* curves[4] = {&p.master, &p.red, &p.green, &p.blue};
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(r.counts[c], curves[c]->count) << "curve " << c;
            // The x values must rise strictly, as the spline divides by the distance between
            // neighbours.
            for (int i = 1; i < curves[c]->count; ++i) EXPECT_LT(curves[c]->points[i - 1].x, curves[c]->points[i].x);
        }
        EXPECT_FLOAT_EQ(r.level, p.level);
        EXPECT_FLOAT_EQ(r.contrast, p.contrast);
        EXPECT_FLOAT_EQ(r.saturate, p.saturate);
        EXPECT_FLOAT_EQ(r.exposure, p.exposure);
        EXPECT_FLOAT_EQ(r.fade, p.fade);
        EXPECT_FLOAT_EQ(r.bw, p.bw);
    }
    EffectTableParms film{};
    IEffectTable::parseEffectInfo(501, film);
    EXPECT_EQ(4, film.blue.points[0].x);
    EXPECT_EQ(10, film.blue.points[0].y);
    EXPECT_EQ(255, film.blue.points[3].x);
    EXPECT_EQ(232, film.blue.points[3].y);
}

TEST(EffectTable, OtherIdsGiveTheDefaultPreset) {
    // 500 is the default itself and 509 has no table of its own; the rest lie outside the preset
    // range.
    for (int id : {509, 500, 7, -1, 518, 600}) {
        SCOPED_TRACE(id);
        // The caller owns the returned table and has to delete it.
        std::unique_ptr<IEffectTable> table(IEffectTable::createEffectTable(id));
        ASSERT_NE(nullptr, table);
        EXPECT_EQ(500, table->getFilterId());
        EffectTableParms p{};
        IEffectTable::parseEffectInfo(id, p);
        EXPECT_EQ(500, p.filterId);
        for (const EffectTableCurve* c : {&p.master, &p.red, &p.green, &p.blue}) {
            ASSERT_EQ(2, c->count);
            EXPECT_EQ(0, c->points[0].x);
            EXPECT_EQ(0, c->points[0].y);
            EXPECT_EQ(255, c->points[1].x);
            EXPECT_EQ(255, c->points[1].y);
        }
        EXPECT_EQ(1.0f, p.level);
        EXPECT_EQ(0.0f, p.contrast + p.saturate + p.exposure + p.fade + p.bw);
    }
}

TEST(EffectTable, ATableCanBeFlattenedAgainAfterItWasEmptied) {
    std::unique_ptr<IEffectTable> table(IEffectTable::createEffectTable(502));
    // Both records start zeroed, so the points beyond each count match in the byte comparison
    // below.
    EffectTableParms first{}, second{};
    table->getEffectParms(first);
    table->getEffectParms(second);  // getEffectParms empties the curves before it returns
    // The count would be 0 if the second call did not fill the curves again.
    EXPECT_EQ(5, second.master.count);
    EXPECT_EQ(0, std::memcmp(&first, &second, sizeof first));
}
