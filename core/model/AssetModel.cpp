// Keeps the loaded models of one package directory in a map, keyed by root, directory and name. A
// lookup first drops all models if the directory has changed, then searches the map, and on a miss
// builds, loads and stores a model of the class that the format selects.
#define LOG_TAG "VEXIMAGING"
#include "model/AssetModel.h"

#include <log/log.h>

#include "model/gltf/glTFModel.h"
#include "model/obj/ObjModel.h"

using android::sp;
using android::String8;

namespace {

String8 modelKey(const String8& root, const String8& dir, const String8& name) {
    return String8::format("%s/%s/%s/", root.c_str(), dir.c_str(), name.c_str());
}

}  // namespace

AssetModel::AssetModel() = default;

AssetModel::~AssetModel() = default;

int AssetModel::initialize() {
    return 0;
}

void AssetModel::attachRelease(EglProgramManager& manager) {
    mRelease.attach(manager);
    // Models already cached take the new handle here; later ones get it in addModel().
    for (auto& entry : mModels) entry.second->attachRelease(mRelease);
}

sp<IModel> AssetModel::getModel(int format, const String8& root, const String8& dir, const String8& name,
                                IModel::ModelType type) {
    const String8 packageDir = String8::format("%s/%s", root.c_str(), dir.c_str());
    // On the very first request the stored directory is still empty, so this usually releases an
    // empty map, which does nothing.
    if (packageDir != mPackageDir) release();
    mPackageDir = packageDir;
    const auto found = mModels.find(modelKey(root, dir, name).c_str());
    if (found != mModels.end()) return found->second;
    return addModel(format, root, dir, name, type);
}

sp<IModel> AssetModel::addModel(int format, const String8& root, const String8& dir, const String8& name,
                                IModel::ModelType type) {
    const String8 key = modelKey(root, dir, name);
    const String8 modelPath = String8::format("%s/%s/", dir.c_str(), name.c_str());
    ALOGD("%s : %s", "addModel", key.c_str());
    sp<IModel> model;
    switch (format) {
        case IModel::MODEL_FORMAT_OBJ:
        case IModel::MODEL_FORMAT_OBJ_MTL:
            model = new ObjModel(root, modelPath);
            break;
        case IModel::MODEL_FORMAT_GLTF:
            model = new glTFModel(root, modelPath, type);
            break;
        default:
            return nullptr;
    }
    // Set before initialize(), so that the model knows where its GL objects go before it loads
    // them.
    model->attachRelease(mRelease);
    model->initialize();
    mModels.emplace(key.c_str(), model);
    return model;
}

void AssetModel::release() {
    for (auto& entry : mModels) entry.second->release();
    mModels.clear();
}
