#include "processor/manager/PictureRelay.h"

#include <utils/StrongPointer.h>

#include "PxImage.h"

PictureRelay::PictureRelay() : mFormat(static_cast<int>(kPxFourccRGBA)) {}

void PictureRelay::setTarget(OnFrameListener* target) {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mTarget = target;
    mFormat = target != nullptr ? target->requiredFormat() : static_cast<int>(kPxFourccRGBA);
    mHasTarget = target != nullptr;
}

void PictureRelay::onFrameProcessed(const PxImage& image, long long timestamp) {
    // The manager may go while its listener runs (the listener may drop the last reference).
    android::sp<PictureRelay> keep(this);
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (mTarget != nullptr) mTarget->onFrameProcessed(image, timestamp);
    deliverErrorsLocked();
}

void PictureRelay::onProcessingError(int code, const char* message) {
    {
        std::lock_guard<std::mutex> lock(mErrorLock);
        mErrors.push_back({code, message != nullptr ? message : ""});
    }
    flushErrors();
}

void PictureRelay::flushErrors() {
    android::sp<PictureRelay> keep(this);
    std::unique_lock<std::recursive_mutex> lock(mLock, std::try_to_lock);
    if (!lock.owns_lock()) return;
    deliverErrorsLocked();
}

void PictureRelay::deliverErrorsLocked() {
    std::vector<Error> errors;
    {
        std::lock_guard<std::mutex> lock(mErrorLock);
        errors.swap(mErrors);
    }
    for (const Error& e : errors) {
        if (mTarget != nullptr) mTarget->onProcessingError(e.code, e.message.c_str());
    }
}
