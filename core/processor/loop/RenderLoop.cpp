// Runs one processor's GL thread: readyToRun sets up EGL and the camera input, threadLoop repeats
// render() until a stop, and destroy() releases the GL objects on that same thread. A stop travels
// through mStopRequested, set by destroyAndWait or by a pass whose swap or repeated binds failed.
// A pass that meets it late returns true, and the next pass does the release near its top. mLock
// guards mDestroyed alone, for which destroyAndWait waits; the join comes after that.
#define LOG_TAG "VEXIMAGING"
// Has to stand before the include of utils/Trace.h, which otherwise falls back to a tag that
// records nothing.
#define ATRACE_TAG ATRACE_TAG_CAMERA
#include "processor/loop/RenderLoop.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <time.h>

#include <algorithm>

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <log/log.h>
#include <utils/Timers.h>
#include <utils/Trace.h>

#include "platform/text/TimeProfile.h"

namespace {

// The pass counter counts the first passes and then stays.
constexpr int kCountedPasses = 10;
// destroyAndWait repeats its wake-up of a first-frame wait this often, so that a wake-up sent just
// before the render thread began waiting is not lost.
constexpr int64_t kWakeRepeatUs = 20000;

}  // namespace

RenderLoop::RenderLoop(const RenderPolicy& policy, RenderClient& client, const android::sp<android::RefBase>& owner)
    : android::Thread(true), mPolicy(policy), mClient(client), mOwner(owner), mWaiter(new RenderWaiter(66)) {
    pthread_mutex_init(&mLock, nullptr);
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // destroyAndWait builds its deadline from CLOCK_MONOTONIC, so the condition must measure by
    // the same clock; a change of the wall clock then cannot stretch or cut the wait.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&mCondition, &attributes);
    pthread_condattr_destroy(&attributes);
}

RenderLoop::~RenderLoop() {
    mWaiter.clear();
    pthread_cond_destroy(&mCondition);
    pthread_mutex_destroy(&mLock);
}

android::status_t RenderLoop::start() {
    return run(mPolicy.threadName, mPolicy.priority, 0);
}

android::status_t RenderLoop::readyToRun() {
    mGlThread = pthread_self();
    if (mPolicy.logThreadIds) ALOGD("Creating new OpenGL thread: %lx", static_cast<unsigned long>(mGlThread));
    mClient.initializeEGLEnv();
    while (eglGetError() != EGL_SUCCESS) {
    }
    // glGetError hands out one recorded flag per call, hence the loop; an error left over from the
    // set-up would otherwise show up at a later, unrelated check.
    while (glGetError() != GL_NO_ERROR) {
    }
    const int attached = mClient.attachCameraInput();
    if (attached != 0) return attached;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    mPassCount = 0;
    ALOGD("EGL: Ready to run now!");
    return android::OK;
}

bool RenderLoop::threadLoop() {
    if (render() && !exitPending()) return true;
    // The join after a destroy wait that timed out ends the thread after this pass: its GL release
    // still runs here, on the thread whose context holds the objects.
    pthread_mutex_lock(&mLock);
    // Copied under the lock and tested after the unlock, because destroy() takes mLock itself.
    // When render() returned false it has already called destroy(), and the flag prevents a second
    // release.
    const bool destroyed = mDestroyed;
    pthread_mutex_unlock(&mLock);
    if (!destroyed) destroy();
    return false;
}

