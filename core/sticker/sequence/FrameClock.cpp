/*
 * Turns successive drawing calls into frame numbers. A caller first lets holdForDelay use up the
 * countdown, then advance adds the step to the clock and reports a frame when the selection
 * changes.
 */
#include "sticker/sequence/FrameClock.h"

#include <algorithm>
#include <cmath>

namespace {

int loopStartOf(int total, int intro) {
    if (total < 2) return 0;
    // An intro of 9 with 5 frames gives 4, so the loop keeps at least one frame and the later
    // remainders never divide by zero.
    return std::clamp(intro, 0, total - 1);
}

float stepOf(float step) {
    return std::isfinite(step) && step > 0.0f ? step : 0.0f;
}

}  // namespace

FrameClock::FrameClock(int totalFrames, int introFrames, float frameStep, int startDelay)
    : mTotal(totalFrames),
      mLoopStart(loopStartOf(totalFrames, introFrames)),
      mStep(stepOf(frameStep)),
      mStartDelay(std::max(startDelay, 0)),
      mCountdown(std::max(startDelay, 0)) {}

bool FrameClock::holdForDelay() {
    if (mCountdown < 1) return false;
    --mCountdown;
    return true;
}

int FrameClock::advance() {
    if (mTotal < 1) return kNoRequest;
    if (mTotal == 1) {
        if (mCurrent == 0) return kNoRequest;
        mCurrent = 0;
        return 0;
    }
    // With a step of 0.25 the first call requests frame 0, the next two request nothing and the
    // fourth requests frame 1.
    mClock = mCurrent == -1 ? mStep : mClock + mStep;
    const float start = static_cast<float>(mLoopStart);
    const float loop = static_cast<float>(mTotal - mLoopStart);
    // Past the intro, the clock is brought back into the loop: the frame it selects stays the same.
    if (mClock > start) mClock = start + std::fmod(mClock - start, loop);
    int frame;
    if (mClock > start) {
        // The remainder also covers a sum that rounds up to the loop's end.
        frame = mLoopStart + static_cast<int>(std::floor(mClock - start)) % (mTotal - mLoopStart);
    } else {
        frame = static_cast<int>(std::floor(mClock)) % mTotal;
    }
    if (frame == mCurrent) return kNoRequest;
    mCurrent = frame;
    return frame;
}

void FrameClock::rewind() {
    // mCurrent stays as it is, so frame 0 is not requested again.
    if (mTotal == 1) {
        mCountdown = 1;
        return;
    }
    mCurrent = -1;
    mClock = 0.0f;
    mCountdown = mStartDelay;
}
