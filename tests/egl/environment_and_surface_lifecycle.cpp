// The EGL environment and its surfaces through their whole life, and the error-check convention.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "egl/EglEnvironment.h"
#include "egl/EglProgram.h"
#include "egl/EglSurface.h"

namespace {

// Takes an EGL environment and its surfaces through create, initialize, bind, draw, unbind and
// release, comparing what the wrappers report with what EGL and GL say. Each test initializes an
// EglEnvironment first and builds its surfaces on it, then lets the surfaces go before the
// environment. The error-check test also binds its surface before making a program, because GL
// calls need a current context on the thread. Where a result cannot be read from a return value,
// the captured log is searched for it.
TEST(EnvironmentLifecycle, InitializeBindDrawReleaseAndInitializeAgain) {
    android::sp<EglEnvironment> env = EglEnvironment::create();
    EXPECT_EQ(EGL_NO_DISPLAY, env->getEGLDisplay());
    EXPECT_EQ(EGL_NO_CONTEXT, env->getEGLContext());
    EXPECT_EQ(0, env->release()) << "release before initialize destroys nothing";

    // The second round runs on the same env object, so a display or context left over from the
    // first release would surface here.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(0, env->initialize());
        EXPECT_NE(EGL_NO_DISPLAY, env->getEGLDisplay());
        EXPECT_NE(EGL_NO_CONTEXT, env->getEGLContext());
        EXPECT_NE(nullptr, env->getEGLConfig());
        EXPECT_EQ(EGL_NO_CONTEXT, eglGetCurrentContext()) << "initialize makes nothing current";

        android::sp<EglSurface> surface = EglSurface::create(env);
        ASSERT_EQ(0, surface->initialize());
        ASSERT_EQ(0, surface->bindSurface());
        EXPECT_EQ(env->getEGLContext(), eglGetCurrentContext());
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // The array starts as zeros, so the 255 in green can only have come from the read-back of
        // the cleared surface.
        uint8_t pixel[4] = {};
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(255, pixel[1]);
        EXPECT_EQ(0, pixel[0]);
        EXPECT_EQ(0, surface->swapSurface());
        EXPECT_EQ(0, surface->unbindSurface());
        EXPECT_EQ(EGL_NO_CONTEXT, eglGetCurrentContext());
        surface->release();
        EXPECT_EQ(0, env->release());
        EXPECT_EQ(EGL_NO_DISPLAY, env->getEGLDisplay());
        EXPECT_EQ(EGL_NO_CONTEXT, env->getEGLContext());
    }
}

TEST(SurfaceLifecycle, PixelBufferSizesAndWindowlessSurfaces) {
    android::sp<EglEnvironment> env = EglEnvironment::create();
    ASSERT_EQ(0, env->initialize());

    // This surface is not initialized anywhere in the test, so the 1x1 size comes from the wrapper
    // and not from EGL.
    android::sp<EglSurface> pbuffer = EglSurface::create(env);
    EXPECT_EQ(1, pbuffer->getWidth());
    EXPECT_EQ(1, pbuffer->getHeight());
    EXPECT_EQ(0, pbuffer->setSize(640, 480));
    EXPECT_EQ(1, pbuffer->getWidth()) << "setSize on a pixel buffer does nothing";

    // A type-2 surface made with the window overload (here without a window) is still a 1x1 buffer.
    android::sp<EglSurface> typed = EglSurface::create(env, nullptr, EglSurface::SURFACE_TYPE_PBUFFER);
    ASSERT_EQ(0, typed->initialize());
    EXPECT_EQ(0, typed->bindSurface());
    EGLint width = 0;
    // EGL is asked directly because the wrapper reads 0 for this surface. The query has to sit
    // between bind and unbind, since eglGetCurrentSurface returns no surface once nothing is
    // current.
    eglQuerySurface(env->getEGLDisplay(), eglGetCurrentSurface(EGL_DRAW), EGL_WIDTH, &width);
    EXPECT_EQ(1, width);
    EXPECT_EQ(0, typed->getWidth()) << "a wrapper without a window reads 0";
    typed->unbindSurface();
    typed->release();
    EXPECT_EQ(-1, typed->initialize()) << "a released surface is not made again";
    env->release();
}

TEST(SurfaceLifecycle, PreviewWithoutWindowFailsAfterAskingForThreeBuffers) {
    // The capture starts before initialize so that the buffer-count message and the failing call's
    // text both fall inside it.
    vexhost::LogCapture log;
    android::sp<EglEnvironment> env = EglEnvironment::create();
    ASSERT_EQ(0, env->initialize());
    android::sp<EglSurface> surface = EglSurface::create(env, nullptr, EglSurface::SURFACE_TYPE_PREVIEW);
    EXPECT_EQ(-1, surface->initialize());
    EXPECT_TRUE(log.contains("Setting max buffer count to 3"));
    EXPECT_TRUE(
        log.contains("eglCreateWindowSurface(mEglEnv->getEGLDisplay(), mEglEnv->getEGLConfig(), "
                     "mNativeWindow->getANativeWindow(), NULL)"));
    EXPECT_EQ(0, surface->unbindSurface()) << "unbinding after a failed initialize still clears the thread";
    surface->release();
    env->release();
}

// An error left by an unchecked draw-time call must not be blamed on the next checked creation.
TEST(ErrorChecks, PendingErrorOfAnUncheckedCallDoesNotFailTheNextCreation) {
    android::sp<EglEnvironment> env = EglEnvironment::create();
    ASSERT_EQ(0, env->initialize());
    android::sp<EglSurface> surface = EglSurface::create(env);
    ASSERT_EQ(0, surface->initialize());
    ASSERT_EQ(0, surface->bindSurface());

    vexhost::LogCapture log;
    // GL keeps an error flag until glGetError reads it, so the next checked call would find this
    // one and report it as its own.
    glBindTexture(0x1234, 1);  // GL_INVALID_ENUM left pending
    android::sp<EglProgram> program = EglProgram::create(0);
    EXPECT_EQ(0, program->initialize(true));
    EXPECT_FALSE(log.contains("GL Error")) << "the stale error was reported";

    // A failing checked call is reported with its code, name, call text and place.
    GLuint bad = 0xFFFFFFFFu;
    program->bindFragmentShader(bad, false);
    // The expected text stops at the colon after the file name, so the line number in the message
    // can move without breaking the test.
    EXPECT_TRUE(
        log.contains("GL Error: 0x0501 'GL_INVALID_VALUE' - glAttachShader(mProgramId, mFragmentId) at "
                     "core/egl/impl/EglProgramImpl.cpp:"));
    program->release();
    surface->unbindSurface();
    surface->release();
    env->release();
}

}  // namespace
