#define LOG_TAG "VEXIMAGING"
#define ATRACE_TAG ATRACE_TAG_CAMERA

#include "platform/window/SurfaceWaiter.h"

#include <stdio.h>

#include <algorithm>

#include <log/log.h>
#include <utils/SystemClock.h>
#include <utils/Trace.h>

SurfaceWaiter::SurfaceWaiter(int id) : mId(id) {
    snprintf(mTraceName, sizeof(mTraceName), "VX-onFrameAvailable[%d]", id);
}

SurfaceWaiter::~SurfaceWaiter() = default;

void SurfaceWaiter::onFrameAvailable(const android::BufferItem&) {
    android::AutoMutex l(mMutex);
    const bool tracing = ATRACE_ENABLED();
    if (tracing) ATRACE_BEGIN(mTraceName);
    if (!mFirstFrameSeen) {
        mFrameCount = 0;
        mFirstFrameSeen = true;
        ALOGD("EGL: SurfaceWaiter #%d, 1st frame", mId);
    }
    const int c = mFrameCount;
    mFrameCount = c + 1;
    if (c == 0) mWindowStartMs = android::uptimeMillis();
    if (c == kFramesPerWindow - 1) {
        mFrameCount = 0;
        const int64_t elapsed = android::uptimeMillis() - mWindowStartMs;
        if (elapsed >= kSlowWindowMs) {
            mFrameDelay = static_cast<int>(
                std::max<int64_t>(kMinCatchUpFrames, (elapsed - kWindowBaseMs) / kFrameIntervalMs + 1));
        }
    }
    mCondition.signal();
    if (tracing) ATRACE_END();
}

void SurfaceWaiter::onFrameReplaced(const android::BufferItem&) {}

int SurfaceWaiter::waitFrameReady() {
    android::AutoMutex l(mMutex);
    while (!mExit && !mFirstFrameSeen && !mRenderRequested) mCondition.wait(mMutex);
    mRenderRequested = false;
    return 1;
}

int SurfaceWaiter::takeFrameDelay() {
    android::AutoMutex l(mMutex);
    const int d = mFrameDelay;
    mFrameDelay = 0;
    return d;
}

void SurfaceWaiter::requestRender() {
    android::AutoMutex l(mMutex);
    mRenderRequested = true;
    mCondition.broadcast();
}

void SurfaceWaiter::requestExit() {
    android::AutoMutex l(mMutex);
    mExit = true;
    mCondition.signal();
}
