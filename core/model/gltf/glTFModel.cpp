// Placeholder until the glTF loader lands.
#include "model/gltf/glTFModel.h"

glTFModel::glTFModel(android::String8 root, android::String8 modelPath, IModel::ModelType type)
    : IModel(type == MODEL_TYPE_AVATAR ? MODEL_TYPE_AVATAR : MODEL_TYPE_CHARACTER, root, modelPath),
      mMaterial(new AssetMaterial(root)) {}
glTFModel::~glTFModel() = default;
int glTFModel::initialize() { return -1; }
int glTFModel::loadglTF() { return -1; }
int glTFModel::release() { return 0; }
void glTFModel::onDrawFrame(const android::sp<EglProgram>&, unsigned int, const glm::mat4&, const glm::mat4&) {}
int glTFModel::setAvatarWeights(std::map<std::string, float>&, glm::vec4, float, bool, bool) { return 0; }
void glTFModel::setAnimation(SceneCodes::TriggerType, SceneCodes::SceneType) {}
