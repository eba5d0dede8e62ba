// The frame-available listener of camera input windows: tells the render thread that the first frame
// has arrived and measures the camera's frame rate over windows of 15 frames, so that latching can skip
// stale frames when rendering falls behind. Shared by the queue's callback thread (onFrameAvailable),
// the render thread (waitFrameReady, takeFrameDelay) and caller threads (requestRender, requestExit);
// every field is read and written under the waiter's mutex.
#pragma once
#include <stdint.h>

#include <gui/BufferItem.h>
#include <gui/ConsumerBase.h>
#include <utils/Condition.h>
#include <utils/Mutex.h>

class SurfaceWaiter : public android::ConsumerBase::FrameAvailableListener {
  public:
    enum {
        kFramesPerWindow = 15,
        kSlowWindowMs = 991,  // a window at least this long asks for catch-up frames
        kWindowBaseMs = 990,
        kFrameIntervalMs = 66,
        kMinCatchUpFrames = 4,
    };

    explicit SurfaceWaiter(int id);

    void onFrameAvailable(const android::BufferItem& item) override;
    void onFrameReplaced(const android::BufferItem& item) override;
    ~SurfaceWaiter() override;

    /// Render thread: returns once a first frame was ever seen, or a render or exit was requested (also
    /// one requested before the call). Always 1.
    int waitFrameReady();
    /// The catch-up frames asked for since the last call; resets them to 0.
    int takeFrameDelay();
    /// Wakes waitFrameReady once.
    void requestRender();
    /// Wakes waitFrameReady for good (the window is released).
    void requestExit();

  private:
    int mFrameDelay = 0;
    int64_t mWindowStartMs = 0;
    bool mExit = false;
    bool mRenderRequested = false;
    bool mFirstFrameSeen = false;
    const int mId;
    int mFrameCount = 0;
    char mTraceName[52];
    android::Mutex mMutex;
    android::Condition mCondition;
};
