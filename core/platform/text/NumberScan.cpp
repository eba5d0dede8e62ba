#include "platform/text/NumberScan.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace vex {

namespace {

// The blanks that the C library's number scanning skips.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Skips blanks and a '+' sign (from_chars takes '-' only); null when nothing is left to read.
const char* numberStart(const char* text) {
    if (!text) return nullptr;
    while (isBlank(*text)) ++text;
    if (*text == '+') {
        ++text;
        if (*text == '-' || *text == '+') return nullptr;
    }
    return *text ? text : nullptr;
}

template <typename T>
bool scanInteger(const char* text, T& value) {
    const char* begin = numberStart(text);
    if (!begin) return false;
    T parsed = 0;
    const std::from_chars_result r = std::from_chars(begin, begin + strlen(begin), parsed, 10);
    if (r.ec != std::errc()) return false;
    value = parsed;
    return true;
}

}  // namespace

bool scanInt(const char* text, int& value) {
    return scanInteger(text, value);
}

bool scanLongLong(const char* text, long long& value) {
    return scanInteger(text, value);
}

bool scanFloat(const char* text, float& value) {
    const char* begin = numberStart(text);
    if (!begin) return false;
    float parsed = 0.0f;
    const std::from_chars_result r = std::from_chars(begin, begin + strlen(begin), parsed, std::chars_format::general);
    if (r.ec != std::errc()) return false;
    value = parsed;
    return true;
}

}  // namespace vex
