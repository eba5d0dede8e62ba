// Process-wide state of a Java class with native methods: the lock that guards the reading and
// swapping of each object's "mNativeContext" field, and the field's ID (set by the class's native_init).
// Any thread; the processor behind the field is always called outside the lock.
#pragma once
#include <jni.h>

#include <atomic>
#include <cstdint>

#include <nativehelper/JNIHelp.h>
#include <utils/Mutex.h>

/// Name of the long field that holds a Java object's native processor.
constexpr const char* kNativeContextField = "mNativeContext";

struct JavaClassState {
    android::Mutex lock;
    std::atomic<jfieldID> context{nullptr};

    /// native_init: finds className and its long field "mNativeContext", whose ID get, install and
    /// exchange_l use. Throws "Can't find <className>" (null returned) or "Can't find
    /// <className>.mNativeContext" (the ID stays null). Returns the class as a local reference for the
    /// caller to delete.
    jclass findContext(JNIEnv* env, const char* className) {
        jclass clazz = env->FindClass(className);
        if (clazz == nullptr) {
            jniThrowExceptionFmt(env, "java/lang/RuntimeException", "Can't find %s", className);
            return nullptr;
        }
        const jfieldID field = env->GetFieldID(clazz, kNativeContextField, "J");
        context.store(field);
        if (field == nullptr) {
            jniThrowExceptionFmt(env, "java/lang/RuntimeException", "Can't find %s.mNativeContext", className);
        }
        return clazz;
    }

    /// The native object of thiz; null when there is none (field 0, or native_init never found the
    /// field).
    template <class T>
    T* get(JNIEnv* env, jobject thiz) {
        android::Mutex::Autolock l(lock);
        return read<T>(env, thiz);
    }

    /// native_setup of a class whose processor needs nothing else: stores processor (made by the caller)
    /// in thiz and returns the object it replaces, for the caller to release outside the lock. A null
    /// processor throws "Out of memory"; a class whose native_init found no field throws "Can't find
    /// <className>.mNativeContext" and deletes the processor. Both return null and change nothing.
    template <class T>
    T* install(JNIEnv* env, jobject thiz, T* processor, const char* className) {
        if (processor == nullptr) {
            jniThrowException(env, "java/lang/RuntimeException", "Out of memory");
            return nullptr;
        }
        if (context.load() == nullptr) {
            delete processor;
            jniThrowExceptionFmt(env, "java/lang/RuntimeException", "Can't find %s.mNativeContext", className);
            return nullptr;
        }
        android::Mutex::Autolock l(lock);
        return exchange_l(env, thiz, processor);
    }

    /// Stores next and returns the previous object. The caller holds lock.
    template <class T>
    T* exchange_l(JNIEnv* env, jobject thiz, T* next) {
        T* previous = read<T>(env, thiz);
        const jfieldID field = context.load();
        if (field != nullptr) env->SetLongField(thiz, field, toField(next));
        return previous;
    }

  private:
    template <class T>
    T* read(JNIEnv* env, jobject thiz) {
        const jfieldID field = context.load();
        if (field == nullptr || thiz == nullptr) return nullptr;
        // The address is stored zero-extended to 64 bits.
        return reinterpret_cast<T*>(static_cast<uintptr_t>(env->GetLongField(thiz, field)));
    }
    static jlong toField(const void* object) {
        return static_cast<jlong>(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object)));
    }
};

/// Releases and deletes a processor taken out of its Java object; null is ignored.
template <class T>
void releaseAndDelete(T* processor) {
    if (processor == nullptr) return;
    processor->release();
    delete processor;
}
