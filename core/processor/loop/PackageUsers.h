// Counts the processors that use the process-wide package registry (AssetHelper), so that deleting one
// processor does not clear the packages another still draws; the last user releases the registry. Java
// asset managers registered through JNI are kept alive (a global reference) while registered.
// Thread: any; one lock guards the count and the references.
#pragma once
#include <jni.h>

#include <android/asset_manager.h>

class EffectSelector;

class PackageUsers {
  public:
    /// One per processor, for its whole life.
    PackageUsers();
    ~PackageUsers();

    /// Registers package with manager (null: a folder on disk). javaManager, when not null, is the Java
    /// object behind manager and stays referenced until the package is registered again or the last
    /// user goes.
    static void registerPackage(const char* package, AAssetManager* manager, JNIEnv* env, jobject javaManager);
    /// Selects the package effect of spec through selector, its package registered with the Java asset
    /// manager assetManager (null: a folder on disk). kErrorBadArgument for a null spec or an asset manager
    /// that cannot be converted; else the selection's result.
    static int selectPackage(EffectSelector& selector, const char* spec, JNIEnv* env, jobject assetManager);
    /// Processors alive now.
    static int count();

  private:
    PackageUsers(const PackageUsers&) = delete;
    PackageUsers& operator=(const PackageUsers&) = delete;
};
