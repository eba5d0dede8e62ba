// Logging macros over the system log, tagged with LOG_TAG (null when a file defines none).
#pragma once
#include <android/log.h>

#ifndef LOG_TAG
#define LOG_TAG NULL
#endif

#define ALOG(priority, tag, ...) __android_log_print(ANDROID_##priority, tag, __VA_ARGS__)
// Drops its arguments unevaluated, so a side effect placed in them never happens.
#define ALOGV(...) ((void)0)
#define ALOGD(...) __android_log_print(ANDROID_LOG_DEBUG, LOG_TAG, __VA_ARGS__)
#define ALOGI(...) __android_log_print(ANDROID_LOG_INFO, LOG_TAG, __VA_ARGS__)
#define ALOGW(...) __android_log_print(ANDROID_LOG_WARN, LOG_TAG, __VA_ARGS__)
#define ALOGE(...) __android_log_print(ANDROID_LOG_ERROR, LOG_TAG, __VA_ARGS__)
// The message arguments are evaluated only when cond holds; both arms are void so that the
// conditional's types agree.
#define ALOGW_IF(cond, ...) ((cond) ? (void)ALOGW(__VA_ARGS__) : (void)0)
#define ALOGE_IF(cond, ...) ((cond) ? (void)ALOGE(__VA_ARGS__) : (void)0)
// Logs first, because the trap ends the process and nothing after it runs.
#define LOG_ALWAYS_FATAL(...) (__android_log_print(ANDROID_LOG_FATAL, LOG_TAG, __VA_ARGS__), __builtin_trap())
