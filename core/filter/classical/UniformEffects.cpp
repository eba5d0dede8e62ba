/*
 * Feeds each snippet float values worked out on the CPU. initResource registers the names in the
 * linked program; on each frame onDrawFrame hands that program to the subclass's setUniforms, so a
 * changed camera size takes effect at the next frame. Ripple also keeps a counter, advanced before
 * its value is set.
 */
#include "filter/classical/UniformEffects.h"

#include "egl/EglProgramManager.h"
#include "filter/classical/embossed.glsl.h"
#include "filter/classical/fisheye_single.glsl.h"
#include "filter/classical/mosaic.glsl.h"
#include "filter/classical/ripple.glsl.h"
#include "egl/CallerGlState.h"
#include "platform/Status.h"

using classical::UniformSpec;

namespace {
// The effects keep a pointer to these arrays, so they need static storage. The names must match
// those used in setUniforms.
constexpr UniformSpec kEmbossUniforms[] = {{"u_step_x", GL_FLOAT}, {"u_step_y", GL_FLOAT}};
constexpr UniformSpec kFisheyeUniforms[] = {{"aspectRatio", GL_FLOAT}};
constexpr UniformSpec kMosaicUniforms[] = {{"u_step", GL_FLOAT}};
constexpr UniformSpec kRippleUniforms[] = {{"u_time", GL_FLOAT}};
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

int UniformEffect::initResource(EglProgramManager& manager) {
    return classical::registerUniforms(manager, mUniforms, mUniformCount);
}

int UniformEffect::onDrawFrame(EglProgramManager& manager) {
    const CallerGlState caller;
    android::sp<EglProgram> program = manager.getPrimaryProgram();
    if (program == nullptr) return kOk;
    setUniforms(*program, manager);
    return kOk;
}

Embossed::Embossed() : UniformEffect(kEmbossedGlsl, kEmbossUniforms) {}

void Embossed::setUniforms(EglProgram& program, const EglProgramManager& manager) {
    program.setUniformf("u_step_x", 1.0f / classical::cameraWidth(manager));
    program.setUniformf("u_step_y", 1.0f / classical::cameraHeight(manager));
}

FisheyeSingle::FisheyeSingle() : UniformEffect(kFisheyeSingleGlsl, kFisheyeUniforms) {}

void FisheyeSingle::setUniforms(EglProgram& program, const EglProgramManager& manager) {
    // A 1920 x 1080 camera gives 0.5625.
    program.setUniformf("aspectRatio", classical::cameraHeight(manager) / classical::cameraWidth(manager));
}

Mosaic::Mosaic() : UniformEffect(kMosaicGlsl, kMosaicUniforms) {}

void Mosaic::setUniforms(EglProgram& program, const EglProgramManager& manager) {
    // At a width of 1920 the step is 32 / 1920, about 0.0167, or 60 blocks across.
    program.setUniformf("u_step", (1.0f / classical::cameraWidth(manager)) * kBlockPixels);
}

Ripple::Ripple() : UniformEffect(kRippleGlsl, kRippleUniforms) {}

int Ripple::onDrawFrame(EglProgramManager& manager) {
    const CallerGlState caller;
    // Runs from 0 to 29, with 29 followed by 0.
    mCounter = (mCounter + 1) % kFramesPerTurn;
    return UniformEffect::onDrawFrame(manager);
}

void Ripple::setUniforms(EglProgram& program, const EglProgramManager&) {
    // Dividing as double matters: integer division would give 0 for every counter. Counter 16
    // gives 16 / 30 of a turn, about 3.351.
    program.setUniformf("u_time", static_cast<float>(mCounter / static_cast<double>(kFramesPerTurn) * kTwoPi));
}
