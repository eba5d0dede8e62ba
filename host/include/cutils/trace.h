// Trace sections. A tag is enabled when its bit is set in the property
// "debug.atrace.tags.enableflags" (hexadecimal or decimal), read on each query.
#pragma once
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ATRACE_TAG_NEVER 0
#define ATRACE_TAG_ALWAYS (1 << 0)
#define ATRACE_TAG_GRAPHICS (1 << 1)
#define ATRACE_TAG_VIDEO (1 << 9)
#define ATRACE_TAG_CAMERA (1 << 10)

int atrace_is_tag_enabled(uint64_t tag);
void atrace_begin(uint64_t tag, const char* name);
void atrace_end(uint64_t tag);

#ifdef __cplusplus
}
#endif
