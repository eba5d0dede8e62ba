// The result listener of a processor. Results are delivered under the slot's lock, so that replacing
// the listener waits for a delivery in progress on another thread (a delivery may set it again from
// inside its callback); the render thread, which must never wait for a delivery (a listener may release
// the processor from inside its callback), asks only whether one is set.
// Thread: any.
#pragma once
#include <atomic>
#include <mutex>

template <typename Listener>
class ListenerSlot {
  public:
    /// Not owned; null clears it. Waits for a delivery in progress on another thread.
    void set(Listener* listener) {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        mListener = listener;
        mHasListener = listener != nullptr;
    }
    /// Never waits.
    bool has() const { return mHasListener.load(); }
    /// Calls deliver(listener) with the lock held; false (and nothing called) without a listener.
    template <typename Deliver>
    bool deliver(Deliver deliver) {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        if (mListener == nullptr) return false;
        deliver(*mListener);
        return true;
    }

  private:
    std::recursive_mutex mLock;  // held while a result is delivered
    Listener* mListener = nullptr;
    std::atomic<bool> mHasListener{false};
};
