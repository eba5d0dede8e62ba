// The modified UTF-8 characters of a Java String for the length of a call. One thread.
#pragma once
#include <jni.h>

class ScopedUtf8 {
  public:
    /// A null String gives null characters.
    ScopedUtf8(JNIEnv* env, jstring text) : mEnv(env), mText(text) {
        if (text != nullptr) mChars = env->GetStringUTFChars(text, nullptr);
    }
    ~ScopedUtf8() {
        if (mChars != nullptr) mEnv->ReleaseStringUTFChars(mText, mChars);
    }
    const char* get() const { return mChars; }
    /// True when a non-null String's characters could not be had (an OutOfMemoryError is pending).
    bool failed() const { return mText != nullptr && mChars == nullptr; }

  private:
    ScopedUtf8(const ScopedUtf8&) = delete;
    ScopedUtf8& operator=(const ScopedUtf8&) = delete;
    JNIEnv* mEnv;
    jstring mText;
    const char* mChars = nullptr;
};
