// What native code reaches behind a Java android.graphics.SurfaceTexture: the consumer that latches
// its frames into a GL texture and the producer end that cameras fill. Any thread with a JNI
// environment.
#pragma once
#include <jni.h>

#include <gui/GLConsumer.h>
#include <gui/IGraphicBufferProducer.h>
#include <utils/StrongPointer.h>

namespace android {

/// True when obj is a non-null android.graphics.SurfaceTexture.
bool android_SurfaceTexture_isInstanceOf(JNIEnv* env, jobject obj);
/// The consumer; null for a null object, an object of another class or a released SurfaceTexture.
sp<GLConsumer> SurfaceTexture_getSurfaceTexture(JNIEnv* env, jobject thiz);
/// The producer; null in the same cases.
sp<IGraphicBufferProducer> SurfaceTexture_getProducer(JNIEnv* env, jobject thiz);

}  // namespace android
