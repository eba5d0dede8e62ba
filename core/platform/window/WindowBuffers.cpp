/*
 * Takes one buffer from a window for CPU writing: it dequeues, waits on the fence, and keeps the
 * output null until both have succeeded.
 */
#include "platform/window/WindowBuffers.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <log/log.h>
#include <sync/sync.h>

#include "platform/Status.h"

int dequeueBufferForCpu(ANativeWindow* window, ANativeWindowBuffer** buffer, int timeoutMs) {
    if (buffer == nullptr) return kErrorBadArgument;
    *buffer = nullptr;
    if (window == nullptr) return kErrorBadArgument;
    ANativeWindowBuffer* dequeued = nullptr;
    int fence = -1;
    const int status = window->dequeueBuffer(window, &dequeued, &fence);
    // A zero status without a buffer also counts as a failure, reported as kErrorIncomplete so
    // that the caller never sees kOk with null.
    if (status != 0 || dequeued == nullptr) {
        if (fence >= 0) close(fence);
        return status != 0 ? status : kErrorIncomplete;
    }
    if (fence >= 0 && sync_wait(fence, timeoutMs) != 0) {
        ALOGW("%s : the buffer's fence did not signal (%s)", "dequeueBufferForCpu", strerror(errno));
        // Still in use: the window keeps the fence with the buffer.
        window->cancelBuffer(window, dequeued, fence);
        return kErrorIncomplete;
    }
    if (fence >= 0) close(fence);
    *buffer = dequeued;
    return kOk;
}
