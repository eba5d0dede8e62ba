// Draws the camera picture with tone values decoded from the caller's scene record. setOption
// turns the record bytes into uniform values and stores them in mState, whose lock lets callers
// write while the render thread draws. onDrawFrame takes one copy per frame and hands it to the
// program that loadPartialShader built.
#define LOG_TAG "VEXIMAGING"
#include "filter/tone/SmartFilter.h"

#include <cstring>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <log/log.h>

#include "egl/EglProgram.h"
#include "egl/EglProgramManager.h"
#include "egl/ProgramBuilder.h"
#include "egl/CallerGlState.h"
#include "filter/tone/EffectTable.h"
#include "platform/Status.h"

SmartFilter::SmartFilter() {
    ALOGD("%s", "SmartFilter");
}

SmartFilter::~SmartFilter() {
    if (mProgram != nullptr) mProgram->release();
}

int SmartFilter::getFilterType() const {
    return tone::kSmartFilterId;
}

const char* SmartFilter::getFragmentShader() const {
    return smart::fragmentShader();
}

int SmartFilter::setOption(const char* key, const unsigned char* data, int size, int /*extra*/) {
    if (key == nullptr || std::strcmp(key, "smartfilter") != 0) return 0;
    ALOGD("%s, size = %d", "setOption", size);
    SmartFilterRecord record;
    if (!smart::readRecord(data, size, &record)) return 0;
    smart::logRecord(record);
    // Replaces the whole set under one lock, so a frame sees either the old record or the new one,
    // not a mixture.
    mState.set(smart::toValues(record, smart::kFilterHueDivisor));
    return 1;
}

// The old program is dropped before building, so a failed build leaves none and onDrawFrame draws
// nothing.
int SmartFilter::loadPartialShader(EglProgramManager& manager) {
    manager.setUsePrimaryProgram(false);
    if (mProgram != nullptr) mProgram->release();
    mProgram = nullptr;
    android::sp<EglProgram> program;
    const int built = buildProgram(getFragmentShader(),
                                   {
                                       {"a_position", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
                                       {"a_texcoord", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC2},
                                   },
                                   &program);
    if (built != kOk) return built;
    ALOGE("%d", glGetError());
    // setUniforms addresses the uniforms by these names, so they are registered before the program
    // is stored for drawing.
    for (const ProgramName& name : smart::kUniformNames) program->addNameIndexer(name.name, name.kind, name.glType);
    mProgram = program;
    return kOk;
}

int SmartFilter::onDrawFrame(EglProgramManager& manager) {
    const CallerGlState caller;
    if (mProgram == nullptr) return kOk;
    const SmartFilterValues values = mState.get();
    EglProgramManager::beginDraw(mProgram);
    smart::setUniforms(*mProgram, values);
    EglProgramManager::endDraw(mProgram, manager);
    return kOk;
}

// Clearing mProgram keeps the destructor from releasing it a second time.
int SmartFilter::releaseGL(EglProgramManager& manager) {
    if (mProgram != nullptr) manager.releaseEglProgram(mProgram);
    mProgram = nullptr;
    return kOk;
}
