// The result listener of a processor. Results are delivered under the slot's lock, so that replacing
// the listener waits for a delivery in progress on another thread (a delivery may set it again from
// inside its callback); the render thread, which must never wait for a delivery (a listener may release
// the processor from inside its callback), asks only whether one is set. The lock and the listener live
// in a state that a delivery holds a reference to, so a listener that deletes the processor (and with it
// the slot) from inside its callback returns into a lock that is still there.
// Thread: any.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>

/// Whether a listener is set, for the render thread, which never waits for a delivery.
class ListenerPresence {
  public:
    virtual ~ListenerPresence() {}
    virtual bool has() const = 0;
};

template <typename Listener>
class ListenerSlot : public ListenerPresence {
  public:
    /// Not owned; null clears it. Waits for a delivery in progress on another thread.
    void set(Listener* listener) {
        std::lock_guard<std::recursive_mutex> lock(mState->lock);
        mState->listener = listener;
        mState->hasListener = listener != nullptr;
    }
    /// Never waits.
    bool has() const override { return mState->hasListener.load(); }
    /// Calls deliver(listener) with the lock held; false (and nothing called) without a listener. The slot
    /// may be destroyed during the call.
    template <typename Deliver>
    bool deliver(Deliver deliver) {
        const std::shared_ptr<State> state = mState;
        std::lock_guard<std::recursive_mutex> lock(state->lock);
        if (state->listener == nullptr) return false;
        deliver(*state->listener);
        return true;
    }

  private:
    struct State {
        std::recursive_mutex lock;  // held while a result is delivered
        Listener* listener = nullptr;
        std::atomic<bool> hasListener{false};
    };
    const std::shared_ptr<State> mState = std::make_shared<State>();
};
