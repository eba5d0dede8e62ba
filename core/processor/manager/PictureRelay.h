// Stands between the converter and the manager's picture listener: results are delivered under the relay's
// lock, so that replacing the listener waits for a delivery in progress on another thread, and the render
// thread, which must never wait for a delivery (a listener may release the manager from inside its
// callback), hands its error reports over without waiting: they are delivered at once when no delivery
// is in progress, else right after it.
// Thread: onFrameProcessed on the converter's thread; onProcessingError and flushErrors on the render
// thread; setTarget on any.
#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <utils/RefBase.h>

#include <veximaging/OnFrameListener.h>

class PictureRelay : public OnFrameListener, public virtual android::RefBase {
  public:
    PictureRelay();
    /// Not owned; null clears it. Waits for a delivery in progress on another thread.
    void setTarget(OnFrameListener* target);
    bool hasTarget() const { return mHasTarget.load(); }

    void onFrameProcessed(const PxImage& image, long long timestamp) override;
    /// The target's format, read when the target was set (RGBA without one).
    int requiredFormat() const override { return mFormat.load(); }
    /// Never waits: delivered now, or after the delivery in progress.
    void onProcessingError(int code, const char* message) override;
    /// Delivers error reports left over, unless a delivery is in progress. Never waits.
    void flushErrors();

  private:
    struct Error {
        int code;
        std::string message;
    };
    // With mLock held.
    void deliverErrorsLocked();

    std::recursive_mutex mLock;  // held while the target is called
    OnFrameListener* mTarget = nullptr;
    std::atomic<bool> mHasTarget{false};
    std::atomic<int> mFormat;
    std::mutex mErrorLock;
    std::vector<Error> mErrors;
};
