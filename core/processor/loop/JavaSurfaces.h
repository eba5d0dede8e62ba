// What the streaming processors take from the Java objects their callers hand over.
// Thread: any (the JNI calls on the caller's own env).
#pragma once
#include <jni.h>

#include <gui/IGraphicBufferProducer.h>
#include <utils/StrongPointer.h>

namespace JavaSurfaces {

/// The producer of a Java Surface: null for a null env or Surface, or one without a native surface (a
/// recording then stops).
android::sp<android::IGraphicBufferProducer> producerOf(JNIEnv* env, jobject surface);

}  // namespace JavaSurfaces
