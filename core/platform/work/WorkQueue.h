// A queue of work units run in arrival order by up to maxThreads worker threads, started as work arrives
// (or up front with startThreads). schedule() can make its caller wait while the backlog is full.
// cancel() drops the pending units unrun; finish() lets the workers run every pending unit and waits for
// them to end; the destructor cancels and then finishes (a running unit is waited for).
// Results: 0, or kErrorWorkQueueDone (-38) once the queue is canceled or finished.
// Thread: any thread may schedule, cancel, finish or destroy, also a worker from inside a unit: the
// queue is then torn down without that worker waiting for itself, and the worker ends once its unit
// returns. Units run outside the queue's lock.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include <utils/Condition.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>
#include <utils/StrongPointer.h>
#include <utils/Thread.h>
#include <utils/ThreadDefs.h>

class WorkQueue {
  public:
    class WorkUnit {
      public:
        WorkUnit() {}
        virtual ~WorkUnit() {}
        /// Runs on a worker thread. False cancels the whole queue.
        virtual bool run() = 0;

      private:
        WorkUnit(const WorkUnit&) = delete;
        WorkUnit& operator=(const WorkUnit&) = delete;
    };

    class WorkThread;

    /// maxThreads 0 is taken as 1. canCallJava is passed to every worker. Workers are named threadName
    /// and run at priority (a nice value).
    WorkQueue(unsigned maxThreads, bool canCallJava, const char* threadName = "WorkQueue::WorkThread",
              int32_t priority = PRIORITY_DEFAULT);
    ~WorkQueue();

    /// Takes unit over on 0; any other result leaves it the caller's. Starts a worker when fewer than
    /// maxThreads run and none is idle for it; a worker that cannot start gives its start status.
    /// Otherwise, with backlog not 0, waits while maxThreads x backlog units are pending.
    int schedule(WorkUnit* unit, unsigned backlog);
    /// Starts every worker now rather than as work arrives: 0 or the first failed start status.
    int startThreads();
    /// Deletes the pending units unrun; a running unit completes. 0, also when already canceled;
    /// kErrorWorkQueueDone when finished.
    int cancel();
    /// Lets the workers run what is pending, then waits for them to end (not for the calling worker
    /// itself). 0; kErrorWorkQueueDone when already finished.
    int finish();
    /// One step of a worker; true to be called again. Called only by the workers.
    bool threadLoop();

  private:
    class State;
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    // Shared with the workers, so that a worker whose unit destroyed the queue can still end cleanly.
    android::sp<State> mState;
};
