// The EglEnvironment of the engine. Thread: the drawing thread (no lock).
#pragma once
#include "egl/EglEnvironment.h"

class EglEnvironmentImpl : public EglEnvironment {
  public:
    EglEnvironmentImpl() = default;

    int release() override;
    int initialize() override;
    EGLDisplay getEGLDisplay() override { return mEglDisplay; }
    EGLContext getEGLContext() override { return mEglContext; }
    EGLConfig getEGLConfig() override { return mEglConfig; }

  private:
    EGLDisplay mEglDisplay = EGL_NO_DISPLAY;
    EGLContext mEglContext = EGL_NO_CONTEXT;
    EGLConfig mEglConfig = nullptr;
};
