// Clocks in nanoseconds. Tests may drive these clocks by hand (vexhost/TestHooks.h).
#pragma once
#include <cstdint>

// Signed, so the difference of two times may be negative. The range is about 292 years either way.
typedef int64_t nsecs_t;

enum {
    SYSTEM_TIME_REALTIME = 0,
    SYSTEM_TIME_MONOTONIC = 1,
    SYSTEM_TIME_PROCESS = 2,
    SYSTEM_TIME_THREAD = 3,
    SYSTEM_TIME_BOOTTIME = 4,
};

nsecs_t systemTime(int clock = SYSTEM_TIME_MONOTONIC);

static inline nsecs_t seconds_to_nanoseconds(nsecs_t secs) {
    // The 64-bit operand makes the product 64-bit. Nothing checks for overflow, which starts near
    // 9.2 billion seconds.
    return secs * 1000000000;
}
static inline nsecs_t milliseconds_to_nanoseconds(nsecs_t ms) {
    return ms * 1000000;
}
static inline nsecs_t microseconds_to_nanoseconds(nsecs_t us) {
    return us * 1000;
}
static inline nsecs_t nanoseconds_to_milliseconds(nsecs_t ns) {
    // Division truncates toward zero: 1999999 ns gives 1 ms and -1999999 ns gives -1 ms, so a
    // round trip through milliseconds loses the remainder.
    return ns / 1000000;
}
static inline nsecs_t nanoseconds_to_microseconds(nsecs_t ns) {
    return ns / 1000;
}
static inline nsecs_t s2ns(nsecs_t v) {
    return seconds_to_nanoseconds(v);
}
static inline nsecs_t ms2ns(nsecs_t v) {
    return milliseconds_to_nanoseconds(v);
}
static inline nsecs_t us2ns(nsecs_t v) {
    return microseconds_to_nanoseconds(v);
}
static inline nsecs_t ns2ms(nsecs_t v) {
    return nanoseconds_to_milliseconds(v);
}
static inline nsecs_t ns2us(nsecs_t v) {
    return nanoseconds_to_microseconds(v);
}
