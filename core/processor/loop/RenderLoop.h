// The render thread of the streaming processors: one pass draws the newest camera frame through the
// processor's filter, swaps the preview, serves a capture and feeds the recording, paced by a
// RenderWaiter. What differs between processors is a RenderPolicy; what the pass does to the
// processor's objects is its RenderClient.
// Thread: the loop runs on its own thread; destroyAndWait, requestRender, wake and the queries on any.
#pragma once
#include <pthread.h>

#include <atomic>
#include <cstdint>

#include <utils/StrongPointer.h>
#include <utils/Thread.h>

#include "processor/loop/RenderWaiter.h"

/// What a pass asks of its processor. Every operation runs on the render thread.
class RenderClient {
  public:
    /// How a latch went.
    enum LatchResult : int {
        LATCH_FRAME = 0,       // a frame (or the one already held) is bound and may be drawn
        LATCH_NO_FRAME = 256,  // nothing new arrived
        LATCH_NO_INPUT = -1,   // there is no camera input to draw
    };
    /// How a swap went.
    enum SwapResult : int {
        SWAP_DONE = 0,
        SWAP_SKIPPED = 1,  // the preview is stopped: nothing is swapped
        SWAP_FAILED = 2,
    };

    virtual ~RenderClient() {}
    /// readyToRun: the EGL environment and the preview surface.
    virtual void initializeEGLEnv() = 0;
    /// readyToRun, after the error queues were drained: attach the camera input to this context.
    virtual void attachCameraInput() = 0;
    /// Builds the programs once, on the first pass.
    virtual bool initializeGL() = 0;
    /// Takes up a camera input or preview window given since the last pass; false when there is no
    /// preview window to draw into (the pass then idles).
    virtual bool takeUpChanges() = 0;
    virtual int bindPreview() = 0;
    virtual LatchResult latchCamera(bool first) = 0;
    virtual void updateTransform() = 0;
    virtual void drawFrame() = 0;
    virtual SwapResult swapPreview() = 0;
    virtual void serveCapture() = 0;
    virtual void serveRecording(int64_t nowNs) = 0;
    /// The pass's GL release before the thread ends.
    virtual void releaseFromGL() = 0;
    /// Any thread: wakes a latch that waits for the first camera frame.
    virtual void wakeCameraInput() = 0;
    /// Any thread: whether a recording is on (requestRender is then ignored).
    virtual bool isRecording() = 0;
};

/// The numbers and texts that make one processor's loop.
struct RenderPolicy {
    const char* threadName;  // also the processor's name in logs
    int priority;
    long passIntervalMs;       // pacing interval of a pass
    int unpacedPasses;         // the first passes that run back to back
    bool endPassWithoutFrame;  // a pass without a new frame polls again after a short wait
    bool logWaitSteps;         // "EGL: destroyAndWait" and "EGL: RenderWaiter->finish()"
};

class RenderLoop : public android::Thread {
  public:
    /// Bound of the wait after a pass found no new frame.
    static constexpr long kNoFramePollMs = 4;
    /// Bound of the second wait after requestRender.
    static constexpr long kExtraWaitMs = 16;
    /// Consecutive failures to make the preview current before the loop stops.
    static constexpr int kMaxBindFailures = 32;
    /// How long destroyAndWait waits for the GL release.
    static constexpr int64_t kDestroyTimeoutUs = 2500000;

    /// client must outlive the thread (the processor joins it before it goes).
    RenderLoop(const RenderPolicy& policy, RenderClient& client);
    ~RenderLoop() override;

    android::status_t start();
    /// Caller: asks for the stop, wakes the thread wherever it waits and waits at most 2.5 s for the GL
    /// release. Join with requestExitAndWait afterwards.
    void destroyAndWait();
    /// Caller: after the unpaced passes and while not recording, ends the current pacing wait.
    void requestRender();
    /// Caller: ends a pacing wait in progress (an input, window or capture request has arrived).
    void wake();
    bool hasRequestedStop() const { return mStopRequested.load(); }
    int passCount() const { return mPassCount.load(); }

  private:
    android::status_t readyToRun() override;
    bool threadLoop() override;
    bool render();
    void destroy();

    const RenderPolicy mPolicy;
    RenderClient& mClient;
    std::atomic<int> mPassCount{0};
    android::sp<RenderWaiter> mWaiter;
    std::atomic<bool> mStopRequested{false};
    bool mDestroyed = false;  // guarded by mLock
    int mBindFailures = 0;
    bool mGlBuilt = false;
    pthread_mutex_t mLock;
    pthread_cond_t mCondition;
};
