#define LOG_TAG "VEXIMAGING"
#include "platform/text/TimeProfile.h"

#include <log/log.h>
#include <utils/SystemClock.h>

namespace {
// Up to this many microseconds the exit line shows fractions of a millisecond.
constexpr int kFractionalLimitUs = 5000;
constexpr int64_t kNsPerUs = 1000;
constexpr int kUsPerMs = 1000;
}  // namespace

TimeProfile::TimeProfile(const char* name, bool logEntry) : mStartUs(utime()), mName(name) {
    if (logEntry && mName) ALOGD("[%s]: Entry", mName);
}

TimeProfile::~TimeProfile() {
    if (!mName) return;
    const int elapsed = (*this)();
    if (elapsed <= kFractionalLimitUs) {
        ALOGD("[%s]: Exit (%0.3fms)", mName, static_cast<float>(elapsed) / kUsPerMs);
    } else {
        ALOGD("[%s]: Exit (%ldms)", mName, static_cast<long>(elapsed / kUsPerMs));
    }
}

int TimeProfile::operator()() const {
    return static_cast<int>(utime() - mStartUs);
}

int64_t TimeProfile::utime() {
    return android::elapsedRealtimeNano() / kNsPerUs;
}
