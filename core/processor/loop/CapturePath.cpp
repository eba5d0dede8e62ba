// Takes still captures from a request to a listener's bytes across three threads. A caller leaves
// one order in mPending, the render thread takes it, draws it into an off-screen snapshot and
// wraps it in a Job, and the converter calls that Job with the pixels read back, which go to the
// finisher. mLock guards the pending order, the size hint and the job list; the snapshots and
// their image pool are used without it by the render thread. While a supplied JPEG is still being
// decoded, its size travels ahead as a hint, so that the images it needs can be made meanwhile.
#define LOG_TAG "VEXIMAGING"
#include "processor/loop/CapturePath.h"

#include <GLES2/gl2.h>
#include <libexif/exif-loader.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <log/log.h>

#include "platform/Status.h"

namespace {

constexpr int kModePicture = 1;
constexpr int kModeSnapshot = 2;
constexpr int kModeSnapCapture = 3;
constexpr int kNoMemory = -12;            // the image core's answer when it has no memory for the picture
constexpr int kListenerJpegQuality = 98;  // every JPEG a VexImagingProcessorListener gets

// Empties both error queues, so that an error read afterwards comes from the calls that follow and
// not from earlier ones. GL can hold several error flags and hands out one a call, hence the
// loops.
void drainErrors() {
    while (eglGetError() != EGL_SUCCESS) {
    }
    while (glGetError() != GL_NO_ERROR) {
    }
}

}  // namespace

/// One capture on its way through the converter: the listener the converter calls, owning its order.
/// While the converter calls it, it holds itself and its finisher, so that a result listener may delete
/// the processor (and with it the path and its jobs) from inside its callback.
/// Converter thread (calls), render thread (made), any thread (destroyed once done or unreachable).
class CapturePath::Job : public OnFrameListener, public std::enable_shared_from_this<Job> {
  public:
    Job(std::unique_ptr<CaptureOrder> order, const std::shared_ptr<CaptureFinisher>& finisher)
        : mOrder(std::move(order)), mFinisher(finisher) {}

    void onFrameProcessed(const PxImage& image, long long) override {
        // The locals outlive the callback: even if finishCapture destroys the path and its job
        // list, this object still exists when mDone is written below.
        const std::shared_ptr<Job> self = weak_from_this().lock();
        const std::shared_ptr<CaptureFinisher> finisher = mFinisher;
        finisher->finishCapture(*mOrder, image);
        // Set last, because from here on pruneLocked may drop the list's reference; the order must
        // not be in use by then.
        mDone = true;
    }
    int requiredFormat() const override { return mFinisher->requiredFormat(); }
    void onProcessingError(int code, const char* message) override {
        const std::shared_ptr<Job> self = weak_from_this().lock();
        const std::shared_ptr<CaptureFinisher> finisher = mFinisher;
        // A failed conversion also ends the job, so it is pruned like a finished one.
        finisher->captureFailed(code, message);
        mDone = true;
    }
    bool done() const { return mDone; }
    CaptureOrder& order() { return *mOrder; }

  private:
    std::unique_ptr<CaptureOrder> mOrder;
    const std::shared_ptr<CaptureFinisher> mFinisher;
    // Written on the converter's thread and read by pruneLocked on another, hence atomic.
    std::atomic<bool> mDone{false};
};

CapturePath::CapturePath(const Policy& policy) : mPolicy(policy) {}

CapturePath::~CapturePath() = default;

void CapturePath::requestPreview(int mode, int arg) {
    ALOGD("%s : %d", "onTakePicture", mode);
    std::unique_ptr<CaptureOrder> order(new CaptureOrder());
    order->mode = mode;
    order->arg = arg;
    std::lock_guard<std::mutex> lock(mLock);
    // Replaces a request not yet taken, whose order is destroyed here without a result.
    mPending = std::move(order);
}

