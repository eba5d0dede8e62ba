// android.graphics.SurfaceTexture and android.view.Surface: a buffer queue whose consumer latches into
// a GL texture, and the producer windows over it.
#define LOG_TAG "vexhost"
#include <android_runtime/android_graphics_SurfaceTexture.h>
#include <android_runtime/android_view_Surface.h>

#include <GLES2/gl2ext.h>
#include <jni.h>

#include <android/native_window.h>
#include <gui/BufferQueue.h>
#include <log/log.h>

#include "JavaObjects.h"

namespace {

using android::sp;

// What a Java SurfaceTexture owns. Any thread.
struct NativeSurfaceTexture {
    // The two ends of one buffer queue: this one latches frames into the GL texture, the producer
    // is what Surfaces draw into.
    sp<android::GLConsumer> consumer;
    sp<android::IGraphicBufferProducer> producer;
};

// The token under which a Java Surface holds its strong reference.
const char kSurfaceOwner = 0;

// Null when thiz is null, is not a SurfaceTexture or holds 0 in its field. The pointer is
// borrowed: the Java object's handle still owns the structure.
NativeSurfaceTexture* surfaceTextureOf(JNIEnv* env, jobject thiz) {
    return vexhost::nativeObject<NativeSurfaceTexture>(env, thiz, vexhost::kSurfaceTextureClass,
                                                       vexhost::kNativeObjectField);
}

// Borrowed as well, without a new reference. The callers below wrap it in an sp at once, which
// takes one of their own; a null pointer gives a null sp.
android::Surface* surfaceOf(JNIEnv* env, jobject surface) {
    return vexhost::nativeObject<android::Surface>(env, surface, vexhost::kSurfaceClass, vexhost::kNativeObjectField);
}

}  // namespace

namespace android {

bool android_SurfaceTexture_isInstanceOf(JNIEnv* env, jobject obj) {
    jclass clazz = vexhost::hostClass(env, vexhost::kSurfaceTextureClass);
    // The null test is needed because JNI's IsInstanceOf answers true for a null object.
    return obj != nullptr && clazz != nullptr && env->IsInstanceOf(obj, clazz);
}

// Hands out a strong reference, so the consumer outlives a later nativeRelease, though it is
// abandoned by then.
sp<GLConsumer> SurfaceTexture_getSurfaceTexture(JNIEnv* env, jobject thiz) {
    NativeSurfaceTexture* texture = surfaceTextureOf(env, thiz);
    return texture != nullptr ? texture->consumer : nullptr;
}

sp<IGraphicBufferProducer> SurfaceTexture_getProducer(JNIEnv* env, jobject thiz) {
    NativeSurfaceTexture* texture = surfaceTextureOf(env, thiz);
    return texture != nullptr ? texture->producer : nullptr;
}

bool android_view_Surface_isInstanceOf(JNIEnv* env, jobject obj) {
    jclass clazz = vexhost::hostClass(env, vexhost::kSurfaceClass);
    return obj != nullptr && clazz != nullptr && env->IsInstanceOf(obj, clazz);
}

sp<ANativeWindow> android_view_Surface_getNativeWindow(JNIEnv* env, jobject surfaceObj) {
    return sp<ANativeWindow>(surfaceOf(env, surfaceObj));
}

sp<Surface> android_view_Surface_getSurface(JNIEnv* env, jobject surfaceObj) {
    return sp<Surface>(surfaceOf(env, surfaceObj));
}

}  // namespace android

namespace vexhost {

/// A new Java Surface holding a strong reference to surface (null for a null surface).
jobject newJavaSurface(JNIEnv* env, const sp<android::Surface>& surface) {
    if (surface == nullptr) return nullptr;
    jclass clazz = hostClass(env, kSurfaceClass);
    if (clazz == nullptr) return nullptr;
    jmethodID constructor = env->GetMethodID(clazz, "<init>", "(J)V");
    if (constructor == nullptr) return nullptr;
    // Taken before the Java object exists, so that the object never carries an address without a
    // reference behind it. If construction fails, the reference is given back below.
    surface->incStrong(&kSurfaceOwner);
    jobject object = env->NewObject(clazz, constructor, toJava(surface.get()));
    if (object == nullptr) surface->decStrong(&kSurfaceOwner);
    return object;
}

}  // namespace vexhost

extern "C" {

// Builds the queue and returns the structure's address as the handle. Java owns it from here until
// it passes the handle to nativeRelease.
JNIEXPORT jlong JNICALL Java_android_graphics_SurfaceTexture_nativeCreate(JNIEnv*, jclass, jint texName) {
    NativeSurfaceTexture* texture = new NativeSurfaceTexture();
    sp<android::IGraphicBufferConsumer> consumer;
    android::BufferQueue::createBufferQueue(&texture->producer, &consumer);
    texture->consumer =
        new android::GLConsumer(consumer, static_cast<uint32_t>(texName), GL_TEXTURE_EXTERNAL_OES, true, false);
    return vexhost::toJava(texture);
}

JNIEXPORT jint JNICALL Java_android_graphics_SurfaceTexture_nativeSetDefaultBufferSize(JNIEnv*, jclass, jlong handle,
                                                                                       jint width, jint height) {
    // The handle is used unchecked here and in the natives below, so it must be nonzero and not
    // yet released.
    NativeSurfaceTexture* texture = vexhost::fromJava<NativeSurfaceTexture>(handle);
    return texture->consumer->setDefaultBufferSize(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
}

JNIEXPORT void JNICALL Java_android_graphics_SurfaceTexture_nativeRelease(JNIEnv*, jclass, jlong handle) {
    NativeSurfaceTexture* texture = vexhost::fromJava<NativeSurfaceTexture>(handle);
    // Producers and holders of the consumer see the queue gone from here on.
    texture->consumer->abandon();
    // Drops only this structure's references to the two ends; copies handed out earlier stay valid
    // objects. The handle is dead afterwards.
    delete texture;
}

JNIEXPORT jlong JNICALL Java_android_view_Surface_nativeCreateFromSurfaceTexture(JNIEnv* env, jclass,
                                                                                 jobject surfaceTexture) {
    sp<android::IGraphicBufferProducer> producer = android::SurfaceTexture_getProducer(env, surfaceTexture);
    // 0 tells Java that no Surface was made, because the argument gave no producer.
    if (producer == nullptr) return 0;
    sp<android::Surface> surface = new android::Surface(producer, true);
    // The local sp drops its own reference on return. This extra one keeps the Surface alive for
    // Java, so the count goes 1, 2 and back to 1.
    surface->incStrong(&kSurfaceOwner);
    return vexhost::toJava(surface.get());
}

// Balances the incStrong of nativeCreateFromSurfaceTexture or newJavaSurface, under the same
// token. The Surface is destroyed here only if nobody else, such as a caller of
// android_view_Surface_getSurface, still holds it.
JNIEXPORT void JNICALL Java_android_view_Surface_nativeRelease(JNIEnv*, jclass, jlong handle) {
    vexhost::fromJava<android::Surface>(handle)->decStrong(&kSurfaceOwner);
}

// A Surface is an ANativeWindow, so the NDK call works on it directly; a negative result is an
// error code.
JNIEXPORT jint JNICALL Java_android_view_Surface_nativeWidth(JNIEnv*, jclass, jlong handle) {
    return ANativeWindow_getWidth(vexhost::fromJava<android::Surface>(handle));
}

JNIEXPORT jint JNICALL Java_android_view_Surface_nativeHeight(JNIEnv*, jclass, jlong handle) {
    return ANativeWindow_getHeight(vexhost::fromJava<android::Surface>(handle));
}

}  // extern "C"
