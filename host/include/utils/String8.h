// An 8-bit string value; one thread at a time.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>
#include <sys/types.h>

#include "utils/Errors.h"

namespace android {

// Wraps a std::string that owns its bytes. Construction, assignment, append and comparison from a
// lone C string take null as empty, so those callers need no check of their own.
class String8 {
  public:
    String8() = default;
    String8(const char* s) : mString(s ? s : "") {}
    // Copies exactly len bytes, zeros included, so size() can exceed strlen(c_str()): "a\0b" with
    // len 3 has size 3 but reads as "a" through c_str().
    String8(const char* s, size_t len) : mString(s ? std::string(s, len) : std::string()) {}
    String8(const String8&) = default;
    String8(String8&&) = default;
    String8& operator=(const String8&) = default;
    String8& operator=(String8&&) = default;
    String8& operator=(const char* s) {
        mString = s ? s : "";
        return *this;
    }

    static String8 format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    static String8 formatV(const char* fmt, va_list args);

    const char* c_str() const { return mString.c_str(); }
    const char* string() const { return mString.c_str(); }
    // Lets a String8 go where a C string is expected. The pointer belongs to this object and is
    // good until the string is changed or destroyed.
    operator const char*() const { return mString.c_str(); }
    size_t size() const { return mString.size(); }
    size_t length() const { return mString.size(); }
    size_t bytes() const { return mString.size(); }
    bool isEmpty() const { return mString.empty(); }
    void clear() { mString.clear(); }

    status_t setTo(const char* s) {
        mString = s ? s : "";
        return OK;
    }
    status_t setTo(const char* s, size_t len) {
        // Unlike the one-argument form, this does not map null to empty: s must point to len
        // readable bytes.
        mString.assign(s, len);
        return OK;
    }
    status_t append(const char* s) {
        mString += s ? s : "";
        return OK;
    }
    status_t append(const String8& s) {
        mString += s.mString;
        return OK;
    }
    status_t appendFormat(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    String8& operator+=(const String8& s) {
        mString += s.mString;
        return *this;
    }
    String8& operator+=(const char* s) {
        append(s);
        return *this;
    }
    // Gives the byte index of the first match at or after start, or -1: in "abcabc", "abc" from
    // start 1 is found at 3. other must not be null.
    ssize_t find(const char* other, size_t start = 0) const {
        const size_t at = mString.find(other, start);
        return at == std::string::npos ? -1 : static_cast<ssize_t>(at);
    }

    int compare(const String8& o) const { return mString.compare(o.mString); }
    bool operator<(const String8& o) const { return mString < o.mString; }
    bool operator<=(const String8& o) const { return mString <= o.mString; }
    bool operator==(const String8& o) const { return mString == o.mString; }
    bool operator!=(const String8& o) const { return mString != o.mString; }
    bool operator>(const String8& o) const { return mString > o.mString; }
    // Matches a C string operand exactly, so the contents are compared rather than the pointers
    // that operator const char* would offer. Null equals the empty string.
    bool operator==(const char* o) const { return mString == (o ? o : ""); }
    bool operator!=(const char* o) const { return !(*this == o); }

  private:
    std::string mString;
};

}  // namespace android
