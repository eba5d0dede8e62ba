/*
 * Keeps one deadline that each accepted arm() replaces, while a single worker thread sleeps until
 * it. The flags and the deadline are shared under mLock, and arm() and stop() notify the worker so
 * that it looks at them again. The task runs with mLock released, so it may call arm() itself.
 */
#include "processor/buffered/IdleTimer.h"

#include <utility>

IdleTimer::IdleTimer(std::function<void()> task) : mTask(std::move(task)) {}

IdleTimer::~IdleTimer() {
    stop();
}

void IdleTimer::arm(std::chrono::milliseconds quiet) {
    std::lock_guard<std::mutex> lock(mLock);
    if (mStopped) return;
    mDue = std::chrono::steady_clock::now() + quiet;
    mArmed = true;
    if (!mThread.joinable()) mThread = std::thread(&IdleTimer::run, this);
    mChanged.notify_all();
}

void IdleTimer::stop() {
    std::thread ending;
    {
        std::lock_guard<std::mutex> lock(mLock);
        mStopped = true;
        mArmed = false;
        // Joined only after the lock is released, since run() needs mLock to see mStopped and
        // return.
        ending = std::move(mThread);
        mChanged.notify_all();
    }
    if (ending.joinable()) ending.join();
}

void IdleTimer::restart() {
    std::lock_guard<std::mutex> lock(mLock);
    mStopped = false;
}

void IdleTimer::run() {
    std::unique_lock<std::mutex> lock(mLock);
    while (!mStopped) {
        if (!mArmed) {
            mChanged.wait(lock);
            continue;
        }
        if (mChanged.wait_until(lock, mDue) == std::cv_status::no_timeout) continue;
        // An arm() can move mDue while the timed-out wait is getting the lock back.
        if (mStopped || !mArmed || std::chrono::steady_clock::now() < mDue) continue;
        mArmed = false;
        lock.unlock();
        mTask();
        lock.lock();
    }
}
