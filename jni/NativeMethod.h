// A row of a native method table. The JNI headers of some platforms declare the name and signature
// non-const; the table's texts are never written.
#pragma once
#include <jni.h>

template <class Function>
JNINativeMethod nativeMethod(const char* name, const char* signature, Function function) {
    return {const_cast<char*>(name), const_cast<char*>(signature), reinterpret_cast<void*>(function)};
}
