// The frame pacer's arithmetic (bounds, overrun pay-back) and its wake-ups.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <vexhost/TestHooks.h>

#include "processor/loop/RenderWaiter.h"

namespace {

struct PlanCase {
    const char* name;
    long interval;
    long overrun;
    bool requested;
    long elapsed;
    long maxMs;
    long expectInterval;
    bool expectMeasure;
    long expectSleep;
};

// Each wait ends 1 ms before its bound; an oversleep is taken from the next interval.
const PlanCase kPlanCases[] = {
    {"paced pass 10 ms in sleeps to 1 ms before 66", 66, 0, false, 10, RenderWaiter::kNoBound, 66, true, 55},
    {"no new frame: wait(4) at once polls about 3 ms in", 66, 0, false, 0, 4, 66, true, 3},
    {"wait(4) 5 ms in returns at once", 66, 0, false, 5, 4, 66, false, 0},
    {"an overrun of 7 shortens the interval to 59", 66, 7, false, 10, RenderWaiter::kNoBound, 59, true, 48},
    {"the interval never drops below 1", 66, 90, false, 0, RenderWaiter::kNoBound, 1, false, 0},
    {"a requested pass is not paced", 66, 0, true, 0, RenderWaiter::kNoBound, 66, false, 0},
    {"a pass past its interval is not paced", 66, 0, false, 70, RenderWaiter::kNoBound, 66, false, 0},
    {"1 ms left is too short to sleep but is measured", 66, 0, false, 64, RenderWaiter::kNoBound, 66, true, 0},
    {"the 16 ms extra wait from a fresh pass", 66, 0, false, 0, 16, 66, true, 15},
};

TEST(RenderWaiterPacing, PlanFollowsBoundsAndOverrun) {
    for (const PlanCase& c : kPlanCases) {
        SCOPED_TRACE(c.name);
        const RenderWaiter::Plan plan = RenderWaiter::plan(c.interval, c.overrun, c.requested, c.elapsed, c.maxMs);
        EXPECT_EQ(plan.interval, c.expectInterval);
        EXPECT_EQ(plan.measure, c.expectMeasure);
        EXPECT_EQ(plan.sleepMs, c.expectSleep);
    }
}

TEST(RenderWaiterPacing, OverrunIsMeasuredAfterTheWait) {
    EXPECT_EQ(RenderWaiter::overrunAfter(66, 73), 7);
    EXPECT_EQ(RenderWaiter::overrunAfter(66, 66), 0);
    EXPECT_EQ(RenderWaiter::overrunAfter(66, 67), 1);
    EXPECT_EQ(RenderWaiter::overrunAfter(66, -5), 0);
}

// With the manual clock no time passes: a wait that finds its pass already over returns at once, and
// one that would sleep is ended by a request from another thread.
TEST(RenderWaiterPacing, RequestEndsAWaitInProgress) {
    vexhost::setManualClock(true);
    android::sp<RenderWaiter> waiter = new RenderWaiter(66);
    waiter->reset(66);
    vexhost::advanceClock(70LL * 1000000);
    const auto before = std::chrono::steady_clock::now();
    waiter->wait(RenderWaiter::kNoBound);  // past the interval: no sleep
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(30));

    waiter->reset(100000);  // a long interval: only the request can end this wait
    std::thread requester([&] {
        // Requests until the waiter has seen one; a request before the wait began also ends it.
        waiter->request(true);
    });
    const auto start = std::chrono::steady_clock::now();
    waiter->wait(RenderWaiter::kNoBound);
    requester.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(waiter->extra());
    waiter->reset(66);
    EXPECT_FALSE(waiter->extra());
    vexhost::setManualClock(false);
}

}  // namespace
