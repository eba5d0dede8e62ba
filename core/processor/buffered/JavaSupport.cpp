/*
 * Wraps JNI calls so that a failed lookup or call comes back as null or false with the Java
 * exception left pending. Local references are dropped as soon as they have served, since they
 * would otherwise last until the native method returns to Java. newDirectBuffer() fills its buffer
 * first and then sets it up through nativeOrder() and callAndDrop().
 */
#include "processor/buffered/JavaSupport.h"

#include <cstring>

namespace javaio {

void throwException(JNIEnv* env, const char* className, const char* message) {
    // FindClass and ThrowNew must not be called while an exception is pending.
    if (env->ExceptionCheck()) return;
    jclass type = env->FindClass(className);
    if (type == nullptr) return;  // NoClassDefFoundError pending
    env->ThrowNew(type, message);
    env->DeleteLocalRef(type);
}

Utf8::Utf8(JNIEnv* env, jstring text)
    : mEnv(env), mText(text), mChars(text != nullptr ? env->GetStringUTFChars(text, nullptr) : nullptr) {}

Utf8::~Utf8() {
    if (mChars != nullptr) mEnv->ReleaseStringUTFChars(mText, mChars);
}

namespace {

// Calls an object method that returns an object and drops the returned reference; false when it threw.
bool callAndDrop(JNIEnv* env, jobject target, const char* className, const char* name, const char* signature,
                 jvalue argument) {
    jclass type = env->FindClass(className);
    if (type == nullptr) return false;
    jmethodID method = env->GetMethodID(type, name, signature);
    env->DeleteLocalRef(type);
    if (method == nullptr) return false;
    jobject returned = env->CallObjectMethodA(target, method, &argument);
    if (env->ExceptionCheck()) return false;
    env->DeleteLocalRef(returned);
    return true;
}

jobject nativeOrder(JNIEnv* env) {
    jclass type = env->FindClass("java/nio/ByteOrder");
    if (type == nullptr) return nullptr;
    jmethodID method = env->GetStaticMethodID(type, "nativeOrder", "()Ljava/nio/ByteOrder;");
    jobject order = method != nullptr ? env->CallStaticObjectMethod(type, method) : nullptr;
    // Deleting a local reference is allowed with an exception pending, so this can come before the
    // check.
    env->DeleteLocalRef(type);
    return env->ExceptionCheck() ? nullptr : order;
}

}  // namespace

jobject newDirectBuffer(JNIEnv* env, const uint8_t* bytes, int32_t size) {
    if (size < 0) return nullptr;
    jclass type = env->FindClass("java/nio/ByteBuffer");
    if (type == nullptr) return nullptr;
    jmethodID allocate = env->GetStaticMethodID(type, "allocateDirect", "(I)Ljava/nio/ByteBuffer;");
    jobject buffer =
        allocate != nullptr ? env->CallStaticObjectMethod(type, allocate, static_cast<jint>(size)) : nullptr;
    env->DeleteLocalRef(type);
    if (buffer == nullptr || env->ExceptionCheck()) return nullptr;
    void* storage = env->GetDirectBufferAddress(buffer);
    // An empty buffer may have no address, so null counts as a failure only when there are bytes
    // to copy.
    if (storage == nullptr && size > 0) {
        env->DeleteLocalRef(buffer);
        return nullptr;
    }
    if (size > 0) memcpy(storage, bytes, static_cast<size_t>(size));

    jvalue argument;
    // A new ByteBuffer is big-endian whatever the device, so multi-byte reads in Java would come
    // out swapped on a little-endian one without this call.
    argument.l = nativeOrder(env);
    bool ok = argument.l != nullptr && callAndDrop(env, buffer, "java/nio/ByteBuffer", "order",
                                                   "(Ljava/nio/ByteOrder;)Ljava/nio/ByteBuffer;", argument);
    if (argument.l != nullptr) env->DeleteLocalRef(argument.l);
    argument.i = 0;
    // The signature returns Buffer, as java.nio.Buffer declares position(int); GetMethodID also
    // finds inherited methods.
    ok = ok && callAndDrop(env, buffer, "java/nio/ByteBuffer", "position", "(I)Ljava/nio/Buffer;", argument);
    if (!ok) {
        env->DeleteLocalRef(buffer);
        return nullptr;
    }
    return buffer;
}

}  // namespace javaio
