// Supplies the JNI helpers that native libraries call to register methods, throw Java exceptions
// and reach the VM. Registration looks the class up without running its static initializer and
// then binds the method table to it. The throwing functions all end in throwNew, which first logs
// and drops an exception that is already pending, since JNI forbids most calls while one is. The
// int results are 0 for success and -1 for failure.
#define LOG_TAG "AndroidRuntime"
#include <android_runtime/AndroidRuntime.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include <log/log.h>
#include <nativehelper/JNIHelp.h>

namespace {

// The pending exception's text, for the log; clears it.
void logAndClearException(JNIEnv* env, const char* context) {
    jthrowable thrown = env->ExceptionOccurred();
    if (thrown == nullptr) return;
    // Cleared before the lookups below, which must not run with an exception pending; thrown still
    // refers to it.
    env->ExceptionClear();
    jstring description = nullptr;
    jclass throwableClass = env->FindClass("java/lang/Throwable");
    jmethodID toString = nullptr;
    if (!env->ExceptionCheck() && throwableClass != nullptr) {
        toString = env->GetMethodID(throwableClass, "toString", "()Ljava/lang/String;");
    }
    if (!env->ExceptionCheck() && toString != nullptr) {
        description = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
    }
    // toString is Java code and can throw as well. Its exception is dropped and the log line falls
    // back to the fixed text.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        description = nullptr;
    }
    const char* text = description != nullptr ? env->GetStringUTFChars(description, nullptr) : nullptr;
    ALOGE("%s: %s", context, text != nullptr ? text : "(exception without description)");
    if (text != nullptr) env->ReleaseStringUTFChars(description, text);
    // GetStringUTFChars may have left an exception of its own when it ran out of memory.
    env->ExceptionClear();
    if (description != nullptr) env->DeleteLocalRef(description);
    if (throwableClass != nullptr) env->DeleteLocalRef(throwableClass);
    env->DeleteLocalRef(thrown);
}

// Returns 0 with the new exception pending. It reaches Java only when the native method returns,
// so the caller should return soon after.
int throwNew(JNIEnv* env, const char* className, const char* msg) {
    if (env == nullptr || className == nullptr) return -1;
    if (env->ExceptionCheck()) logAndClearException(env, "discarding pending exception");
    jclass clazz = env->FindClass(className);
    if (clazz == nullptr) {
        env->ExceptionClear();
        ALOGE("cannot throw %s: class not found", className);
        return -1;
    }
    const int result = env->ThrowNew(clazz, msg) == JNI_OK ? 0 : -1;
    env->DeleteLocalRef(clazz);
    return result;
}

// The class named className (slashes), loaded but not initialized: registering the natives of one class
// from the static initializer of another (JNI_OnLoad) must not run initializers that call natives not
// yet registered. Falls back to FindClass. Null, with the exception cleared, when it cannot be found.
jclass findClassForRegistration(JNIEnv* env, const char* className) {
    // Class.forName takes the name with dots, while FindClass takes slashes: "java/lang/String"
    // becomes "java.lang.String" here.
    std::string dotted(className);
    for (char& c : dotted) {
        if (c == '/') c = '.';
    }
    // Every step is checked: a failure clears its exception and leads to FindClass.
    auto clean = [env]() {
        // True when the last call threw nothing. It stands first in each condition below so that
        // the exception is cleared even if the other tests fail.
        if (!env->ExceptionCheck()) return true;
        env->ExceptionClear();
        return false;
    };
    jclass found = nullptr;
    jclass classClass = env->FindClass("java/lang/Class");
    jclass loaderClass = clean() ? env->FindClass("java/lang/ClassLoader") : nullptr;
    jmethodID forName = nullptr;
    jmethodID systemLoader = nullptr;
    if (clean() && classClass != nullptr && loaderClass != nullptr) {
        forName = env->GetStaticMethodID(classClass, "forName",
                                         "(Ljava/lang/String;ZLjava/lang/ClassLoader;)Ljava/lang/Class;");
        if (clean())
            systemLoader = env->GetStaticMethodID(loaderClass, "getSystemClassLoader", "()Ljava/lang/ClassLoader;");
    }
    if (clean() && forName != nullptr && systemLoader != nullptr) {
        jobject loader = env->CallStaticObjectMethod(loaderClass, systemLoader);
        jstring name = clean() ? env->NewStringUTF(dotted.c_str()) : nullptr;
        if (clean() && name != nullptr) {
            // JNI_FALSE is the "initialize" argument, the reason for going through forName at all.
            // FindClass would initialize the class.
            found = static_cast<jclass>(env->CallStaticObjectMethod(classClass, forName, name, JNI_FALSE, loader));
            // After an exception the returned reference has no meaning, so it is dropped before
            // the fallback.
            if (!clean()) found = nullptr;
        }
        if (name != nullptr) env->DeleteLocalRef(name);
        if (loader != nullptr) env->DeleteLocalRef(loader);
    }
    if (classClass != nullptr) env->DeleteLocalRef(classClass);
    if (loaderClass != nullptr) env->DeleteLocalRef(loaderClass);
    if (found == nullptr) found = env->FindClass(className);
    return found;
}

}  // namespace

