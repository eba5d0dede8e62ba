// Option strings set on another thread while the render thread draws: every frame is drawn with the
// values of one whole string, never with some values of one and some of another.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "ColourReference.h"
#include "filter/colour/ColourAdjustments.h"

namespace {

using effecttest::Picture;

class ColourOptionsWhileDrawing : public effecttest::EffectDraw {};

TEST_F(ColourOptionsWhileDrawing, EachFrameUsesOneWholeString) {
    // Two strings whose values, mixed, give a third picture: the level stage with both highlight and
    // shadow of one string or of the other.
    const char* const kStrings[2] = {"TE=100,CO=100,HL=100,SL=100", "TE=-100,CO=-100,HL=-100,SL=-100"};
    const Picture camera = effecttest::scene();
    VexFilter* filter = load(kFilterCustomColor, camera);
    ASSERT_NE(nullptr, filter);
    Picture expected[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(1, filter->setOption("parameter", kStrings[i]));
        expected[i] = draw();
    }
    ASSERT_NE(expected[0].pixels, expected[1].pixels);

    std::atomic<bool> drawing{true};
    std::atomic<int> sets{0};
    std::thread setter([&] {
        for (int i = 0; drawing.load(); ++i) {
            filter->setOption("parameter", kStrings[i % 2]);
            sets.fetch_add(1);
        }
    });
    int mixed = 0;
    constexpr int kFrames = 40;
    for (int frame = 0; frame < kFrames; ++frame) {
        const Picture out = draw();
        if (out.pixels != expected[0].pixels && out.pixels != expected[1].pixels) ++mixed;
    }
    drawing.store(false);
    setter.join();
    EXPECT_GT(sets.load(), 0);
    EXPECT_EQ(0, mixed) << "of " << kFrames << " frames";
}

}  // namespace
