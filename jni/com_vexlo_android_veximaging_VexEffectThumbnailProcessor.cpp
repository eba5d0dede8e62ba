// Natives of com/vexlo/android/veximaging/VexEffectThumbnailProcessor: effect thumbnails drawn into the
// caller's current GL context. Each Java object owns one processor in its "mNativeContext". One Java
// thread per object, the one whose GL context is current; native_release must not overlap another call.
// Null or short arrays are logged and the call does nothing.
#include <android_runtime/AndroidRuntime.h>
#include <jni.h>

#include <log/log.h>
#include <nativehelper/JNIHelp.h>

#include "JavaClassState.h"
#include "NativeMethod.h"
#include "ScopedUtf8.h"
#include <veximaging/VexEffectThumbnailProcessor.h>

namespace {

constexpr const char* kClassName = "com/vexlo/android/veximaging/VexEffectThumbnailProcessor";

JavaClassState& classState() {
    static JavaClassState state;
    return state;
}
// Made when the library loads.
JavaClassState& gClassStateAtLoad = classState();

// The processor of thiz; null (and "<name>, processor is null" logged) when there is none.
VexEffectThumbnailProcessor* processorFor(JNIEnv* env, jobject thiz, const char* name) {
    VexEffectThumbnailProcessor* processor = classState().get<VexEffectThumbnailProcessor>(env, thiz);
    if (processor == nullptr) ALOGE("%s, processor is null", name);
    return processor;
}

// The elements of a float array of at least minimum floats for the length of a call, released without
// copying back.
class FloatElements {
  public:
    FloatElements(JNIEnv* env, jfloatArray array, jsize minimum) : mEnv(env), mArray(array) {
        if (array != nullptr && env->GetArrayLength(array) >= minimum)
            mElements = env->GetFloatArrayElements(array, nullptr);
    }
    ~FloatElements() {
        if (mElements != nullptr) mEnv->ReleaseFloatArrayElements(mArray, mElements, JNI_ABORT);
    }
    float* get() const { return mElements; }

