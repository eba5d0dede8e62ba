// The render thread of a processor: started once until a release stops it, asked for a render or woken
// by callers, and asked whether it is stopped.
// Thread: any; stop never on the render thread itself.
#pragma once
#include <mutex>

#include <utils/Errors.h>
#include <utils/StrongPointer.h>

#include "processor/loop/RenderLoop.h"

class RenderThreadSlot {
  public:
    /// Starts a loop of policy over client (which must outlive it; owner, when given, is held by the thread
    /// for as long as it lives). INVALID_OPERATION, logged as "EGL Error: Render thread is running!!
    /// startRenderThread:<line>", when a thread is already there.
    android::status_t start(const RenderPolicy& policy, RenderClient& client, int line,
                            const android::sp<android::RefBase>& owner = nullptr);
    /// Asks the thread to stop, waits for its GL release and joins it. Nothing without a thread.
    void stop();
    /// Render thread, as it ends after a stop asked for from inside one of its own passes (it cannot join
    /// itself): the slot lets go of the thread without joining it, which then goes when it has ended.
    void letGo();
    bool running();
    /// No thread, or one asked to stop.
    bool stopped();
    /// See RenderLoop::requestRender and wake; nothing without a thread.
    void requestRender();
    void wake();

  private:
    android::sp<RenderLoop> thread();

    std::mutex mLock;
    android::sp<RenderLoop> mThread;
};
