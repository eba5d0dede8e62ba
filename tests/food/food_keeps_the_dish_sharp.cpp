// The food filter drawn for real: the dish stays sharp (only the fixed contrast lift) while a striped
// background is blurred toward its mean; mode 0 is the camera, mode 2 draws nothing, and after
// releaseGL no program is left.
#include <cmath>

#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "filter/food/Food.h"

namespace {

using effecttest::Picture;
using effecttest::Rgba;

constexpr int kSize = 128;
constexpr Rgba kLight{220, 220, 220, 255};
constexpr Rgba kDark{40, 40, 40, 255};

// Vertical stripes two texels wide: blurred, they tend to the mean 130.
Picture stripes() {
    Picture p = effecttest::solid(kSize, kSize, kDark);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if ((x / 2) % 2 == 0) p.pixels[static_cast<size_t>(y) * kSize + x] = kLight;
        }
    }
    return p;
}

// The contrast lift drawn where the dish is sharp: (c - 0.5) x 1.05 + 0.5.
int lifted(int c) {
    return static_cast<int>(std::lround(((c / 255.0) - 0.5) * 1.05 * 255.0 + 127.5));
}

int liveProgramCount() {
    int count = 0;
    for (GLuint name = 1; name < 2000; ++name) count += glIsProgram(name) ? 1 : 0;
    return count;
}

class FoodDraw : public effecttest::EffectDraw {};

TEST_F(FoodDraw, DishSharpBackgroundBlurred) {
    VexFilter* food = load(Food::kFilterFood, stripes());
    ASSERT_NE(nullptr, food);
    food->setOption("parameter", "FOOD=1,LE=375,TO=375,RI=625,BO=625");
    const Picture out = draw();
    ASSERT_EQ(kSize, out.width);
    // Centre: radius 0 < focus min 0.5, so exactly the lifted camera texel.
    for (int x = 60; x < 68; ++x) {
        const Rgba cam = mCameraPicture.at(x, 64);
        EXPECT_NEAR(lifted(cam.r), out.at(x, 64).r, 2) << x;
    }
    // Corners: radius far beyond the focus max; the stripes are blurred to under half their contrast.
    int spread = 0;
    int low = 255;
    int high = 0;
    for (int x = 0; x < 16; ++x) {
        low = std::min(low, static_cast<int>(out.at(x, 4).r));
        high = std::max(high, static_cast<int>(out.at(x, 4).r));
    }
    spread = high - low;
    EXPECT_LT(spread, (lifted(kLight.r) - lifted(kDark.r)) / 2);

    const int loaded = liveProgramCount();
    EXPECT_EQ(0, food->releaseGL(*mManager));
    draw();           // the manager frees what it was handed on its next draw; the filter draws nothing now
    glUseProgram(0);  // a deleted program lives on while it is current
    EXPECT_EQ(loaded - 4, liveProgramCount());  // its two and the blur's two
}

TEST_F(FoodDraw, ModeZeroIsTheCameraAndModeTwoDrawsNothing) {
    VexFilter* food = load(Food::kFilterFood, stripes());
    ASSERT_NE(nullptr, food);
    food->setOption("parameter", "FOOD=0");
    Picture out = draw();
    for (int x = 0; x < kSize; x += 3) EXPECT_EQ(mCameraPicture.at(x, 10).r, out.at(x, 10).r) << x;

    food->setOption("parameter", "FOOD=2,LE=0,TO=0,RI=1000,BO=1000");
    out = draw();  // a new, cleared target: nothing drawn leaves it clear
    for (int x = 0; x < kSize; x += 3) EXPECT_EQ(0, out.at(x, 10).r) << x;
}

TEST_F(FoodDraw, EmptyRectangleDrawsTheCamera) {
    VexFilter* food = load(Food::kFilterFood, stripes());
    ASSERT_NE(nullptr, food);
    food->setOption("parameter", "FOOD=1,LE=500,TO=200,RI=500,BO=800,FOCUS=1");
    for (int frame = 0; frame < 3; ++frame) {
        const Picture out = draw();
        for (int x = 0; x < kSize; x += 5) EXPECT_EQ(mCameraPicture.at(x, 64).r, out.at(x, 64).r) << x;
    }
}

}  // namespace
