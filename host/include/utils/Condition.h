// Condition variable on CLOCK_MONOTONIC, used with android::Mutex; any thread.
#pragma once
#include <pthread.h>

#include "utils/Errors.h"
#include "utils/Mutex.h"
#include "utils/Timers.h"

namespace android {

class Condition {
  public:
    enum { PRIVATE = 0, SHARED = 1 };
    enum WakeUpType { WAKE_UP_ONE = 0, WAKE_UP_ALL = 1 };

    Condition();
    explicit Condition(int type);
    ~Condition();

    status_t wait(Mutex& mutex);
    // Waits at most reltime nanoseconds; TIMED_OUT when the time passed without a signal.
    status_t waitRelative(Mutex& mutex, nsecs_t reltime);
    void signal();
    void signal(WakeUpType type) { type == WAKE_UP_ONE ? signal() : broadcast(); }
    void broadcast();

  private:
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;
    pthread_cond_t mCond;
};

}  // namespace android
