// Loads one fragment shader through the program manager and reports the link result, while
// drawing, release and resource setup are bare defaults that return kOk. The tag must be defined
// before log.h is included.
#define LOG_TAG "VEXIMAGING"
#include "filter/classical/ClassicalEffects.h"

#include <log/log.h>

#include "egl/EglProgramManager.h"
#include "egl/CallerGlState.h"
#include "platform/Status.h"

int ClassicalEffects::loadPartialShader(EglProgramManager& manager) {
    manager.setUsePrimaryProgram(true);
    const GLuint shader = manager.loadFragmentShader(getFragmentShader(), false);
    if (shader == 0) {
        ALOGE("SingleEffect: could not load this shader");
        return kErrorGL;
    }
    const int result = manager.bindFragmentShader(shader);
    if (result != kOk) ALOGE("SingleEffect: failed to link this shader: %d", result);
    // Runs after a failed link too; the caller still receives the link result.
    initResource(manager);
    return result;
}

int ClassicalEffects::onDrawFrame(EglProgramManager&) {
    const CallerGlState caller;
    return kOk;
}

int ClassicalEffects::releaseGL(EglProgramManager&) {
    return kOk;
}

int ClassicalEffects::initResource(EglProgramManager&) {
    return kOk;
}
