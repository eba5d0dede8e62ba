// Small JNI helpers: native registration and throwing Java exceptions. Any thread with a JNI
// environment.
#pragma once
#include <jni.h>

#ifdef __cplusplus
extern "C" {
#endif

/// Registers the natives of className. 0, or -1 when the class is missing or a method does not match
/// (the Java exception is logged and cleared).
int jniRegisterNativeMethods(JNIEnv* env, const char* className, const JNINativeMethod* gMethods, int numMethods);
/// Throws a new exception of className (e.g. "java/lang/RuntimeException") with msg (may be null). An
/// exception already pending is logged and replaced. 0, or -1 when the class cannot be found.
int jniThrowException(JNIEnv* env, const char* className, const char* msg);
/// As jniThrowException, with a printf-style message.
int jniThrowExceptionFmt(JNIEnv* env, const char* className, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
int jniThrowNullPointerException(JNIEnv* env, const char* msg);
int jniThrowRuntimeException(JNIEnv* env, const char* msg);

#ifdef __cplusplus
}
#endif
