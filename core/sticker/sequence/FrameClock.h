// The timing of an image sequence: a clock that advances by the frame step on every drawing call (not
// by wall time, so it stands still while the component is not drawn), a start delay that swallows the
// first drawing calls, and the rule that picks the frame: frames 0 .. loop start - 1 play once, frames
// loop start .. total - 1 then loop. The loop start is the intro frame count (0 for sequences without
// an intro).
//
// Bad records: no frames (total below 1) request nothing; an intro that leaves no frame to loop
// (intro >= total) plays the frames once and then holds the last; a negative intro counts as 0; a frame
// step that is negative or not finite counts as 0 (the first frame stays). The clock is kept inside the
// loop, so it neither overflows nor loses precision however long it runs or however large the step.
//
// Thread: one thread (the render thread); no GL, no lock.
#pragma once

class FrameClock {
  public:
    static constexpr int kNoRequest = -1;

    FrameClock(int totalFrames, int introFrames, float frameStep, int startDelay);

    /// The start-delay step of a drawing call: true while the delay swallows this call (the countdown
    /// moves by one, the clock does not).
    bool holdForDelay();
    /// The timing step of a drawing call: the frame to request now, or kNoRequest when the frame does
    /// not change. A sequence of one frame requests frame 0 once.
    int advance();
    /// Back to the start: a one-frame sequence only delays its next drawing call by one; any other
    /// forgets its frame and clock and starts its delay again.
    void rewind();

    int currentFrame() const { return mCurrent; }
    int totalFrames() const { return mTotal; }

  private:
    const int mTotal;
    const int mLoopStart;
    const float mStep;
    const int mStartDelay;
    int mCountdown;
    int mCurrent = -1;
    float mClock = 0.0f;
};
