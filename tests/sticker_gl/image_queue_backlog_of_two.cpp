// The image queue: one worker named for it, a backlog of two waiting units, and its ends (finish drains,
// cancel drops, destruction of an unfinished queue cancels).
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/Status.h"
#include "platform/WorkProbe.h"
#include "sticker/sequence/ImageQueue.h"

namespace {

// Gives -1 for an event that was not recorded, so a less-than comparison fails when the later
// event is missing.
int indexOf(const std::vector<std::string>& events, const std::string& e) {
    auto it = std::find(events.begin(), events.end(), e);
    return it == events.end() ? -1 : static_cast<int>(it - events.begin());
}

// The worker busy with the gated unit "a", and "b" and "c" waiting behind it.
class BusyImageQueue : public ::testing::Test {
  protected:
    void SetUp() override {
        queue = std::make_unique<ImageQueue>();
        // The gate keeps "a" running until probe.open("a"). Waiting for "a run" takes "a" out of
        // the backlog first, so "b" and "c" are exactly the two units waiting.
        ASSERT_EQ(0, queue->schedule(new ProbeUnit(probe, "a", true)));
        probe.waitFor("a run");
        ASSERT_EQ(0, queue->schedule(new ProbeUnit(probe, "b")));
        ASSERT_EQ(0, queue->schedule(new ProbeUnit(probe, "c")));
    }
    void TearDown() override {
        // The gate has to open before the queue goes: its destruction lets the running unit
        // complete, and "a" cannot complete behind a shut gate.
        probe.open("a");
        queue.reset();
    }
    WorkProbe probe;
    std::unique_ptr<ImageQueue> queue;
};

TEST_F(BusyImageQueue, AThirdWaitingUnitWaitsUntilTheWorkerTakesOne) {
    std::atomic<bool> aDoneWhenReturned{false};
    std::thread producer([&] {
        EXPECT_EQ(0, queue->schedule(new ProbeUnit(probe, "d")));
        // Read right after schedule() returns. A place becomes free when the worker takes "b", and
        // the single worker does that after "a", so "a done" must already be recorded.
        aDoneWhenReturned = probe.has("a done");
    });
    probe.open("a");
    producer.join();
    EXPECT_TRUE(aDoneWhenReturned) << "a third unit was queued while two were waiting";
    EXPECT_EQ(0, queue->finish());
    const auto events = probe.events();
    EXPECT_LT(indexOf(events, "b done"), indexOf(events, "c run"));
    EXPECT_LT(indexOf(events, "c done"), indexOf(events, "d run"));
    EXPECT_TRUE(probe.has("d done"));
}

TEST_F(BusyImageQueue, FinishRunsWhatIsWaitingThenRefusesEverything) {
    // finish() waits for "a", which is still gated, so it runs on a second thread while this one
    // opens the gate.
    std::thread finisher([&] {
        EXPECT_EQ(0, queue->finish());
        probe.record("finished");
    });
    probe.open("a");
    finisher.join();
    EXPECT_LT(indexOf(probe.events(), "c done"), indexOf(probe.events(), "finished"));
    // On the stack on purpose: a refused unit stays with its caller, so the queue must not delete
    // it.
    ProbeUnit refused(probe, "refused");
    EXPECT_EQ(kErrorWorkQueueDone, queue->schedule(&refused));
    EXPECT_EQ(kErrorWorkQueueDone, queue->cancel());
    EXPECT_EQ(kErrorWorkQueueDone, queue->finish());
}

TEST_F(BusyImageQueue, CancelDropsWhatIsWaitingAndABlockedScheduleGivesUp) {
    std::thread producer([&] {
        ProbeUnit d(probe, "d");  // refused: stays this thread's
        EXPECT_EQ(kErrorWorkQueueDone, queue->schedule(&d));
    });
    // No hand-shake with the producer is needed: "d" is refused whether it is already blocked or
    // arrives after the cancel. The join returns while "a" is still gated, so the cancel itself
    // ends the wait.
    EXPECT_EQ(0, queue->cancel());
    producer.join();
    EXPECT_TRUE(probe.has("b deleted"));
    EXPECT_TRUE(probe.has("c deleted"));
    EXPECT_EQ(0, queue->cancel());
    probe.open("a");
    EXPECT_EQ(0, queue->finish());  // the running unit completes
    EXPECT_TRUE(probe.has("a done"));
    EXPECT_FALSE(probe.has("b run"));
    EXPECT_FALSE(probe.has("d run"));
}

TEST(ImageQueue, OneWorkerNamedForTheQueueOneStepBelowNormal) {
    WorkProbe probe;
    std::string name;
    int nice = 0;
    // Declared outside the block because it must still run while the queue's destructor waits for
    // "b".
    std::thread opener;
    {
        ImageQueue queue;
        ASSERT_EQ(0, queue.schedule(new ProbeUnit(probe, "a", false, true, [&] {
            // Linux thread names hold 15 characters and a terminator, hence the cut to 15 in the
            // comparison below.
            char buf[16] = {};
            pthread_getname_np(pthread_self(), buf, sizeof(buf));
            name = buf;
            // On Linux the nice value belongs to a thread, so the worker asks for its own thread
            // id.
            nice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
        })));
        ASSERT_EQ(0, queue.schedule(new ProbeUnit(probe, "b", true)));
        probe.waitFor("b run");
        ASSERT_EQ(0, queue.schedule(new ProbeUnit(probe, "c")));
        // Destroyed unfinished while "b" runs: "c" is dropped unrun, "b" completes.
        opener = std::thread([&] {
            // "b" is released after "c" is deleted, which shows that the waiting unit is dropped
            // while the other still runs.
            probe.waitFor("c deleted");
            probe.open("b");
        });
    }
    opener.join();
    EXPECT_EQ(std::string(ImageQueue::kThreadName).substr(0, 15), name);
    EXPECT_EQ(ImageQueue::kThreadPriority, nice);
    EXPECT_TRUE(probe.has("b done"));
    EXPECT_FALSE(probe.has("c run"));
}

}  // namespace
