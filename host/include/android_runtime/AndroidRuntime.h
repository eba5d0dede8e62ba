// The process's Java runtime as native code sees it: native method registration and the JNI
// environment of the calling thread. Any thread.
#pragma once
#include <jni.h>

namespace android {

class AndroidRuntime {
  public:
    /// Registers numMethods natives of the class named className ("java/lang/Object" form). 0 on
    /// success; -1 when the class is not found or a method does not match its Java declaration (the
    /// Java exception is logged and cleared).
    static int registerNativeMethods(JNIEnv* env, const char* className, const JNINativeMethod* gMethods,
                                     int numMethods);
    /// The Java VM of this process; null when none runs.
    static JavaVM* getJavaVM();
    /// The environment of the calling thread; null when no VM runs or the thread is not attached.
    static JNIEnv* getJNIEnv();

  private:
    AndroidRuntime() = delete;
};

}  // namespace android
