#include <veximaging/VexImaging.h>

#include "filter/VexFilter.h"

VexImaging* VexImaging::create(int filterType, void* arg) {
    VexFilter* filter = VexFilter::create(filterType, arg);
    if (filter == nullptr) return nullptr;
    return new VexImaging(filter, arg);
}

VexImaging::VexImaging(VexFilter* filter, void*) : mFilter(filter) {}

VexImaging::~VexImaging() {
    delete mFilter;
    mFilter = nullptr;
}

int VexImaging::setValue(int key, int value) {
    return mFilter != nullptr ? mFilter->setValue(key, value) : kNoFilter;
}

int VexImaging::getValue(int key, int defaultValue) {
    return mFilter != nullptr ? mFilter->getValue(key, defaultValue) : defaultValue;
}

int VexImaging::release() {
    if (mFilter == nullptr) return kNoFilter;
    mFilter->release();
    return 0;
}

const char* VexImaging::getPkgAndFileName() const {
    return mFilter != nullptr ? mFilter->getPkgAndFileName() : nullptr;
}

int VexImaging::setOption(const char* key, int value) {
    return mFilter != nullptr ? mFilter->setOption(key, value) : 0;
}

int VexImaging::setOption(const char* key, float value) {
    return mFilter != nullptr ? mFilter->setOption(key, value) : 0;
}

int VexImaging::setOption(const char* key, const char* value) {
    return mFilter != nullptr ? mFilter->setOption(key, value) : 0;
}
