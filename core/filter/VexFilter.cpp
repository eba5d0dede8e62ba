/*
 * Holds the behaviour of a filter that overrides nothing: options are not taken, queries give back
 * the caller's default, and both preview and picture drawing count as supported.
 */
#include "filter/VexFilter.h"

#include "filter/FilterIds.h"
#include "platform/Status.h"

int VexFilter::setValue(int, int) {
    return kValueNotSupported;
}

int VexFilter::getValue(int key, int defaultValue) {
    if (key != kValueFilterType) return defaultValue;
    // A filter of type 600 answers 600 here, while one that reports -1 counts as having no type
    // and gives the caller's default.
    const int type = getFilterType();
    return type == kFilterNone ? defaultValue : type;
}

bool VexFilter::openExternalFilterLib() {
    return true;
}

void VexFilter::release() {}

int VexFilter::releaseGL(EglProgramManager&) {
    return kErrorUnsupported;
}

const char* VexFilter::getPkgAndFileName() {
    return nullptr;
}

bool VexFilter::isGLPictureSupported() const {
    return true;
}

bool VexFilter::isGLPreviewSupported() const {
    return true;
}

int VexFilter::setOption(const char*, int) {
    // 0 tells the caller that the key was not recognised; the other setOption overloads answer the
    // same.
    return 0;
}

int VexFilter::setOption(const char*, float) {
    return 0;
}

int VexFilter::setOption(const char*, const char*) {
    return 0;
}

int VexFilter::setOption(const char*, const unsigned char*, int, int) {
    return 0;
}

bool VexFilter::getOptionB(const char*, bool def) const {
    return def;
}

float VexFilter::getOptionF(const char*, float def) const {
    return def;
}

int VexFilter::getOptionI(const char*, int def) const {
    return def;
}

android::String8 VexFilter::getOptionS(const char*, const android::String8& def) const {
    return def;
}

void VexFilter::vexImagingSetCallback(void (*)(const char*, void*), void*) {}
