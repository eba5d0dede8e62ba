// Keeps at most one RenderLoop and passes callers' requests to it. stop, requestRender and wake
// copy the strong pointer under mLock and call the loop without the lock, so the loop stays alive
// during the call and a long stop does not block the slot's other users.
#define LOG_TAG "VEXIMAGING"
#include "processor/loop/RenderThreadSlot.h"

#include <log/log.h>

android::status_t RenderThreadSlot::start(const RenderPolicy& policy, RenderClient& client, int line,
                                          const android::sp<android::RefBase>& owner) {
    std::lock_guard<std::mutex> lock(mLock);
    if (mThread != nullptr) {
        ALOGE("EGL Error: Render thread is running!! %s:%d", "startRenderThread", line);
        return android::INVALID_OPERATION;
    }
    mThread = new RenderLoop(policy, client, owner);
    return mThread->start();
}

void RenderThreadSlot::stop() {
    android::sp<RenderLoop> thread;
    {
        std::lock_guard<std::mutex> lock(mLock);
        thread = mThread;
    }
    if (thread == nullptr) return;
    // Waits for the GL release first, with a time limit; the join after it has none.
    thread->destroyAndWait();
    thread->requestExitAndWait();
    std::lock_guard<std::mutex> lock(mLock);
    // The lock was free during the join, so letGo may have emptied the slot and a start filled it
    // again; a newer thread must stay.
    if (mThread == thread) mThread.clear();
}

void RenderThreadSlot::letGo() {
    std::lock_guard<std::mutex> lock(mLock);
    mThread.clear();
}

bool RenderThreadSlot::running() {
    std::lock_guard<std::mutex> lock(mLock);
    return mThread != nullptr;
}

bool RenderThreadSlot::stopped() {
    std::lock_guard<std::mutex> lock(mLock);
    return mThread == nullptr || mThread->hasRequestedStop();
}

android::sp<RenderLoop> RenderThreadSlot::thread() {
    std::lock_guard<std::mutex> lock(mLock);
    return mThread;
}

void RenderThreadSlot::requestRender() {
    // Outside the slot's lock: the render request asks the client (its recording, its camera windows).
    const android::sp<RenderLoop> loop = thread();
    if (loop != nullptr) loop->requestRender();
}

void RenderThreadSlot::wake() {
    const android::sp<RenderLoop> loop = thread();
    if (loop != nullptr) loop->wake();
}
