// Makes, binds, swaps and destroys one EGL surface, either over a native window or as a 1 x 1
// pbuffer that needs no window. The create functions store only the environment and the window;
// the EGL surface itself appears in initialize, which has to succeed before bindSurface and
// swapSurface have anything to work on. release ends the object's use for good, since it also
// drops the environment, and initialize, bindSurface and swapSurface then answer kErrorGL.
#define LOG_TAG "VEXIMAGING"
#include "egl/impl/EglSurfaceImpl.h"

#include <log/log.h>

#include "egl/impl/EglCheck.h"
#include "platform/Status.h"

namespace {

const EGLint sPbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};

constexpr int kPreviewBufferCount = 3;

// EGL takes the window as its native handle type.
EGLSurface eglCreateWindowSurface(EGLDisplay display, EGLConfig config, ANativeWindow* window, const EGLint* attribs) {
    // The leading :: reaches EGL's own function instead of this wrapper of the same name.
    return ::eglCreateWindowSurface(display, config, reinterpret_cast<EGLNativeWindowType>(window), attribs);
}

}  // namespace

android::sp<EglSurface> EglSurface::create(const android::sp<EglEnvironment>& env,
                                           const android::sp<ANativeWindow>& window, SURFACE_TYPE type) {
    return new EglSurfaceImpl(env, new NativeWindowWrapper(window), type);
}

android::sp<EglSurface> EglSurface::create(const android::sp<EglEnvironment>& env) {
    return new EglSurfaceImpl(env, nullptr, SURFACE_TYPE_PBUFFER);
}

EglSurfaceImpl::EglSurfaceImpl(const android::sp<EglEnvironment>& env, const android::sp<NativeWindowWrapper>& window,
                               SURFACE_TYPE type)
    : mType(type), mNativeWindow(window), mEglEnv(env) {}

EGLDisplay EglSurfaceImpl::display() const {
    return mEglEnv != nullptr ? mEglEnv->getEGLDisplay() : EGL_NO_DISPLAY;
}

int EglSurfaceImpl::setSize(int width, int height) {
    // Without a window there is nothing to resize, so the request succeeds and the surface stays
    // at the 1 x 1 that getWidth and getHeight report.
    return mNativeWindow != nullptr ? mNativeWindow->setSize(width, height) : kOk;
}

int EglSurfaceImpl::getWidth() {
    return mNativeWindow != nullptr ? mNativeWindow->getWidth() : 1;
}

int EglSurfaceImpl::getHeight() {
    return mNativeWindow != nullptr ? mNativeWindow->getHeight() : 1;
}

int EglSurfaceImpl::initialize() {
    std::lock_guard<std::mutex> lock(mLock);
    if (mEglEnv == nullptr) return kErrorGL;  // released: a new surface is made instead
    if (mType == SURFACE_TYPE_PREVIEW && mNativeWindow != nullptr) {
        // Asked for before the EGL surface is made over the window. The result is ignored: a
        // refused buffer count does not stop the preview.
        mNativeWindow->setBufferCount(kPreviewBufferCount);
    }
    bool ok;
    if (mType == SURFACE_TYPE_PBUFFER || mNativeWindow == nullptr) {
        ok = EGL_CHECKED_INTO(
            mSurface, eglCreatePbufferSurface(mEglEnv->getEGLDisplay(), mEglEnv->getEGLConfig(), sPbufferAttribs));
    } else {
        ok = EGL_CHECKED_INTO(mSurface, eglCreateWindowSurface(mEglEnv->getEGLDisplay(), mEglEnv->getEGLConfig(),
                                                               mNativeWindow->getANativeWindow(), NULL));
    }
    if (!ok) return kErrorGL;
    return mSurface == EGL_NO_SURFACE ? kErrorGL : kOk;
}

void EglSurfaceImpl::release() {
    std::lock_guard<std::mutex> lock(mLock);
    if (mSurface != EGL_NO_SURFACE) {
        // A failed destroy is logged and the handle is forgotten all the same, so a second release
        // does not try it again.
        if (eglDestroySurface(display(), mSurface) != EGL_TRUE) {
            ALOGE("EGL: Call to eglDestroySurface() failed.");
        }
        mSurface = EGL_NO_SURFACE;
    }
    // These go last because display() above reads mEglEnv; cleared earlier, the destroy call would
    // get EGL_NO_DISPLAY.
    mNativeWindow = nullptr;
    mEglEnv = nullptr;
}

int EglSurfaceImpl::bindSurface() {
    if (mEglEnv == nullptr ||
        eglMakeCurrent(mEglEnv->getEGLDisplay(), mSurface, mSurface, mEglEnv->getEGLContext()) != EGL_TRUE) {
        ALOGE("EGL Error: eglMakeCurrent at %s:%i", EGL_SOURCE_FILE, __LINE__);
        return kErrorGL;
    }
    return kOk;
}

int EglSurfaceImpl::unbindSurface() {
    return eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE ? kOk : kErrorGL;
}

int EglSurfaceImpl::swapSurface() {
    if (mEglEnv == nullptr) return kErrorGL;
    return eglSwapBuffers(display(), mSurface) == EGL_TRUE ? kOk : kErrorGL;
}
