// Hands a preview window from any caller's thread to the render thread, which draws on it through
// an EGL surface. Callers only store the window and raise a flag under the lock; takeUp collects
// both and keeps its own reference, so the EGL work runs without the lock. initialize comes first,
// then takeUp, bind and swap in each pass, and release last.
#define LOG_TAG "VEXIMAGING"
#include "processor/loop/PreviewOutput.h"

#include <log/log.h>

#include "platform/Status.h"

void PreviewOutput::give(const android::sp<ANativeWindow>& window) {
    std::lock_guard<std::mutex> lock(mLock);
    mWindow = window;
    mWindowChanged = true;
}

void PreviewOutput::drop(bool resetTransform) {
    std::lock_guard<std::mutex> lock(mLock);
    if (resetTransform && mWindow != nullptr) native_window_set_buffers_sticky_transform(mWindow.get(), 0);
    mWindow.clear();
    mWindowChanged = true;
}

android::sp<ANativeWindow> PreviewOutput::window() {
    std::lock_guard<std::mutex> lock(mLock);
    return mWindow;
}

bool PreviewOutput::hasWindow() {
    std::lock_guard<std::mutex> lock(mLock);
    return mWindow != nullptr;
}

void PreviewOutput::takeUpSize(int* width, int* height) const {
    *width = this->width();
    *height = this->height();
    ALOGD("EGL: Updated window geometry to %dx%d [%p]", *width, *height, static_cast<void*>(mSurfaceWindow.get()));
}

void PreviewOutput::initialize() {
    mEnvironment = EglEnvironment::create();
    mEnvironment->initialize();
    {
        std::lock_guard<std::mutex> lock(mLock);
        mSurfaceWindow = mWindow;
        mWindowChanged = false;
    }
    makeSurface();
}

PreviewOutput::Change PreviewOutput::takeUp() {
    android::sp<ANativeWindow> window;
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (!mWindowChanged) return UNCHANGED;
        mWindowChanged = false;
        window = mWindow;
    }
    // If the surface draws into window A, giving A twice, or B and then A, between two passes ends
    // here, because only the last window given counts.
    if (window == mSurfaceWindow) return GIVEN_AGAIN;
    // The old surface goes while mSurfaceWindow still holds the window it draws into.
    releaseSurface();
    mSurfaceWindow = window;
    if (window != nullptr || mPolicy.surfaceWithoutWindow) makeSurface();
    return REMADE;
}

int PreviewOutput::bind() {
    return mSurface != nullptr ? mSurface->bindSurface() : kErrorGL;
}

RenderClient::SwapResult PreviewOutput::swap(bool stopped) {
    // Without this policy a stopped preview reports SWAP_SKIPPED even when it has no surface, and
    // a running one falls through to SWAP_FAILED.
    if (mPolicy.reportMissingWindow && (mSurfaceWindow == nullptr || mSurface == nullptr)) {
        return RenderClient::SWAP_NO_WINDOW;
    }
    if (stopped) return RenderClient::SWAP_SKIPPED;
    if (mSurface != nullptr && mSurface->swapSurface() == kOk) return RenderClient::SWAP_DONE;
    ALOGW("%s", mPolicy.swapFailedText);
    return RenderClient::SWAP_FAILED;
}

void PreviewOutput::release() {
    // The surface was created from the environment and so goes first. mWindow is left alone, so a
    // later initialize would use the window given last.
    releaseSurface();
    mSurfaceWindow.clear();
    if (mEnvironment != nullptr) mEnvironment->release();
    mEnvironment.clear();
}

void PreviewOutput::makeSurface() {
    mSurface = EglSurface::create(mEnvironment, mSurfaceWindow, EglSurface::SURFACE_TYPE_PREVIEW);
    mSurface->initialize();
    mSurface->bindSurface();
}

void PreviewOutput::releaseSurface() {
    if (mSurface != nullptr) {
        mSurface->unbindSurface();
        mSurface->release();
    }
    mSurface.clear();
}
