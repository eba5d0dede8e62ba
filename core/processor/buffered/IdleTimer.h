// Runs a task once a quiet time has passed since the last arm(), on a thread of its own that starts
// with the first arm(); an arm() before the time is up moves it on. The thread never calls Java and
// holds nothing that keeps the process from exiting. Thread: any; stop() must not be called from the
// task, nor while holding a lock that the task takes.
#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class IdleTimer {
  public:
    explicit IdleTimer(std::function<void()> task);
    /// Stops the timer (see stop()).
    ~IdleTimer();

    /// Runs the task quiet from now, unless armed again before then. Ignored after stop().
    void arm(std::chrono::milliseconds quiet);
    /// Cancels a pending run, waits for a run in progress and ends the thread. arm() may start it again
    /// after restart().
    void stop();
    /// Lets arm() start the timer again after stop().
    void restart();

  private:
    void run();

    std::function<void()> mTask;
    std::mutex mLock;
    std::condition_variable mChanged;
    std::chrono::steady_clock::time_point mDue;
    bool mArmed = false;
    bool mStopped = false;
    std::thread mThread;
};
