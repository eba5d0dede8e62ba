// The colour filters' program over its life: a reload keeps the values and frees the old program,
// releaseGL hands the program to the manager and later draws do nothing, and a shader that does not
// compile leaves no program behind while the manager shows the camera unchanged.
#include <gtest/gtest.h>

#include "ColourReference.h"
#include "filter/FilterIds.h"
#include "filter/colour/ColourAdjustments.h"

namespace {

using colourtest::formulaOf;
using colourtest::kTolerance;
using effecttest::Picture;
using effecttest::Rgba;

// GL program names that exist now (names are small integers handed out in order).
int liveProgramCount() {
    int count = 0;
    for (GLuint name = 1; name < 2000; ++name) count += glIsProgram(name) ? 1 : 0;
    return count;
}

ColourParameters shadowUp() {
    ColourParameters p;
    p.levels = colourtest::levels(0.125f, 0.0f, 0.375f, 0.5f);
    return p;
}

// A colour filter whose shader text does not compile.
class BrokenShader final : public ColourAdjustment {
  public:
    BrokenShader() : ColourAdjustment(kFilterContrast) {}
    const char* getFragmentShader() const override { return "void main() { not glsl }"; }
};

class ColourLifecycle : public effecttest::EffectDraw {
  protected:
    // Clears a target of the camera's size to marker, lets the filter draw into it directly and reads it.
    Picture drawDirectly(VexFilter& filter, int* result) {
        android::sp<EglImage> target = makeTarget(mCameraPicture.width, mCameraPicture.height);
        target->bindFrameBuffer();
        glClearColor(kMarker.r / 255.0f, kMarker.g / 255.0f, kMarker.b / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        *result = filter.onDrawFrame(*mManager);
        Picture p = readBack(target);
        target->unbindFrameBuffer();
        target->release();
        return p;
    }

    static constexpr Rgba kMarker{10, 200, 90, 255};
    // Outlives the manager's last setFilter(nullptr) in TearDown, whatever the test did with it.
    BrokenShader mBroken;
};

TEST_F(ColourLifecycle, AReloadKeepsTheValuesAndFreesTheOldProgram) {
    const Picture camera = effecttest::scene();
    VexFilter* filter = load(kFilterHighlightShadow, camera);
    ASSERT_NE(nullptr, filter);
    ASSERT_EQ(1, filter->setOption("parameter", "shadow=100"));
    EXPECT_TRUE(effecttest::matchesFormula(draw(), formulaOf(camera, colourtest::kLevel, shadowUp()), kTolerance));

    const int programsBefore = liveProgramCount();
    ASSERT_EQ(0, filter->loadPartialShader(*mManager));
    EXPECT_EQ(programsBefore, liveProgramCount()) << "the earlier program is released, not leaked";
    EXPECT_TRUE(effecttest::matchesFormula(draw(), formulaOf(camera, colourtest::kLevel, shadowUp()), kTolerance));
}

TEST_F(ColourLifecycle, ReleaseGLQueuesTheProgramAndLaterDrawsDoNothing) {
    const Picture camera = effecttest::scene();
    VexFilter* filter = load(kFilterBreezy, camera);
    ASSERT_NE(nullptr, filter);
    draw();  // loads the program
    const int programsLoaded = liveProgramCount();

    EXPECT_EQ(0, filter->releaseGL(*mManager));
    EXPECT_EQ(programsLoaded, liveProgramCount()) << "released later, on the manager's next draw";
    int result = -100;
    const Picture out = drawDirectly(*filter, &result);
    EXPECT_EQ(0, result);
    for (const Rgba& p : out.pixels) ASSERT_EQ(kMarker, p) << "nothing is drawn without a program";

    draw();           // the manager frees what was queued
    glUseProgram(0);  // a deleted program lives on while it is the current one
    EXPECT_EQ(programsLoaded - 1, liveProgramCount());
    EXPECT_EQ(0, filter->releaseGL(*mManager)) << "a second release has nothing to hand over";
}

TEST_F(ColourLifecycle, AShaderThatDoesNotCompileLeavesNoProgram) {
    const Picture camera = effecttest::scene();
    ASSERT_NE(nullptr, load(kFilterNoEffect, camera));  // the manager, camera and geometry
    BrokenShader& broken = mBroken;
    const int programsBefore = liveProgramCount();
    EXPECT_EQ(-1, broken.loadPartialShader(*mManager));
    EXPECT_EQ(programsBefore, liveProgramCount()) << "the half-made program is released at once";
    int result = -100;
    const Picture out = drawDirectly(broken, &result);
    EXPECT_EQ(0, result);
    for (const Rgba& p : out.pixels) ASSERT_EQ(kMarker, p);

    // Through the manager: its default shader shows the camera colours, opaque.
    mManager->setFilter(&broken);
    const Picture shown = draw();
    EXPECT_TRUE(effecttest::matchesFormula(
        shown,
        [&camera](effecttest::Reference& r, effecttest::vec2 uv) {
            return effecttest::vec4(effecttest::vec3(r.nearest(camera, uv)), 1.0f);
        },
        0));
    mManager->setFilter(nullptr);
}

}  // namespace
