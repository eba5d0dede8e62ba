// One EGL display connection, one configuration and one OpenGL ES 3 context.
// Thread: made, initialized, used and released on the thread that will draw.
#pragma once
#include <EGL/egl.h>

#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

class EglEnvironment : public virtual android::RefBase {
  protected:
    // Declared first: the two destructors take the first slots of the table.
    virtual ~EglEnvironment() {}

  public:
    /// A new environment with all handles null; nothing is asked of EGL until initialize().
    static android::sp<EglEnvironment> create();

    /// Destroys the context and terminates the display when they exist, then clears every handle.
    /// Does not unbind a current surface (callers do). Always 0.
    virtual int release() = 0;
    /// Opens the display, chooses the configuration and creates the context; makes nothing current.
    /// 0, or -1 when a step fails (also when no configuration matches). May run again after release().
    virtual int initialize() = 0;
    virtual EGLDisplay getEGLDisplay() = 0;
    virtual EGLContext getEGLContext() = 0;
    virtual EGLConfig getEGLConfig() = 0;
};