extern "C" {

int jniRegisterNativeMethods(JNIEnv* env, const char* className, const JNINativeMethod* gMethods, int numMethods) {
    // An empty table may be null: gMethods is only required when numMethods is not 0.
    if (env == nullptr || className == nullptr || (gMethods == nullptr && numMethods != 0) || numMethods < 0) {
        return -1;
    }
    jclass clazz = findClassForRegistration(env, className);
    if (clazz == nullptr) {
        // The exception of the failed FindClass is still pending here. Logging clears it, so the
        // caller sees just -1.
        logAndClearException(env, className);
        ALOGE("Native registration unable to find class '%s'", className);
        return -1;
    }
    const jint result = env->RegisterNatives(clazz, gMethods, numMethods);
    env->DeleteLocalRef(clazz);
    if (result != JNI_OK) {
        // RegisterNatives throws NoSuchMethodError when a name or signature matches no native
        // method; the log then carries its text.
        logAndClearException(env, className);
        ALOGE("RegisterNatives failed for '%s'", className);
        return -1;
    }
    return 0;
}

int jniThrowException(JNIEnv* env, const char* className, const char* msg) {
    return throwNew(env, className, msg);
}

int jniThrowExceptionFmt(JNIEnv* env, const char* className, const char* fmt, ...) {
    // Longer messages are cut: vsnprintf writes at most 511 characters and the terminating zero.
    char message[512];
    va_list args;
    va_start(args, fmt);
    vsnprintf(message, sizeof(message), fmt, args);
    va_end(args);
    return throwNew(env, className, message);
}

int jniThrowNullPointerException(JNIEnv* env, const char* msg) {
    return throwNew(env, "java/lang/NullPointerException", msg);
}

int jniThrowRuntimeException(JNIEnv* env, const char* msg) {
    return throwNew(env, "java/lang/RuntimeException", msg);
}

}  // extern "C"

namespace android {

int AndroidRuntime::registerNativeMethods(JNIEnv* env, const char* className, const JNINativeMethod* gMethods,
                                          int numMethods) {
    return jniRegisterNativeMethods(env, className, gMethods, numMethods);
}

JavaVM* AndroidRuntime::getJavaVM() {
    // The VM is found without linking against it: the launcher loads it globally.
    using GetVMs = jint (*)(JavaVM**, jsize, jsize*);
    // Looked up once, on the first call, and a null result is kept too. The VM's library must
    // therefore be loaded globally before anyone calls this.
    static const GetVMs getVMs = reinterpret_cast<GetVMs>(dlsym(RTLD_DEFAULT, "JNI_GetCreatedJavaVMs"));
    if (getVMs == nullptr) return nullptr;
    JavaVM* vm = nullptr;
    jsize count = 0;
    // A success with a count of 0 means that no VM has been created yet, so both values are
    // tested.
    if (getVMs(&vm, 1, &count) != JNI_OK || count < 1) return nullptr;
    return vm;
}

JNIEnv* AndroidRuntime::getJNIEnv() {
    JavaVM* vm = getJavaVM();
    if (vm == nullptr) return nullptr;
    JNIEnv* env = nullptr;
    // Fails for a thread that is not attached to the VM. The result is then null; the thread is
    // not attached here, and callers must test for it.
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) != JNI_OK) return nullptr;
    return env;
}

}  // namespace android
