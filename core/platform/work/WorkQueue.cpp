/*
 * Runs units on worker threads that share one locked, reference-counted State, to which WorkQueue
 * forwards. schedule appends a unit and wakes the workers; threadLoop pops the oldest, wakes
 * posters waiting for room and runs the unit unlocked. Cancelling empties the pending list at
 * once, while finishing lets the workers drain it and joins them. Neither state is ever left: a
 * finish may follow a cancel, but a cancel after a finish is refused.
 */
#include "platform/work/WorkQueue.h"

#include <string>

#include <utils/Errors.h>

#include "platform/Status.h"

using android::Condition;
using android::Mutex;
using android::sp;

// Workers hold the State strongly and it holds them in mThreads; finish breaks that cycle by
// swapping the list out, so a queue that started workers must be finished for them to be freed.
class WorkQueue::State : public virtual android::RefBase {
  public:
    State(unsigned maxThreads, bool canCallJava, const char* threadName, int32_t priority)
        : mMaxThreads(maxThreads ? maxThreads : 1),
          mCanCallJava(canCallJava),
          mThreadName(threadName ? threadName : "WorkQueue::WorkThread"),
          mPriority(priority),
          mCanceled(false),
          mFinished(false),
          mIdleThreads(0) {}

    int schedule(WorkUnit* unit, unsigned backlog);
    int startThreads();
    int cancel();
    int finish();
    bool threadLoop();

  private:
    // Starts one worker; the lock is held.
    int startThreadLocked();
    // Drops the pending units; the lock is held. The units are deleted by the caller, outside the lock.
    void cancelLocked(std::deque<std::unique_ptr<WorkUnit>>& dropped);

    const unsigned mMaxThreads;
    const bool mCanCallJava;
    const std::string mThreadName;
    const int32_t mPriority;

    Mutex mLock;
    Condition mWorkChanged;
    Condition mWorkDequeued;
    bool mCanceled;
    bool mFinished;
    // Workers not running a unit, guarded by mLock; a worker counts from its start, before it
    // first waits.
    unsigned mIdleThreads;
    std::vector<sp<WorkThread>> mThreads;
    std::deque<std::unique_ptr<WorkUnit>> mUnits;  // first in, first out
};

class WorkQueue::WorkThread : public android::Thread {
  public:
    WorkThread(const sp<State>& state, bool canCallJava) : Thread(canCallJava), mState(state) {}

  private:
    bool threadLoop() override { return mState->threadLoop(); }
    const sp<State> mState;
};

int WorkQueue::State::startThreadLocked() {
    sp<WorkThread> thread = new WorkThread(this, mCanCallJava);
    const android::status_t status = thread->run(mThreadName.c_str(), mPriority);
    if (status != kOk) return status;
    mThreads.push_back(thread);
    // Counted as idle straight away: the new thread needs mLock before it can take a unit, so its
    // decrement comes after this.
    mIdleThreads += 1;
    return kOk;
}

int WorkQueue::State::schedule(WorkUnit* unit, unsigned backlog) {
    Mutex::Autolock lock(mLock);
    if (mFinished || mCanceled) return kErrorWorkQueueDone;
    // A worker is added only when the idle ones cannot cover the pending units plus this one. With
    // two allowed and one idle, no pending unit gives 1 < 1, so the idle one serves; one pending
    // unit gives 1 < 2 and starts the second.
    if (mThreads.size() < mMaxThreads && mIdleThreads < mUnits.size() + 1) {
        const int status = startThreadLocked();
        if (status != kOk) return status;
    } else if (backlog != 0) {
        // With one thread and a backlog of 2, a poster waits while two units are pending. The
        // flags are tested after each wake because cancel and finish wake posters too.
        while (mUnits.size() >= static_cast<size_t>(mMaxThreads) * backlog) {
            mWorkDequeued.wait(mLock);
            if (mFinished || mCanceled) return kErrorWorkQueueDone;
        }
    }
    mUnits.emplace_back(unit);
    mWorkChanged.broadcast();
    return kOk;
}

int WorkQueue::State::startThreads() {
    Mutex::Autolock lock(mLock);
    if (mFinished || mCanceled) return kErrorWorkQueueDone;
    while (mThreads.size() < mMaxThreads) {
        const int status = startThreadLocked();
        if (status != kOk) return status;
    }
    return kOk;
}

void WorkQueue::State::cancelLocked(std::deque<std::unique_ptr<WorkUnit>>& dropped) {
    if (mFinished || mCanceled) return;
    mCanceled = true;
    dropped.swap(mUnits);
    mWorkChanged.broadcast();
    mWorkDequeued.broadcast();
}

int WorkQueue::State::cancel() {
    std::deque<std::unique_ptr<WorkUnit>> dropped;
    {
        Mutex::Autolock lock(mLock);
        if (mFinished) return kErrorWorkQueueDone;
        cancelLocked(dropped);
    }
    // A unit's destructor may do anything, also use this queue: it runs without the lock.
    dropped.clear();
    return kOk;
}

int WorkQueue::State::finish() {
    std::vector<sp<WorkThread>> threads;
    {
        Mutex::Autolock lock(mLock);
        if (mFinished) return kErrorWorkQueueDone;
        // Leaves mUnits alone: workers test mFinished only once the list is empty, so pending
        // units still run.
        mFinished = true;
        mWorkChanged.broadcast();
        mWorkDequeued.broadcast();  // a blocked schedule() gives up at once
        // Taken out so that the joins happen without the lock, which workers need to leave
        // threadLoop.
        threads.swap(mThreads);
    }
    // join() refuses (WOULD_BLOCK) on the calling worker itself, which ends after its unit returns.
    for (const sp<WorkThread>& thread : threads) thread->join();
    std::deque<std::unique_ptr<WorkUnit>> left;
    {
        // Units left behind by a worker that stopped early (a unit returned false after finish began).
        Mutex::Autolock lock(mLock);
        left.swap(mUnits);
    }
    return kOk;
}

bool WorkQueue::State::threadLoop() {
    std::unique_ptr<WorkUnit> unit;
    {
        Mutex::Autolock lock(mLock);
        if (mCanceled) return false;
        while (mUnits.empty()) {
            if (mFinished) return false;
            mWorkChanged.wait(mLock);
            if (mCanceled) return false;
        }
        unit = std::move(mUnits.front());
        mUnits.pop_front();
        mIdleThreads -= 1;
        mWorkDequeued.broadcast();
    }
    const bool keep = unit->run();
    unit.reset();

    // Declared outside the locked block so that the dropped units are deleted after the unlock.
    std::deque<std::unique_ptr<WorkUnit>> dropped;
    {
        Mutex::Autolock lock(mLock);
        mIdleThreads += 1;
        if (!keep) cancelLocked(dropped);
    }
    return keep;
}

WorkQueue::WorkQueue(unsigned maxThreads, bool canCallJava, const char* threadName, int32_t priority)
    : mState(new State(maxThreads, canCallJava, threadName, priority)) {}

WorkQueue::~WorkQueue() {
    // A queue already canceled still gives kOk here, so its workers are joined; only a finished
    // one skips this.
    if (mState->cancel() == kOk) mState->finish();
}

int WorkQueue::schedule(WorkUnit* unit, unsigned backlog) {
    if (!unit) return android::BAD_VALUE;
    return mState->schedule(unit, backlog);
}

int WorkQueue::startThreads() {
    return mState->startThreads();
}

int WorkQueue::cancel() {
    return mState->cancel();
}

int WorkQueue::finish() {
    return mState->finish();
}

bool WorkQueue::threadLoop() {
    return mState->threadLoop();
}
