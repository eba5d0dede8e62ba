// Checks the caller's side of a picture request before anything is decoded: it turns a Java direct
// buffer or byte array into a pointer to JPEG bytes and refuses a request the processor cannot
// serve. The functions keep no state between calls.
#define LOG_TAG "VEXIMAGING"
#include "processor/loop/PictureRequests.h"

#include <log/log.h>

#include "platform/Status.h"

namespace PictureRequests {

const unsigned char* directBufferJpeg(JNIEnv* env, jobject directBuffer, int size) {
    void* address = env != nullptr && directBuffer != nullptr ? env->GetDirectBufferAddress(directBuffer) : nullptr;
    const jlong capacity = address != nullptr ? env->GetDirectBufferCapacity(directBuffer) : -1;
    // A buffer that is not direct, or one shorter than the JPEG it is said to hold, is not read.
    if (address == nullptr || capacity < 0 || size <= 0 || static_cast<int64_t>(size) > capacity) {
        ALOGE("Failed to decode the jpeg image! Returned %d", kErrorBadArgument);
        return nullptr;
    }
    // Points into the buffer's own memory, so the Java buffer must stay reachable while the bytes
    // are read.
    return static_cast<const unsigned char*>(address);
}

int withByteArray(JNIEnv* env, jbyteArray jpeg, const std::function<int(const unsigned char*, int64_t)>& use) {
    if (env == nullptr || jpeg == nullptr) {
        ALOGE("Failed to decode the jpeg image! Returned %d", kErrorBadArgument);
        return kErrorBadArgument;
    }
    const jsize length = env->GetArrayLength(jpeg);
    jbyte* bytes = env->GetByteArrayElements(jpeg, nullptr);
    if (bytes == nullptr) return kNoElements;
    // An empty array is not refused here: use is then called with length 0.
    const int result = use(reinterpret_cast<const unsigned char*>(bytes), length);
    // Mode 0 ends the access to the elements, so use must not keep the pointer after it returns.
    env->ReleaseByteArrayElements(jpeg, bytes, 0);
    return result;
}

bool admitted(const char* processorName, bool stopped, bool hasListener) {
    if (stopped) {
        ALOGE("In %s, %s is already stopped! Can not take a picture.", "applyToPicture", processorName);
        return false;
    }
    if (!hasListener) {
        ALOGE("In %s, no picture listener was set. Aborting.", "applyToPicture");
        return false;
    }
    return true;
}

}  // namespace PictureRequests
