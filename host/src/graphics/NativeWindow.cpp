// The application-level window functions over ANativeWindow's function pointers.
#include <android/native_window.h>
#include <system/window.h>
#include <utils/Errors.h>

namespace {
// Folds status and value into one result, told apart by sign: a query that succeeds with 1080
// returns 1080, a failed one returns its negative status, and a null window gives BAD_VALUE,
// negative too.
int32_t queryOrError(ANativeWindow* window, int what) {
    if (!window) return android::BAD_VALUE;
    int value = 0;
    const int status = window->query(window, what, &value);
    return status < 0 ? status : value;
}
}  // namespace

extern "C" {

void ANativeWindow_acquire(ANativeWindow* window) {
    // The id is only a label for RefBase's reference tracking. The reference keeps the window
    // alive until a matching release.
    if (window) window->incStrong(reinterpret_cast<void*>(ANativeWindow_acquire));
}

void ANativeWindow_release(ANativeWindow* window) {
    if (window) window->decStrong(reinterpret_cast<void*>(ANativeWindow_release));
}

int32_t ANativeWindow_getWidth(ANativeWindow* window) {
    return queryOrError(window, NATIVE_WINDOW_WIDTH);
}
int32_t ANativeWindow_getHeight(ANativeWindow* window) {
    return queryOrError(window, NATIVE_WINDOW_HEIGHT);
}
int32_t ANativeWindow_getFormat(ANativeWindow* window) {
    return queryOrError(window, NATIVE_WINDOW_FORMAT);
}

int32_t ANativeWindow_setBuffersGeometry(ANativeWindow* window, int32_t width, int32_t height, int32_t format) {
    if (!window) return android::BAD_VALUE;
    return native_window_set_buffers_geometry(window, width, height, format);
}

int32_t ANativeWindow_lock(ANativeWindow* window, ANativeWindow_Buffer* outBuffer, ARect* inOutDirtyBounds) {
    if (!window) return android::BAD_VALUE;
    // perform() is variadic, so the compiler cannot check these arguments: their order and types
    // must be what NATIVE_WINDOW_LOCK reads.
    return window->perform(window, NATIVE_WINDOW_LOCK, outBuffer, inOutDirtyBounds);
}

int32_t ANativeWindow_unlockAndPost(ANativeWindow* window) {
    if (!window) return android::BAD_VALUE;
    // This operation takes no further arguments.
    return window->perform(window, NATIVE_WINDOW_UNLOCK_AND_POST);
}

}  // extern "C"
