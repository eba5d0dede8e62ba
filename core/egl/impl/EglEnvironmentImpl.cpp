// Sets up the default EGL display, one configuration and an unshared context, and tears them down
// again. Each step of initialize() needs the handle from the step before and returns kErrorGL at
// the first failure. No surface is made here, nor is the context made current.
#define LOG_TAG "VEXIMAGING"
#include "egl/impl/EglEnvironmentImpl.h"

#include <log/log.h>

#include "egl/impl/EglCheck.h"
#include "platform/Status.h"

namespace {

// The configuration asks for the ES 2 renderable bit while the context is made for ES 3.
const EGLint sDefaultConfigAttribs[] = {
    EGL_SURFACE_TYPE,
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
    EGL_NONE,
};

const EGLint sDefaultContextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};

}  // namespace

android::sp<EglEnvironment> EglEnvironment::create() {
    return new EglEnvironmentImpl();
}

// A failure midway keeps the handles obtained so far, so release() can still clean up after it.
int EglEnvironmentImpl::initialize() {
    if (!EGL_CHECKED_INTO(mEglDisplay, eglGetDisplay(EGL_DEFAULT_DISPLAY))) return kErrorGL;
    if (mEglDisplay == EGL_NO_DISPLAY) return kErrorGL;

    EGLint majorVersion = 0;
    EGLint minorVersion = 0;
    EGLBoolean result = EGL_FALSE;
    if (!EGL_CHECKED_BOOL(result = eglInitialize(mEglDisplay, &majorVersion, &minorVersion))) return kErrorGL;

    EGLint numConfigs = 0;
    if (!EGL_CHECKED_BOOL(result = eglChooseConfig(mEglDisplay, sDefaultConfigAttribs, &mEglConfig, 1, &numConfigs))) {
        return kErrorGL;
    }
    // eglChooseConfig() succeeds even when nothing matches, so the count has to be tested
    // separately before the configuration is used.
    if (numConfigs < 1) {
        ALOGE("EGL: no configuration matches the requested attributes");
        mEglConfig = nullptr;
        return kErrorGL;
    }

    if (!EGL_CHECKED_INTO(mEglContext,
                          eglCreateContext(mEglDisplay, mEglConfig, EGL_NO_CONTEXT, sDefaultContextAttribs))) {
        return kErrorGL;
    }
    return mEglContext == EGL_NO_CONTEXT ? kErrorGL : kOk;
}

int EglEnvironmentImpl::release() {
    // The context goes before the display, because destroying it needs a display that is still
    // initialized. The handles are then reset, which makes a second release() do nothing.
    if (mEglContext != EGL_NO_CONTEXT) {
        EGL_CHECKED_BOOL(eglDestroyContext(mEglDisplay, mEglContext));
    }
    if (mEglDisplay != EGL_NO_DISPLAY) {
        EGL_CHECKED_BOOL(eglTerminate(mEglDisplay));
    }
    mEglDisplay = EGL_NO_DISPLAY;
    mEglContext = EGL_NO_CONTEXT;
    mEglConfig = nullptr;
    return kOk;
}
