// Finds the host's Java classes through JNI and reads native addresses out of their long fields.
// nativeField relies on hostClass, which keeps each class it finds in a table shared by all
// threads under one lock. A missing class or field is logged and its exception cleared; a failed
// class lookup is not stored, so the next call tries again.
#define LOG_TAG "vexhost"
#include "JavaObjects.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include <log/log.h>
#include <nativehelper/JNIHelp.h>

namespace vexhost {

namespace {

std::mutex gClassesLock;
std::map<std::string, jclass>& classes() {
    // Never destroyed, so threads still running at process exit can use the table.
    static std::map<std::string, jclass>* table = new std::map<std::string, jclass>();
    return *table;
}

}  // namespace

jclass hostClass(JNIEnv* env, const char* className) {
    if (env == nullptr || className == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(gClassesLock);
    auto found = classes().find(className);
    if (found != classes().end()) return found->second;
    jclass local = env->FindClass(className);
    if (local == nullptr) {
        env->ExceptionClear();
        ALOGE("class %s not found", className);
        return nullptr;
    }
    // A local reference ends with the current native call and belongs to one thread; the table
    // needs one valid in any thread.
    jclass global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    if (global != nullptr) classes()[className] = global;
    return global;
}

int64_t nativeField(JNIEnv* env, jobject obj, const char* className, const char* fieldName) {
    if (env == nullptr || obj == nullptr) return 0;
    jclass clazz = hostClass(env, className);
    if (clazz == nullptr || !env->IsInstanceOf(obj, clazz)) return 0;
    jfieldID field = env->GetFieldID(clazz, fieldName, "J");
    if (field == nullptr) {
        env->ExceptionClear();
        ALOGE("field %s.%s not found", className, fieldName);
        return 0;
    }
    return env->GetLongField(obj, field);
}

void throwJava(JNIEnv* env, const char* className, const char* message) {
    jniThrowException(env, className, message);
}

}  // namespace vexhost