// Runs on the caller's thread and holds mLock only briefly inside the hint calls, so the render
// thread keeps drawing during the decode. On failure *out is left as it was.
int CapturePath::preparePicture(const unsigned char* jpeg, int64_t size, int arg, std::unique_ptr<CaptureOrder>* out) {
    // The decoder takes a 32-bit signed length: 2147483647 bytes pass, 2147483648 are refused
    // before the casts below could change the value.
    if (jpeg == nullptr || size <= 0 || size > std::numeric_limits<int32_t>::max()) {
        ALOGE("Failed to decode the jpeg image! Returned %d", kErrorBadArgument);
        return kErrorBadArgument;
    }
    const unsigned int byteCount = static_cast<unsigned int>(size);
    // The render thread makes the picture's images while it is read and decoded: fresh image memory
    // costs about as long as the decode.
    int32_t width = 0, height = 0;
    // An unreadable header is no failure yet: the hint id becomes 0, which withdrawHint ignores,
    // and the decode decides.
    const uint64_t hint = PxImage_readJpegHeader(jpeg, static_cast<int32_t>(byteCount), &width, &height) == kPxOk
                              ? hintPicture(width, height)
                              : 0;
    std::unique_ptr<CaptureOrder> order(new CaptureOrder());
    order->mode = kModePicture;
    order->arg = arg;

    ExifLoader* loader = mPolicy.readSuppliedExif ? exif_loader_new() : nullptr;
    if (loader != nullptr) {
        exif_loader_write(loader, const_cast<unsigned char*>(jpeg), byteCount);
        // A JPEG without EXIF data leaves this null, and its result is then delivered without
        // added metadata.
        order->exif.reset(exif_loader_get_data(loader));
        exif_loader_unref(loader);
    }
    if (order->exif != nullptr) {
        exif_data_set_byte_order(order->exif.get(), EXIF_BYTE_ORDER_INTEL);
        exif_data_remove_thumbnail(order->exif.get());
    }

    const JpegSections sections(jpeg, byteCount);
    for (size_t i = 0; i < mPolicy.keptSegmentCount; ++i) {
        SegmentCopy copy;
        // A kept segment that the JPEG lacks is skipped; the others stay in the table's order.
        if (sections.copySegment(mPolicy.keptSegments[i], &copy)) order->segments.push_back(std::move(copy));
    }

    order->picture.reset(PxImage_createEmpty(0, 0, kPxFourccNV21));
    const int result = order->picture == nullptr
                           ? kPxNoMemory
                           : PxImage_decodeFromJpeg(order->picture.get(), jpeg, static_cast<int32_t>(byteCount));
    // Withdrawn before the result is looked at, so a failed decode leaves no hint behind either.
    withdrawHint(hint);
    if (result < 0) {
        ALOGE("Failed to decode the jpeg image! Returned %d", result);
        return result;
    }
    *out = std::move(order);
    return kOk;
}

void CapturePath::requestPicture(std::unique_ptr<CaptureOrder> order) {
    ALOGD("%s : %d", "onTakePicture", kModePicture);
    std::lock_guard<std::mutex> lock(mLock);
    mPending = std::move(order);
}

bool CapturePath::hasPending() {
    std::lock_guard<std::mutex> lock(mLock);
    return mPending != nullptr;
}

void CapturePath::setWake(std::function<void()> wake) {
    // Stored without the lock and read by hintPicture without it, so it must be set before another
    // thread can make a request.
    mWake = std::move(wake);
}

uint64_t CapturePath::hintPicture(int width, int height) {
    if (width < 1 || height < 1) return 0;
    uint64_t id;
    {
        std::lock_guard<std::mutex> lock(mLock);
        // Counting up first makes the first id 1, which keeps 0 free for "no hint".
        id = ++mHintCount;
        mHint = {id, width, height};
    }
    // Called after the lock is let go: the mutex is not recursive, so a callback that asks
    // hasPending would otherwise block itself.
    if (mWake) mWake();
    return id;
}

void CapturePath::withdrawHint(uint64_t id) {
    if (id == 0) return;
    std::lock_guard<std::mutex> lock(mLock);
    // A later picture's hint stays.
    if (mHint.id == id) mHint = SizeHint();
}

void CapturePath::makeHintedImages(EGLDisplay display, bool hasListener) {
    mImages.trim();
    SizeHint hint;
    {
        std::lock_guard<std::mutex> lock(mLock);
        hint = mHint;
        // Taken out at once, so one hint makes images in one pass only; the slow image work then
        // runs without the lock.
        mHint = SizeHint();
    }
    if (hint.id == 0 || !hasListener) return;
    EglImagePool::Use images(&mImages);
    drainErrors();
    EglSnapShot::makePictureImages(display, hint.width, hint.height, static_cast<int>(kPxFourccNV21),
                                   mPolicy.targetType);
}

