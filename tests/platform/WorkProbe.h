// Test units for the work queue: each records when it starts, finishes or is deleted, and can wait for a
// gate before it returns. Any thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/work/WorkQueue.h"

class WorkProbe {
  public:
    void record(const std::string& event) {
        std::lock_guard<std::mutex> l(mLock);
        mEvents.push_back(event);
        mChanged.notify_all();
    }
    // Waits until event has been recorded (no time-out: a hang is the failure).
    void waitFor(const std::string& event) {
        std::unique_lock<std::mutex> l(mLock);
        mChanged.wait(l, [&] { return hasLocked(event); });
    }
    bool has(const std::string& event) {
        std::lock_guard<std::mutex> l(mLock);
        return hasLocked(event);
    }
    std::vector<std::string> events() {
        std::lock_guard<std::mutex> l(mLock);
        return mEvents;
    }
    void open(const std::string& gate) { record("open " + gate); }
    void waitGate(const std::string& gate) { waitFor("open " + gate); }

  private:
    bool hasLocked(const std::string& event) const {
        for (const std::string& e : mEvents) {
            if (e == event) return true;
        }
        return false;
    }
    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<std::string> mEvents;
};

// Records "<name> run", waits for the gate "<name>" when gated, runs an extra action, records
// "<name> done" and returns result; its destructor records "<name> deleted".
class ProbeUnit : public WorkQueue::WorkUnit {
  public:
    ProbeUnit(WorkProbe& probe, std::string name, bool gated = false, bool result = true,
              std::function<void()> action = nullptr)
        : mProbe(probe), mName(std::move(name)), mGated(gated), mResult(result), mAction(std::move(action)) {}
    ~ProbeUnit() override { mProbe.record(mName + " deleted"); }
    bool run() override {
        mProbe.record(mName + " run");
        if (mGated) mProbe.waitGate(mName);
        if (mAction) mAction();
        mProbe.record(mName + " done");
        return mResult;
    }

  private:
    WorkProbe& mProbe;
    const std::string mName;
    const bool mGated;
    const bool mResult;
    std::function<void()> mAction;
};
