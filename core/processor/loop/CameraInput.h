// The camera input of a processor fed through a SurfaceTexture's queue: a caller gives the input (or asks
// for it to be attached again), the render thread binds it on its context at its next pass, latches
// its frames and releases it before it ends.
// Thread: give, reattach, flush and wake on any thread; the rest on the render thread only.
#pragma once
#include <mutex>

#include <utils/StrongPointer.h>

#include "platform/window/SurfaceWrapper.h"
#include "processor/loop/RenderLoop.h"

class CameraInput {
  public:
    /// updateTexImage(ts) arguments.
    static constexpr long long kNoLatchWait = 1;     // one latch, no wait
    static constexpr long long kWaitFirstFrame = 0;  // wait for the first frame

    // --- Caller side ---
    /// The input (initialized by the caller) is bound at the next pass; the one bound before is released
    /// then.
    void give(const android::sp<SurfaceWrapper>& input);
    /// The input given is bound again at the next pass (nothing without one).
    void reattach();
    /// The bound input catches up on the frames owed at its next latches.
    void flush();
    /// Wakes a latch that waits for the first camera frame.
    void wake();

    // --- Render thread ---
    /// readyToRun: binds the input given so far on this context.
    void attach();
    /// Binds an input given since the last pass. True when one was given (also the same again).
    bool takeUp();
    /// The input bound (null: none).
    const android::sp<SurfaceWrapper>& bound() const { return mBound; }
    /// Latches the bound input: without a wait while the preview is stopped, waiting for the first
    /// frame on the first pass, else whatever came.
    /// transform (16 floats) gets the latched frame's texture transform (nothing without an input).
    RenderClient::LatchResult latch(bool stopped, bool first, float* transform);
    /// Releases the inputs given and bound.
    void release();

    /// The latch of one camera window (as latch); the result of its updateTexImage.
    static int latchWindow(SurfaceWrapper& input, bool stopped, bool first);

  private:
    std::mutex mLock;  // guards mGiven, mChanged and writes of mBound
    android::sp<SurfaceWrapper> mGiven;
    bool mChanged = false;
    android::sp<SurfaceWrapper> mBound;  // written by the render thread under the lock
};