std::unique_ptr<CaptureOrder> CapturePath::takePending(bool hasListener) {
    // Every pass: kept images unused for a second go; captures take and give back through the pool.
    mImages.trim();
    std::lock_guard<std::mutex> lock(mLock);
    // Finished jobs go even when nothing is pending or no listener is set.
    pruneLocked();
    if (mPending == nullptr) return nullptr;
    if (!hasListener) {
        if (mPolicy.logWithoutListener) {
            ALOGE("In %s, no picture listener was set. Aborting.", "onDrawFrame_TakePicture");
        }
        return nullptr;
    }
    // The move leaves mPending null, so a request made while this one is served is kept for the
    // next pass.
    return std::move(mPending);
}

int CapturePath::serve(std::unique_ptr<CaptureOrder> order, const CaptureTarget& target,
                       const std::shared_ptr<CaptureFinisher>& finisher) {
    EglImagePool::Use images(&mImages);
    // Every mode other than a picture is served as a capture of the preview.
    if (order->mode == kModePicture) return servePicture(std::move(order), target, finisher);
    return servePreview(std::move(order), target, finisher);
}

int CapturePath::servePreview(std::unique_ptr<CaptureOrder> order, const CaptureTarget& target,
                              const std::shared_ptr<CaptureFinisher>& finisher) {
    const bool snapCaptureText = order->mode == kModeSnapCapture && mPolicy.snapCaptureText != nullptr;
    ALOGD("%s", snapCaptureText ? mPolicy.snapCaptureText : "EGL: Taking a snapshot of the rendered effect");
    if (mSnapshot != nullptr) mSnapshot->release();
    android::sp<ImageConverter> converter = target.converter;
    mSnapshot =
        EglSnapShot::create(target.display, target.previewWidth, target.previewHeight, converter, mPolicy.targetType);
    // A failure here reaches the caller as kErrorGL whatever the code was, and the finisher is not
    // told; the order ends with this call.
    const int made = mSnapshot->initialize();
    if (made != kOk) {
        ALOGE("EGL: Could not create snapshot FBO: %d", made);
        mSnapshot->release();
        mSnapshot.clear();
        return kErrorGL;
    }
    const int mode = order->mode;
    // A snap capture is delivered at preview size, a snapshot at its own result size. With a
    // 1920x1080 preview and a 1280x720 snapshot result, mode 3 gives 1920x1080 and mode 2 is
    // scaled down to 1280x720 in encodeForListener.
    if (mode == kModeSnapCapture) {
        order->resultWidth = target.previewWidth;
        order->resultHeight = target.previewHeight;
    } else {
        order->resultWidth = target.snapshotResultWidth;
        order->resultHeight = target.snapshotResultHeight;
    }
    android::sp<EglProgramManager> program = target.program;
    // The job is listed before the snapshot starts, because the converter may call it on its own
    // thread before snapShot returns. The list keeps the raw pointer valid; a snapshot that fails
    // to start takes its job out again.
    Job* job = addJob(std::move(order), finisher);
    const int result = mSnapshot->snapShot(program, *job);
    if (result != kOk) {
        ALOGE("EGL: Asynchronous picture failed: %d", result);
        dropJob(job);
    }
    return result;
}

