/*
 * Exercises EGL without any window: display set-up, config choice, and drawing into pixel buffers.
 * The tests share one config request through chooseConfig, and each gets the default display for
 * itself, so none relies on another having run first. Drawing follows the usual EGL order of
 * initialise, choose a config, create context and surface, make them current, then unbind before
 * destroying. The drawing check runs on two threads at once, with a context and surface per
 * thread.
 */
#include <gtest/gtest.h>

#include <thread>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES3/gl3.h>

namespace {

// Window and pbuffer support are requested together, although these tests draw into pbuffers; a
// later test checks that the chosen config reports both bits. The colour and depth sizes are
// minimums, not exact values.
const EGLint kConfigAttribs[] = {EGL_SURFACE_TYPE,
                                 EGL_WINDOW_BIT | EGL_PBUFFER_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_ES2_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_ALPHA_SIZE,
                                 8,
                                 EGL_DEPTH_SIZE,
                                 16,
                                 EGL_NONE};
const EGLint kContextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};

EGLConfig chooseConfig(EGLDisplay dpy) {
    EGLConfig config = nullptr;
    EGLint count = 0;
    // EXPECT rather than ASSERT, since ASSERT needs a void function and this one returns a value.
    // On failure the caller goes on with whatever config holds, which is null if nothing was
    // stored.
    EXPECT_EQ(EGL_TRUE, eglChooseConfig(dpy, kConfigAttribs, &config, 1, &count));
    EXPECT_EQ(1, count);
    return config;
}

