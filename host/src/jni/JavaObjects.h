// The native side of the host's Java classes: each Java object keeps its native object's address in a
// long field. These helpers find the classes and read the fields safely for objects of any class.
// Any thread with a JNI environment.
#pragma once
#include <jni.h>

#include <cstdint>

namespace vexhost {

/// A Java class of the host, looked up once and kept as a global reference; null (no exception left
/// pending) when it cannot be found.
jclass hostClass(JNIEnv* env, const char* className);

/// The value of the long field of obj when obj is a non-null instance of className; 0 otherwise (also
/// for a missing field). No exception is left pending.
int64_t nativeField(JNIEnv* env, jobject obj, const char* className, const char* fieldName);

template <class T>
T* nativeObject(JNIEnv* env, jobject obj, const char* className, const char* fieldName) {
    return reinterpret_cast<T*>(static_cast<intptr_t>(nativeField(env, obj, className, fieldName)));
}

inline jlong toJava(const void* object) {
    return static_cast<jlong>(reinterpret_cast<intptr_t>(object));
}
template <class T>
T* fromJava(jlong handle) {
    return reinterpret_cast<T*>(static_cast<intptr_t>(handle));
}

/// Throws an exception of className with message (helpers for the host's own natives).
void throwJava(JNIEnv* env, const char* className, const char* message);

// Class and field names shared by the bridges and the natives.
constexpr const char* kSurfaceTextureClass = "android/graphics/SurfaceTexture";
constexpr const char* kSurfaceClass = "android/view/Surface";
constexpr const char* kBitmapClass = "android/graphics/Bitmap";
constexpr const char* kAssetManagerClass = "android/content/res/AssetManager";
constexpr const char* kNativeObjectField = "mNativeObject";

}  // namespace vexhost