int CapturePath::servePicture(std::unique_ptr<CaptureOrder> order, const CaptureTarget& target,
                              const std::shared_ptr<CaptureFinisher>& finisher) {
    ALOGD("EGL: Taking a picture");
    // The pixels leave the order here, so they are freed when this call ends rather than carried
    // along by the job until the converter is done.
    PxImagePtr picture = std::move(order->picture);
    PxImagePtr pip = std::move(order->pip);
    // As makePictureTarget sizes the target.
    const PxImage* sized =
        pip != nullptr && picture->data == nullptr && pip->data != nullptr ? pip.get() : picture.get();
    int result = makePictureTarget(target.display, *picture, pip.get(), target.converter);
    const char* failure = nullptr;
    if (result != kOk) {
        // The fourcc is printed as its four bytes; the precision of 4 stops the read there, as no
        // terminating zero follows them.
        ALOGE("Could not setup a new GL environnment for a picture of size %dx%d '%4.4s'", picture->width,
              picture->height, reinterpret_cast<const char*>(&picture->fourcc));
        failure = "Failed to setup picture program and buffers";
    } else {
        ALOGD("Picture program was successfully loaded!");
        ALOGD("int %s::onDrawFrame_TakePicture()", mPolicy.processorName);
        // An odd-sized picture keeps its size.
        order->resultWidth = sized->width;
        order->resultHeight = sized->height;
        Job* job = addJob(std::move(order), finisher);
        // Both pictures are lent for the length of this call only; they are freed right after it.
        result = mPictureSnapshot->takePicture(picture.get(), pip.get(), target.program, *job);
        if (result != kOk) {
            ALOGE("Failed to pass a picture to OpenGL: %d", result);
            dropJob(job);
            failure = "Failed to take a picture";
        }
    }
    picture.reset();
    pip.reset();
    // Reported after the pixels are freed and on the render thread. A capture that did start is
    // reported by its job instead, so no result is announced twice.
    if (failure != nullptr) finisher->captureFailed(result, failure);
    return result;
}

int CapturePath::makePictureTarget(EGLDisplay display, const PxImage& picture, const PxImage* pip,
                                   const android::sp<ImageConverter>& converter) {
    // Two cameras whose first picture has no pixels (that camera's live frame is drawn) are drawn at the
    // second picture's size.
    const PxImage& sized = pip != nullptr && picture.data == nullptr && pip->data != nullptr ? *pip : picture;
    drainErrors();
    // The former target is let go before the new one is created, so the two need not fit into
    // memory together.
    if (mPictureSnapshot != nullptr) mPictureSnapshot->release();
    mPictureSnapshot.clear();
    android::sp<ImageConverter> target = converter;
    mPictureSnapshot = EglSnapShot::create(display, sized.width, sized.height, target, mPolicy.targetType);
    const int result = mPictureSnapshot->initialize();
    if (result == kOk) return kOk;
    ALOGE("Failed to create a picture grabber for the image %dx%d '%4.4s'", picture.width, picture.height,
          reinterpret_cast<const char*>(&picture.fourcc));
    mPictureSnapshot->release();
    // No half-made target stays behind: after a failure mPictureSnapshot is null, which releaseGL
    // and the next call check for.
    mPictureSnapshot.clear();
    // An answer of -12 becomes kErrorNoResources; other codes pass unchanged.
    return result == kNoMemory ? kErrorNoResources : result;
}

CapturePath::Job* CapturePath::addJob(std::unique_ptr<CaptureOrder> order,
                                      const std::shared_ptr<CaptureFinisher>& finisher) {
    // Has to be owned by a shared_ptr, or weak_from_this in the callbacks would yield null and the
    // job could not hold itself.
    std::shared_ptr<Job> job = std::make_shared<Job>(std::move(order), finisher);
    Job* raw = job.get();
    std::lock_guard<std::mutex> lock(mLock);
    mJobs.push_back(std::move(job));
    return raw;
}

void CapturePath::dropJob(Job* job) {
    std::lock_guard<std::mutex> lock(mLock);
    // Compares addresses without touching the job, so a pointer no longer listed does no harm.
    mJobs.remove_if([job](const std::shared_ptr<Job>& j) { return j.get() == job; });
}

void CapturePath::pruneLocked() {
    // The caller holds mLock. Jobs not yet done stay, since the converter may still call them.
    mJobs.remove_if([](const std::shared_ptr<Job>& j) { return j->done(); });
}

void CapturePath::releaseGL() {
    if (mPictureSnapshot != nullptr) mPictureSnapshot->release();
    mPictureSnapshot.clear();
    if (mSnapshot != nullptr) mSnapshot->release();
    mSnapshot.clear();
    // Emptied after the snapshots are released, so that images they give back at that point go
    // too. Listed jobs are left alone and can still finish.
    mImages.clear();
}

void CapturePath::clear() {
    std::lock_guard<std::mutex> lock(mLock);
    // Only a request not yet taken is dropped; a capture already handed to the converter still
    // gives its result.
    mPending.reset();
    mHint = SizeHint();
    pruneLocked();
}

