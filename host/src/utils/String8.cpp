/*
 * Formats printf-style text by measuring it first, then writing into a buffer of that size plus
 * the terminating zero. A failed or empty result becomes an empty String8, so appendFormat then
 * adds nothing and still returns OK.
 */
#include <cstdio>
#include <vector>

#include "utils/String8.h"

namespace android {

String8 String8::formatV(const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) return String8();
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    vsnprintf(buf.data(), buf.size(), fmt, args);
    return String8(buf.data(), static_cast<size_t>(n));
}

String8 String8::format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    String8 s = formatV(fmt, args);
    va_end(args);
    return s;
}

status_t String8::appendFormat(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    mString += formatV(fmt, args).mString;
    va_end(args);
    return OK;
}

}  // namespace android
