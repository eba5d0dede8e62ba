// The play state and clock of one animation at a driven uptime clock: looping wraps around a track's
// duration, a one-shot run stops at one full duration and keeps its time, and a gesture loop section
// repeats only while the gesture is reported in the frame that leaves it.
#include <cstdint>
#include <string>

#include <android/log.h>
#include <gtest/gtest.h>
#include <utils/SystemClock.h>
#include <vexhost/TestHooks.h>

#include "model/animation/AnimationStatus.h"

namespace {

// Drives one AnimationStatus by hand and checks the time, state and loop section phase it reports.
// A test starts a run with play() or a gesture, moves the held clock with at(), then asks timeOf()
// for the track time at that frame. The order matters: calculateAnimationTime works on the time
// that updateTime last stored, and it can itself stop the run or move its start.
// GestureLoopSection adds a section from 1 s to 2 s and a log capture, so its tests can also tell
// whether a jump back happened.
constexpr int64_t kNsPerMs = 1000000;

class AnimationClock : public ::testing::Test {
  protected:
    void SetUp() override { vexhost::setManualClock(true); }
    void TearDown() override { vexhost::setManualClock(false); }

    // Moves the clock to ms milliseconds after the run started and reads it into the status.
    void at(int64_t ms) {
        // advanceClock takes a step, not a position, so the step is the target less the present
        // reading: at(1500) followed by at(2000) moves the clock by 500 ms. Within one run the
        // values of ms must therefore rise.
        vexhost::advanceClock((mStart + ms - android::uptimeMillis()) * kNsPerMs);
        mStatus.updateTime();
    }
    void play(bool loop) {
        mStatus.play(loop);
        mStart = android::uptimeMillis();
    }
    float timeOf(float duration, bool gesture = false) {
        // No track time is negative, so -1 would show that the call left t unwritten.
        float t = -1.0f;
        mStatus.calculateAnimationTime(duration, t, gesture);
        return t;
    }

