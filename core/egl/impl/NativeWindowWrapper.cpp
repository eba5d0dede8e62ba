// Forwards buffer count and size requests to a native window and reads its size back, answering
// kOk or 0 when there is no window.
#define LOG_TAG "VEXIMAGING"
#include "egl/NativeWindowWrapper.h"

#include <android/native_window.h>
#include <log/log.h>

#include "platform/Status.h"

NativeWindowWrapper::NativeWindowWrapper(const android::sp<ANativeWindow>& window) : mWindow(window) {}

int NativeWindowWrapper::setBufferCount(int count) {
    ALOGD("Setting max buffer count to %d", count);
    if (mWindow == nullptr) return kOk;
    return native_window_set_buffer_count(mWindow.get(), count);
}

int NativeWindowWrapper::setSize(int width, int height) {
    if (mWindow == nullptr) return kOk;
    // Stored before the window is asked, so the values stay even if the call fails, until getWidth
    // and getHeight overwrite them with the window's own answer.
    mWidth = width;
    mHeight = height;
    return native_window_set_buffers_dimensions(mWindow.get(), width, height);
}

int NativeWindowWrapper::getWidth() {
    mWidth = mWindow != nullptr ? ANativeWindow_getWidth(mWindow.get()) : 0;
    return mWidth;
}

int NativeWindowWrapper::getHeight() {
    mHeight = mWindow != nullptr ? ANativeWindow_getHeight(mWindow.get()) : 0;
    return mHeight;
}
