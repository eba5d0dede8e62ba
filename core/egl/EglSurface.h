// A draw surface of an EglEnvironment: a window surface on a native window, or a 1x1 pixel buffer.
// Thread: initialized, bound, swapped and released on the thread that draws with it.
#pragma once
#include <EGL/egl.h>
#include <system/window.h>

#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

#include "egl/EglEnvironment.h"

class EglSurface : public virtual android::RefBase {
  protected:
    // Declared first: the two destructors take the first slots of the table.
    virtual ~EglSurface() {}

  public:
    enum SURFACE_TYPE : int {
        SURFACE_TYPE_PREVIEW = 0,  // window surface; the window gets 3 buffers first
        SURFACE_TYPE_WINDOW = 1,   // window surface, buffer count untouched (recording)
        SURFACE_TYPE_PBUFFER = 2,  // 1x1 pixel buffer (also types 0 and 1 without a window wrapper)
    };

    /// A surface of the given type on window (which may be null); no EGL call.
    static android::sp<EglSurface> create(const android::sp<EglEnvironment>& env,
                                          const android::sp<ANativeWindow>& window, SURFACE_TYPE type);
    /// A 1x1 pixel-buffer surface without a window; no EGL call.
    static android::sp<EglSurface> create(const android::sp<EglEnvironment>& env);

    /// Window size request in pixels; the window's result, 0 and nothing without a window wrapper.
    virtual int setSize(int width, int height) = 0;
    /// The window's size in pixels; 1 x 1 without a window wrapper.
    virtual int getWidth() = 0;
    virtual int getHeight() = 0;
    /// Creates the EGL surface; 0 or -1. Call once, after the environment's initialize().
    virtual int initialize() = 0;
    /// Destroys the EGL surface and drops the window and the environment; the surface is not
    /// initialized again afterwards (create a new one).
    virtual void release() = 0;
    /// Makes this surface and the environment's context current on the calling thread; 0 or -1.
    virtual int bindSurface() = 0;
    /// Makes no surface and no context current; 0 or -1.
    virtual int unbindSurface() = 0;
    /// Posts the frame drawn into a window surface; 0 or -1.
    virtual int swapSurface() = 0;
};
