// A scoped timer: logs at debug priority how long the block it lives in took. Thread: the one that made it.
#pragma once

#include <cstdint>

class TimeProfile {
  public:
    /// name must outlive the timer (it is not copied); null makes the timer silent. logEntry logs
    /// "[name]: Entry" at once.
    TimeProfile(const char* name, bool logEntry);
    /// Logs "[name]: Exit (4.999ms)" up to 5000 us, "[name]: Exit (12ms)" (whole milliseconds) above.
    ~TimeProfile();

    /// Microseconds since construction.
    int operator()() const;
    /// The elapsed-realtime clock in microseconds (for deadlines).
    static int64_t utime();

  private:
    TimeProfile(const TimeProfile&) = delete;
    TimeProfile& operator=(const TimeProfile&) = delete;

    const int64_t mStartUs;
    const char* const mName;
};
