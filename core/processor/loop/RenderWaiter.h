// The frame pacer of every render thread: a pass calls reset() when it begins and wait() at its pacing
// points; a wait ends 1 ms before its bound, an oversleep is taken from the next wait's interval, and a
// signal (requestRender, stop, a feeder) ends a wait in progress at once. Times are milliseconds of
// android::uptimeMillis().
// Thread: any; every member is read and written under the pacer's own lock.
#pragma once
#include <pthread.h>

#include <cstdint>

#include <utils/RefBase.h>

class RenderWaiter : public virtual android::RefBase {
  public:
    /// Bound of a wait that only the interval limits.
    static constexpr long kNoBound = 2147483647;

    /// The arithmetic of one wait, apart from the sleeping itself (pure: tests drive it with numbers).
    struct Plan {
        long interval;  // interval after the previous overrun was taken from it
        bool measure;   // false: return at once (requested, or the bound has passed); no overrun is recorded
        long sleepMs;   // with measure: how long to sleep first (0: too short to sleep)
    };
    /// Steps 2 to 6 of a wait: elapsed is now - start in milliseconds.
    static Plan plan(long interval, long overrun, bool requested, int64_t elapsed, long maxMs);
    /// Step 8: the overrun a wait leaves after waking elapsedAfter ms into the pass (0: none).
    static long overrunAfter(long interval, int64_t elapsedAfter);

    explicit RenderWaiter(long intervalMs);
    ~RenderWaiter() override;

    /// Begins a pass: requested and extra cleared, start := now, interval := intervalMs; wakes a waiter.
    /// The overrun is kept.
    void reset(long intervalMs);
    /// Sleeps until 1 ms before the interval (or maxMs) has elapsed since the last reset, unless the pass
    /// was marked requested; see plan().
    void wait(long maxMs);
    /// Marks the pass not to be paced and wakes a wait in progress; extra also asks for the second
    /// 16 ms wait of requestRender.
    void request(bool extra);
    /// Wakes a wait in progress without marking the pass (the signal is lost when nobody waits).
    void signal();
    bool extra();

  private:
    pthread_mutex_t mLock;
    pthread_cond_t mCondition;
    bool mRequested = false;
    bool mExtra = false;
    int64_t mStart;
    long mInterval;
    long mOverrun = 0;
};
