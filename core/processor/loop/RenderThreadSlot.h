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
    /// Starts a loop of policy over client (which must outlive it). INVALID_OPERATION, logged as "EGL Error:
    /// Render thread is running!! startRenderThread:<line>", when a thread is already there.
    android::status_t start(const RenderPolicy& policy, RenderClient& client, int line);
    /// Asks the thread to stop, waits for its GL release and joins it. Nothing without a thread.
    void stop();
    bool running();
    /// No thread, or one asked to stop.
    bool stopped();
    /// See RenderLoop::requestRender and wake; nothing without a thread.
    void requestRender();
    void wake();

  private:
    std::mutex mLock;
    android::sp<RenderLoop> mThread;
};
