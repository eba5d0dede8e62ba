// Forwards every operation to a WorkQueue configured for a single worker, and passes its status
// codes back unchanged.
#define LOG_TAG "VEXIMAGING"
#include "sticker/sequence/ImageQueue.h"

#include <log/log.h>

ImageQueue::ImageQueue() : mQueue(1, true, kThreadName, kThreadPriority) {
    const int status = mQueue.startThreads();
    // Construction completes even then; the status goes to the log and not to the caller.
    if (status != 0) ALOGE("ImageQueue: the worker did not start (%d)", status);
}

ImageQueue::~ImageQueue() = default;  // the work queue cancels and joins unless finished

int ImageQueue::schedule(WorkUnit* unit) {
    return mQueue.schedule(unit, kMaxBacklog);
}

int ImageQueue::cancel() {
    return mQueue.cancel();
}

int ImageQueue::finish() {
    return mQueue.finish();
}

bool ImageQueue::threadLoop() {
    return mQueue.threadLoop();
}
