/*
 * Paces a render thread: reset() stamps the start of a pass, wait() lets plan() work out the sleep
 * left from there, and overrunAfter() measures how far the wake-up went past the interval. That
 * overrun survives the next reset() and shortens the following wait. Other threads cut a sleep
 * short through request() and signal() under the same mLock.
 */
#include "processor/loop/RenderWaiter.h"

#include <time.h>

#include <algorithm>

#include <utils/SystemClock.h>

namespace {

constexpr int64_t kNsPerMs = 1000000;
constexpr long kShortestSleepMs = 2;  // shorter sleeps are not worth a timed wait

}  // namespace

RenderWaiter::Plan RenderWaiter::plan(long interval, long overrun, bool requested, int64_t elapsed, long maxMs) {
    Plan result{interval, false, 0};
    // An interval of 66 after an overrun of 5 becomes 61; it never drops below 1.
    if (overrun >= 1) result.interval = std::max(interval - overrun, 1L);
    if (requested) return result;
    // Differences are taken in 32 bits, as the pass lengths are.
    const long e = std::max(static_cast<int32_t>(elapsed + 1), 0);
    if (e >= maxMs || result.interval <= e) return result;
    // With interval 66 and 10 ms elapsed, e is 11 and the sleep 55, ending at 65 ms. A remainder
    // of 1 ms is not slept, but the overrun is still measured.
    const long w = std::min(std::max(result.interval - e, 0L), std::max(maxMs - e, 0L));
    result.measure = true;
    result.sleepMs = w >= kShortestSleepMs ? w : 0;
    return result;
}

long RenderWaiter::overrunAfter(long interval, int64_t elapsedAfter) {
    // Waking at 70 ms with interval 66 leaves 4; waking at 66 or earlier leaves 0.
    const long e2 = std::max(static_cast<int32_t>(elapsedAfter), 0);
    return e2 > interval ? std::max(e2 - interval, 1L) : 0;
}

RenderWaiter::RenderWaiter(long intervalMs) : mStart(android::uptimeMillis()), mInterval(intervalMs) {
    pthread_mutex_init(&mLock, nullptr);
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&mCondition, &attributes);
    pthread_condattr_destroy(&attributes);
}

RenderWaiter::~RenderWaiter() {
    reset(66);
    pthread_cond_destroy(&mCondition);
    pthread_mutex_destroy(&mLock);
}

void RenderWaiter::reset(long intervalMs) {
    pthread_mutex_lock(&mLock);
    mRequested = false;
    mExtra = false;
    mStart = android::uptimeMillis();
    mInterval = intervalMs;
    pthread_cond_signal(&mCondition);
    pthread_mutex_unlock(&mLock);
}

void RenderWaiter::wait(long maxMs) {
    pthread_mutex_lock(&mLock);
    const Plan next = plan(mInterval, mOverrun, mRequested, android::uptimeMillis() - mStart, maxMs);
    mInterval = next.interval;
    // The overrun is charged once: the shortened interval stays for further waits of this pass,
    // until reset() replaces it.
    mOverrun = 0;
    if (next.measure) {
        if (next.sleepMs > 0) {
            // One timed wait: a signal ends it early and there is no second wait after a wake-up.
            timespec deadline;
            clock_gettime(CLOCK_MONOTONIC, &deadline);
            const int64_t ns = deadline.tv_nsec + static_cast<int64_t>(next.sleepMs) * kNsPerMs;
            deadline.tv_sec += ns / 1000000000;
            deadline.tv_nsec = ns % 1000000000;
            pthread_cond_timedwait(&mCondition, &mLock, &deadline);
        }
        mOverrun = overrunAfter(mInterval, android::uptimeMillis() - mStart);
    }
    pthread_mutex_unlock(&mLock);
}

void RenderWaiter::request(bool extra) {
    pthread_mutex_lock(&mLock);
    mRequested = true;
    // request(false) leaves an earlier extra mark standing; only reset() clears it.
    if (extra) mExtra = true;
    pthread_cond_signal(&mCondition);
    pthread_mutex_unlock(&mLock);
}

void RenderWaiter::signal() {
    pthread_mutex_lock(&mLock);
    pthread_cond_signal(&mCondition);
    pthread_mutex_unlock(&mLock);
}

bool RenderWaiter::extra() {
    pthread_mutex_lock(&mLock);
    const bool value = mExtra;
    pthread_mutex_unlock(&mLock);
    return value;
}
