// Gives up GL objects whose owner may outlive the manager or the context. Each release method
// prefers the attached manager, falls back to releasing directly when a context is current, and
// otherwise only logs a warning.
#define LOG_TAG "VEXIMAGING"
#include "egl/DeferredRelease.h"

#include <EGL/egl.h>
#include <log/log.h>

using android::sp;

namespace {

bool hasCurrentContext() {
    return eglGetCurrentContext() != EGL_NO_CONTEXT;
}

}  // namespace

void DeferredRelease::attach(EglProgramManager& manager) {
    // The stored pointer is only compared, never followed, so repeated calls with the same manager
    // cost no new weak reference.
    if (mManager.unsafe_get() != &manager) mManager = &manager;
}

void DeferredRelease::releaseImage(sp<EglImage>& image) {
    if (image == nullptr) return;
    // The promoted reference keeps the manager alive until this method ends; it is null before
    // attach() and once the manager is gone.
    const sp<EglProgramManager> manager = mManager.promote();
    if (manager != nullptr) {
        manager->releaseEglImage(image);
    } else if (hasCurrentContext()) {
        image->release();
    } else {
        ALOGW("a sticker image is dropped without a GL context to free it in");
    }
    // The caller's reference is cleared on all three paths, so a second call returns at once.
    image = nullptr;
}

void DeferredRelease::releaseBuffer(sp<EglBuffer>& buffer) {
    if (buffer == nullptr) return;
    const sp<EglProgramManager> manager = mManager.promote();
    if (manager != nullptr) {
        manager->releaseEglBuffer(buffer);
    } else if (hasCurrentContext()) {
        buffer->release();
    } else {
        ALOGW("a sticker buffer is dropped without a GL context to free it in");
    }
    buffer = nullptr;
}

void DeferredRelease::releaseProgram(sp<EglProgram>& program) {
    if (program == nullptr) return;
    const sp<EglProgramManager> manager = mManager.promote();
    if (manager != nullptr) {
        manager->releaseEglProgram(program);
    } else if (hasCurrentContext()) {
        program->release();
    } else {
        ALOGW("a sticker program is dropped without a GL context to free it in");
    }
    program = nullptr;
}
