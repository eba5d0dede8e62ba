/*
 * Runs a counting thread to its own end, to a requested exit and without an outside owner, then
 * lets a condition time out. The loop count is guarded by a mutex shared between the loop and the
 * test.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "utils/Condition.h"
#include "utils/Mutex.h"
#include "utils/Thread.h"

using namespace android;

namespace {

// Counts loops until asked to stop; the first loop signals that the thread runs.
class Looper : public Thread {
  public:
    explicit Looper(int stopAfter) : Thread(false), mStopAfter(stopAfter) {}
    void waitStarted() {
        // Testing the count in a loop covers both a start before this call and a spurious wake-up.
        Mutex::Autolock l(mLock);
        while (mLoops == 0) mCond.wait(mLock);
    }
    int loops() {
        Mutex::Autolock l(mLock);
        return mLoops;
    }

  private:
    bool threadLoop() override {
        Mutex::Autolock l(mLock);
        ++mLoops;
        mCond.broadcast();
        // Returning false ends the thread: with 5, the fifth pass compares 5 < 5. Zero means no
        // limit.
        return mStopAfter == 0 || mLoops < mStopAfter;
    }
    const int mStopAfter;
    Mutex mLock;
    Condition mCond;
    int mLoops = 0;
};

TEST(Threads, LoopEndsWhenThreadLoopReturnsFalse) {
    sp<Looper> t = new Looper(5);
    ASSERT_EQ(OK, t->run("looper"));
    EXPECT_EQ(OK, t->join());
    EXPECT_FALSE(t->isRunning());
    EXPECT_EQ(5, t->loops());
}

TEST(Threads, RequestExitAndWaitStopsAnEndlessLoopAndRunTwiceIsRefused) {
    sp<Looper> t = new Looper(0);
    ASSERT_EQ(OK, t->run("endless"));
    EXPECT_EQ(INVALID_OPERATION, t->run("again"));
    t->waitStarted();
    EXPECT_EQ(OK, t->requestExitAndWait());
    EXPECT_FALSE(t->isRunning());
}

TEST(Threads, ThreadKeepsItselfAliveWhileRunning) {
    wp<Looper> weak;
    {
        sp<Looper> t = new Looper(0);
        weak = t;
        ASSERT_EQ(OK, t->run("selfheld"));
        t->waitStarted();
    }
    // The test's own reference is gone, so promotion succeeds only because the running thread
    // holds itself.
    sp<Looper> again = weak.promote();
    ASSERT_NE(nullptr, again.get());
    again->requestExitAndWait();
}

TEST(Conditions, WaitRelativeTimesOutWithoutSignal) {
    Mutex m;
    Condition c;
    Mutex::Autolock l(m);
    // The timeout is in nanoseconds, so this waits 1 ms.
    EXPECT_EQ(TIMED_OUT, c.waitRelative(m, 1000000));
}

}  // namespace
