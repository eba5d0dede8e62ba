// Natives of com/vexlo/android/veximaging/VexEffectThumbnailProcessor: effect thumbnails drawn into the
// caller's current GL context. The thumbnail processor itself is not part of the engine yet: setup
// makes none (it throws "Out of memory", as for any failed creation), so every other native finds no
// native object and logs its error. Any Java thread; draws run in the caller's GL context.
#include <android_runtime/AndroidRuntime.h>
#include <jni.h>

#include <log/log.h>
#include <nativehelper/JNIHelp.h>

#include "JavaClassState.h"
#include "NativeMethod.h"

namespace {

constexpr const char* kClassName = "com/vexlo/android/veximaging/VexEffectThumbnailProcessor";

// The processor a Java object owns; opaque until the thumbnail processor exists.
struct ThumbnailProcessor;

JavaClassState& classState() {
    static JavaClassState state;
    return state;
}
// Made when the library loads.
JavaClassState& gClassStateAtLoad = classState();

ThumbnailProcessor* getProcessor(JNIEnv* env, jobject thiz) {
    return classState().get<ThumbnailProcessor>(env, thiz);
}

// True when thiz has a processor; otherwise logs "<name>, processor is null".
bool hasProcessor(JNIEnv* env, jobject thiz, const char* name) {
    if (getProcessor(env, thiz) != nullptr) return true;
    ALOGE("%s, processor is null", name);
    return false;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectThumbnailProcessor_native_init(JNIEnv* env, jclass) {
    jclass clazz = env->FindClass(kClassName);
    if (clazz == nullptr) {
        jniThrowExceptionFmt(env, "java/lang/RuntimeException", "Can't find %s", kClassName);
        return;
    }
    const jfieldID context = env->GetFieldID(clazz, kNativeContextField, "J");
    classState().context.store(context);
    if (context == nullptr) {
        jniThrowExceptionFmt(env, "java/lang/RuntimeException", "Can't find %s.mNativeContext", kClassName);
    }
    env->DeleteLocalRef(clazz);
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectThumbnailProcessor_draw(JNIEnv* env, jobject thiz,
                                                                                     jfloatArray, jfloatArray,
                                                                                     jfloatArray, jfloat) {
    hasProcessor(env, thiz, "draw");
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectThumbnailProcessor_initexternaleffect(JNIEnv* env,
                                                                                                   jobject thiz, jint,
                                                                                                   jstring, jstring) {
    hasProcessor(env, thiz, "initexternaleffect");
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectThumbnailProcessor_initialize(JNIEnv* env, jobject thiz,
                                                                                           jint) {
    hasProcessor(env, thiz, "initialize");
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectThumbnailProcessor_release(JNIEnv* env, jobject thiz) {
    ThumbnailProcessor* processor;
    {
        android::Mutex::Autolock l(classState().lock);
        processor = classState().exchange_l<ThumbnailProcessor>(env, thiz, nullptr);
    }
    if (processor == nullptr) ALOGE("%s, processor is null", "release");
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectThumbnailProcessor_seteffect(JNIEnv* env, jobject thiz,
                                                                                          jint) {
    hasProcessor(env, thiz, "seteffect");
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectThumbnailProcessor_setEffect_parameter(JNIEnv* env,
                                                                                                    jobject thiz, jint,
                                                                                                    jbyteArray data) {
    if (hasProcessor(env, thiz, "setEffect_parameter") && data != nullptr) env->DeleteLocalRef(data);
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectThumbnailProcessor_setpreviewdata(JNIEnv* env,
                                                                                               jobject thiz, jint, jint,
                                                                                               jbyteArray) {
    hasProcessor(env, thiz, "setpreviewdata");
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectThumbnailProcessor_setsurfacetexture(JNIEnv* env,
                                                                                                  jobject thiz, jobject,
                                                                                                  jint, jint) {
    hasProcessor(env, thiz, "setsurfacetexture");
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectThumbnailProcessor_native_setup(JNIEnv* env, jobject,
                                                                                             jobject) {
    // No thumbnail processor can be made in this build.
    jniThrowException(env, "java/lang/RuntimeException", "Out of memory");
}

}  // extern "C"

namespace {

const JNINativeMethod kMethods[] = {
    nativeMethod("native_init", "()V", com_vexlo_android_veximaging_VexEffectThumbnailProcessor_native_init),
    nativeMethod("native_draw", "([F[F[FF)V", com_vexlo_android_veximaging_VexEffectThumbnailProcessor_draw),
    nativeMethod("native_initExternalEffect", "(ILjava/lang/String;Ljava/lang/String;)V",
                 com_vexlo_android_veximaging_VexEffectThumbnailProcessor_initexternaleffect),
    nativeMethod("native_initialize", "(I)V", com_vexlo_android_veximaging_VexEffectThumbnailProcessor_initialize),
    nativeMethod("native_release", "()V", com_vexlo_android_veximaging_VexEffectThumbnailProcessor_release),
    nativeMethod("native_setEffect", "(I)V", com_vexlo_android_veximaging_VexEffectThumbnailProcessor_seteffect),
    nativeMethod("native_setEffect_parameter", "(I[B)V",
                 com_vexlo_android_veximaging_VexEffectThumbnailProcessor_setEffect_parameter),
    nativeMethod("native_setPreviewData", "(II[B)V",
                 com_vexlo_android_veximaging_VexEffectThumbnailProcessor_setpreviewdata),
    nativeMethod("native_setSurfaceTexture", "(Ljava/lang/Object;II)V",
                 com_vexlo_android_veximaging_VexEffectThumbnailProcessor_setsurfacetexture),
    nativeMethod("native_setup", "(Ljava/lang/Object;)V",
                 com_vexlo_android_veximaging_VexEffectThumbnailProcessor_native_setup),
};

}  // namespace

__attribute__((visibility("default"))) int register_com_vexlo_android_VexImaging_VexEffectThumbnailProcessor(
    JNIEnv* env) {
    ALOGD("%s", __func__);
    return android::AndroidRuntime::registerNativeMethods(env, kClassName, kMethods,
                                                          sizeof(kMethods) / sizeof(kMethods[0]));
}
