// Natives of com/vexlo/android/veximaging/VexEffectProcessor: the live processors. Each Java object
// owns one processor (its "mNativeContext") and the result listener installed in it.
// Any Java thread; the class lock covers only the field and the listener table.
#define LOG_TAG "VEXIMAGING"
#include <android/bitmap.h>
#include <android_runtime/AndroidRuntime.h>
#include <jni.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <log/log.h>
#include <nativehelper/JNIHelp.h>

#include "JNIVexEffectProcessorListener.h"
#include "NativeMethod.h"
#include "ScopedUtf8.h"
#include "processor/effect/VexEffectProcessor.h"
#include "processor/preview/VexPreviewProcessor.h"

namespace {

constexpr int kNoEffect = 400;
constexpr int kProcessorTypeEffect = 0;  // native_setup_with_type: any other type is the preview processor
// Effect parameter types that the bitmap and camera-frame natives pass on.
constexpr int kBitmapParameterTypes[] = {2, 3};
constexpr int kFrameParameterType = 7;
constexpr uint32_t kRgbaBytes = 4;

JavaClassState& classState() {
    return effectProcessorClass().state;
}

// Listeners by their processor; each is deleted right after its processor. Guarded by the class lock.
std::map<VexImagingProcessor*, std::unique_ptr<JNIVexEffectProcessorListener>>& listeners() {
    static std::map<VexImagingProcessor*, std::unique_ptr<JNIVexEffectProcessorListener>>* table =
        new std::map<VexImagingProcessor*, std::unique_ptr<JNIVexEffectProcessorListener>>();
    return *table;
}

VexImagingProcessor* getProcessor(JNIEnv* env, jobject thiz) {
    return classState().get<VexImagingProcessor>(env, thiz);
}

// Unhooks, releases and deletes a processor taken out of its field, then its listener.
void destroy(VexImagingProcessor* processor, std::unique_ptr<JNIVexEffectProcessorListener> listener) {
    if (processor == nullptr) return;
    processor->setListener(nullptr);
    processor->release();
    delete processor;
    listener.reset();
}

std::unique_ptr<JNIVexEffectProcessorListener> takeListener_l(VexImagingProcessor* processor) {
    std::unique_ptr<JNIVexEffectProcessorListener> listener;
    auto found = listeners().find(processor);
    if (found != listeners().end()) {
        listener = std::move(found->second);
        listeners().erase(found);
    }
    return listener;
}

bool isBitmapParameterType(int type) {
    for (int t : kBitmapParameterTypes) {
        if (t == type) return true;
    }
    return false;
}

void setup(JNIEnv* env, jobject thiz, jobject weakThis, VexImagingProcessor* processor) {
    if (processor == nullptr) {
        jniThrowException(env, "java/lang/RuntimeException", "Out of memory");
        return;
    }
    if (classState().context.load() == nullptr) {
        // native_init did not find the field: the processor would have no owner.
        delete processor;
        jniThrowExceptionFmt(env, "java/lang/RuntimeException", "Can't find %s.mNativeContext",
                             kEffectProcessorClassName);
        return;
    }
    std::unique_ptr<JNIVexEffectProcessorListener> listener(new JNIVexEffectProcessorListener(env, thiz, weakThis));
    if (env->ExceptionCheck()) {
        // The listener could not find the class: the Java exception stands, nothing is stored.
        delete processor;
        return;
    }
    processor->setListener(listener.get());
    VexImagingProcessor* old;
    std::unique_ptr<JNIVexEffectProcessorListener> oldListener;
    {
        android::Mutex::Autolock l(classState().lock);
        old = classState().exchange_l(env, thiz, processor);
        listeners()[processor] = std::move(listener);
        if (old != nullptr) oldListener = takeListener_l(old);
    }
    destroy(old, std::move(oldListener));
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectProcessor_initialize(JNIEnv* env, jobject thiz) {
    ALOGD("%s", __func__);
    VexImagingProcessor* processor = getProcessor(env, thiz);
    if (processor != nullptr) processor->initialize();
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectProcessor_release(JNIEnv* env, jobject thiz) {
    ALOGD("%s", __func__);
    VexImagingProcessor* processor;
    std::unique_ptr<JNIVexEffectProcessorListener> listener;
    {
        android::Mutex::Autolock l(classState().lock);
        processor = classState().exchange_l<VexImagingProcessor>(env, thiz, nullptr);
        if (processor != nullptr) listener = takeListener_l(processor);
    }
    destroy(processor, std::move(listener));
}

JNIEXPORT jboolean JNICALL com_vexlo_android_veximaging_VexEffectProcessor_setEffect_internal(JNIEnv* env, jobject thiz,
                                                                                              jint id) {
    VexImagingProcessor* processor = getProcessor(env, thiz);
    if (processor == nullptr) return JNI_FALSE;
    processor->setEffect(id);
    return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL com_vexlo_android_veximaging_VexEffectProcessor_setEffect_external(JNIEnv* env, jobject thiz,
                                                                                              jstring name) {
    VexImagingProcessor* processor = getProcessor(env, thiz);
    if (processor == nullptr) return JNI_FALSE;
    if (name == nullptr) {
        processor->setEffect(kNoEffect);
        return JNI_TRUE;
    }
    ScopedUtf8 chars(env, name);
    if (chars.failed()) return JNI_FALSE;
    processor->setEffect(chars.get());
    return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL com_vexlo_android_veximaging_VexEffectProcessor_setEffect_assetManager(
    JNIEnv* env, jobject thiz, jstring effectPackage, jobject assetManager) {
    VexImagingProcessor* processor = getProcessor(env, thiz);
    if (processor == nullptr) return JNI_FALSE;
    ScopedUtf8 chars(env, effectPackage);
    if (chars.failed()) return JNI_FALSE;
    processor->setEffect(chars.get(), env, assetManager);
    return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL com_vexlo_android_veximaging_VexEffectProcessor_setEffect_parameter(JNIEnv* env,
                                                                                               jobject thiz,
                                                                                               jstring text) {
    if (text == nullptr) return JNI_FALSE;
    VexImagingProcessor* processor = getProcessor(env, thiz);
    if (processor == nullptr) return JNI_FALSE;
    ScopedUtf8 chars(env, text);
    if (chars.failed()) return JNI_FALSE;
    if (processor->setEffectParameter(chars.get()) < 0) {
        jniThrowException(env, "java/lang/RuntimeException", "setEffectParameter failed");
        return JNI_FALSE;
    }
    return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL com_vexlo_android_veximaging_VexEffectProcessor_setEffect_parameters(JNIEnv* env,
                                                                                                jobject thiz, jint type,
                                                                                                jbyteArray data) {
    if (data == nullptr) {
        ALOGE("%s: the array is null", __func__);
        return JNI_FALSE;
    }
    VexImagingProcessor* processor = getProcessor(env, thiz);
    if (processor != nullptr) {
        const jsize length = env->GetArrayLength(data);
        jbyte* elements = env->GetByteArrayElements(data, nullptr);
        if (elements != nullptr) {
            processor->setEffectParameter(type, reinterpret_cast<unsigned char*>(elements),
                                          static_cast<unsigned int>(length));
            env->ReleaseByteArrayElements(data, elements, 0);
        }
    }
    env->DeleteLocalRef(data);
    return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL com_vexlo_android_veximaging_VexEffectProcessor_setEffect_parameter_generic(
    JNIEnv* env, jobject thiz, jint type, jobject bitmap, jint, jint) {
    if (bitmap == nullptr) {
        jniThrowException(env, "java/lang/NullPointerException", "native_setEffect_object: jobject is null");
        return JNI_FALSE;
    }
    if (!isBitmapParameterType(type)) {
        ALOGD("%s Input type %d is not support.", __func__, type);
        return JNI_FALSE;
    }
    AndroidBitmapInfo info;
    if (AndroidBitmap_getInfo(env, bitmap, &info) < 0) {
        ALOGE("AndroidBitmap_getInfo() failed!");
        return JNI_FALSE;
    }
    ALOGD("process_bitmap: width:%d, height:%d, stride:%d", info.width, info.height, info.stride);
    if (info.format != ANDROID_BITMAP_FORMAT_RGBA_8888) {
        // Only 4-byte RGBA pixels can be passed on.
        ALOGE("Bitmap format is not RGBA_8888!");
        return JNI_FALSE;
    }
    const uint64_t row = static_cast<uint64_t>(info.width) * kRgbaBytes;
    if (info.width == 0 || info.height == 0 || info.stride < row || info.width > INT32_MAX || info.height > INT32_MAX) {
        ALOGE("AndroidBitmap_getInfo() failed!");
        return JNI_FALSE;
    }
    void* pixels = nullptr;
    if (AndroidBitmap_lockPixels(env, bitmap, &pixels) < 0) {
        ALOGE("AndroidBitmap_lockPixels(jinputbitmap) failed!");
        return JNI_FALSE;
    }
    VexImagingProcessor* processor = getProcessor(env, thiz);
    if (processor != nullptr) {
        unsigned char* rgba = static_cast<unsigned char*>(pixels);
        std::vector<unsigned char> packed;
        if (info.stride != row) {
            // The processor reads tightly packed rows.
            packed.resize(row * info.height);
            for (uint32_t y = 0; y < info.height; ++y) {
                std::copy(rgba + static_cast<size_t>(y) * info.stride,
                          rgba + static_cast<size_t>(y) * info.stride + row, packed.data() + row * y);
            }
            rgba = packed.data();
        }
        processor->setEffectParameter(type, rgba, static_cast<int>(info.width), static_cast<int>(info.height));
    }
    AndroidBitmap_unlockPixels(env, bitmap);
    return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL com_vexlo_android_veximaging_VexEffectProcessor_setEffect_parameter_generic_extended(
    JNIEnv* env, jobject thiz, jint type, jobject buffer, jbyteArray meta) {
    if (buffer == nullptr) {
        jniThrowException(env, "java/lang/NullPointerException", "native_setEffect_object: jobject is null");
        return JNI_FALSE;
    }
    if (type != kFrameParameterType) {
        ALOGD("%s Input type %d is not support.", __func__, type);
        return JNI_FALSE;
    }
    void* address = env->GetDirectBufferAddress(buffer);
    const jlong capacity = env->GetDirectBufferCapacity(buffer);
    if (address == nullptr || capacity < 0) {
        ALOGE("%s: the frame is not a direct buffer", __func__);
        return JNI_FALSE;
    }
    if (meta == nullptr) {
        ALOGE("%s: the metadata array is null", __func__);
        return JNI_FALSE;
    }
    VexImagingProcessor* processor = getProcessor(env, thiz);
    const jsize metaLength = env->GetArrayLength(meta);
    jbyte* metaElements = env->GetByteArrayElements(meta, nullptr);
    if (metaElements == nullptr) return JNI_FALSE;
    if (processor != nullptr) {
        processor->setEffectParameter(kFrameParameterType, static_cast<unsigned char*>(address),
                                      static_cast<long>(capacity), reinterpret_cast<unsigned char*>(metaElements),
                                      static_cast<unsigned int>(metaLength));
    }
    env->DeleteLocalRef(buffer);
    env->ReleaseByteArrayElements(meta, metaElements, 0);
    env->DeleteLocalRef(meta);
    return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL com_vexlo_android_veximaging_VexEffectProcessor_setProcessor_parameter(JNIEnv* env,
                                                                                                  jobject thiz,
                                                                                                  jstring text) {
    if (text == nullptr) return JNI_FALSE;
    VexImagingProcessor* processor = getProcessor(env, thiz);
    if (processor == nullptr) return JNI_FALSE;
    ScopedUtf8 chars(env, text);
    if (chars.failed()) return JNI_FALSE;
    if (processor->setProcessorParameter(chars.get()) < 0) {
        ALOGD("%s parameter %s is not support.", __func__, chars.get());
    }
    return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL com_vexlo_android_veximaging_VexEffectProcessor_start(JNIEnv* env, jobject thiz) {
    ALOGD("%s", __func__);
    VexImagingProcessor* processor = getProcessor(env, thiz);
    if (processor == nullptr) return JNI_FALSE;
    processor->startRenderThread();
    return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL com_vexlo_android_veximaging_VexEffectProcessor_stop(JNIEnv* env, jobject thiz) {
    ALOGD("%s", __func__);
    VexImagingProcessor* processor = getProcessor(env, thiz);
    if (processor == nullptr) return JNI_FALSE;
    processor->stopPreview();
    return JNI_TRUE;
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectProcessor_setInputSurface(JNIEnv* env, jobject thiz,
                                                                                       jobject surfaceTexture) {
    ALOGD("%s", __func__);
    VexImagingProcessor* processor = getProcessor(env, thiz);
    if (processor == nullptr) return;
    if (processor->setPreviewSource(env, surfaceTexture) != 0) {
        jniThrowException(env, "java/lang/RuntimeException", "setInputSurface failed");
    }
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectProcessor_setOutputSurface(JNIEnv* env, jobject thiz,
                                                                                        jobject surface) {
    ALOGD("%s", __func__);
    VexImagingProcessor* processor = getProcessor(env, thiz);
    if (processor == nullptr) return;
    if (processor->setPreviewTarget(env, surface, 0) != 0) {
        jniThrowException(env, "java/lang/RuntimeException", "setPreviewTarget failed");
    }
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectProcessor_setOutputSurfaceType(JNIEnv* env, jobject thiz,
                                                                                            jobject surface,
                                                                                            jint type) {
    ALOGD("%s", __func__);
    VexImagingProcessor* processor = getProcessor(env, thiz);
    if (processor == nullptr) return;
    if (processor->setPreviewTarget(env, surface, type) != 0) {
        jniThrowException(env, "java/lang/RuntimeException", "setPreviewTarget failed");
    }
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectProcessor_setRecordingSurface(JNIEnv* env, jobject thiz,
                                                                                           jobject surface) {
    ALOGD("%s", __func__);
    VexImagingProcessor* processor = getProcessor(env, thiz);
    if (processor == nullptr) return;
    if (processor->setRecordingSurface(env, surface) != 0) {
        jniThrowException(env, "java/lang/RuntimeException", "setRecordingSurface failed");
    }
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectProcessor_snapshot(JNIEnv* env, jobject thiz) {
    ALOGD("%s", __func__);
    VexImagingProcessor* processor = getProcessor(env, thiz);
    if (processor != nullptr) processor->startSnapshot();
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectProcessor_snapcapture(JNIEnv* env, jobject thiz) {
    ALOGD("%s", __func__);
    VexImagingProcessor* processor = getProcessor(env, thiz);
    if (processor != nullptr) processor->startSnapCapture();
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectProcessor_takepicture_buffer(JNIEnv* env, jobject thiz,
                                                                                          jobject buffer, jint size) {
    ALOGD("%s", __func__);
    VexImagingProcessor* processor = getProcessor(env, thiz);
    if (processor != nullptr) processor->startImageCapture(env, buffer, size);
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectProcessor_takepicture_array(JNIEnv* env, jobject thiz,
                                                                                         jbyteArray jpeg) {
    ALOGD("%s", __func__);
    VexImagingProcessor* processor = getProcessor(env, thiz);
    if (processor != nullptr) processor->startBufferCapture(env, jpeg);
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectProcessor_setSaveAsFlipped(JNIEnv* env, jobject thiz,
                                                                                        jint value) {
    ALOGD("%s", __func__);
    VexImagingProcessor* processor = getProcessor(env, thiz);
    if (processor != nullptr) processor->setSaveAsFlipped(value == 1);
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectProcessor_setCameraMode(JNIEnv* env, jobject thiz,
                                                                                     jint value) {
    ALOGD("%s", __func__);
    VexImagingProcessor* processor = getProcessor(env, thiz);
    if (processor != nullptr) processor->setCameraMode(value);
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectProcessor_native_init(JNIEnv* env, jclass) {
    ALOGD("%s", __func__);
    jclass clazz = classState().findContext(env, kEffectProcessorClassName);
    if (clazz == nullptr) return;
    if (classState().context.load() == nullptr) {
        env->DeleteLocalRef(clazz);
        return;
    }
    const jmethodID postEvent =
        env->GetStaticMethodID(clazz, "postEventFromNative", "(Ljava/lang/Object;IIILjava/lang/Object;)V");
    effectProcessorClass().postEvent.store(postEvent);
    if (postEvent == nullptr) {
        jniThrowExceptionFmt(env, "java/lang/RuntimeException", "%s.postEventFromNative", kEffectProcessorClassName);
    }
    env->DeleteLocalRef(clazz);
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectProcessor_native_setup(JNIEnv* env, jobject thiz,
                                                                                    jobject weakThis) {
    ALOGD("%s", __func__);
    setup(env, thiz, weakThis, VexEffectProcessor::create());
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectProcessor_native_setup_with_type(JNIEnv* env, jobject thiz,
                                                                                              jobject weakThis,
                                                                                              jint type) {
    ALOGD("%s", __func__);
    VexImagingProcessor* processor =
        type == kProcessorTypeEffect ? VexEffectProcessor::create() : VexPreviewProcessor::create();
    setup(env, thiz, weakThis, processor);
}

}  // extern "C"

namespace {

const JNINativeMethod kMethods[] = {
    nativeMethod("native_initialize", "()V", com_vexlo_android_veximaging_VexEffectProcessor_initialize),
    nativeMethod("native_release", "()V", com_vexlo_android_veximaging_VexEffectProcessor_release),
    nativeMethod("native_setEffect_internal", "(I)Z",
                 com_vexlo_android_veximaging_VexEffectProcessor_setEffect_internal),
    nativeMethod("native_setEffect_external", "(Ljava/lang/String;)Z",
                 com_vexlo_android_veximaging_VexEffectProcessor_setEffect_external),
    nativeMethod("native_setEffect_assetManager", "(Ljava/lang/String;Ljava/lang/Object;)Z",
                 com_vexlo_android_veximaging_VexEffectProcessor_setEffect_assetManager),
    nativeMethod("native_setEffect_parameter", "(Ljava/lang/String;)Z",
                 com_vexlo_android_veximaging_VexEffectProcessor_setEffect_parameter),
    nativeMethod("native_setEffect_parameters", "(I[B)Z",
                 com_vexlo_android_veximaging_VexEffectProcessor_setEffect_parameters),
    nativeMethod("native_setEffect_parameter_generic", "(ILjava/lang/Object;II)Z",
                 com_vexlo_android_veximaging_VexEffectProcessor_setEffect_parameter_generic),
    nativeMethod("native_setEffect_parameter_generic_extended", "(ILjava/lang/Object;[B)Z",
                 com_vexlo_android_veximaging_VexEffectProcessor_setEffect_parameter_generic_extended),
    nativeMethod("native_setProcessor_parameter", "(Ljava/lang/String;)Z",
                 com_vexlo_android_veximaging_VexEffectProcessor_setProcessor_parameter),
    nativeMethod("native_start", "()Z", com_vexlo_android_veximaging_VexEffectProcessor_start),
    nativeMethod("native_stop", "()Z", com_vexlo_android_veximaging_VexEffectProcessor_stop),
    nativeMethod("native_setInputSurface", "(Ljava/lang/Object;)V",
                 com_vexlo_android_veximaging_VexEffectProcessor_setInputSurface),
    nativeMethod("native_setOutputSurface", "(Ljava/lang/Object;)V",
                 com_vexlo_android_veximaging_VexEffectProcessor_setOutputSurface),
    nativeMethod("native_setOutputSurfaceType", "(Ljava/lang/Object;I)V",
                 com_vexlo_android_veximaging_VexEffectProcessor_setOutputSurfaceType),
    nativeMethod("native_setRecordingSurface", "(Ljava/lang/Object;)V",
                 com_vexlo_android_veximaging_VexEffectProcessor_setRecordingSurface),
    nativeMethod("native_snapshot", "()V", com_vexlo_android_veximaging_VexEffectProcessor_snapshot),
    nativeMethod("native_snapcapture", "()V", com_vexlo_android_veximaging_VexEffectProcessor_snapcapture),
    nativeMethod("native_takepicture_buffer", "(Ljava/lang/Object;I)V",
                 com_vexlo_android_veximaging_VexEffectProcessor_takepicture_buffer),
    nativeMethod("native_takepicture_array", "([B)V",
                 com_vexlo_android_veximaging_VexEffectProcessor_takepicture_array),
    nativeMethod("native_setSaveAsFlipped", "(I)V", com_vexlo_android_veximaging_VexEffectProcessor_setSaveAsFlipped),
    nativeMethod("native_setCameraMode", "(I)V", com_vexlo_android_veximaging_VexEffectProcessor_setCameraMode),
    nativeMethod("native_init", "()V", com_vexlo_android_veximaging_VexEffectProcessor_native_init),
    nativeMethod("native_setup", "(Ljava/lang/Object;)V", com_vexlo_android_veximaging_VexEffectProcessor_native_setup),
    nativeMethod("native_setup_with_type", "(Ljava/lang/Object;I)V",
                 com_vexlo_android_veximaging_VexEffectProcessor_native_setup_with_type),
};

}  // namespace

__attribute__((visibility("default"))) int register_com_vexlo_android_VexImaging_VexEffectProcessor(JNIEnv* env) {
    ALOGD("%s", __func__);
    return android::AndroidRuntime::registerNativeMethods(env, kEffectProcessorClassName, kMethods,
                                                          sizeof(kMethods) / sizeof(kMethods[0]));
}
