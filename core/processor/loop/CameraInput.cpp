/*
 * Hands a camera surface from caller threads to the render thread. An input given waits in mGiven
 * with mChanged set until takeUp or attach makes it mBound, the one that latch reads its frames
 * from. The mutex covers the hand-over, while calls into a surface mostly run on strong references
 * copied out under it.
 */
#include "processor/loop/CameraInput.h"

#include "platform/Status.h"

void CameraInput::give(const android::sp<SurfaceWrapper>& input) {
    std::lock_guard<std::mutex> lock(mLock);
    mGiven = input;
    mChanged = true;
}

void CameraInput::reattach() {
    std::lock_guard<std::mutex> lock(mLock);
    // With mChanged set, takeUp finds the same input in mGiven and mBound, so it binds it again
    // without releasing it.
    if (mGiven != nullptr) mChanged = true;
}

void CameraInput::flush() {
    std::lock_guard<std::mutex> lock(mLock);
    // Called under the lock, so takeUp or release cannot replace the bound input meanwhile.
    if (mBound != nullptr) mBound->flushTexImage();
}

void CameraInput::wake() {
    android::sp<SurfaceWrapper> given;
    android::sp<SurfaceWrapper> bound;
    {
        std::lock_guard<std::mutex> lock(mLock);
        given = mGiven;
        bound = mBound;
    }
    // Runs without the lock; the copied references keep both surfaces alive even if release clears
    // the members now.
    if (given != nullptr) given->requestRender();
    if (bound != nullptr && bound != given) bound->requestRender();
}

void CameraInput::attach() {
    android::sp<SurfaceWrapper> input;
    {
        std::lock_guard<std::mutex> lock(mLock);
        input = mGiven;
        // Without this, the next takeUp would bind the same input a second time.
        mChanged = false;
        mBound = input;
    }
    if (input != nullptr) input->rebindingTexImage();
}

bool CameraInput::takeUp() {
    android::sp<SurfaceWrapper> input;
    android::sp<SurfaceWrapper> old;
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (!mChanged) return false;
        mChanged = false;
        input = mGiven;
        old = mBound;
        mBound = input;
    }
    // The old input is released before the new one is bound. An input given twice in a row must
    // survive, so it is compared first.
    if (old != nullptr && old != input) old->release();
    if (input != nullptr) input->rebindingTexImage();
    return true;
}

RenderClient::LatchResult CameraInput::latch(bool stopped, bool first, float* transform) {
    // Read without the lock, since mBound is written on this same thread only.
    if (mBound == nullptr) return RenderClient::LATCH_NO_INPUT;
    const int latched = latchWindow(*mBound, stopped, first);
    mBound->getTransformMatrix(transform);
    // Only a plain latch tells whether a new frame came.
    if (stopped || first) return RenderClient::LATCH_FRAME;
    return latched == kNoNewFrame ? RenderClient::LATCH_NO_FRAME : RenderClient::LATCH_FRAME;
}

int CameraInput::latchWindow(SurfaceWrapper& input, bool stopped, bool first) {
    if (stopped) return input.updateTexImage(kNoLatchWait);
    if (first) return input.updateTexImage(kWaitFirstFrame);
    return input.updateTexImage();
}

void CameraInput::release() {
    android::sp<SurfaceWrapper> given;
    android::sp<SurfaceWrapper> bound;
    {
        std::lock_guard<std::mutex> lock(mLock);
        given = mGiven;
        bound = mBound;
        // Cleared under the lock, released outside it; an input both given and bound is released
        // once.
        mGiven.clear();
        mBound.clear();
    }
    if (bound != nullptr) bound->release();
    if (given != nullptr && given != bound) given->release();
}
