// The Java VM of a test process that calls JNI itself: made on first use with JNI checks on, with the
// class path and library path of VEX_TEST_CLASSPATH and VEX_TEST_LIBRARY_PATH.
#pragma once
#include <jni.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace support {

/// The process's Java VM (made on first use, with JNI checks on) and the environment of this thread.
inline JNIEnv* env() {
    static JavaVM* vm = [] {
        static std::string classPath;
        static std::string libraryPath;
        std::vector<JavaVMOption> options;
        static char checks[] = "-Xcheck:jni";
        static char reduceSignals[] = "-Xrs";
        options.push_back(JavaVMOption{checks, nullptr});
        options.push_back(JavaVMOption{reduceSignals, nullptr});
        if (const char* jar = std::getenv("VEX_TEST_CLASSPATH")) {
            classPath = std::string("-Djava.class.path=") + jar;
            options.push_back(JavaVMOption{classPath.data(), nullptr});
        }
        if (const char* folder = std::getenv("VEX_TEST_LIBRARY_PATH")) {
            libraryPath = std::string("-Djava.library.path=") + folder;
            options.push_back(JavaVMOption{libraryPath.data(), nullptr});
        }
        JavaVMInitArgs args;
        args.version = JNI_VERSION_1_6;
        args.nOptions = static_cast<jint>(options.size());
        args.options = options.data();
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* made = nullptr;
        JNIEnv* first = nullptr;
        if (JNI_CreateJavaVM(&made, reinterpret_cast<void**>(&first), &args) != JNI_OK)
            return static_cast<JavaVM*>(nullptr);
        return made;
    }();
    if (vm == nullptr) return nullptr;
    JNIEnv* current = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&current), JNI_VERSION_1_6) != JNI_OK) {
        vm->AttachCurrentThread(reinterpret_cast<void**>(&current), nullptr);
    }
    return current;
}

/// A frame for the local references a test makes (the test thread never returns to Java to drop them).
class LocalFrame {
  public:
    explicit LocalFrame(JNIEnv* e) : mEnv(e) { mEnv->PushLocalFrame(256); }
    ~LocalFrame() { mEnv->PopLocalFrame(nullptr); }

  private:
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;
    JNIEnv* mEnv;
};

}  // namespace support
