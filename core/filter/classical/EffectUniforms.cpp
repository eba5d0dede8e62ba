/*
 * Registers a snippet's uniforms in the primary program and reads camera 0's size as floats that
 * can be divided by.
 */
#include "filter/classical/EffectUniforms.h"

#include <algorithm>

#include "egl/EglProgramManager.h"
#include "platform/Status.h"

namespace classical {

int registerUniforms(EglProgramManager& manager, const UniformSpec* specs, size_t count) {
    android::sp<EglProgram> program = manager.getPrimaryProgram();
    if (program == nullptr) return kOk;
    program->bindProgram();
    for (size_t i = 0; i < count; ++i) {
        program->addNameIndexer(specs[i].name, EglProgram::INDEXER_UNIFORM, static_cast<int>(specs[i].glType));
    }
    return kOk;
}

float cameraWidth(const EglProgramManager& manager) {
    // A width of 0 or less becomes 1, so 1 / width never exceeds 1; 1920 passes unchanged.
    return static_cast<float>(std::max(1, manager.getCameraWidth(0)));
}

float cameraHeight(const EglProgramManager& manager) {
    return static_cast<float>(std::max(1, manager.getCameraHeight(0)));
}

}  // namespace classical
