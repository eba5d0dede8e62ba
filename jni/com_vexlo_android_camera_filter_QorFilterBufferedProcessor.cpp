// Natives of com/vexlo/android/camera/filter/QorFilterBufferedProcessor: the offline processor. Each Java
// object owns one processor in its "mNativeContext". Any Java thread; two processing calls on one object
// must not overlap (the processor has no lock), nor may native_release overlap any other call.
#include <android_runtime/AndroidRuntime.h>
#include <jni.h>

#include <log/log.h>
#include <nativehelper/JNIHelp.h>

#include "JavaClassState.h"
#include "NativeMethod.h"
#include "ScopedUtf8.h"
#include "platform/text/TimeProfile.h"
#include <veximaging/KelFilterBufferedProcessor.h>

namespace {

constexpr const char* kClassName = "com/vexlo/android/camera/filter/QorFilterBufferedProcessor";

JavaClassState& classState() {
    static JavaClassState state;
    return state;
}
// Made when the library loads.
JavaClassState& gClassStateAtLoad = classState();

KelFilterBufferedProcessor* getProcessor(JNIEnv* env, jobject thiz) {
    return classState().get<KelFilterBufferedProcessor>(env, thiz);
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL com_vexlo_android_camera_filter_QorFilterBufferedProcessor_native_initialize(JNIEnv* env,
                                                                                                    jobject thiz) {
    ALOGD("%s", __func__);
    KelFilterBufferedProcessor* processor = getProcessor(env, thiz);
    if (processor != nullptr) processor->initialize();
}

JNIEXPORT void JNICALL com_vexlo_android_camera_filter_QorFilterBufferedProcessor_native_release(JNIEnv* env,
                                                                                                 jobject thiz) {
    ALOGD("%s", __func__);
    KelFilterBufferedProcessor* processor;
    {
        android::Mutex::Autolock l(classState().lock);
        processor = classState().exchange_l<KelFilterBufferedProcessor>(env, thiz, nullptr);
    }
    releaseAndDelete(processor);
}

JNIEXPORT void JNICALL com_vexlo_android_camera_filter_QorFilterBufferedProcessor_native_setEffect_internal(
    JNIEnv* env, jobject thiz, jint id) {
    ALOGD("%s", __func__);
    KelFilterBufferedProcessor* processor = getProcessor(env, thiz);
    if (processor != nullptr) processor->setEffect(id);
}

JNIEXPORT void JNICALL com_vexlo_android_camera_filter_QorFilterBufferedProcessor_native_setEffect(JNIEnv* env,
                                                                                                   jobject thiz,
                                                                                                   jstring name) {
    ALOGD("%s", __func__);
    KelFilterBufferedProcessor* processor = getProcessor(env, thiz);
    if (processor == nullptr) return;
    ScopedUtf8 chars(env, name);
    if (chars.failed()) return;
    processor->setEffect(chars.get());
}

JNIEXPORT void JNICALL com_vexlo_android_camera_filter_QorFilterBufferedProcessor_native_setEffect_parameter(
    JNIEnv* env, jobject thiz, jstring text) {
    ALOGD("%s", __func__);
    KelFilterBufferedProcessor* processor = getProcessor(env, thiz);
    if (processor == nullptr) return;
    ScopedUtf8 chars(env, text);
    if (chars.failed()) return;
    processor->setEffectParameter(chars.get());
}

JNIEXPORT jobject JNICALL com_vexlo_android_camera_filter_QorFilterBufferedProcessor_native_process_bitmap(
    JNIEnv* env, jobject thiz, jobject bitmap) {
    ALOGD("%s", __func__);
    KelFilterBufferedProcessor* processor = getProcessor(env, thiz);
    if (processor == nullptr) return nullptr;
    TimeProfile timer(__func__, false);
    return processor->processBitmap(env, bitmap);
}

JNIEXPORT jintArray JNICALL com_vexlo_android_camera_filter_QorFilterBufferedProcessor_native_process_buffer(
    JNIEnv* env, jobject thiz, jintArray argb, jint width, jint height) {
    ALOGD("%s", __func__);
    KelFilterBufferedProcessor* processor = getProcessor(env, thiz);
    if (processor == nullptr) return nullptr;
    TimeProfile timer(__func__, false);
    return processor->processBuffer(env, argb, width, height);
}

JNIEXPORT jbyteArray JNICALL com_vexlo_android_camera_filter_QorFilterBufferedProcessor_native_process_array(
    JNIEnv* env, jobject thiz, jbyteArray nv21, jint width, jint height, jint extra) {
    ALOGD("%s", __func__);
    KelFilterBufferedProcessor* processor = getProcessor(env, thiz);
    if (processor == nullptr) return nullptr;
    return processor->processBufferArray(env, nv21, width, height, extra);
}

JNIEXPORT void JNICALL com_vexlo_android_camera_filter_QorFilterBufferedProcessor_native_process_file(
    JNIEnv* env, jobject thiz, jstring inputPath, jstring outputPath) {
    ALOGD("%s", __func__);
    KelFilterBufferedProcessor* processor = getProcessor(env, thiz);
    if (processor == nullptr) return;
    TimeProfile timer(__func__, false);
    processor->processFile(env, inputPath, outputPath);
}

JNIEXPORT void JNICALL com_vexlo_android_camera_filter_QorFilterBufferedProcessor_native_init(JNIEnv* env, jclass) {
    ALOGD("%s", __func__);
    jclass clazz = classState().findContext(env, kClassName);
    if (clazz != nullptr) env->DeleteLocalRef(clazz);
}

JNIEXPORT void JNICALL com_vexlo_android_camera_filter_QorFilterBufferedProcessor_native_setup(JNIEnv* env,
                                                                                               jobject thiz, jobject) {
    ALOGD("%s", __func__);
    releaseAndDelete(classState().install(env, thiz, KelFilterBufferedProcessor::create(), kClassName));
}

}  // extern "C"

namespace {

const JNINativeMethod kMethods[] = {
    nativeMethod("native_initialize", "()V",
                 com_vexlo_android_camera_filter_QorFilterBufferedProcessor_native_initialize),
    nativeMethod("native_release", "()V", com_vexlo_android_camera_filter_QorFilterBufferedProcessor_native_release),
    nativeMethod("native_setEffect_internal", "(I)V",
                 com_vexlo_android_camera_filter_QorFilterBufferedProcessor_native_setEffect_internal),
    nativeMethod("native_setEffect", "(Ljava/lang/String;)V",
                 com_vexlo_android_camera_filter_QorFilterBufferedProcessor_native_setEffect),
    nativeMethod("native_setEffect_parameter", "(Ljava/lang/String;)V",
                 com_vexlo_android_camera_filter_QorFilterBufferedProcessor_native_setEffect_parameter),
    nativeMethod("native_process_bitmap", "(Ljava/lang/Object;)Ljava/lang/Object;",
                 com_vexlo_android_camera_filter_QorFilterBufferedProcessor_native_process_bitmap),
    nativeMethod("native_process_buffer", "([III)[I",
                 com_vexlo_android_camera_filter_QorFilterBufferedProcessor_native_process_buffer),
    nativeMethod("native_process_array", "([BIII)[B",
                 com_vexlo_android_camera_filter_QorFilterBufferedProcessor_native_process_array),
    nativeMethod("native_process_file", "(Ljava/lang/String;Ljava/lang/String;)V",
                 com_vexlo_android_camera_filter_QorFilterBufferedProcessor_native_process_file),
    nativeMethod("native_init", "()V", com_vexlo_android_camera_filter_QorFilterBufferedProcessor_native_init),
    nativeMethod("native_setup", "(Ljava/lang/Object;)V",
                 com_vexlo_android_camera_filter_QorFilterBufferedProcessor_native_setup),
};

}  // namespace

__attribute__((visibility("default"))) int register_com_vexlo_android_camera_filter_QorFilterBufferedProcessor(
    JNIEnv* env) {
    return android::AndroidRuntime::registerNativeMethods(env, kClassName, kMethods,
                                                          sizeof(kMethods) / sizeof(kMethods[0]));
}
