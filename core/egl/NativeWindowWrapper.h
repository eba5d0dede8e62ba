// Holds the native window of a window surface and caches its size.
// Thread: the thread that owns the surface.
#pragma once
#include <system/window.h>

#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

class NativeWindowWrapper : public virtual android::RefBase {
  public:
    /// window may be null: then every operation does nothing and the size reads 0 x 0.
    explicit NativeWindowWrapper(const android::sp<ANativeWindow>& window);

    /// Asks the window for count buffers; the window's result, 0 without a window.
    int setBufferCount(int count);
    /// Caches the size (pixels) and asks the window for buffers of it; the window's result, 0 without one.
    int setSize(int width, int height);
    /// The window's width / height in pixels, cached; 0 without a window.
    int getWidth();
    int getHeight();
    ANativeWindow* getANativeWindow() const { return mWindow.get(); }

  private:
    android::sp<ANativeWindow> mWindow;
    int mWidth = 0;
    int mHeight = 0;
};
