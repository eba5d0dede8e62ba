#define LOG_TAG "VEXIMAGING"
#include "processor/loop/EffectSelector.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <log/log.h>

#include "filter/FilterIds.h"
#include "platform/MallocPtr.h"
#include "platform/Status.h"
#include "platform/text/StringHelper.h"
#include "platform/text/StringTokenizer.h"

namespace {

constexpr const char kLookUpTableMark[] = ".vfl";
constexpr size_t kLookUpTableMinName = 4;

using CString = MallocPtr<char>;

CString nextToken(StringTokenizer& tokenizer) {
    char* token = nullptr;
    if (!tokenizer.nextTokenS(&token)) return CString();
    return CString(token);
}

}  // namespace

EffectSelector::EffectSelector(const Policy& policy) : mPolicy(policy) {}

EffectSelector::~EffectSelector() {
    std::lock_guard<std::mutex> lock(mLock);
    if (mProgram != nullptr) mProgram->setFilter(nullptr);
    mProgram.clear();
    mFilter.reset();
}

VexFilter* EffectSelector::makeFilter(int filterId, void* arg) const {
    return mPolicy.makeFilter != nullptr ? mPolicy.makeFilter(filterId, arg) : VexFilter::create(filterId, arg);
}

void EffectSelector::installLocked(VexFilter* filter) {
    if (filter == nullptr) filter = makeFilter(kFilterNoEffect, nullptr);
    // The manager lets go of the old filter (its GL objects are queued for the render thread) before
    // the old filter is deleted.
    if (mProgram != nullptr) mProgram->setFilter(filter);
    mFilter.reset(filter);
}

int EffectSelector::selectById(int filterId) {
    std::lock_guard<std::mutex> lock(mLock);
    if (mPolicy.keepLoaded && !mPolicy.newFilterById && mFilter != nullptr && mFilter->getFilterType() == filterId) {
        return kOk;
    }
    installLocked(makeFilter(filterId, nullptr));
    return kOk;
}

int EffectSelector::selectByName(const char* name, VexBuiltInFilterCatalog* catalog) {
    const std::string copy(name);
    if (copy.empty()) ALOGD("Couldn't read filename error : %s", copy.c_str());
    std::lock_guard<std::mutex> lock(mLock);
    if (mPolicy.lookUpTableNames && copy.size() >= kLookUpTableMinName &&
        copy.find(kLookUpTableMark) != std::string::npos) {
        installLocked(makeFilter(kFilterLookupTable, const_cast<char*>(copy.c_str())));
        return kOk;
    }
    const int id = catalog != nullptr ? catalog->getBuiltInFilterId(copy.c_str()) : -1;
    if (id != -1) {
        if (mPolicy.keepLoaded && mFilter != nullptr && mFilter->getFilterType() == id) {
            ALOGD("The effect is already loaded. filename = %s, getFilterType() = %d", copy.c_str(), id);
            return kOk;
        }
        installLocked(makeFilter(id, nullptr));
        return kOk;
    }
    const char* current = mFilter != nullptr ? mFilter->getPkgAndFileName() : nullptr;
    if (mPolicy.keepLoaded && current != nullptr && strncmp(current, copy.c_str(), copy.size()) == 0) {
        ALOGD("The effect is already loaded. filename = %s, getPkgAndName() = %s", copy.c_str(), current);
        return kOk;
    }
    installLocked(makeFilter(kFilterExternal, const_cast<char*>(copy.c_str())));
    return kOk;
}

int EffectSelector::selectByPackage(const char* spec, const std::function<void(const char* package)>& registerPackage) {
    CString copy(StringHelper::safestrdup(spec));
    if (copy == nullptr) return kErrorInvalidSize;
    android::sp<StringTokenizer> tokenizer = StringTokenizer::create(copy.get(), ",");
    if (tokenizer == nullptr) return kErrorIncomplete;
    CString package = nextToken(*tokenizer);
    CString item = nextToken(*tokenizer);
    CString kind = nextToken(*tokenizer);
    if (package == nullptr || kind == nullptr || package.get()[0] == '\0' || kind.get()[0] == '\0') {
        return kErrorIncomplete;
    }
    registerPackage(package.get());

    int id = kFilterNoEffect;
    for (size_t i = 0; i < mPolicy.kindCount; ++i) {
        if (strcmp(mPolicy.kinds[i].kind, kind.get()) == 0) id = mPolicy.kinds[i].filterId;
    }
    if (mPolicy.packageLogName != nullptr) {
        ALOGD("%s : newFitlerId = %d", mPolicy.packageLogName, id);
    } else {
        ALOGD("newFitlerId = %d", id);
    }

    std::lock_guard<std::mutex> lock(mLock);
    if (mFilter == nullptr || mFilter->getFilterType() != id) installLocked(makeFilter(id, nullptr));
    mFilter->setOption(kind.get(), spec);
    if (mPolicy.sendMute && mFilter->getFilterType() == kFilterSticker) mFilter->setOption("mute", mMute);
    return kOk;
}

int EffectSelector::setText(const char* text) {
    std::lock_guard<std::mutex> lock(mLock);
    if (mFilter != nullptr) mFilter->setOption("parameter", text);
    return kOk;
}

int EffectSelector::setBytes(int type, const unsigned char* data, unsigned int size) {
    std::lock_guard<std::mutex> lock(mLock);
    if (mFilter == nullptr) {
        ALOGE("%s, mPreviewFilter is NULL", "setEffectParameter");
        return kErrorBadArgument;
    }
    for (size_t i = 0; i < mPolicy.byteCount; ++i) {
        if (mPolicy.bytes[i].type == type) {
            mFilter->setOption(mPolicy.bytes[i].key, data, static_cast<int>(size), 0);
            return kOk;
        }
    }
    ALOGE("%s, filter is not support this option", "setEffectParameter");
    return kErrorUnsupported;
}

int EffectSelector::setBitmap(int type, const unsigned char* pixels, int width, int height) {
    if (type != kBitmapPreview && type != kBitmapCapture) return kOk;
    std::lock_guard<std::mutex> lock(mLock);
    const int current = mFilter != nullptr ? mFilter->getFilterType() : kFilterNone;
    if (current < kFilterWatermarkFirst || current > kFilterWatermarkLast) return kErrorIncomplete;
    mFilter->setOption(type == kBitmapPreview ? "preview" : "capture", pixels, width, height);
    return kOk;
}

void EffectSelector::setMute(int mute) {
    std::lock_guard<std::mutex> lock(mLock);
    mMute = mute;
    if (mFilter != nullptr && mFilter->getFilterType() == kFilterSticker) mFilter->setOption("mute", mute);
}

void EffectSelector::attachProgram(const android::sp<EglProgramManager>& program) {
    std::lock_guard<std::mutex> lock(mLock);
    mProgram = program;
    if (mProgram != nullptr) mProgram->setFilter(mFilter.get());
}

void EffectSelector::detachProgram() {
    std::lock_guard<std::mutex> lock(mLock);
    if (mProgram != nullptr) mProgram->setFilter(nullptr);
    mProgram.clear();
}

void EffectSelector::clear() {
    std::lock_guard<std::mutex> lock(mLock);
    if (mProgram != nullptr) mProgram->setFilter(nullptr);
    mFilter.reset();
}

int EffectSelector::currentType() {
    std::lock_guard<std::mutex> lock(mLock);
    return mFilter != nullptr ? mFilter->getFilterType() : kFilterNone;
}

bool EffectSelector::hasFilter() {
    std::lock_guard<std::mutex> lock(mLock);
    return mFilter != nullptr;
}
