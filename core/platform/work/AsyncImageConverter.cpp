// Posts pictures to a single worker thread, which passes each one to its listener, converted first
// when the format differs. convertAndPost wraps an owned or cloned image in a ConvertJob and
// schedules it; the worker calls run, which goes on to doConversion only on a format mismatch. A
// dropped job frees its image without calling the listener. The listener is held by bare pointer,
// so it must outlive the jobs posted for it.
#define LOG_TAG "VEXIMAGING"
#include "platform/work/AsyncImageConverter.h"

#include <log/log.h>
#include <utils/Errors.h>

#include "platform/Status.h"
#include "platform/text/TimeProfile.h"

using android::sp;

namespace {
constexpr unsigned kWorkerThreads = 1;
constexpr unsigned kBacklog = 2;  // pictures that may wait behind the one being converted, per thread
constexpr bool kWorkerCallsJava = true;

// "%4.4s" prints a fourcc from its bytes in memory order.
const char* fourccText(const uint32_t& fourcc) {
    // The bytes carry no terminator, so the precision in the format is what stops the read after
    // four; the pointer is valid only while the referenced fourcc lives.
    return reinterpret_cast<const char*>(&fourcc);
}
}  // namespace

sp<ImageConverter> ImageConverter::createAsyncConverter() {
    return new AsyncImageConverter();
}

AsyncImageConverter::AsyncImageConverter() : mWorkQueue(kWorkerThreads, kWorkerCallsJava) {}

AsyncImageConverter::~AsyncImageConverter() {
    // Ended here rather than by the queue's own destructor, so that a post racing with the destruction
    // still finds a whole converter and is refused.
    if (mWorkQueue.cancel() == 0) mWorkQueue.finish();
}

void AsyncImageConverter::close() {
    // Cancels without joining. A later cancel still returns 0 because the queue is not finished,
    // so the destructor goes on to finish and waits for the worker.
    mWorkQueue.cancel();
}

int AsyncImageConverter::convertAndPost(const PxImage& image, OnFrameListener& listener, long long timestamp) {
    return convertAndPost(const_cast<PxImage*>(&image), listener, timestamp, false);
}

int AsyncImageConverter::convertAndPost(PxImage* image, OnFrameListener& listener, long long timestamp,
                                        bool takeOwnership) {
    if (!image) return kErrorBadArgument;
    PxImage* posted = takeOwnership ? image : PxImage_clone(image);
    if (!posted) return android::NO_MEMORY;
    // From here the job owns the image, so a refused post deletes both; a caller that passed
    // takeOwnership must not use the image after a failure either.
    std::unique_ptr<ConvertJob> job(new ConvertJob(posted, &listener, timestamp));
    const int status = mWorkQueue.schedule(job.get(), kBacklog);
    if (status != 0) {
        ALOGE("EGL: Work queue failed [%s]: %d", "convertAndPost", status);
        return status;  // the job goes with its image
    }
    // The worker may already have run and deleted the job, so the pointer is only let go and
    // nothing reads through it.
    static_cast<void>(job.release());  // the queue owns it now
    return 0;
}

AsyncImageConverter::ConvertJob::ConvertJob(PxImage* image, OnFrameListener* listener, long long timestamp)
    : mImage(image), mListener(listener), mTimestamp(timestamp) {}

AsyncImageConverter::ConvertJob::~ConvertJob() {}

bool AsyncImageConverter::ConvertJob::run() {
    if (!mImage || !mListener) {
        ALOGE("In %s, image (%p) of listener (%p) was NULL", "run", mImage.get(), mListener);
        return true;
    }
    if (mImage->fourcc == static_cast<uint32_t>(mListener->requiredFormat())) {
        ALOGD("Directly passing image %dx%d %4.4s to listener...", mImage->width, mImage->height,
              fourccText(mImage->fourcc));
        mListener->onFrameProcessed(*mImage, mTimestamp);
        mImage.reset();
        return true;
    }
    const int result = doConversion();
    if (result != 0) mListener->onProcessingError(result, "Image conversion failed");
    return true;
}

int AsyncImageConverter::ConvertJob::doConversion() {
    if (!mImage || !mListener) return kErrorBadArgument;
    TimeProfile profile("doConversion", false);
    const uint32_t required = static_cast<uint32_t>(mListener->requiredFormat());
    if (mImage->fourcc == required) {
        mListener->onFrameProcessed(*mImage, mTimestamp);
        return 0;
    }
    PxImage converted(required);
    converted.width = mImage->width;
    converted.height = mImage->height;
    const int allocated = PxImage_allocate(&converted);
    if (allocated < 0) {
        ALOGE("%s: Allocation failed.", "doConversion");
        return allocated;
    }
    // Kept for the log line below, since the source image is freed before it.
    const uint32_t sourceFourcc = mImage->fourcc;
    const int status = PxImage_convert(mImage.get(), &converted);
    mImage.reset();
    if (status < 0) {
        ALOGE("%s: Conversion failed.", "doConversion");
        return status;
    }
    ALOGD("[Async] Time to convert %4.4s --> %4.4s: %d us", fourccText(sourceFourcc), fourccText(required), profile());
    mListener->onFrameProcessed(converted, mTimestamp);
    return 0;  // the converted pixels go with the record
}