TEST(DisplayAndPbuffer, DefaultDisplayInitialisesAndSurvivesTerminate) {
    EGLDisplay dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    ASSERT_NE(EGL_NO_DISPLAY, dpy);
    EGLint major = 0, minor = 0;
    ASSERT_EQ(EGL_TRUE, eglInitialize(dpy, &major, &minor));
    // Folds the version into one number: 1.4 gives 14 and 1.5 gives 15, so anything from 1.4 up
    // passes.
    EXPECT_GE(major * 10 + minor, 14);
    EXPECT_EQ(EGL_SUCCESS, eglGetError());
    const std::string ext = eglQueryString(dpy, EGL_EXTENSIONS);
    EXPECT_NE(std::string::npos, ext.find("EGL_ANDROID_image_native_buffer"));
    EXPECT_NE(std::string::npos, ext.find("EGL_KHR_image_base"));

    // A context made before one owner terminates keeps working after it.
    EGLConfig config = chooseConfig(dpy);
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, kContextAttribs);
    ASSERT_NE(EGL_NO_CONTEXT, ctx);
    EXPECT_EQ(EGL_TRUE, eglTerminate(dpy));
    // From here the display, config and context are used again with no second eglInitialize, so
    // the terminate above must not have invalidated any of them.
    const EGLint pb[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    EGLSurface s = eglCreatePbufferSurface(dpy, config, pb);
    ASSERT_NE(EGL_NO_SURFACE, s);
    EXPECT_EQ(EGL_TRUE, eglMakeCurrent(dpy, s, s, ctx));
    EXPECT_EQ(ctx, eglGetCurrentContext());
    EXPECT_EQ(dpy, eglGetCurrentDisplay());
    EXPECT_EQ(s, eglGetCurrentSurface(EGL_DRAW));
    // Unbinding comes first because EGL puts off destroying a surface or context while it is
    // current.
    EXPECT_EQ(EGL_TRUE, eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
    EXPECT_EQ(EGL_TRUE, eglDestroySurface(dpy, s));
    EXPECT_EQ(EGL_TRUE, eglDestroyContext(dpy, ctx));
}

TEST(DisplayAndPbuffer, WindowRequestGetsPbufferConfigThatClaimsWindows) {
    EGLDisplay dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    ASSERT_EQ(EGL_TRUE, eglInitialize(dpy, nullptr, nullptr));
    EGLConfig config = chooseConfig(dpy);
    EGLint type = 0;
    ASSERT_EQ(EGL_TRUE, eglGetConfigAttrib(dpy, config, EGL_SURFACE_TYPE, &type));
    EXPECT_TRUE(type & EGL_PBUFFER_BIT);
    EXPECT_TRUE(type & EGL_WINDOW_BIT);
}

TEST(DisplayAndPbuffer, NoMatchingConfigIsReportedAsZero) {
    EGLDisplay dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    ASSERT_EQ(EGL_TRUE, eglInitialize(dpy, nullptr, nullptr));
    const EGLint impossible[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RED_SIZE, 64, EGL_NONE};
    EGLConfig config = nullptr;
    // Starts at -1 so that the 0 expected below must have been written by the call. Finding no
    // match counts as success in EGL, hence EGL_TRUE.
    EGLint count = -1;
    EXPECT_EQ(EGL_TRUE, eglChooseConfig(dpy, impossible, &config, 1, &count));
    EXPECT_EQ(0, count);
    const EGLint pb[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    // With no match stored, config still has its initial null, which must be refused as a bad
    // config.
    EXPECT_EQ(EGL_NO_SURFACE, eglCreatePbufferSurface(dpy, config, pb));
    EXPECT_EQ(EGL_BAD_CONFIG, eglGetError());
    EXPECT_EQ(EGL_SUCCESS, eglGetError());
}

// Clears the left half red and the right half blue in a 64x32 pixel buffer, then reads both halves back.
void drawAndCheck() {
    // The ASSERTs return from this function alone, so a failed set-up ends the work of its own
    // thread and the other carries on.
    EGLDisplay dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    ASSERT_EQ(EGL_TRUE, eglInitialize(dpy, nullptr, nullptr));
    EGLConfig config = chooseConfig(dpy);
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, kContextAttribs);
    ASSERT_NE(EGL_NO_CONTEXT, ctx);
    const EGLint pb[] = {EGL_WIDTH, 64, EGL_HEIGHT, 32, EGL_NONE};
    EGLSurface s = eglCreatePbufferSurface(dpy, config, pb);
    ASSERT_NE(EGL_NO_SURFACE, s);
    ASSERT_EQ(EGL_TRUE, eglMakeCurrent(dpy, s, s, ctx));
    EGLint w = 0, h = 0;
    eglQuerySurface(dpy, s, EGL_WIDTH, &w);
    eglQuerySurface(dpy, s, EGL_HEIGHT, &h);
    EXPECT_EQ(64, w);
    EXPECT_EQ(32, h);
    // glClear obeys the scissor box, so the two clears fill columns 0 to 31 and 32 to 63 without
    // touching each other.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 32, 32);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(32, 0, 32, 32);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    uint8_t px[64 * 32 * 4];
    glReadPixels(0, 0, 64, 32, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(GL_NO_ERROR, glGetError());
    // Samples row 10 at columns 5 and 60, well away from the seam at 32. The left offset is (10 *
    // 64 + 5) * 4 = 2580 bytes, the right one 2800.
    const uint8_t* left = px + (10 * 64 + 5) * 4;
    const uint8_t* right = px + (10 * 64 + 60) * 4;
    EXPECT_EQ(255, left[0]);
    EXPECT_EQ(0, left[2]);
    EXPECT_EQ(0, right[0]);
    EXPECT_EQ(255, right[2]);
    // A pbuffer has no back buffer to post, so the swap changes nothing but must still succeed.
    EXPECT_EQ(EGL_TRUE, eglSwapBuffers(dpy, s));
    eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(dpy, s);
    eglDestroyContext(dpy, ctx);
}

TEST(DisplayAndPbuffer, DrawsIntoPbufferOnTwoThreadsAtOnce) {
    // A context can be current on one thread at a time, so each thread makes its own; the display
    // is what they share.
    std::thread a(drawAndCheck);
    std::thread b(drawAndCheck);
    a.join();
    b.join();
}

TEST(DisplayAndPbuffer, WrongDisplayIdIsBadParameter) {
    EXPECT_EQ(EGL_NO_DISPLAY, eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(0x1234)));
    EXPECT_EQ(EGL_BAD_PARAMETER, eglGetError());
}

}  // namespace
