/*
 * Passes two signals between threads, windows available and cameras connected, as flags under one
 * lock, so that a signal sent before its wait is not lost.
 */
#include "processor/manager/ANWCondition.h"

void ANWCondition::onANWAvailable() {
    std::unique_lock<std::mutex> lock(mLock);
    mAvailable = true;
    mAvailableChanged.notify_all();
    mConnectedChanged.wait(lock, [this] { return mConnected || mAbandoned; });
    // Used up here, so another call waits for a new connection; mAbandoned stays set.
    mConnected = false;
}

bool ANWCondition::waitAvailable() {
    std::unique_lock<std::mutex> lock(mLock);
    mAvailableChanged.wait(lock, [this] { return mAvailable || mAbandoned; });
    // Abandonment wins even when the windows had become available.
    return !mAbandoned;
}

void ANWCondition::notifyConnected() {
    std::lock_guard<std::mutex> lock(mLock);
    mConnected = true;
    mConnectedChanged.notify_all();
}

void ANWCondition::abandon() {
    std::lock_guard<std::mutex> lock(mLock);
    mAbandoned = true;
    mAvailableChanged.notify_all();
    mConnectedChanged.notify_all();
}

bool ANWCondition::abandoned() {
    std::lock_guard<std::mutex> lock(mLock);
    return mAbandoned;
}
