// Carries capture results of a live processor to Java: each result becomes a new byte[] passed to the
// static method "postEventFromNative" of the Java object's class. Created on the caller's thread by
// native_setup; onFrameProcessed runs on the processor's converter thread (attached to the VM); deleted
// on a caller's thread after its processor.
#pragma once
#include <jni.h>

#include <atomic>

#include "JavaClassState.h"
#include <veximaging/VexImagingProcessor.h>

/// The Java class "com/vexlo/android/veximaging/VexEffectProcessor": its lock, field ID and the ID of its
/// static "postEventFromNative".
struct EffectProcessorClass {
    JavaClassState state;
    std::atomic<jmethodID> postEvent{nullptr};
};
EffectProcessorClass& effectProcessorClass();

constexpr const char* kEffectProcessorClassName = "com/vexlo/android/veximaging/VexEffectProcessor";

class JNIVexEffectProcessorListener : public VexImagingProcessor::VexImagingProcessorListener {
  public:
    /// The what of an event.
    enum PostEventType : int {
        POST_EVENT_JPEG = 2,  // results of picture and snap captures
        POST_EVENT_NV21 = 3,  // snapshots
    };

    /// thiz: the Java processor (its class receives the events); weakThis: passed back with every
    /// event. Without a class of thiz, a java.lang.Exception is left pending and no event is posted.
    JNIVexEffectProcessorListener(JNIEnv* env, jobject thiz, jobject weakThis);
    ~JNIVexEffectProcessorListener() override;

    /// Posts (weakThis, what, arg, 0, a copy of the size bytes of data). 1 when posted or dropped for
    /// its type; 0 when nothing could be posted. An exception thrown by the Java method is logged and
    /// cleared.
    int onFrameProcessed(int type, unsigned char* data, unsigned int size, int arg) override;

  private:
    JNIVexEffectProcessorListener(const JNIVexEffectProcessorListener&) = delete;
    JNIVexEffectProcessorListener& operator=(const JNIVexEffectProcessorListener&) = delete;

    jclass mClass = nullptr;    // global reference
    jobject mObject = nullptr;  // global reference to the weak-reference object
};
