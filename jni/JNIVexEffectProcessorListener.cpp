#define LOG_TAG "VEXIMAGING"
#include "JNIVexEffectProcessorListener.h"

#include <cstdint>

#include <android_runtime/AndroidRuntime.h>
#include <log/log.h>
#include <nativehelper/JNIHelp.h>

EffectProcessorClass& effectProcessorClass() {
    static EffectProcessorClass state;
    return state;
}

namespace {
// Made when the library loads.
EffectProcessorClass& gEffectProcessorClassAtLoad = effectProcessorClass();
}  // namespace

JNIVexEffectProcessorListener::JNIVexEffectProcessorListener(JNIEnv* env, jobject thiz, jobject weakThis) {
    jclass clazz = env->GetObjectClass(thiz);
    if (clazz == nullptr) {
        ALOGE("Can't find %s", kEffectProcessorClassName);
        jniThrowExceptionFmt(env, "java/lang/Exception", "Can't find %s", kEffectProcessorClassName);
        return;
    }
    mClass = static_cast<jclass>(env->NewGlobalRef(clazz));
    mObject = env->NewGlobalRef(weakThis);
    env->DeleteLocalRef(clazz);
}

JNIVexEffectProcessorListener::~JNIVexEffectProcessorListener() {
    JNIEnv* env = android::AndroidRuntime::getJNIEnv();
    if (env == nullptr) {
        ALOGE("JNIVexEffectProcessorListener: no JNI environment on this thread; references kept");
        return;
    }
    if (mObject != nullptr) env->DeleteGlobalRef(mObject);
    if (mClass != nullptr) env->DeleteGlobalRef(mClass);
}

int JNIVexEffectProcessorListener::onFrameProcessed(int type, unsigned char* data, unsigned int size, int arg) {
    ALOGD("%s", "onFrameProcessed");
    JNIEnv* env = android::AndroidRuntime::getJNIEnv();
    if (env == nullptr) {
        ALOGE("onFrameProcessed: the thread is not attached to the Java VM");
        return 0;
    }
    // This thread runs no Java code that could catch an exception, so failures are only logged.
    const jmethodID postEvent = effectProcessorClass().postEvent.load();
    if (postEvent == nullptr) {
        ALOGE("Failed get post_event");
        return 0;
    }
    if (effectProcessorClass().state.context.load() == nullptr) {
        ALOGE("Failed get context");
        return 0;
    }
    if (mClass == nullptr) return 0;
    if (size > static_cast<unsigned int>(INT32_MAX) || (data == nullptr && size != 0)) {
        ALOGE("Couldn't allocate byte array for JPEG data");
        return 0;
    }
    jbyteArray array = env->NewByteArray(static_cast<jsize>(size));
    if (array == nullptr) {
        ALOGE("Couldn't allocate byte array for JPEG data");
        env->ExceptionClear();
        return 0;
    }
    env->SetByteArrayRegion(array, 0, static_cast<jsize>(size), reinterpret_cast<const jbyte*>(data));
    int what = 0;
    if (type == VexImagingProcessor::CAPTURE_MODE_PICTURE || type == VexImagingProcessor::CAPTURE_MODE_SNAP_CAPTURE) {
        what = POST_EVENT_JPEG;
    } else if (type == VexImagingProcessor::CAPTURE_MODE_SNAPSHOT) {
        what = POST_EVENT_NV21;
    }
    if (what != 0) {
        env->CallStaticVoidMethod(mClass, postEvent, mObject, what, arg, 0, array);
        if (env->ExceptionCheck()) {
            ALOGE("postEventFromNative threw an exception (event %d); it is dropped", what);
            env->ExceptionDescribe();
            env->ExceptionClear();
        }
    }
    env->DeleteLocalRef(array);
    return 1;
}