// True asks android::Thread for another pass, also when this one drew nothing or met a stop; false
// is returned only after destroy().
bool RenderLoop::render() {
    ATRACE_NAME("VX-render");
    mWaiter->reset(mPolicy.passIntervalMs);
    if (mPolicy.waitBeforePass) {
        mWaiter->wait(RenderWaiter::kNoBound);
        if (mStopRequested) {
            destroy();
            return false;
        }
    }
    // Taken before latching and drawing, so the recording gets the time at which the pass's work
    // began, not that of its swap.
    const int64_t now = systemTime(SYSTEM_TIME_MONOTONIC);

    bool first = false;
    // The count rises only after a swap was attempted, so a pass that idles without a window or
    // input leaves it at 0 and the next pass is again the first.
    if (mPassCount == 0) {
        if (mPolicy.retryInitializeGL) {
            // Until the processor has what its programs need, every pass tries again.
            if (!mGlBuilt) {
                if (!mClient.initializeGL()) return true;
                mGlBuilt = true;
                ALOGD("EGL: render() - initialize");
            }
        } else {
            ALOGD("EGL: render() - initialize");
            // The programs are built once, even when the first pass has to be repeated.
            if (!mGlBuilt) {
                mClient.initializeGL();
                mGlBuilt = true;
            }
        }
        first = true;
    } else if (mPassCount == 1) {
        ALOGD("EGL: render() - ready");
    }

    if (mStopRequested) {
        // With an opening wait the release belongs to the check behind that wait, which the next
        // pass reaches; without one, this is where a stop noticed late in the previous pass is
        // carried out.
        if (mPolicy.waitBeforePass) return true;
        destroy();
        return false;
    }

    if (!mClient.takeUpChanges()) {
        mWaiter->wait(RenderWaiter::kNoBound);
        return true;
    }

    if (mClient.bindPreview() != 0) {
        ++mBindFailures;
        ALOGE("EGL: Call to eglMakeCurrent() failed %d time(s)", mBindFailures);
        // Failures 1 to 31 each wait and try again, the 32nd stops the loop. With 66 ms passes
        // that is about two seconds.
        if (mBindFailures >= kMaxBindFailures) {
            ALOGE("EGL ERROR: eglMakeCurrent() failed too many times. Now requesting stop.");
            mStopRequested = true;
            return true;
        }
        mWaiter->wait(RenderWaiter::kNoBound);
        return true;
    }

    // Clients rely on unit 0 being active here: OpenGLManager binds camera 0 without selecting a
    // unit.
    glActiveTexture(GL_TEXTURE0);
    const RenderClient::LatchResult latch = mClient.latchCamera(first);
    if (latch == RenderClient::LATCH_NO_INPUT) {
        mWaiter->wait(RenderWaiter::kNoBound);
        return true;
    }
    if (latch == RenderClient::LATCH_END_PASS) return true;
    if (latch == RenderClient::LATCH_NO_FRAME && mPolicy.endPassWithoutFrame) {
        // The bound counts from the pass's reset, not from this call: 1 ms into the pass it sleeps
        // 2 ms, 5 ms into it the wait returns at once. Without endPassWithoutFrame the pass goes
        // on and draws again.
        mWaiter->wait(kNoFramePollMs);
        return true;
    }

    mClient.updateTransform();
    // Marking the pass as requested makes the closing wait return at once. With unpacedPasses 10
    // this holds for counts 0 to 9; the value must not exceed kCountedPasses, where the count
    // stays, or pacing would never begin.
    if (!mPolicy.waitBeforePass && mPassCount < mPolicy.unpacedPasses) mWaiter->request(false);
    if (mStopRequested) return true;

    glClear(GL_COLOR_BUFFER_BIT);
    mClient.drawFrame();

    bool swapped = false;
    // A stop that arrived during the draw skips the swap and is treated like a missing window.
    // SWAP_SKIPPED, in contrast, counts as swapped and keeps the loop running.
    const RenderClient::SwapResult swap = mStopRequested ? RenderClient::SWAP_NO_WINDOW : mClient.swapPreview();
    if (swap == RenderClient::SWAP_NO_WINDOW) {
        if (mPolicy.notSwappingText != nullptr) {
            ALOGE("%s", mPolicy.notSwappingText);
        } else {
            ALOGE("Not calling eglSwapBuffers as %s is being released.", mPolicy.threadName);
        }
    } else {
        swapped = swap != RenderClient::SWAP_FAILED;
    }
    if (!swapped) {
        ALOGE("EGL: Last call to swapBuffers failed. Now requesting stop.");
        mStopRequested = true;
    }
    if (mPassCount < kCountedPasses) ++mPassCount;

    if (mStopRequested) return true;
    mClient.serveCapture();
    if (mStopRequested) return true;
    mClient.serveRecording(now);
    if (mStopRequested) return true;
    if (!mPolicy.waitBeforePass) {
        mWaiter->wait(RenderWaiter::kNoBound);
        if (mWaiter->extra()) mWaiter->wait(kExtraWaitMs);
    }
    // Cleared only by a pass that got this far, so passes ending early between two bind failures
    // do not restart the count.
    mBindFailures = 0;
    return true;
}

