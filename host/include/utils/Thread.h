// A thread object with the platform's life cycle: run() starts it, threadLoop() repeats until it
// returns false or an exit is requested. A thread made with canCallJava attaches itself to the Java
// VM when one exists, as a daemon thread (it never keeps the VM from exiting), and detaches before it
// ends. Control operations: any thread.
#pragma once
#include <pthread.h>
#include <sys/types.h>

#include "utils/Condition.h"
#include "utils/Errors.h"
#include "utils/Mutex.h"
#include "utils/RefBase.h"
#include "utils/ThreadDefs.h"

namespace android {

class Thread : virtual public RefBase {
  public:
    explicit Thread(bool canCallJava = true);
    virtual ~Thread();

    // Starts the thread; INVALID_OPERATION when it already runs, UNKNOWN_ERROR when it cannot start.
    virtual status_t run(const char* name, int32_t priority = PRIORITY_DEFAULT, size_t stack = 0);
    // Asks the loop to stop after the current iteration; does not wait.
    virtual void requestExit();
    virtual status_t readyToRun();
    // Asks the loop to stop and waits for the thread to end; WOULD_BLOCK from the thread itself.
    status_t requestExitAndWait();
    // Waits for the thread to end; WOULD_BLOCK from the thread itself.
    status_t join();
    bool isRunning() const;
    pid_t getTid() const;

  protected:
    bool exitPending() const;

  private:
    virtual bool threadLoop() = 0;
    static void* trampoline(void* self);

    Thread& operator=(const Thread&) = delete;
    const bool mCanCallJava;
    mutable Mutex mLock;
    Condition mThreadExitedCondition;
    status_t mStatus;
    volatile bool mExitPending;
    volatile bool mRunning;
    sp<Thread> mHoldSelf;
    pthread_t mThread;
    pid_t mTid;
    char mName[16];
};

}  // namespace android
