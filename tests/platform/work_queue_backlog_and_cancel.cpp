// The work queue: backlog blocking, cancel and finish, a unit that cancels, destruction, and destruction
// from one of its own units.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "WorkProbe.h"
#include "platform/Status.h"

namespace {

// How many units may wait behind the running one before schedule blocks.
constexpr unsigned kBacklog = 2;

// Gives the place of the first such event, or -1 if it was not recorded; a smaller number means it
// happened earlier.
int indexOf(const std::vector<std::string>& events, const std::string& e) {
    auto it = std::find(events.begin(), events.end(), e);
    return it == events.end() ? -1 : static_cast<int>(it - events.begin());
}

// One worker busy with the gated unit "a" and two units waiting behind it.
class BusyQueue : public ::testing::Test {
  protected:
    void SetUp() override {
        queue.reset(new WorkQueue(1, false));
        ASSERT_EQ(0, queue->schedule(new ProbeUnit(probe, "a", true), kBacklog));
        // Only once "a" is running has it left the waiting units. Without this wait it could still
        // take one of the two places, and a cancel could drop it unrun.
        probe.waitFor("a run");
        ASSERT_EQ(0, queue->schedule(new ProbeUnit(probe, "b"), kBacklog));  // these two do not block
        ASSERT_EQ(0, queue->schedule(new ProbeUnit(probe, "c"), kBacklog));
    }
    void TearDown() override {
        // Destroying the queue waits for its running unit, so with the gate still closed the reset
        // below would hang. Tests that have opened it already lose nothing by this.
        probe.open("a");
        queue.reset();
    }
    WorkProbe probe;
    std::unique_ptr<WorkQueue> queue;
};

TEST_F(BusyQueue, FullBacklogBlocksUntilTheWorkerTakesTheNextUnit) {
    std::atomic<bool> aDoneWhenReturned{false};
    // With "b" and "c" waiting, both places are taken, so the producer can only go on after the
    // worker has finished "a" and picked up "b". The flag is read right after schedule returns to
    // show just that.
    std::thread producer([&] {
        EXPECT_EQ(0, queue->schedule(new ProbeUnit(probe, "d"), kBacklog));
        aDoneWhenReturned = probe.has("a done");
        probe.record("d scheduled");
    });
    probe.open("a");
    producer.join();
    EXPECT_TRUE(aDoneWhenReturned) << "the fourth unit was taken while two were waiting";
    probe.waitFor("d done");
    const auto events = probe.events();
    EXPECT_LT(indexOf(events, "a done"), indexOf(events, "b run"));
    EXPECT_LT(indexOf(events, "b done"), indexOf(events, "c run"));
    EXPECT_LT(indexOf(events, "c done"), indexOf(events, "d run"));
}

TEST_F(BusyQueue, CancelDropsPendingUnitsUnrunAndRefusesNewWork) {
    EXPECT_EQ(0, queue->cancel());
    // Accepted units belong to the queue, and cancel has deleted the waiting ones by the time it
    // returns.
    EXPECT_TRUE(probe.has("b deleted"));
    EXPECT_TRUE(probe.has("c deleted"));
    EXPECT_EQ(0, queue->cancel());
    ProbeUnit refused(probe, "refused");  // a refused unit stays the caller's
    EXPECT_EQ(kErrorWorkQueueDone, queue->schedule(&refused, kBacklog));

    // The gate has to open first, because finish waits for the running unit even after a cancel.
    probe.open("a");
    EXPECT_EQ(0, queue->finish());  // the running unit completes
    EXPECT_TRUE(probe.has("a done"));
    EXPECT_FALSE(probe.has("b run"));
    EXPECT_FALSE(probe.has("c run"));
    // Once finish has succeeded, both calls report that the queue is done, whereas a repeated
    // cancel before it still gave 0.
    EXPECT_EQ(kErrorWorkQueueDone, queue->finish());
    EXPECT_EQ(kErrorWorkQueueDone, queue->cancel());
}

TEST_F(BusyQueue, FinishRunsEveryPendingUnitBeforeItReturns) {
    // finish blocks until "c" is through, so it runs on a thread of its own while the test opens
    // the gate.
    std::thread finisher([&] {
        EXPECT_EQ(0, queue->finish());
        probe.record("finished");
    });
    probe.open("a");
    finisher.join();
    const auto events = probe.events();
    EXPECT_LT(indexOf(events, "c done"), indexOf(events, "finished"));
    ProbeUnit refused(probe, "refused");
    EXPECT_EQ(kErrorWorkQueueDone, queue->schedule(&refused, kBacklog));
    EXPECT_EQ(kErrorWorkQueueDone, queue->cancel());
}

TEST_F(BusyQueue, BlockedScheduleGivesUpWhenAnotherThreadCancels) {
    std::thread producer([&] {
        ProbeUnit d(probe, "d");
        EXPECT_EQ(kErrorWorkQueueDone, queue->schedule(&d, kBacklog));
    });
    // The gate of "a" stays closed, so the worker cannot make room and only the cancel can release
    // the producer. If the cancel comes before the producer's call, the result is the same
    // refusal.
    EXPECT_EQ(0, queue->cancel());
    producer.join();
    EXPECT_FALSE(probe.has("d run"));
}

TEST_F(BusyQueue, DestructionDropsPendingUnitsAndWaitsForTheRunningOne) {
    std::thread destroyer([&] {
        queue.reset();
        probe.record("destroyed");
    });
    // The waiting units go before the destructor waits for the running one; otherwise these waits
    // would never end, as "a" is still held at its gate.
    probe.waitFor("b deleted");
    probe.waitFor("c deleted");
    EXPECT_FALSE(probe.has("destroyed"));  // still waiting for "a", whose gate is closed
    probe.open("a");
    destroyer.join();
    const auto events = probe.events();
    EXPECT_LT(indexOf(events, "a deleted"), indexOf(events, "destroyed"));
    EXPECT_FALSE(probe.has("b run"));
}

TEST(WorkQueue, UnitReturningFalseCancelsTheQueue) {
    WorkProbe probe;
    WorkQueue queue(1, false);
    ASSERT_EQ(0, queue.schedule(new ProbeUnit(probe, "a", true, false), kBacklog));
    probe.waitFor("a run");
    // "b" is queued while "a" is held at its gate, so it is certainly still waiting when the false
    // result of "a" cancels the queue.
    ASSERT_EQ(0, queue.schedule(new ProbeUnit(probe, "b"), kBacklog));
    probe.open("a");
    probe.waitFor("b deleted");
    EXPECT_FALSE(probe.has("b run"));
    ProbeUnit refused(probe, "refused");
    EXPECT_EQ(kErrorWorkQueueDone, queue.schedule(&refused, kBacklog));
    EXPECT_EQ(0, queue.finish());  // canceled, not finished: finish still joins
}

TEST(WorkQueue, DestroyedFromItsOwnUnitWithoutWaitingForItself) {
    WorkProbe probe;
    WorkQueue* queue = new WorkQueue(1, false);
    // The unit deletes the queue on the queue's own worker thread, where joining that worker would
    // mean waiting for itself. After the gate is opened the pointer must not be used any more.
    ASSERT_EQ(0, queue->schedule(new ProbeUnit(probe, "a", true, true, [&] { delete queue; }), kBacklog));
    probe.waitFor("a run");
    ASSERT_EQ(0, queue->schedule(new ProbeUnit(probe, "b"), kBacklog));
    probe.open("a");
    probe.waitFor("a deleted");  // the worker came back from the unit and cleaned up
    EXPECT_TRUE(probe.has("b deleted"));
    EXPECT_FALSE(probe.has("b run"));
}

TEST(WorkQueue, SeveralWorkersRunUnitsAtOnce) {
    WorkProbe probe;
    WorkQueue queue(2, false);
    ASSERT_EQ(0, queue.schedule(new ProbeUnit(probe, "a", true), 0));
    ASSERT_EQ(0, queue.schedule(new ProbeUnit(probe, "b", true), 0));
    probe.waitFor("a run");
    // Both gates are closed at this point, so with a single worker this wait would never return.
    probe.waitFor("b run");  // both run while neither may finish
    probe.open("a");
    probe.open("b");
    EXPECT_EQ(0, queue.finish());
}

// The configuration of the sticker components' image queue: one worker started up front, named for it,
// one step below normal priority.
TEST(WorkQueue, WorkersStartedUpFrontWithNameAndPriority) {
    WorkProbe probe;
    WorkQueue queue(1, true, "ImageQueue::WorkThread", 1);
    // A queue built with true gets its workers from this call, before any unit is scheduled; the
    // other tests pass false and go without it.
    ASSERT_EQ(0, queue.startThreads());
    std::string name;
    int nice = 0;
    ASSERT_EQ(0, queue.schedule(new ProbeUnit(probe, "a", false, true,
                                              [&] {
                                                  char buf[16] = {};
                                                  pthread_getname_np(pthread_self(), buf, sizeof(buf));
                                                  name = buf;
                                                  // On Linux the nice value belongs to the single
                                                  // thread, so it is asked for by thread id and from
                                                  // inside the unit, like the name.
                                                  nice = getpriority(PRIO_PROCESS, syscall(SYS_gettid));
                                              }),
                                kBacklog));
    // finish joins the worker, so the name and nice value it wrote can be read here without a
    // lock.
    EXPECT_EQ(0, queue.finish());
    EXPECT_EQ(std::string("ImageQueue::WorkThread").substr(0, 15), name);  // the system keeps 15 characters
    EXPECT_EQ(1, nice);
}

}  // namespace
