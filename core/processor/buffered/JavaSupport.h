// Small JNI helpers of the offline processor: exceptions by class name, UTF-8 string access and direct
// byte buffers owned by the Java heap. Thread: the thread the JNIEnv belongs to.
#pragma once
#include <cstdint>

#include <jni.h>

namespace javaio {

constexpr const char* kNullPointer = "java/lang/NullPointerException";
constexpr const char* kIllegalArgument = "java/lang/IllegalArgumentException";
constexpr const char* kRuntime = "java/lang/RuntimeException";

/// Leaves an exception of className with message pending (replacing none that is already pending).
void throwException(JNIEnv* env, const char* className, const char* message);

/// The UTF-8 characters of a String for the life of the object; get() is null when they cannot be had.
class Utf8 {
  public:
    Utf8(JNIEnv* env, jstring text);
    ~Utf8();
    const char* get() const { return mChars; }

  private:
    Utf8(const Utf8&) = delete;
    Utf8& operator=(const Utf8&) = delete;
    JNIEnv* mEnv;
    jstring mText;
    const char* mChars;
};

/// A new direct java.nio.ByteBuffer holding a copy of size bytes, in native byte order, position 0;
/// its storage belongs to the Java heap. Null (an exception pending) when it cannot be made.
jobject newDirectBuffer(JNIEnv* env, const uint8_t* bytes, int32_t size);

}  // namespace javaio
