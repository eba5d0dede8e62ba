// The effect processor's random run from Java, in a test process that embeds its Java VM: the java
// launcher is not built with the sanitizers, so this is how the run that Java drives (listeners called
// on the converter's thread, releases from inside them, SurfaceTextures given again) is checked for
// memory and thread faults. The run is the Java endurance class itself, with the length of a sanitized
// run; it fails the process when a case fails, and the test's output is searched for JNI warnings.
#include <gtest/gtest.h>
#include <jni.h>

#include <cstdlib>
#include <string>

#include "Endurance.h"
#include "support/EmbeddedJvm.h"

namespace {

TEST(RandomCallsFromJava, EffectProcessorEnduranceInTheTestProcess) {
    // The Java run reads its length when its class loads; a length given from outside stays.
    setenv("VEX_ENDURANCE_STEPS", std::to_string(endurance::scaled(300)).c_str(), 0);
    JNIEnv* e = support::env();
    ASSERT_NE(e, nullptr) << "no Java VM";
    support::LocalFrame frame(e);
    jclass run = e->FindClass("com/vexlo/test/EffectProcessorEndurance");
    if (e->ExceptionCheck()) e->ExceptionDescribe();
    ASSERT_NE(run, nullptr) << "the Java endurance class is not on the class path";
    jmethodID main = e->GetStaticMethodID(run, "main", "([Ljava/lang/String;)V");
    ASSERT_NE(main, nullptr);
    jobjectArray args = e->NewObjectArray(0, e->FindClass("java/lang/String"), nullptr);
    // A failed case ends the process with status 1 from inside the call.
    e->CallStaticVoidMethod(run, main, args);
    const bool threw = e->ExceptionCheck();
    if (threw) {
        e->ExceptionDescribe();
        e->ExceptionClear();
    }
    EXPECT_FALSE(threw) << "the Java endurance threw";
}

}  // namespace
