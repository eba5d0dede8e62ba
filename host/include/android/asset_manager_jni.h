// The native asset manager behind a Java android.content.res.AssetManager; it lives as long as the Java
// object. Any thread with a JNI environment.
#pragma once
#include <jni.h>

#include <android/asset_manager.h>

#ifdef __cplusplus
extern "C" {
#endif

AAssetManager* AAssetManager_fromJava(JNIEnv* env, jobject assetManager);

#ifdef __cplusplus
}
#endif
