// The play state and clock of one named animation of a glTF model: stopped or playing, once or looped,
// optionally with a gesture loop section [start, end] in seconds that repeats while its gesture stays
// detected. Time is the uptime clock in milliseconds. A value type, stored by value in the animator.
//
// Per frame: updateTime() once, then calculateAnimationTime() once for every running track of the
// animation, each with that track's own duration.
//
// Thread: the render thread that draws the model; no lock.
#pragma once

#include <cstdint>

class AnimationStatus {
  public:
    static constexpr int32_t kStateStopped = 0;
    static constexpr int32_t kStatePlaying = 2;

    AnimationStatus() = default;
    virtual ~AnimationStatus() = default;
    AnimationStatus(const AnimationStatus&) = default;
    AnimationStatus& operator=(const AnimationStatus&) = default;

    /// Plays from the beginning (a running animation restarts); loop: repeat or stop after one cycle.
    void play(bool loop);
    bool isStopped() const;
    /// While playing: the seconds since the start (0 when the clock reads earlier than the start).
    void updateTime();
    void setGestureLoopSectionTime(float start, float end);
    /// t := the local time of a track whose last key lies at duration (> 0) seconds; stops a finished
    /// one-shot run, and runs the loop section (a restart when the run leaves it with gestureActive).
    void calculateAnimationTime(float duration, float& t, bool gestureActive);
    /// A stopped animation starts once (not looped); a playing one is left alone.
    void checkGestureAnimationStart();

    int32_t mState = kStateStopped;
    bool mLoop = false;
    int64_t mStartTime = 0;  // uptime milliseconds
    float mCurrentTime = 0;  // seconds since mStartTime
    int32_t mHasLoopSection = 0;
    int32_t mLoopSectionPhase = 0;  // 0 before, 1 inside, 2 after the section
    float mLoopSectionStartTime = 0;
    float mLoopSectionEndTime = 0;
};
