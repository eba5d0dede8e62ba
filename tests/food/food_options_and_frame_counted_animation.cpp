// The food filter's option string and its per-frame easing, worked out by hand: the dish rectangle's
// ellipse terms, the preview and capture uniforms, and the focus animation's frame counts.
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "egl/EglProgramManager.h"
#include "filter/food/Food.h"

namespace {

constexpr float kEps = 1e-5f;

// Parses one option string into a fresh filter and returns its state by value, so a test can
// overwrite fields before passing it to uniformsFor. No GL context is set up here. The check is an
// EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
Food::State stateAfter(const char* options) {
    Food food;
    EXPECT_EQ(1, food.setOption("parameter", options));
    return food.state();
}

TEST(FoodOptions, RectangleGivesCentreTermsAndSize) {
    const Food::State s = stateAfter("FOOD=1,LE=250,TO=250,RI=750,BO=750");
    EXPECT_EQ(Food::kModeFocus, s.mode);
    EXPECT_NEAR(0.5f, s.centreX, kEps);
    EXPECT_NEAR(0.5f, s.centreY, kEps);
    // Coordinates are thousandths of the picture: the width is 0.75 - 0.25 = 0.5, and the term is
    // the half width squared, 0.25 x 0.25 = 0.0625.
    EXPECT_NEAR(0.0625f, s.widthTerm, kEps);
    EXPECT_NEAR(0.0625f, s.heightTerm, kEps);
    EXPECT_NEAR(0.25f, s.size, kEps);

    const Food::Uniforms rest = Food::uniformsFor(s, EglProgramManager::DRAW_TYPE_PREVIEW);
    EXPECT_NEAR(0.5f, rest.focusMin, kEps);
    EXPECT_NEAR(1.8f, rest.focusMax, kEps);
    EXPECT_NEAR(1.0f, rest.enhancedLevel, kEps);
    EXPECT_NEAR(0.0f, rest.fadeLevel, kEps);
    // At rest the ellipse terms are enlarged by g: 0.0625 x 1.375 = 0.0859375.
    EXPECT_NEAR(0.0859375f, rest.circleWidth, kEps);  // g = 1.375
    EXPECT_NEAR(0.0859375f, rest.circleHeight, kEps);
}

TEST(FoodOptions, OtherModesCentreAndMissingKeysKeepValues) {
    Food food;
    food.setOption("parameter", "FOOD=1,LE=0,TO=100,RI=400,BO=300,ENHANCED=1,FOCUS=1");
    food.setOption("parameter", "LE=900");  // no "FOOD": the rectangle stays
    Food::State s = food.state();
    EXPECT_NEAR(0.2f, s.centreX, kEps);
    EXPECT_NEAR(0.2f, s.centreY, kEps);
    // The rectangle is 0.4 wide and 0.2 high; the size is the larger half extent, 0.2, not the
    // half height 0.1.
    EXPECT_NEAR(0.2f, s.size, kEps);
    EXPECT_TRUE(s.enhanced);
    EXPECT_EQ(Food::kFocusFadingIn, s.focus);

    // Outside focus mode the rectangle in the string is ignored for a centred, zero-sized one, and
    // the out-of-range ENHANCED and FOCUS values count as off.
    food.setOption("parameter", "FOOD=2,LE=0,TO=100,RI=400,BO=300,ENHANCED=3,FOCUS=7");
    s = food.state();
    EXPECT_EQ(2, s.mode);
    EXPECT_FLOAT_EQ(0.5f, s.centreX);
    EXPECT_FLOAT_EQ(0.0f, s.widthTerm);
    EXPECT_FLOAT_EQ(0.0f, s.size);
    EXPECT_FALSE(s.enhanced);
    EXPECT_EQ(Food::kFocusIdle, s.focus);

    // Only the key "parameter" is accepted here; another key or a null one returns 0.
    EXPECT_EQ(0, food.setOption("FOOD", "1"));
    EXPECT_EQ(0, food.setOption(nullptr, "FOOD=1"));
}

TEST(FoodOptions, ExtremeCoordinatesStayFinite) {
    // Left plus right is twice INT_MAX, which does not fit in an int; the expected centre is about
    // 2147483.6.
    const std::string big = std::to_string(INT_MAX);
    const std::string options = "FOOD=1,LE=" + big + ",TO=" + big + ",RI=" + big + ",BO=" + big;
    const Food::State s = stateAfter(options.c_str());
    EXPECT_GT(s.centreX, 1e6f);  // the sum is not wrapped to a negative number
    EXPECT_FLOAT_EQ(0.0f, s.size);
}

TEST(FoodEasing, PreviewCurveAtFullAndHalfStrength) {
    Food::State s = stateAfter("FOOD=1,LE=250,TO=250,RI=750,BO=750");
    // Set by hand, so the curve is checked apart from the frame stepping; 0.1 is the level a full
    // fade-in ends on.
    s.fadeLevel = 0.1f;
    Food::Uniforms u = Food::uniformsFor(s, EglProgramManager::DRAW_TYPE_PREVIEW);
    EXPECT_NEAR(1.1f, u.enhancedLevel, kEps);
    EXPECT_NEAR(0.175f, u.fadeLevel, kEps);
    EXPECT_NEAR(0.0625f, u.circleWidth, kEps);  // g = 1
    EXPECT_NEAR(1.0f - 5.5f / 25.0f, u.focusMin, kEps);
    EXPECT_NEAR(1.0f + 9.0f / 25.0f, u.focusMax, kEps);

    s.fadeLevel = 0.0f;
    // With the fade at zero, the enhanced level alone drives the same curve. Half strength gives
    // 0.0495, slightly under the linear 0.05.
    s.enhancedLevel = 0.05f;
    u = Food::uniformsFor(s, EglProgramManager::DRAW_TYPE_PREVIEW);
    EXPECT_NEAR(1.0495f, u.enhancedLevel, kEps);
    EXPECT_NEAR(1.75f * 0.0495f, u.fadeLevel, kEps);

    // A capture draws with the fixed uniforms whatever the animation.
    u = Food::uniformsFor(s, EglProgramManager::DRAW_TYPE_PICTURE);
    EXPECT_FLOAT_EQ(1.0f, u.enhancedLevel);
    EXPECT_FLOAT_EQ(0.0f, u.fadeLevel);
    EXPECT_FLOAT_EQ(0.5f, u.focusMin);
    EXPECT_FLOAT_EQ(1.8f, u.focusMax);
    // The plain term, without the 1.375 enlargement the preview has at rest.
    EXPECT_NEAR(0.0625f, u.circleWidth, kEps);
}

TEST(FoodAnimation, FocusFadesInHoldsAndFadesOutInFrames) {
    Food food;
    food.setOption("parameter", "FOCUS=1");
    int frames = 0;
    // The cap of 100 turns an animation that never leaves its state into a failed count instead of
    // a hang.
    while (food.state().focus == Food::kFocusFadingIn && frames < 100) {
        food.setAnimationParameter();
        ++frames;
    }
    // Six steps of 0.015 reach 0.09; the seventh would give 0.105 and is held at 0.1.
    EXPECT_EQ(7, frames);
    EXPECT_FLOAT_EQ(0.1f, food.state().fadeLevel);
    frames = 0;
    while (food.state().focus == Food::kFocusHolding && frames < 100) {
        food.setAnimationParameter();
        ++frames;
    }
    EXPECT_EQ(25, frames);
    frames = 0;
    while (food.state().focus == Food::kFocusFadingOut && frames < 100) {
        food.setAnimationParameter();
        ++frames;
    }
    // Falling from 0.1, six steps leave 0.01 and the seventh stops at zero.
    EXPECT_EQ(7, frames);
    EXPECT_EQ(Food::kFocusIdle, food.state().focus);
    EXPECT_FLOAT_EQ(0.0f, food.state().fadeLevel);
}

TEST(FoodAnimation, FocusZeroDuringHoldFallsPerFrameAndEnhancedEases) {
    Food food;
    food.setOption("parameter", "FOCUS=1,ENHANCED=1");
    // Seven frames of fading in, then three of the 25 held ones, so the hold is still running when
    // FOCUS=0 arrives.
    for (int i = 0; i < 10; ++i) food.setAnimationParameter();
    EXPECT_EQ(Food::kFocusHolding, food.state().focus);
    EXPECT_FLOAT_EQ(0.1f, food.state().enhancedLevel);  // 0.015 per frame, snapped to 0.1 on the 7th
    food.setOption("parameter", "FOCUS=0,ENHANCED=0");
    EXPECT_EQ(Food::kFocusIdle, food.state().focus);
    // The state is idle at once, but the level is not cut to zero: it drops from here by one step
    // per frame.
    const float before = food.state().fadeLevel;
    food.setAnimationParameter();
    EXPECT_NEAR(before - 0.015f, food.state().fadeLevel, kEps);
    EXPECT_NEAR(0.085f, food.state().enhancedLevel, kEps);
    // From 0.085 six more frames reach zero; the other four check that neither level goes
    // negative.
    for (int i = 0; i < 10; ++i) food.setAnimationParameter();
    EXPECT_FLOAT_EQ(0.0f, food.state().fadeLevel);
    EXPECT_FLOAT_EQ(0.0f, food.state().enhancedLevel);
}

}  // namespace
