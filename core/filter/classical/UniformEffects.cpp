#include "filter/classical/UniformEffects.h"

#include "egl/EglProgramManager.h"
#include "filter/classical/EffectUniforms.h"
#include "filter/classical/embossed.glsl.h"
#include "filter/classical/fisheye_single.glsl.h"
#include "filter/classical/mosaic.glsl.h"
#include "filter/classical/ripple.glsl.h"
#include "platform/Status.h"

using classical::UniformSpec;

namespace {
constexpr UniformSpec kEmbossUniforms[] = {{"u_step_x", GL_FLOAT}, {"u_step_y", GL_FLOAT}};
constexpr UniformSpec kFisheyeUniforms[] = {{"aspectRatio", GL_FLOAT}};
constexpr UniformSpec kMosaicUniforms[] = {{"u_step", GL_FLOAT}};
constexpr UniformSpec kRippleUniforms[] = {{"u_time", GL_FLOAT}};
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

const char* Embossed::getFragmentShader() const {
    return kEmbossedGlsl;
}

int Embossed::initResource(EglProgramManager& manager) {
    return classical::registerUniforms(manager, kEmbossUniforms);
}

int Embossed::onDrawFrame(EglProgramManager& manager) {
    android::sp<EglProgram> program = manager.getPrimaryProgram();
    if (program == nullptr) return kOk;
    program->setUniformf("u_step_x", 1.0f / classical::cameraWidth(manager));
    program->setUniformf("u_step_y", 1.0f / classical::cameraHeight(manager));
    return kOk;
}

const char* FisheyeSingle::getFragmentShader() const {
    return kFisheyeSingleGlsl;
}

int FisheyeSingle::initResource(EglProgramManager& manager) {
    return classical::registerUniforms(manager, kFisheyeUniforms);
}

int FisheyeSingle::onDrawFrame(EglProgramManager& manager) {
    android::sp<EglProgram> program = manager.getPrimaryProgram();
    if (program == nullptr) return kOk;
    program->setUniformf("aspectRatio", classical::cameraHeight(manager) / classical::cameraWidth(manager));
    return kOk;
}

const char* Mosaic::getFragmentShader() const {
    return kMosaicGlsl;
}

int Mosaic::initResource(EglProgramManager& manager) {
    return classical::registerUniforms(manager, kMosaicUniforms);
}

int Mosaic::onDrawFrame(EglProgramManager& manager) {
    android::sp<EglProgram> program = manager.getPrimaryProgram();
    if (program == nullptr) return kOk;
    program->setUniformf("u_step", (1.0f / classical::cameraWidth(manager)) * kBlockPixels);
    return kOk;
}

const char* Ripple::getFragmentShader() const {
    return kRippleGlsl;
}

int Ripple::initResource(EglProgramManager& manager) {
    return classical::registerUniforms(manager, kRippleUniforms);
}

int Ripple::onDrawFrame(EglProgramManager& manager) {
    mCounter = (mCounter + 1) % kFramesPerTurn;
    android::sp<EglProgram> program = manager.getPrimaryProgram();
    if (program == nullptr) return kOk;
    program->setUniformf("u_time", static_cast<float>(mCounter / static_cast<double>(kFramesPerTurn) * kTwoPi));
    return kOk;
}
