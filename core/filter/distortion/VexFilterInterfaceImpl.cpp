/*
 * Passes the correction library's uniform calls on to the filter's program and collects the
 * textures it gives up. A setter with no program or a null name does nothing, so the library may
 * call it at any stage, release included. Textures gather in a set through releaseTexture until
 * deleteTextures hands them to the manager.
 */
#include "filter/distortion/VexFilterInterfaceImpl.h"

#include "egl/EglProgram.h"
#include "egl/EglProgramManager.h"

VexFilterInterfaceImpl::VexFilterInterfaceImpl() = default;

VexFilterInterfaceImpl::VexFilterInterfaceImpl(const android::sp<EglProgram>& program) : mProgram(program) {}

VexFilterInterfaceImpl::~VexFilterInterfaceImpl() = default;

void VexFilterInterfaceImpl::setIndexer(const char* name, int glType) {
    if (mProgram != nullptr && name != nullptr) mProgram->addNameIndexer(name, EglProgram::INDEXER_UNIFORM, glType);
}

void VexFilterInterfaceImpl::setUniformi(const char* name, int value) {
    if (mProgram != nullptr && name != nullptr) mProgram->setUniformi(name, value);
}

void VexFilterInterfaceImpl::setUniformf(const char* name, float value) {
    if (mProgram != nullptr && name != nullptr) mProgram->setUniformf(name, value);
}

void VexFilterInterfaceImpl::setUniformfv(const char* name, int components, int count, const float* values) {
    // An empty or null array is dropped here, but components is passed on unchecked.
    if (mProgram != nullptr && name != nullptr && values != nullptr && count > 0) {
        mProgram->setUniformfv(name, components, count, values);
    }
}

void VexFilterInterfaceImpl::releaseTexture(unsigned int texture) {
    if (texture == 0) return;
    std::lock_guard<std::mutex> lock(mLock);
    mTextures.insert(texture);
}

void VexFilterInterfaceImpl::deleteTextures(EglProgramManager& manager) {
    std::lock_guard<std::mutex> lock(mLock);
    // Clearing the list under the same lock means a second call does not hand a texture over
    // twice.
    for (unsigned int texture : mTextures) manager.releaseTexture(texture);
    mTextures.clear();
}
