// The library's load entry: registers the natives of the three Java classes.
#define LOG_TAG "VEXIMAGING"
#include <jni.h>

#include <log/log.h>

int register_com_vexlo_android_VexImaging_VexEffectProcessor(JNIEnv* env);
int register_com_vexlo_android_VexImaging_VexEffectThumbnailProcessor(JNIEnv* env);
int register_com_vexlo_android_camera_filter_QorFilterBufferedProcessor(JNIEnv* env);

namespace {

constexpr jint kJniFailure = -1;

using Registration = int (*)(JNIEnv*);
// In this order.
constexpr Registration kRegistrations[] = {
    register_com_vexlo_android_VexImaging_VexEffectProcessor,
    register_com_vexlo_android_VexImaging_VexEffectThumbnailProcessor,
    register_com_vexlo_android_camera_filter_QorFilterBufferedProcessor,
};

}  // namespace

/// JNI 1.4, or -1 (the load fails) without an environment or when a class lacks a native or its
/// declaration does not match.
extern "C" __attribute__((visibility("default"))) jint JNI_OnLoad(JavaVM* vm, void*) {
    ALOGD("JNI_OnLoad(VEXIMAGING)");
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) != JNI_OK) {
        ALOGE("ERROR: GetEnv failed\n");
        return kJniFailure;
    }
    for (Registration registration : kRegistrations) {
        if (registration(env) < 0) return kJniFailure;
    }
    return JNI_VERSION_1_4;
}
