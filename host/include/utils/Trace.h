// Trace macros for the tag that the including file defines as ATRACE_TAG before the include.
#pragma once
#include <cutils/trace.h>

#ifndef ATRACE_TAG
#define ATRACE_TAG ATRACE_TAG_NEVER
#endif

#define ATRACE_ENABLED() atrace_is_tag_enabled(ATRACE_TAG)
#define ATRACE_BEGIN(name) atrace_begin(ATRACE_TAG, name)
#define ATRACE_END() atrace_end(ATRACE_TAG)
#define ATRACE_NAME(name) ::android::ScopedTrace PASTE_TRACE(___tracer, __LINE__)(ATRACE_TAG, name)
#define ATRACE_CALL() ATRACE_NAME(__FUNCTION__)
#define PASTE_TRACE(a, b) PASTE_TRACE2(a, b)
#define PASTE_TRACE2(a, b) a##b

namespace android {
class ScopedTrace {
  public:
    ScopedTrace(uint64_t tag, const char* name) : mTag(tag) { atrace_begin(mTag, name); }
    ~ScopedTrace() { atrace_end(mTag); }

  private:
    uint64_t mTag;
};
}  // namespace android