    AnimationStatus mStatus;
    // The test's own note of the run's start. A jump back in a loop section moves
    // mStatus.mStartTime but not this, so at() goes on counting from the first start.
    int64_t mStart = 0;
};

TEST_F(AnimationClock, ANewStatusIsStoppedAndItsClockStands) {
    EXPECT_TRUE(mStatus.isStopped());
    EXPECT_FALSE(mStatus.mLoop);
    EXPECT_EQ(0, mStatus.mHasLoopSection);
    vexhost::advanceClock(5000 * kNsPerMs);
    mStatus.updateTime();
    EXPECT_EQ(0.0f, mStatus.mCurrentTime);
}

TEST_F(AnimationClock, ALoopWrapsAroundEachTracksOwnDuration) {
    struct Case {
        int64_t ms;
        float duration;
        float t;
    };
    // Each t is the remainder of the run time by the duration: 7.25 s over 3 s leaves 1.25. An
    // exact multiple, 4 s over 2 s, gives the first key (0), not the last.
    const Case cases[] = {
        {5000, 2.0f, 1.0f}, {4000, 2.0f, 0.0f}, {1500, 2.0f, 1.5f}, {7250, 3.0f, 1.25f}, {600, 0.25f, 0.1f}};
    for (const Case& c : cases) {
        play(true);
        at(c.ms);
        EXPECT_NEAR(c.t, timeOf(c.duration), 1e-5f) << c.ms << " ms, duration " << c.duration;
        EXPECT_FALSE(mStatus.isStopped()) << c.ms << " ms";
    }
}

TEST_F(AnimationClock, AOneShotRunStopsAtOneFullDurationAndKeepsItsTime) {
    play(false);
    at(1500);
    EXPECT_FLOAT_EQ(1.5f, timeOf(2.0f));
    EXPECT_FALSE(mStatus.isStopped());
    at(2000);
    EXPECT_FLOAT_EQ(2.0f, timeOf(2.0f));  // the last key shows in the frame that stops the run
    EXPECT_TRUE(mStatus.isStopped());
    // The clock is 1.7 s past the stop, yet updateTime leaves a stopped status at 2.0.
    at(3700);
    EXPECT_FLOAT_EQ(2.0f, mStatus.mCurrentTime);
}

TEST_F(AnimationClock, TheShortTrackOfAOneShotStopsItForTheLongOne) {
    play(false);
    at(1200);
    // The time is held to the track's end, 1.0 rather than 1.2. The state belongs to the whole
    // animation, so this one call stops longer tracks too.
    EXPECT_FLOAT_EQ(1.0f, timeOf(1.0f));
    EXPECT_TRUE(mStatus.isStopped());
}

TEST_F(AnimationClock, PlayRestartsARunningAnimation) {
    play(false);
    at(1700);
    vexhost::advanceClock(300 * kNsPerMs);
    play(true);
    EXPECT_EQ(0.0f, mStatus.mCurrentTime);
    at(250);
    EXPECT_FLOAT_EQ(0.25f, mStatus.mCurrentTime);
    EXPECT_TRUE(mStatus.mLoop);
}

TEST_F(AnimationClock, AClockReadingBeforeTheStartGivesTimeZero) {
    play(true);
    at(900);
    // A start 500 ms ahead of the clock would come out as -0.5 s; it is held at zero.
    mStatus.mStartTime = android::uptimeMillis() + 500;
    mStatus.updateTime();
    EXPECT_EQ(0.0f, mStatus.mCurrentTime);
}

TEST_F(AnimationClock, AGestureStartsAStoppedAnimationOnceAndLeavesARunningOneAlone) {
    play(true);
    at(800);
    const int64_t started = mStatus.mStartTime;
    vexhost::advanceClock(100 * kNsPerMs);
    mStatus.checkGestureAnimationStart();
    EXPECT_EQ(started, mStatus.mStartTime);
    EXPECT_TRUE(mStatus.mLoop);

    // Stopped after looping: the gesture plays it once, not looped.
    mStatus.mState = AnimationStatus::kStateStopped;
    mStatus.checkGestureAnimationStart();
    // This run was started by the gesture and not by play(), so the start must be noted here for
    // at(2100) to count from it.
    mStart = android::uptimeMillis();
    EXPECT_FALSE(mStatus.isStopped());
    EXPECT_FALSE(mStatus.mLoop);
    EXPECT_EQ(mStart, mStatus.mStartTime);
    EXPECT_EQ(0.0f, mStatus.mCurrentTime);
    at(2100);
    EXPECT_FLOAT_EQ(2.0f, timeOf(2.0f));
    EXPECT_TRUE(mStatus.isStopped());
}

class GestureLoopSection : public AnimationClock {
  protected:
    // The base SetUp comes first so that the clock already stands when the run's start is read.
    // mLog is a member and exists before SetUp runs, so it also holds the line logged by
    // setGestureLoopSectionTime; tests that count later lines clear it first.
    void SetUp() override {
        AnimationClock::SetUp();
        mStatus.setGestureLoopSectionTime(1.0f, 2.0f);
        mStatus.checkGestureAnimationStart();
        mStart = android::uptimeMillis();
    }
    vexhost::LogCapture mLog;
};

TEST_F(GestureLoopSection, SettingTheSectionIsLogged) {
    ASSERT_EQ(1u, mLog.entries().size());
    const vexhost::LogEntry line = mLog.entries()[0];
    EXPECT_EQ("setGestureLoopSectionTime : startTime(1.000000), endTime(2.000000)", line.text);
    EXPECT_EQ(ANDROID_LOG_DEBUG, line.priority);
    EXPECT_EQ("", line.tag);
    EXPECT_EQ(1, mStatus.mHasLoopSection);
    EXPECT_EQ(0, mStatus.mLoopSectionPhase);
}

TEST_F(GestureLoopSection, LeavingItWithTheGestureJumpsBackToItsStart) {
    mLog.clear();
    at(500);
    EXPECT_FLOAT_EQ(0.5f, timeOf(4.0f, true));
    EXPECT_EQ(0, mStatus.mLoopSectionPhase);
    at(1500);
    EXPECT_FLOAT_EQ(1.5f, timeOf(4.0f, true));
    EXPECT_EQ(1, mStatus.mLoopSectionPhase);
    EXPECT_TRUE(mLog.entries().empty());

    at(2100);
    const int64_t now = android::uptimeMillis();
    EXPECT_FLOAT_EQ(1.0f, timeOf(4.0f, true));
    EXPECT_EQ(1, mStatus.mLoopSectionPhase);
    EXPECT_FLOAT_EQ(1.0f, mStatus.mCurrentTime);
    // The start is moved so that the clock itself reads 1.0 s: 1000 ms before now, which is 1100
    // ms after the first start.
    EXPECT_EQ(now - 1000, mStatus.mStartTime);
    const auto lines = mLog.entries();
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("calculateAnimationTime: loop section is finished. need to check gesture condition for looping",
              lines[0].text);
    EXPECT_EQ("calculateAnimationTime: loop restart", lines[1].text);
    EXPECT_EQ("restartGestureLoopSection: mStartTime(" + std::to_string(now - 1000) +
                  "), mCurrentTime(1.000000), animationTime(1.000000)",
              lines[2].text);

    // The restarted run goes on from the section start.
    vexhost::advanceClock(400 * kNsPerMs);
    // The clock is advanced directly because at() would still measure from the first start.
    mStatus.updateTime();
    EXPECT_FLOAT_EQ(1.4f, mStatus.mCurrentTime);
    EXPECT_FLOAT_EQ(1.4f, timeOf(4.0f, true));
}

TEST_F(GestureLoopSection, WithoutTheGestureTheRunPlaysOnToItsEnd) {
    at(1500);
    // Called for its effect: a frame inside the section sets the phase to 1, without which leaving
    // it at 2.1 s would not count as finishing it.
    timeOf(4.0f);
    mLog.clear();
    at(2100);
    EXPECT_FLOAT_EQ(2.1f, timeOf(4.0f));
    EXPECT_EQ(2, mStatus.mLoopSectionPhase);
    ASSERT_EQ(1u, mLog.entries().size());
    EXPECT_EQ("calculateAnimationTime: loop section is finished. need to check gesture condition for looping",
              mLog.entries()[0].text);

    mLog.clear();
    // All three times lie short of the 4 s duration, so the run is still going when the phase is
    // checked.
    for (int64_t ms : {2500, 3200, 3990}) {
        at(ms);
        timeOf(4.0f, true);  // a gesture after the section was left restarts nothing
        EXPECT_EQ(2, mStatus.mLoopSectionPhase);
    }
    EXPECT_TRUE(mLog.entries().empty());
    at(4000);
    EXPECT_FLOAT_EQ(4.0f, timeOf(4.0f, true));
    EXPECT_TRUE(mStatus.isStopped());

    // The next detection starts it again from its beginning, before the section.
    mStatus.checkGestureAnimationStart();
    EXPECT_EQ(0, mStatus.mLoopSectionPhase);
    EXPECT_FALSE(mStatus.isStopped());
}

TEST_F(GestureLoopSection, AFrameThatJumpsOverTheSectionRestartsNothing) {
    at(500);
    timeOf(4.0f, true);
    mLog.clear();
    at(2500);
    // The phase goes from 0 straight to 2, since no frame fell between 1 s and 2 s. The gesture is
    // reported, but it is not even asked about.
    EXPECT_FLOAT_EQ(2.5f, timeOf(4.0f, true));
    EXPECT_EQ(2, mStatus.mLoopSectionPhase);
    EXPECT_TRUE(mLog.entries().empty());
}

TEST_F(GestureLoopSection, ALaterTrackOfTheFrameSeesTheRestartAlreadyMade) {
    at(1500);
    timeOf(4.0f, true);
    at(2100);
    EXPECT_FLOAT_EQ(1.0f, timeOf(4.0f, true));
    // A track of 3 s in the same frame: its time is the restarted clock's, inside the section.
    EXPECT_FLOAT_EQ(1.0f, timeOf(3.0f, true));
    // The second call reads 1.0 and not 2.1, so it does not leave the section again and cause a
    // second jump.
    EXPECT_EQ(1, mStatus.mLoopSectionPhase);
}

TEST_F(GestureLoopSection, ASectionThatStartsAfterItEndsIsNeverEntered) {
    // Replaces the section set in SetUp. No time is both past 2 s and before 1 s, so phase 1
    // cannot be reached, even at 1500 ms between the two.
    mStatus.setGestureLoopSectionTime(2.0f, 1.0f);
    for (int64_t ms : {500, 1500, 2500, 3500}) {
        at(ms);
        timeOf(4.0f, true);
        EXPECT_NE(1, mStatus.mLoopSectionPhase) << ms;
    }
    EXPECT_EQ(0, mLog.count("restart"));
}

}  // namespace