void RenderLoop::destroy() {
    if (mPolicy.logThreadIds) {
        ALOGD("In RenderThread::destroy current thread %lx, opengl thread %lx",
              static_cast<unsigned long>(pthread_self()), static_cast<unsigned long>(mGlThread));
    } else {
        ALOGD("In RenderThread::destroy");
    }
    mClient.releaseFromGL();
    pthread_mutex_lock(&mLock);
    // Set only after releaseFromGL has returned, since destroyAndWait lets its caller continue as
    // soon as it sees the flag.
    mDestroyed = true;
    pthread_cond_broadcast(&mCondition);
    pthread_mutex_unlock(&mLock);
    ALOGD("In RenderThread::broadcast()");
}

void RenderLoop::destroyAndWait() {
    if (mPolicy.logWaitSteps) ALOGD("EGL: destroyAndWait");
    // The flag comes before every wake-up, so that a thread woken by one of them finds the stop
    // request.
    mStopRequested = true;
    mClient.onStopRequested();
    mClient.wakeCameraInput();
    mWaiter->request(false);
    if (mPolicy.logWaitSteps) ALOGD("EGL: RenderWaiter->finish()");

    const int64_t deadline = TimeProfile::utime() + kDestroyTimeoutUs;
    bool logged = false;
    pthread_mutex_lock(&mLock);
    while (!mDestroyed) {
        if (!logged) {
            ALOGD("EGL: Waiting until render thread and EGL context are destroyed...");
            logged = true;
        }
        const int64_t remaining = deadline - TimeProfile::utime();
        if (remaining < 0) {
            ALOGE("EGL: Timed out while waiting for destroy.");
            if (mPolicy.logThreadIds && mGlThread != 0) {
                const int result = pthread_kill(mGlThread, 0);
                if (result != 0) ALOGE("EGL: Could not signal the thread: %d: %s", result, strerror(result));
            }
            break;
        }
        timespec until;
        clock_gettime(CLOCK_MONOTONIC, &until);
        // The carry keeps tv_nsec below one second: 990000000 ns plus 20 ms gives 1010000000,
        // which becomes one more second and 10000000 ns.
        const int64_t ns = until.tv_nsec + std::min(remaining, kWakeRepeatUs) * 1000;
        until.tv_sec += ns / 1000000000;
        until.tv_nsec = ns % 1000000000;
        pthread_cond_timedwait(&mCondition, &mLock, &until);
        if (!mDestroyed) {
            // The client and the waiter take their own locks, so mLock is not held across these
            // calls. If destroy() finishes meanwhile, its broadcast finds nobody waiting, but the
            // loop condition sees mDestroyed. The request is repeated because a reset() at the
            // start of a pass clears it.
            pthread_mutex_unlock(&mLock);
            mClient.wakeCameraInput();
            mWaiter->request(false);
            pthread_mutex_lock(&mLock);
        }
    }
    pthread_mutex_unlock(&mLock);
    ALOGD("EGL: RenderThread is finally destroyed!");
}

void RenderLoop::requestRender() {
    if (mPassCount < kCountedPasses || mClient.isRecording()) return;
    mWaiter->request(true);
    mClient.wakeCameraInput();
}

void RenderLoop::wake() {
    // Unlike requestRender this does not mark the pass, so a later wait of the same pass is still
    // paced.
    mWaiter->signal();
}
