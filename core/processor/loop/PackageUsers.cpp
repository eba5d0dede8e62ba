/*
 * Keeps one process-wide record of how many processors are alive and which Java asset managers
 * their packages rely on, behind a single mutex. Constructing a PackageUsers raises the count and
 * destroying one lowers it; the destructor that reaches zero releases the AssetHelper instance and
 * then the Java references. Selecting a package effect converts the Java manager to its native
 * form and gives the selector a callback that registers the package.
 */
#include "processor/loop/PackageUsers.h"

#include <map>
#include <mutex>
#include <string>

#include <android/asset_manager_jni.h>

#include "platform/Status.h"
#include "platform/asset/AssetHelper.h"
#include "processor/loop/EffectSelector.h"

namespace {

struct Registry {
    std::mutex lock;
    int users = 0;
    // Set by the first registration with a Java manager; the destructor is passed no JNIEnv and
    // gets one through it.
    JavaVM* vm = nullptr;
    std::map<std::string, jobject> javaManagers;  // global references
};

Registry& registry() {
    static Registry* instance = new Registry();  // lives to the end of the process
    return *instance;
}

// A JNI environment for dropping references; attaches the thread for the call when needed.
class ScopedEnv {
  public:
    explicit ScopedEnv(JavaVM* vm) : mVm(vm) {
        if (mVm == nullptr) return;
        // A thread already attached to the VM keeps its environment; only one attached here is
        // detached again.
        if (mVm->GetEnv(reinterpret_cast<void**>(&mEnv), JNI_VERSION_1_4) != JNI_OK) {
            mEnv = nullptr;
            if (mVm->AttachCurrentThread(reinterpret_cast<void**>(&mEnv), nullptr) == JNI_OK) mAttached = true;
        }
    }
    ~ScopedEnv() {
        if (mAttached) mVm->DetachCurrentThread();
    }
    JNIEnv* get() const { return mEnv; }

  private:
    JavaVM* mVm;
    JNIEnv* mEnv = nullptr;
    bool mAttached = false;
};

void dropReference(JNIEnv* env, jobject reference) {
    if (env != nullptr && reference != nullptr) env->DeleteGlobalRef(reference);
}

}  // namespace

PackageUsers::PackageUsers() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.lock);
    ++r.users;
}

PackageUsers::~PackageUsers() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.lock);
    if (--r.users > 0) return;
    // The helper was handed the native managers, and an AAssetManager is valid only while its Java
    // object is reachable, so it goes before the references.
    AssetHelper::releaseInstance();
    if (!r.javaManagers.empty()) {
        ScopedEnv env(r.vm);
        for (auto& entry : r.javaManagers) dropReference(env.get(), entry.second);
        r.javaManagers.clear();
    }
}

void PackageUsers::registerPackage(const char* package, AAssetManager* manager, JNIEnv* env, jobject javaManager) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.lock);
    AssetHelper::getInstance()->putAssetManager(package, manager);
    auto old = r.javaManagers.find(package);
    // The earlier entry goes even when the new manager is null, so a package now read from disk
    // pins no Java object.
    if (old != r.javaManagers.end()) {
        dropReference(env, old->second);
        r.javaManagers.erase(old);
    }
    if (env != nullptr && javaManager != nullptr) {
        if (r.vm == nullptr) env->GetJavaVM(&r.vm);
        jobject reference = env->NewGlobalRef(javaManager);
        if (reference != nullptr) r.javaManagers[package] = reference;
    }
}

int PackageUsers::count() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.lock);
    return r.users;
}

int PackageUsers::selectPackage(EffectSelector& selector, const char* spec, JNIEnv* env, jobject assetManager) {
    if (spec == nullptr) return kErrorBadArgument;
    AAssetManager* manager = nullptr;
    if (assetManager != nullptr) {
        manager = AAssetManager_fromJava(env, assetManager);
        if (manager == nullptr) return kErrorBadArgument;
    }
    // The lock is not held here: registerPackage takes it, and a std::mutex cannot be locked twice
    // by one thread.
    return selector.selectByPackage(spec,
                                    [&](const char* package) { registerPackage(package, manager, env, assetManager); });
}
