// The render thread of the streaming processors: one pass draws the newest camera frame through the
// processor's filter, swaps the preview, serves a capture and feeds the recording, paced by a
// RenderWaiter. What differs between processors is a RenderPolicy; what the pass does to the
// processor's objects is its RenderClient.
// Thread: the loop runs on its own thread; destroyAndWait, requestRender, wake and the queries on any.
#pragma once
#include <pthread.h>

#include <atomic>
#include <cstdint>

#include <utils/RefBase.h>
#include <utils/StrongPointer.h>
#include <utils/Thread.h>

#include "platform/Status.h"
#include "processor/loop/RenderWaiter.h"

/// What a pass asks of its processor. Every operation runs on the render thread.
class RenderClient {
  public:
    /// How a latch went.
    enum LatchResult : int {
        LATCH_FRAME = kOk,             // a frame (or the one already held) is bound and may be drawn
        LATCH_NO_FRAME = kNoNewFrame,  // nothing new arrived
        LATCH_NO_INPUT = -1,           // there is no camera input to draw
        LATCH_END_PASS = 1,            // nothing can be drawn now: the pass ends at once, without a wait
    };
    /// How a swap went.
    enum SwapResult : int {
        SWAP_DONE = 0,
        SWAP_SKIPPED = 1,  // the preview is stopped: nothing is swapped
        SWAP_FAILED = 2,
        SWAP_NO_WINDOW = 3,  // there is no preview window: logged by the loop as a release in progress
    };

    virtual ~RenderClient() {}
    /// readyToRun: the EGL environment and the preview surface.
    virtual void initializeEGLEnv() = 0;
    /// readyToRun, after the error queues were drained: attach (or make) the camera input on this
    /// context. A non-zero result ends the thread before its first pass.
    virtual int attachCameraInput() = 0;
    /// Builds the programs on the first pass: once, or until it succeeds (RenderPolicy).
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
    /// Any thread: destroyAndWait has set the stop request; ends anything the render thread may be
    /// blocked in outside the loop's own waits.
    virtual void onStopRequested() {}
};

/// The numbers and texts that make one processor's loop.
struct RenderPolicy {
    const char* threadName;  // also the processor's name in logs
    int priority;
    long passIntervalMs;       // pacing interval of a pass
    int unpacedPasses;         // the first passes that run back to back
    bool endPassWithoutFrame;  // a pass without a new frame polls again after a short wait
    bool logWaitSteps;         // "EGL: destroyAndWait" and "EGL: RenderWaiter->finish()"
    /// The pass opens with its pacing wait (reset, then wait) instead of ending with it; there are no
    /// unpaced passes then.
    bool waitBeforePass = false;
    /// initializeGL runs on every first pass until it succeeds; a failure ends that pass.
    bool retryInitializeGL = false;
    /// The GL thread's id is logged at start and at destroy, and a destroy wait that timed out probes
    /// the thread with pthread_kill(thread, 0).
    bool logThreadIds = false;
    /// The error logged when a swap is skipped because of a release; null: "Not calling eglSwapBuffers
    /// as <threadName> is being released."
    const char* notSwappingText = nullptr;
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

    /// client must outlive the thread (the processor joins it before it goes). owner (may be null) is held
    /// for as long as the thread object lives, so that a callback dropping the owner's last reference
    /// from inside a pass leaves what the pass runs in alone.
    RenderLoop(const RenderPolicy& policy, RenderClient& client, const android::sp<android::RefBase>& owner = nullptr);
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
    const android::sp<android::RefBase> mOwner;
    std::atomic<int> mPassCount{0};
    android::sp<RenderWaiter> mWaiter;
    std::atomic<bool> mStopRequested{false};
    bool mDestroyed = false;  // guarded by mLock
    int mBindFailures = 0;
    bool mGlBuilt = false;
    pthread_t mGlThread = 0;
    pthread_mutex_t mLock;
    pthread_cond_t mCondition;
};
