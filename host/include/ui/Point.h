// A point of two 32-bit integer coordinates, x then y, as the platform declares it.
// Thread: a plain value.
#pragma once
#include <cstdint>

namespace android {

struct Point {
    int32_t x;
    int32_t y;
};

}  // namespace android
