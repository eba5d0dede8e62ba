// The uniforms the effects set on every frame, read back from GL: the ripple phase and its counter, and
// the steps and ratios derived from the camera size.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "filter/VexFilter.h"

namespace {

using effecttest::Rgba;

class EffectUniforms : public effecttest::EffectDraw {};

float rippleTime(int counter) {
    return static_cast<float>(counter / 30.0 * 6.283185307179586);
}

TEST_F(EffectUniforms, RipplePhaseStartsAtSixteenThirtiethsAndWrapsEveryThirtyFrames) {
    VexFilter* filter = load(444, effecttest::solid(4, 4, Rgba{10, 20, 30, 255}));
    ASSERT_NE(nullptr, filter);
    int counter = 15;
    for (int frame = 0; frame < 32; ++frame) {
        draw();
        counter = (counter + 1) % 30;
        ASSERT_FLOAT_EQ(rippleTime(counter), uniformValue("u_time")) << "frame " << frame;
    }
    EXPECT_EQ(17, counter) << "the sequence ran 16 .. 29, 0 .. 17";

    // A reload (the same filter set again) keeps the counter.
    mManager->setFilter(filter);
    draw();
    EXPECT_FLOAT_EQ(rippleTime(18), uniformValue("u_time"));
}

// The camera size of the manager, not the texture's, drives these uniforms; they follow a change at the
// next frame.
TEST_F(EffectUniforms, CameraSizeUniformsFollowTheCameraGeometry) {
    struct Case {
        int id;
        const char* name;
        float on1280x720;  // the value known for a 1280 x 720 camera
        float (*expected)(float width, float height);
    };
    const Case cases[] = {
        {445, "u_step", 0.025f, [](float w, float) { return (1.0f / w) * 32.0f; }},
        {417, "aspectRatio", 0.5625f, [](float w, float h) { return h / w; }},
        {441, "u_step_x", 1.0f / 1280, [](float w, float) { return 1.0f / w; }},
        {441, "u_step_y", 1.0f / 720, [](float, float h) { return 1.0f / h; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(nullptr, load(c.id, effecttest::solid(4, 4, Rgba{10, 20, 30, 255})));
        ASSERT_EQ(0, mManager->setCameraGeometry(1280, 720, 0, 0));
        draw();
        EXPECT_NEAR(c.on1280x720, uniformValue(c.name), 1e-7f);
        ASSERT_EQ(0, mManager->setCameraGeometry(640, 480, 0, 0));
        draw();
        EXPECT_FLOAT_EQ(c.expected(640, 480), uniformValue(c.name));
        unload();
    }
}

// Before a camera size is known the steps stay finite: a size never set counts as one pixel.
TEST_F(EffectUniforms, UnsetCameraSizeGivesFiniteSteps) {
    struct Case {
        int id;
        const char* name;
        float expected;
    };
    const Case cases[] = {
        {441, "u_step_x", 1.0f}, {441, "u_step_y", 1.0f}, {417, "aspectRatio", 1.0f}, {445, "u_step", 32.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mOwned.reset(VexFilter::create(c.id, nullptr));
        makeCamera(effecttest::solid(4, 4, Rgba{10, 20, 30, 255}));
        mManager = EglProgramManager::create(0);
        ASSERT_EQ(0, mManager->setPreviewGeometry(4, 4, EglProgramManager::DRAW_TYPE_PREVIEW));
        mManager->setFilter(mOwned.get());
        ASSERT_EQ(0, mManager->initialize(10, false));
        draw();
        EXPECT_FLOAT_EQ(c.expected, uniformValue(c.name));
        unload();
    }
}

}  // namespace
