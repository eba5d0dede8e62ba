// The preview window of a streaming processor: a caller gives (or clears) the window; the render thread
// makes the EGL environment and a preview surface on the window it was given, makes the surface anew
// when another window was given since, swaps it at the end of a pass and releases both before it ends.
// Thread: give, drop, window and hasWindow on any thread; the rest on the render thread only.
#pragma once
#include <EGL/egl.h>

#include <mutex>

#include <system/window.h>
#include <utils/StrongPointer.h>

#include "egl/EglEnvironment.h"
#include "egl/EglSurface.h"
#include "processor/loop/RenderLoop.h"

class PreviewOutput {
  public:
    /// What differs between the processors.
    struct Policy {
        /// A window cleared by the caller still gets a surface (one without a window) at the next pass;
        /// otherwise the surface goes with the window.
        bool surfaceWithoutWindow;
        /// A swap without a window or surface reports SWAP_NO_WINDOW (before the stopped preview is
        /// looked at); otherwise it is a failed swap.
        bool reportMissingWindow;
        const char* swapFailedText;  // the warning logged when a swap fails
    };

    explicit PreviewOutput(const Policy& policy) : mPolicy(policy) {}

    // --- Caller side ---
    /// The window to draw into from the next pass; null clears it.
    void give(const android::sp<ANativeWindow>& window);
    /// Clears the window given (resetTransform: its sticky buffer transform goes back to 0 first).
    void drop(bool resetTransform);
    /// The window given last (null: none).
    android::sp<ANativeWindow> window();
    bool hasWindow();

    // --- Render thread ---
    /// readyToRun: the EGL environment, and the surface of the window given so far (made even without
    /// one), made current.
    void initialize();
    /// What takeUp found.
    enum Change : int {
        UNCHANGED = 0,  // no window was given since the last pass
        GIVEN_AGAIN,    // the window drawn into was given again: the surface stays
        REMADE,         // another window (or none) was given: the surface was made anew for it
    };
    /// Takes up a window given since the last pass (the processor sets up its preview geometry again
    /// after REMADE).
    Change takeUp();
    /// Makes the surface current; -1 without one.
    int bind();
    /// The end of a pass: stopped skips the swap.
    RenderClient::SwapResult swap(bool stopped);
    /// Releases the surface and the EGL environment.
    void release();

    const android::sp<EglEnvironment>& environment() const { return mEnvironment; }
    EGLDisplay display() const { return mEnvironment != nullptr ? mEnvironment->getEGLDisplay() : EGL_NO_DISPLAY; }
    const android::sp<EglSurface>& surface() const { return mSurface; }
    /// The window the surface draws into (null: none).
    ANativeWindow* surfaceWindow() const { return mSurfaceWindow.get(); }
    /// The surface's size in pixels; 0 without a surface.
    int width() const { return mSurface != nullptr ? mSurface->getWidth() : 0; }
    int height() const { return mSurface != nullptr ? mSurface->getHeight() : 0; }
    /// The surface's size, logged as the preview's geometry from now on ("EGL: Updated window geometry").
    void takeUpSize(int* width, int* height) const;

  private:
    void makeSurface();
    void releaseSurface();

    const Policy mPolicy;
    std::mutex mLock;  // guards mWindow and mWindowChanged
    android::sp<ANativeWindow> mWindow;
    bool mWindowChanged = false;
    // Render thread only.
    android::sp<EglEnvironment> mEnvironment;
    android::sp<EglSurface> mSurface;
    android::sp<ANativeWindow> mSurfaceWindow;
};
