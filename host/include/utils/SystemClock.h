// Uptime and elapsed-realtime clocks.
#pragma once
#include <cstdint>

namespace android {

int64_t uptimeMillis();
int64_t elapsedRealtime();
int64_t elapsedRealtimeNano();

}  // namespace android