  private:
    FloatElements(const FloatElements&) = delete;
    FloatElements& operator=(const FloatElements&) = delete;
    JNIEnv* mEnv;
    jfloatArray mArray;
    jfloat* mElements = nullptr;
};

// Bytes an NV21 frame of width x height holds: the luma plane and the chroma plane rounded up.
long long nv21Bytes(long long width, long long height) {
    return width * height + 2 * ((width + 1) / 2) * ((height + 1) / 2);
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectThumbnailProcessor_native_init(JNIEnv* env, jclass) {
    jclass clazz = classState().findContext(env, kClassName);
    if (clazz != nullptr) env->DeleteLocalRef(clazz);
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectThumbnailProcessor_draw(JNIEnv* env, jobject thiz,
                                                                                     jfloatArray mvp, jfloatArray rect,
                                                                                     jfloatArray texcoords,
                                                                                     jfloat value) {
    VexEffectThumbnailProcessor* processor = processorFor(env, thiz, "draw");
    if (processor == nullptr) return;
    FloatElements matrix(env, mvp, VexEffectThumbnailProcessor::kMatrixFloats);
    FloatElements corners(env, rect, VexEffectThumbnailProcessor::kRectFloats);
    FloatElements pairs(env, texcoords, VexEffectThumbnailProcessor::kTexcoordFloats);
    if (matrix.get() == nullptr || corners.get() == nullptr || pairs.get() == nullptr) {
        ALOGE("%s, the matrix (16), rectangle (4) or texture coordinates (8) are null or short", "draw");
        return;
    }
    processor->onDrawFrame(matrix.get(), corners.get(), pairs.get(), value);
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectThumbnailProcessor_initexternaleffect(
    JNIEnv* env, jobject thiz, jint index, jstring name, jstring packageName) {
    VexEffectThumbnailProcessor* processor = processorFor(env, thiz, "initexternaleffect");
    if (processor == nullptr) return;
    ScopedUtf8 nameChars(env, name);
    ScopedUtf8 packageChars(env, packageName);
    if (nameChars.failed() || packageChars.failed()) return;
    processor->initExternalEffect(index, nameChars.get(), packageChars.get());
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectThumbnailProcessor_initialize(JNIEnv* env, jobject thiz,
                                                                                           jint value) {
    VexEffectThumbnailProcessor* processor = processorFor(env, thiz, "initialize");
    if (processor != nullptr) processor->initialize(value);
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectThumbnailProcessor_release(JNIEnv* env, jobject thiz) {
    VexEffectThumbnailProcessor* processor;
    {
        android::Mutex::Autolock l(classState().lock);
        processor = classState().exchange_l<VexEffectThumbnailProcessor>(env, thiz, nullptr);
    }
    if (processor == nullptr) {
        ALOGE("%s, processor is null", "release");
        return;
    }
    releaseAndDelete(processor);
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectThumbnailProcessor_seteffect(JNIEnv* env, jobject thiz,
                                                                                          jint index) {
    VexEffectThumbnailProcessor* processor = processorFor(env, thiz, "seteffect");
    if (processor != nullptr) processor->setEffect(index);
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectThumbnailProcessor_setEffect_parameter(JNIEnv* env,
                                                                                                    jobject thiz,
                                                                                                    jint type,
                                                                                                    jbyteArray data) {
    VexEffectThumbnailProcessor* processor = processorFor(env, thiz, "setEffect_parameter");
    if (data == nullptr) {
        if (processor != nullptr) ALOGE("%s, the array is null", "setEffect_parameter");
        return;
    }
    if (processor != nullptr) {
        const jsize length = env->GetArrayLength(data);
        jbyte* elements = env->GetByteArrayElements(data, nullptr);
        if (elements != nullptr) {
            processor->setEffectParameter(type, reinterpret_cast<const unsigned char*>(elements), length);
            env->ReleaseByteArrayElements(data, elements, 0);
        }
    }
    env->DeleteLocalRef(data);
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectThumbnailProcessor_setpreviewdata(JNIEnv* env,
                                                                                               jobject thiz, jint width,
                                                                                               jint height,
                                                                                               jbyteArray nv21) {
    VexEffectThumbnailProcessor* processor = processorFor(env, thiz, "setpreviewdata");
    if (processor == nullptr) return;
    if (nv21 == nullptr || width < 1 || height < 1 || env->GetArrayLength(nv21) < nv21Bytes(width, height)) {
        ALOGE("%s, a %d x %d frame needs %lld bytes of NV21", "setpreviewdata", width, height,
              width < 1 || height < 1 ? 0LL : nv21Bytes(width, height));
        return;
    }
    jbyte* elements = env->GetByteArrayElements(nv21, nullptr);
    if (elements == nullptr) return;
    processor->setPreviewData(static_cast<unsigned int>(width), static_cast<unsigned int>(height),
                              reinterpret_cast<unsigned char*>(elements));
    env->ReleaseByteArrayElements(nv21, elements, JNI_ABORT);
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectThumbnailProcessor_setsurfacetexture(
    JNIEnv* env, jobject thiz, jobject surfaceTexture, jint width, jint height) {
    VexEffectThumbnailProcessor* processor = processorFor(env, thiz, "setsurfacetexture");
    if (processor == nullptr) return;
    if (processor->setSurfaceTexture(env, surfaceTexture, width, height) != 0) {
        jniThrowException(env, "java/lang/RuntimeException", "setSurfaceTexture failed");
    }
}

JNIEXPORT void JNICALL com_vexlo_android_veximaging_VexEffectThumbnailProcessor_native_setup(JNIEnv* env, jobject thiz,
                                                                                             jobject) {
    releaseAndDelete(classState().install(env, thiz, VexEffectThumbnailProcessor::create(), kClassName));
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
