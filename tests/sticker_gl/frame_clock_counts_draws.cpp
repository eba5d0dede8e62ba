// The frame timing of the image sequences: which frame each drawing call selects, when a decode is
// requested, the start delay and the rewind, and records whose loop is empty or whose step is wild.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "sticker/sequence/FrameClock.h"

namespace {

struct Timing {
    const char* what;
    int total;
    int intro;
    float step;
    std::vector<int> selected;   // the current frame after each drawing call
    std::vector<int> requested;  // what each call requests (-1: nothing)
};

std::vector<int> run(FrameClock& clock, size_t calls, std::vector<int>* requested) {
    std::vector<int> selected;
    for (size_t i = 0; i < calls; ++i) {
        const int r = clock.advance();
        if (requested) requested->push_back(r);
        selected.push_back(clock.currentFrame());
    }
    return selected;
}

TEST(FrameClock, EachDrawingCallAdvancesTheClockByTheStep) {
    const Timing cases[] = {
        {"half step, no intro", 4, 0, 0.5f, {0, 1, 1, 2, 2, 3, 3, 0}, {0, 1, -1, 2, -1, 3, -1, 0}},
        {"whole step, intro 2", 5, 2, 1.0f, {1, 2, 3, 4, 2, 3, 4, 2}, {1, 2, 3, 4, 2, 3, 4, 2}},
        {"half step, intro 2", 5, 2, 0.5f, {0, 1, 1, 2, 2, 3, 3, 4, 4, 2, 2}, {}},
        {"one frame", 1, 0, 1.0f, {0, 0, 0}, {0, -1, -1}},
        {"step 2.5", 6, 0, 2.5f, {2, 5, 1, 4, 0}, {2, 5, 1, 4, 0}},
    };
    for (const Timing& c : cases) {
        SCOPED_TRACE(c.what);
        FrameClock clock(c.total, c.intro, c.step, 0);
        std::vector<int> requested;
        EXPECT_EQ(c.selected, run(clock, c.selected.size(), &requested));
        if (!c.requested.empty()) {
            EXPECT_EQ(c.requested, requested);
        }
    }
}

TEST(FrameClock, StartDelaySwallowsDrawingCallsWithoutMovingTheClock) {
    FrameClock clock(4, 0, 1.0f, 1);
    EXPECT_TRUE(clock.holdForDelay());
    EXPECT_FALSE(clock.holdForDelay());
    EXPECT_EQ(1, clock.advance());  // the first frame shown with step 1 is frame 1
    EXPECT_EQ(2, clock.advance());
    clock.rewind();
    EXPECT_EQ(-1, clock.currentFrame());
    EXPECT_TRUE(clock.holdForDelay());
    EXPECT_FALSE(clock.holdForDelay());
    EXPECT_EQ(1, clock.advance());

    FrameClock single(1, 0, 1.0f, 0);
    EXPECT_FALSE(single.holdForDelay());
    EXPECT_EQ(0, single.advance());
    single.rewind();  // one frame: only the next call is skipped, the frame stays
    EXPECT_TRUE(single.holdForDelay());
    EXPECT_FALSE(single.holdForDelay());
    EXPECT_EQ(FrameClock::kNoRequest, single.advance());
    EXPECT_EQ(0, single.currentFrame());
}

TEST(FrameClock, EmptyLoopsAndWildStepsSelectOnlyFramesThatExist) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Timing cases[] = {
        {"no frames", 0, 0, 1.0f, {-1, -1, -1}, {-1, -1, -1}},
        {"negative count", -3, 0, 1.0f, {-1, -1}, {-1, -1}},
        {"intro covers every frame: play once, hold the last", 3, 3, 1.0f, {1, 2, 2, 2}, {1, 2, -1, -1}},
        {"intro beyond the frames", 3, 7, 1.0f, {1, 2, 2}, {}},
        {"negative intro counts as none", 3, -2, 1.0f, {1, 2, 0, 1}, {}},
        {"step 0 stays on frame 0", 4, 0, 0.0f, {0, 0, 0}, {0, -1, -1}},
        {"negative step", 4, 0, -1.0f, {0, 0}, {}},
        {"infinite step", 4, 0, inf, {0, 0}, {}},
        {"NaN step", 4, 1, nan, {0, 0}, {}},
    };
    for (const Timing& c : cases) {
        SCOPED_TRACE(c.what);
        FrameClock clock(c.total, c.intro, c.step, 0);
        std::vector<int> requested;
        EXPECT_EQ(c.selected, run(clock, c.selected.size(), &requested));
        if (!c.requested.empty()) {
            EXPECT_EQ(c.requested, requested);
        }
    }
}

TEST(FrameClock, HugeStepsAndLongRunsStayInsideTheLoop) {
    FrameClock huge(5, 2, 3.0e30f, 0);
    for (int i = 0; i < 100; ++i) {
        huge.advance();
        ASSERT_GE(huge.currentFrame(), 0);
        ASSERT_LT(huge.currentFrame(), 5);
    }
    // A day of drawing at 30 calls a second with step 0.5: the clock still moves every second call.
    FrameClock longRun(4, 1, 0.5f, 0);
    for (int i = 0; i < 30 * 86400; ++i) longRun.advance();
    std::vector<int> requested;
    run(longRun, 6, &requested);
    int changes = 0;
    for (int r : requested) changes += r != FrameClock::kNoRequest;
    EXPECT_EQ(3, changes);
}

}  // namespace
