/*
 * Keeps the clock of one animation and maps it to a track's local time. Starting stores the
 * uptime, updateTime() turns it into elapsed seconds, and calculateAnimationTime() wraps these by
 * the track's duration, ends a one-shot run or sends the clock back to the start of the loop
 * section. That last step changes the shared clock, so later tracks of the same frame see it.
 */
#include "model/animation/AnimationStatus.h"

#include <algorithm>
#include <cmath>

#include <log/log.h>
#include <utils/SystemClock.h>

namespace {

constexpr int32_t kPhaseBefore = 0;
constexpr int32_t kPhaseInside = 1;
constexpr int32_t kPhaseAfter = 2;
constexpr double kMillisPerSecond = 1000.0;

// seconds x 1000, truncated toward zero; a section start no clock can reach saturates instead of
// overflowing the conversion.
int64_t truncatedMillis(float seconds) {
    constexpr float kLimit = 1.0e15f;  // milliseconds: some 30,000 years
    const float millis = seconds * 1000.0f;
    if (std::isnan(millis)) return 0;
    return static_cast<int64_t>(std::clamp(millis, -kLimit, kLimit));
}

}  // namespace

void AnimationStatus::play(bool loop) {
    mLoop = loop;
    mState = kStatePlaying;
    mStartTime = android::uptimeMillis();
    mCurrentTime = 0;
    if (mHasLoopSection == 1) mLoopSectionPhase = kPhaseBefore;
}

bool AnimationStatus::isStopped() const {
    return mState == kStateStopped;
}

void AnimationStatus::updateTime() {
    if (mState != kStatePlaying) return;
    // A signed 32-bit difference, as the clock of one run never spans more than weeks.
    const int32_t elapsed = static_cast<int32_t>(android::uptimeMillis() - mStartTime);
    mCurrentTime = static_cast<float>((elapsed > 0 ? elapsed : 0) / kMillisPerSecond);
}

void AnimationStatus::setGestureLoopSectionTime(float start, float end) {
    ALOGD("setGestureLoopSectionTime : startTime(%f), endTime(%f)", start, end);
    mHasLoopSection = 1;
    mLoopSectionPhase = kPhaseBefore;
    mLoopSectionStartTime = start;
    mLoopSectionEndTime = end;
}

void AnimationStatus::calculateAnimationTime(float duration, float& t, bool gestureActive) {
    // The number of whole cycles, kept in float: a tiny duration must not overflow an integer.
    const float cycles = std::trunc(mCurrentTime / duration);
    // With 7.5 s elapsed and a duration of 2 s, three whole cycles are taken off and t is 1.5.
    t = mCurrentTime - cycles * duration;
    // A one-shot run ends on its last key, not at 0, where the wrapped time would put it.
    if (!mLoop && cycles >= 1.0f) {
        t = duration;
        mState = kStateStopped;
        return;
    }
    if (mHasLoopSection != 1) return;

    const float start = mLoopSectionStartTime;
    const float end = mLoopSectionEndTime;
    if (t >= 0 && t < start) {
        mLoopSectionPhase = kPhaseBefore;
        return;
    }
    if (start <= t && t < end) {
        mLoopSectionPhase = kPhaseInside;
        return;
    }
    const int32_t previous = mLoopSectionPhase;
    mLoopSectionPhase = t < end ? kPhaseBefore : kPhaseAfter;
    // Only the step from inside to after can loop. With a section from 1 to 2, times 1.9 and then
    // 2.05 qualify; a long frame from 0.9 to 2.05 does not.
    if (previous != kPhaseInside || mLoopSectionPhase != kPhaseAfter) return;

    ALOGD("calculateAnimationTime: loop section is finished. need to check gesture condition for looping");
    if (!gestureActive) return;
    ALOGD("calculateAnimationTime: loop restart");
    mLoopSectionPhase = kPhaseInside;
    mCurrentTime = start;
    // Backdates the start so that the next updateTime() goes on from the section: for a start of
    // 1.5 s it lies 1500 ms in the past.
    mStartTime = android::uptimeMillis() - truncatedMillis(start);
    t = start;
    ALOGD("restartGestureLoopSection: mStartTime(%ld), mCurrentTime(%f), animationTime(%f)",
          static_cast<long>(mStartTime), mCurrentTime, t);
}

void AnimationStatus::checkGestureAnimationStart() {
    if (mState != kStateStopped) return;
    mLoop = false;
    mState = kStatePlaying;
    mStartTime = android::uptimeMillis();
    mCurrentTime = 0;
    if (mHasLoopSection == 1) mLoopSectionPhase = kPhaseBefore;
}
