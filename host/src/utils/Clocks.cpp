/*
 * Serves each clock id through one reader, which returns either the kernel's clock in nanoseconds
 * or a single hand-driven value. While the manual switch is on, all ids read that same value, and
 * it moves only through advanceClock or another setManualClock. The millisecond helpers divide by
 * 1000000, so they follow it too.
 */
#include <time.h>

#include <atomic>

#include "utils/SystemClock.h"
#include "utils/Timers.h"
#include "vexhost/TestHooks.h"

namespace {
std::atomic<bool> gManual{false};
std::atomic<int64_t> gManualNs{0};

int64_t readClock(clockid_t id) {
    if (gManual.load(std::memory_order_acquire)) return gManualNs.load(std::memory_order_acquire);
    struct timespec ts;
    clock_gettime(id, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}
}  // namespace

nsecs_t systemTime(int clock) {
    switch (clock) {
        case SYSTEM_TIME_REALTIME:
            return readClock(CLOCK_REALTIME);
        case SYSTEM_TIME_PROCESS:
            return readClock(CLOCK_PROCESS_CPUTIME_ID);
        case SYSTEM_TIME_THREAD:
            return readClock(CLOCK_THREAD_CPUTIME_ID);
        case SYSTEM_TIME_BOOTTIME:
            return readClock(CLOCK_BOOTTIME);
        default:
            return readClock(CLOCK_MONOTONIC);
    }
}

namespace android {
int64_t uptimeMillis() {
    return systemTime(SYSTEM_TIME_MONOTONIC) / 1000000;
}
int64_t elapsedRealtimeNano() {
    return systemTime(SYSTEM_TIME_BOOTTIME);
}
int64_t elapsedRealtime() {
    return elapsedRealtimeNano() / 1000000;
}
}  // namespace android

namespace vexhost {
void setManualClock(bool manual, int64_t startNs) {
    // Stored before the switch, so a reader whose acquire load sees the switch this call turned on
    // also sees startNs or a later value.
    gManualNs.store(startNs, std::memory_order_release);
    gManual.store(manual, std::memory_order_release);
}
void advanceClock(int64_t ns) {
    gManualNs.fetch_add(ns, std::memory_order_acq_rel);
}
}  // namespace vexhost
