// The EglSurface of the engine. Thread: the drawing thread; initialize and release take the lock.
#pragma once
#include <mutex>

#include "egl/EglSurface.h"
#include "egl/NativeWindowWrapper.h"

class EglSurfaceImpl : public EglSurface {
  public:
    EglSurfaceImpl(const android::sp<EglEnvironment>& env, const android::sp<NativeWindowWrapper>& window,
                   SURFACE_TYPE type);

    int setSize(int width, int height) override;
    int getWidth() override;
    int getHeight() override;
    int initialize() override;
    void release() override;
    int bindSurface() override;
    int unbindSurface() override;
    int swapSurface() override;

  private:
    // The environment's display, or EGL_NO_DISPLAY once release has dropped mEglEnv.
    EGLDisplay display() const;

    SURFACE_TYPE mType;
    // Stays EGL_NO_SURFACE until initialize succeeds and returns to it in release, which tests it
    // to see whether there is a surface to destroy.
    EGLSurface mSurface = EGL_NO_SURFACE;
    // Null for a pbuffer surface and after release.
    android::sp<NativeWindowWrapper> mNativeWindow;
    android::sp<EglEnvironment> mEglEnv;
    std::mutex mLock;
};
