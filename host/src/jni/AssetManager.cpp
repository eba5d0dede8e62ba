// android.content.res.AssetManager over a folder of files.
#include <android/asset_manager_jni.h>
#include <jni.h>

#include <vexhost/Assets.h>

#include "JavaObjects.h"

extern "C" {

AAssetManager* AAssetManager_fromJava(JNIEnv* env, jobject assetManager) {
    return vexhost::nativeObject<AAssetManager>(env, assetManager, vexhost::kAssetManagerClass,
                                                vexhost::kNativeObjectField);
}

JNIEXPORT jlong JNICALL Java_android_content_res_AssetManager_nativeCreate(JNIEnv* env, jclass, jstring folder) {
    const char* path = env->GetStringUTFChars(folder, nullptr);
    // Null means the VM could not provide the characters; its exception stays pending and Java
    // gets a 0 handle.
    if (path == nullptr) return 0;
    AAssetManager* manager = vexhost::createAssetManager(path);
    // path is valid only up to this release, so the manager is created first.
    env->ReleaseStringUTFChars(folder, path);
    return vexhost::toJava(manager);
}

// Ends the handle that nativeCreate returned; Java must not use it afterwards.
JNIEXPORT void JNICALL Java_android_content_res_AssetManager_nativeDestroy(JNIEnv*, jclass, jlong handle) {
    vexhost::destroyAssetManager(vexhost::fromJava<AAssetManager>(handle));
}

}  // extern "C"
