// glTF models as package authors write them: the input is split at its first zero byte into
// "model.gltf" and the buffer file "mesh.bin" beside it, loaded, and drawn twice with the avatar program
// (the second draw runs the animation clock on), as the avatar component draws them.
#include <cstdint>
#include <map>
#include <string>

#include <GLES2/gl2.h>
#include <glm/mat4x4.hpp>

#include "FuzzSupport.h"
#include "ModelPrograms.h"
#include "model/gltf/glTFModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::GlContext context;
    static const fuzz::ScratchPackage package;
    const android::sp<AssetProgram>& programs = fuzz::modelPrograms();
    package.writeSplit("sample/3D_character_0/model.gltf", "sample/3D_character_0/mesh.bin", data, size);

    android::sp<glTFModel> model = new glTFModel(android::String8(package.name()),
                                                 android::String8("sample/3D_character_0/"), IModel::MODEL_TYPE_AVATAR);
    if (model->initialize() == 0) {
        const android::sp<EglProgram> program = programs->getProgram(AssetProgram::PROGRAM_TYPE_AVATAR_PBR);
        std::map<std::string, float> weights{{"smile", 0.5f}};
        model->setAvatarWeights(weights, glm::vec4(0.1f, 0.2f, 0.3f, 0.4f), 30.0f, true, false);
        model->setAnimation(SceneCodes::TRIGGER_ANIMATION, SceneCodes::SCENE_FIST);
        model->setAnimation(SceneCodes::TRIGGER_MORPHING, SceneCodes::SCENE_DEFAULT);
        if (program != nullptr) {
            program->bindProgram();
            for (int draw = 0; draw < 2; ++draw) model->onDrawFrame(program, 2, glm::mat4(1.0f), glm::mat4(1.0f));
            program->unbindProgram();
        }
        glFinish();
    }
    model->release();
    return 0;
}
