// Filter switches, failed loads and failed draws: the plain camera shows instead of nothing, dropped
// filters get their releaseGL, and the manager never touches a filter it no longer holds.
#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "GlTestSupport.h"
#include "egl/EglProgramManager.h"

namespace {

using gltest::GlTest;
using gltest::Picture;
using gltest::Rgba;
using gltest::TestFilter;

// Checks what the manager draws while filters are set, replaced, refused at load or failing in a
// draw. The fixture prepares a 2x2 camera picture and a manager with a preview of the same size,
// but leaves initialize to each test, because the outcome depends on whether the filter was set
// before or after it. A drawn frame is then classified by colour: the camera's own colours mean
// the default shader ran, inverted ones mean the TestFilter did. The filter's counters of loads,
// draws and releases show which calls the manager made and when.
Rgba inverted(Rgba c) {
    // Alpha is fixed at 255 instead of being inverted, so {10, 20, 30, 255} becomes {245, 235,
    // 225, 255}. The subtraction yields an int, which is why each channel is cast back inside the
    // braces.
    return Rgba{uint8_t(255 - c.r), uint8_t(255 - c.g), uint8_t(255 - c.b), 255};
}

class FilterSwitch : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        mCamera = gltest::quadrantCamera();
        makeCamera(mCamera);
        mManager = EglProgramManager::create(0);
        mManager->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_NORMAL, 0);
        ASSERT_EQ(0, mManager->setPreviewGeometry(2, 2, EglProgramManager::DRAW_TYPE_PREVIEW));
    }
    void TearDown() override {
        // Dropping the manager here runs its destructor before the base fixture is taken down.
        // That destructor calls releaseGL on a filter still set, and a test's local filter is gone
        // by now, which is why several tests end with setFilter(nullptr).
        mManager = nullptr;
        GlTest::TearDown();
    }

    // With a 2x2 preview each quadrant of the camera is one pixel, so two opposite corners are
    // enough and can be compared exactly.
    bool showsPlainCamera(const Picture& out) const {
        return out.at(0, 0) == mCamera.at(0, 0) && out.at(1, 1) == mCamera.at(1, 1);
    }
    bool showsFilter(const Picture& out) const {
        return out.at(0, 0) == inverted(mCamera.at(0, 0)) && out.at(1, 1) == inverted(mCamera.at(1, 1));
    }

    Picture mCamera;
    android::sp<EglProgramManager> mManager;
};

TEST_F(FilterSwitch, NewFilterIsLoadedAtTheNextDrawAndTheOldOneReleased) {
    TestFilter first, second;
    ASSERT_EQ(0, mManager->initialize(10, false));
    EXPECT_TRUE(showsPlainCamera(drawFrame(*mManager))) << "no filter: the default shader";

    mManager->setFilter(&first);
    EXPECT_EQ(0, first.loads) << "setFilter must not touch GL";
    EXPECT_TRUE(showsFilter(drawFrame(*mManager)));
    EXPECT_EQ(1, first.loads);
    EXPECT_EQ(1, first.draws);

    mManager->setFilter(&second);
    // Counted before the next draw: the old filter is released inside setFilter, while the new one
    // waits for the draw to be loaded.
    EXPECT_EQ(1, first.releases);
    EXPECT_TRUE(showsFilter(drawFrame(*mManager)));
    EXPECT_EQ(1, second.loads);
    EXPECT_EQ(1, first.draws) << "the replaced filter was drawn";

    mManager->setFilter(nullptr);
    EXPECT_EQ(1, second.releases);
    EXPECT_TRUE(showsPlainCamera(drawFrame(*mManager)));
}

TEST_F(FilterSwitch, FailedLoadShowsThePlainCameraAndDoesNotDrawTheFilter) {
    vexhost::LogCapture log;
    TestFilter filter;
    filter.usePrimary = false;  // it meant to draw on its own, but it has nothing to draw with
    filter.loadResult = -1;
    // Set ahead of initialize, so the load is tried there and its message can be checked before
    // any draw. initialize still returns 0, because the default shader takes the filter's place.
    mManager->setFilter(&filter);
    ASSERT_EQ(0, mManager->initialize(10, false));
    EXPECT_TRUE(log.contains("GL Error: failed to load effect shader. Loading default."));
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(showsPlainCamera(drawFrame(*mManager)));
    EXPECT_EQ(0, filter.draws);
    // The filter asked for false. Had that request survived the failed load, the primary program
    // would be skipped and nothing would draw the camera.
    EXPECT_TRUE(mManager->getUsePrimaryProgram());

    mManager->setFilter(nullptr);
    EXPECT_EQ(1, filter.releases) << "a filter that failed to load still gets its releaseGL";
}

TEST_F(FilterSwitch, FailedDrawDropsTheFilterAndShowsThePlainCameraNextFrame) {
    vexhost::LogCapture log;
    TestFilter filter;
    mManager->setFilter(&filter);
    ASSERT_EQ(0, mManager->initialize(10, false));
    EXPECT_TRUE(showsFilter(drawFrame(*mManager)));

    filter.drawResult = -1;
    int result = 0;
    drawFrame(*mManager, &result);
    EXPECT_EQ(-1, result);
    EXPECT_EQ(1, log.count("The filter returned -1 from onDrawFrame!"));
    EXPECT_EQ(1, filter.releases) << "the dropped filter must hand its GL objects back";

    // The filter would succeed again if it were called, so an unchanged draw count shows that the
    // manager let it go, not that it failed a second time.
    filter.drawResult = 0;
    const int drawsBefore = filter.draws;
    const Picture after = drawFrame(*mManager, &result);
    EXPECT_EQ(0, result);
    EXPECT_TRUE(showsPlainCamera(after));
    EXPECT_EQ(drawsBefore, filter.draws) << "the manager still drew a filter it had dropped";
}

