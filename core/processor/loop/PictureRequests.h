// The caller's side of a picture capture, as the streaming processors share it: the JPEG bytes of a Java
// direct buffer or byte array, and whether a picture may be requested now.
// Thread: any (the JNI calls on the caller's own env).
#pragma once
#include <jni.h>

#include <cstdint>
#include <functional>

namespace PictureRequests {

/// Results of withByteArray besides those of its use.
enum : int {
    kNoElements = -4,  // the array's elements could not be had
};

/// The bytes of a direct buffer said to hold a JPEG of size bytes; null, logged as a bad input, for a
/// null env or buffer, a buffer that is not direct, or one shorter than size.
const unsigned char* directBufferJpeg(JNIEnv* env, jobject directBuffer, int size);
/// Calls use(bytes, length) on the elements of jpeg, released right after. kErrorBadArgument (logged)
/// for a null env or array, kNoElements when the elements cannot be had, else use's result.
int withByteArray(JNIEnv* env, jbyteArray jpeg, const std::function<int(const unsigned char*, int64_t)>& use);
/// False, logged with processorName, when the processor is stopped or has no listener.
bool admitted(const char* processorName, bool stopped, bool hasListener);

}  // namespace PictureRequests
