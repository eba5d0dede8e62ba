// What native code reaches behind a Java android.view.Surface. Any thread with a JNI environment.
#pragma once
#include <jni.h>

#include <gui/Surface.h>
#include <system/window.h>
#include <utils/StrongPointer.h>

namespace android {

/// True when obj is a non-null android.view.Surface.
bool android_view_Surface_isInstanceOf(JNIEnv* env, jobject obj);
/// The window behind a Java Surface; null for a null object, an object of another class or a released
/// Surface.
sp<ANativeWindow> android_view_Surface_getNativeWindow(JNIEnv* env, jobject surfaceObj);
/// The same window as an android::Surface; null in the same cases.
sp<Surface> android_view_Surface_getSurface(JNIEnv* env, jobject surfaceObj);

}  // namespace android