// Works on a parsed copy of the encoded JPEG and fills *out only on success, so the caller can
// fall back to the plain JPEG.
bool CapturePath::addJpegMetadata(const PxImage& jpeg, CaptureOrder& order, std::vector<unsigned char>* out) {
    JpegSections sections(jpeg.data, static_cast<unsigned int>(jpeg.size));
    if (!sections.loaded()) return false;
    sections.setExif(order.exif.get());
    for (const SegmentCopy& copy : order.segments) sections.putSegment(copy);
    unsigned int savedSize = 0;
    const MallocPtr<unsigned char> saved = sections.save(&savedSize);
    if (saved == nullptr) return false;
    // Copied because the saved block is freed when this method returns.
    out->assign(saved.get(), saved.get() + savedSize);
    return true;
}

void CapturePath::encodeForListener(CaptureOrder& order, const PxImage& image, const ListenerDelivery& deliver) {
    if (order.mode == kModePicture) {
        PxImagePtr jpeg(PxImage_encodeToJpeg(&image, kListenerJpegQuality));
        if (jpeg == nullptr) return;
        std::vector<unsigned char> withMetadata;
        // The EXIF block decides: an order without one is delivered as the plain JPEG, even if it
        // carries segments. The plain JPEG also goes out when the metadata could not be added, so
        // the listener still gets its picture.
        if (order.exif != nullptr && addJpegMetadata(*jpeg, order, &withMetadata)) {
            deliver(kModePicture, withMetadata.data(), static_cast<unsigned int>(withMetadata.size()), order.arg);
        } else {
            deliver(kModePicture, jpeg->data, static_cast<unsigned int>(jpeg->size), order.arg);
        }
        return;
    }

    // Declared outside the block because source may point into it until the delivery at the end.
    PxImagePtr scaled;
    const PxImage* source = &image;
    // Pixels already at the result size are used as they are. A 1920x1080 image for a 1280x720
    // result is scaled first; a result size below 1 in either direction, as in an order never
    // served, delivers nothing.
    if (image.width != order.resultWidth || image.height != order.resultHeight) {
        if (order.resultWidth < 1 || order.resultHeight < 1) {
            ALOGE("Create input image failed");
            return;
        }
        scaled.reset(PxImage_createNew(order.resultWidth, order.resultHeight, image.fourcc));
        if (scaled == nullptr) {
            ALOGE("Create input image failed");
            if (order.mode == kModeSnapCapture) ALOGE("encode failed. PxImage_encodeToJpeg returned null");
            return;
        }
        ALOGD("try to scale (%dx%d, %4.4s) -> (%dx%d, %4.4s)", image.width, image.height,
              reinterpret_cast<const char*>(&image.fourcc), scaled->width, scaled->height,
              reinterpret_cast<const char*>(&scaled->fourcc));
        const int r = PxImage_scale(&image, scaled.get());
        if (r != 0) {
            // A picture that could not be scaled is not delivered.
            ALOGD("Scale failed. PxImage_scale returned %d", r);
            return;
        }
        source = scaled.get();
    }

    if (order.mode == kModeSnapCapture) {
        PxImagePtr jpeg(PxImage_encodeToJpeg(source, kListenerJpegQuality));
        if (jpeg == nullptr) {
            ALOGE("encode failed. PxImage_encodeToJpeg returned null");
            return;
        }
        // The JPEG is freed once deliver returns, so a listener that needs the bytes longer has to
        // copy them.
        deliver(kModeSnapCapture, jpeg->data, static_cast<unsigned int>(jpeg->size), order.arg);
        return;
    }

    // Reached by snapshots and by unknown modes alike; both are delivered as type kModeSnapshot.
    PxImagePtr nv21(PxImage_createNew(source->width, source->height, kPxFourccNV21));
    if (nv21 == nullptr) {
        ALOGE("Create input image failed");
        return;
    }
    const int r = PxImage_convert(source, nv21.get());
    if (r != 0) {
        // A picture that could not be converted is not delivered.
        ALOGE("Convert failed. PxImage_convert returned %d", r);
        return;
    }
    deliver(kModeSnapshot, nv21->data, static_cast<unsigned int>(nv21->size), order.arg);
}
