/*
 * Runs a subclass's threadLoop on a detached pthread and supplies the condition variable used to
 * wait for its end. run records the settings under mLock and starts trampoline, which calls
 * readyToRun once and then loops until threadLoop returns false or an exit is pending. As the
 * pthread is detached, join waits for mRunning to turn false instead of calling pthread_join. From
 * run until trampoline ends, the object holds a strong reference to itself.
 */
#include <dlfcn.h>
#include <jni.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

#include "utils/Condition.h"
#include "utils/Thread.h"

namespace android {

Condition::Condition() {
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    // Must be the clock that waitRelative reads. The default is the realtime clock, against which
    // a monotonic deadline would mean nothing.
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&mCond, &attr);
    pthread_condattr_destroy(&attr);
}

Condition::Condition(int) : Condition() {}

Condition::~Condition() {
    pthread_cond_destroy(&mCond);
}

status_t Condition::wait(Mutex& mutex) {
    return -pthread_cond_wait(&mCond, &mutex.mMutex);
}

status_t Condition::waitRelative(Mutex& mutex, nsecs_t reltime) {
    if (reltime < 0) reltime = 0;
    struct timespec ts;
    // Read from the kernel and not through systemTime, so a manual clock does not change how long
    // a wait lasts.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // At 5 s and 900000000 ns, a wait of 200000000 ns gives 6100000000, split into 6 s and
    // 100000000 ns; tv_nsec has to stay below one second.
    const int64_t target = static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec + reltime;
    ts.tv_sec = static_cast<time_t>(target / 1000000000LL);
    ts.tv_nsec = static_cast<long>(target % 1000000000LL);
    // pthread functions return positive error numbers, so a timeout reaches the caller as
    // -ETIMEDOUT.
    return -pthread_cond_timedwait(&mCond, &mutex.mMutex, &ts);
}

void Condition::signal() {
    pthread_cond_signal(&mCond);
}
void Condition::broadcast() {
    pthread_cond_broadcast(&mCond);
}

namespace {

// The Java VM of this process, when one runs: found without linking against it.
JavaVM* currentJavaVM() {
    using GetVMs = jint (*)(JavaVM**, jsize, jsize*);
    static GetVMs getVMs = reinterpret_cast<GetVMs>(dlsym(RTLD_DEFAULT, "JNI_GetCreatedJavaVMs"));
    // Without the symbol there is no VM to attach to, and the thread runs as a plain native one.
    if (!getVMs) return nullptr;
    JavaVM* vm = nullptr;
    jsize count = 0;
    if (getVMs(&vm, 1, &count) != JNI_OK || count < 1) return nullptr;
    return vm;
}

}  // namespace

Thread::Thread(bool canCallJava)
    : mCanCallJava(canCallJava), mStatus(OK), mExitPending(false), mRunning(false), mThread(), mTid(-1), mName() {}

Thread::~Thread() {}

status_t Thread::readyToRun() {
    return OK;
}

status_t Thread::run(const char* name, int32_t priority, size_t stack) {
    Mutex::Autolock _l(mLock);
    if (mRunning) return INVALID_OPERATION;
    mStatus = OK;
    mExitPending = false;
    mRunning = true;
    // Set before the thread exists, so the object survives even if the caller drops its reference
    // before trampoline has taken its own.
    mHoldSelf = this;
    std::strncpy(mName, name ? name : "Thread", sizeof(mName) - 1);
    mName[sizeof(mName) - 1] = '\0';
    mTid = priority;  // handed to the new thread, which sets its own priority and id
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (stack) pthread_attr_setstacksize(&attr, stack);
    // mLock is still held, so trampoline stops at its first lock until mThread has been written
    // and run is done.
    const int result = pthread_create(&mThread, &attr, trampoline, this);
    pthread_attr_destroy(&attr);
    if (result != 0) {
        mStatus = UNKNOWN_ERROR;
        mRunning = false;
        mThread = pthread_t();
        mHoldSelf.clear();
        return UNKNOWN_ERROR;
    }
    return OK;
}

void* Thread::trampoline(void* arg) {
    Thread* const self = static_cast<Thread*>(arg);
    sp<Thread> strong;
    int32_t priority;
    {
        Mutex::Autolock _l(self->mLock);
        // This second reference keeps the object, and the mutex inside it, alive after mHoldSelf
        // is cleared and until the lock is released.
        strong = self->mHoldSelf;
        priority = self->mTid;
        self->mTid = static_cast<pid_t>(syscall(SYS_gettid));
        pthread_setname_np(pthread_self(), self->mName);
    }
    // Raising the priority needs privileges; a refusal leaves the default.
    setpriority(PRIO_PROCESS, 0, priority);

    JavaVM* vm = self->mCanCallJava ? currentJavaVM() : nullptr;
    bool attached = false;
    if (vm) {
        JNIEnv* env = nullptr;
        if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) == JNI_EDETACHED) {
            // As a daemon: a processor started and never released does not keep the VM from exiting.
            JavaVMAttachArgs args{JNI_VERSION_1_4, self->mName, nullptr};
            attached = vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), &args) == JNI_OK;
        }
    }

    bool first = true;
    for (;;) {
        bool keep;
        if (first) {
            first = false;
            const status_t status = self->readyToRun();
            {
                Mutex::Autolock _l(self->mLock);
                self->mStatus = status;
            }
            // A failed readyToRun or an exit requested before this point ends the thread without a
            // single threadLoop call; the status stays in mStatus for join to return.
            keep = status == OK && !self->exitPending() && self->threadLoop();
        } else {
            keep = self->threadLoop();
        }
        if (!keep || self->exitPending()) break;
    }
    // Detach before anyone waiting in join() may let the process end.
    if (attached) vm->DetachCurrentThread();
    {
        Mutex::Autolock _l(self->mLock);
        self->mExitPending = true;
        self->mRunning = false;
        self->mThread = pthread_t();
        self->mHoldSelf.clear();
        // Sent under the lock together with the change of mRunning, so a waiter that has just seen
        // it true cannot miss the wake-up.
        self->mThreadExitedCondition.broadcast();
    }
    // The last strong reference may go here, once the lock is no longer held.
    strong.clear();
    return nullptr;
}

void Thread::requestExit() {
    Mutex::Autolock _l(mLock);
    mExitPending = true;
}

status_t Thread::requestExitAndWait() {
    Mutex::Autolock _l(mLock);
    // A thread waiting here for its own end would never wake. mRunning is tested first because
    // mThread is a meaningful id only while the thread runs.
    if (mRunning && pthread_equal(mThread, pthread_self())) return WOULD_BLOCK;
    mExitPending = true;
    while (mRunning) mThreadExitedCondition.wait(mLock);
    // Cleared only after the wait, since the loop needs the flag to stop and trampoline sets it
    // once more on its way out.
    mExitPending = false;
    return mStatus;
}

status_t Thread::join() {
    Mutex::Autolock _l(mLock);
    if (mRunning && pthread_equal(mThread, pthread_self())) return WOULD_BLOCK;
    while (mRunning) mThreadExitedCondition.wait(mLock);
    return mStatus;
}

bool Thread::isRunning() const {
    Mutex::Autolock _l(mLock);
    return mRunning;
}

pid_t Thread::getTid() const {
    Mutex::Autolock _l(mLock);
    return mRunning ? mTid : -1;
}

bool Thread::exitPending() const {
    Mutex::Autolock _l(mLock);
    return mExitPending;
}

}  // namespace android
