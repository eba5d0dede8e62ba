#include "processor/loop/JavaSurfaces.h"

#include <android_runtime/android_view_Surface.h>

namespace JavaSurfaces {

android::sp<android::IGraphicBufferProducer> producerOf(JNIEnv* env, jobject surface) {
    if (env == nullptr) return nullptr;
    const android::sp<android::Surface> window = android::android_view_Surface_getSurface(env, surface);
    return window != nullptr ? window->getIGraphicBufferProducer() : nullptr;
}

}  // namespace JavaSurfaces