// The dropped filter's program is made again from fresh shaders. On a GL that hands freed names out
// again (as device drivers do) a shader name kept from before the failure is the new vertex shader's:
// the default program must still link, draw the plain camera, and take the next filter.
TEST_F(FilterSwitch, AfterAFailedDrawThePlainCameraAndThenANewFilterAreDrawn) {
    vexhost::LogCapture log;
    TestFilter failing, next;
    mManager->setFilter(&failing);
    ASSERT_EQ(0, mManager->initialize(10, false));
    EXPECT_TRUE(showsFilter(drawFrame(*mManager)));
    failing.drawResult = -1;
    int result = 0;
    drawFrame(*mManager, &result);
    ASSERT_EQ(-1, result);

    for (int frame = 0; frame < 2; ++frame) {
        const Picture plain = drawFrame(*mManager, &result);
        EXPECT_EQ(0, result) << frame;
        EXPECT_TRUE(showsPlainCamera(plain)) << frame;
    }
    mManager->setFilter(&next);
    const Picture filtered = drawFrame(*mManager, &result);
    EXPECT_EQ(0, result);
    EXPECT_TRUE(showsFilter(filtered));
    EXPECT_EQ(1, next.draws);
    // The log shows errors found by checked calls, while glGetError below shows one that an
    // unchecked call left pending, so neither check replaces the other.
    EXPECT_FALSE(log.contains("GL Error")) << "a GL call was refused on the way";
    EXPECT_FALSE(log.contains("failed to link"));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    mManager->setFilter(nullptr);
}

// initialize again (a processor that sets GL up twice) keeps one program and draws as before.
TEST_F(FilterSwitch, InitializeTwiceKeepsOneProgramAndLeavesNoError) {
    vexhost::LogCapture log;
    TestFilter filter;
    mManager->setFilter(&filter);
    ASSERT_EQ(0, mManager->initialize(10, false));
    const GLuint first = mManager->getProgramID();
    ASSERT_EQ(0, mManager->initialize(10, false));
    const GLuint second = mManager->getProgramID();
    EXPECT_NE(0u, second);
    EXPECT_TRUE(showsFilter(drawFrame(*mManager)));
    glUseProgram(0);  // a deleted program lives on while it is in use
    EXPECT_TRUE(glIsProgram(second));
    // Equal names are accepted, since the program may have been kept or its freed name handed out
    // again. A leak shows as a different first name that is still a program.
    EXPECT_TRUE(first == second || !glIsProgram(first)) << "the first program leaked";
    EXPECT_FALSE(log.contains("GL Error"));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    EXPECT_EQ(2, filter.loads);
    mManager->setFilter(nullptr);
}

TEST_F(FilterSwitch, DestructorReleasesOnlyAFilterThatIsStillSet) {
    TestFilter kept;
    {
        auto gone = std::make_unique<TestFilter>();
        mManager->setFilter(gone.get());
        ASSERT_EQ(0, mManager->initialize(10, false));
        drawFrame(*mManager);
        mManager->setFilter(&kept);  // the owner clears its filter before deleting it
    }
    // The first filter has been deleted by now, so a pointer to it kept by the manager would be
    // used after its end in this draw or in the destructor below.
    drawFrame(*mManager);
    // Done here and not left to TearDown, because kept must still be alive to receive its release
    // and have it counted.
    mManager = nullptr;
    EXPECT_EQ(1, kept.releases);
}

TEST_F(FilterSwitch, TextureInputIgnoresFiltersAndDrawsTheTextureIn2D) {
    TestFilter filter;
    android::sp<EglImage> picture = EglImage::create(EglImage::IMAGE_TYPE_TEXTURE, 2, 2, kPxFourccRGBA,
                                                     GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
    ASSERT_EQ(0, picture->initialize());
    ASSERT_EQ(0, picture->setImageData(reinterpret_cast<const uint8_t*>(mCamera.pixels.data()), 0));
    glActiveTexture(GL_TEXTURE0);
    // The external and 2D targets are separate bindings of one texture unit. Emptying the external
    // one rules out the camera as the source of the frame, leaving the picture bound next.
    glBindTexture(GL_TEXTURE_EXTERNAL_OES, 0);
    picture->bindTexture();
    ASSERT_EQ(0, mManager->initialize(10, true));
    mManager->setFilter(&filter);
    EXPECT_EQ(0, filter.releases);
    EXPECT_TRUE(showsPlainCamera(drawFrame(*mManager)));
    EXPECT_EQ(0, filter.loads);
    picture->release();
}

TEST_F(FilterSwitch, SnippetWithoutDoEffect2FallsBackInTwoCameraMode) {
    TestFilter filter;
    mManager->setFilter(&filter);
    // The fallback is no failure to the caller: initialize returns 0, and the missing effect shows
    // only in the frame, which keeps the camera's colours.
    ASSERT_EQ(0, mManager->initialize(20, false));
    mManager->setPreviewGeometry(2, 2, EglProgramManager::DRAW_TYPE_PICTURE);
    EXPECT_TRUE(showsPlainCamera(drawFrame(*mManager)));
    mManager->setFilter(nullptr);
}

}  // namespace
