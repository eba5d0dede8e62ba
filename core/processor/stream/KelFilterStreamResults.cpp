// The stream processor's captures: requests (caller threads), results as JPEG with an EXIF Orientation
// (converter thread), and getGraphicBuffer (caller thread, no GL).
#define LOG_TAG "VEXIMAGING"
#include <libexif/exif-content.h>
#include <libexif/exif-data.h>
#include <libexif/exif-entry.h>
#include <libexif/exif-loader.h>
#include <libexif/exif-utils.h>

#include <cstdlib>
#include <cstring>
#include <limits>

#include <android_runtime/android_graphics_SurfaceTexture.h>
#include <android_runtime/android_view_Surface.h>
#include <log/log.h>

#include "PxImage.h"
#include "platform/Status.h"
#include "platform/buffer/GraphicBufferWrapper.h"
#include "platform/image/JpegSections.h"
#include "processor/loop/PictureRequests.h"
#include "processor/stream/KelFilterStreamProcessorImpl.h"

namespace {

constexpr int kJpegQuality = 98;

// The EXIF Orientation of a result for the "exif,orientation=" degrees (1 upright, 3 turned half way,
// 6 and 8 turned a quarter); mirrored: the value for a front camera saved as flipped.
struct OrientationRow {
    int degrees;
    int normal;
    int mirrored;
};
// Saving a quarter turn as flipped swaps 6 and 8, because mirroring reverses its direction. A half
// turn reads the same mirrored, so 180 keeps 3 in both columns.
constexpr OrientationRow kOrientations[] = {
    {90, 6, 8},
    {180, 3, 3},
    {270, 8, 6},
};
constexpr int kOrientationUpright = 1;  // any other number of degrees
constexpr unsigned int kShortBytes = 2;

// The EXIF block of an encoded JPEG, or a new one; little-endian either way. Null when none can be had.
ExifPtr exifOf(const PxImage& jpeg) {
    // The loader gets the whole encoded JPEG and picks out its EXIF block. If there is none, exif
    // stays null and an empty block is made below.
    ExifPtr exif;
    ExifLoader* loader = exif_loader_new();
    if (loader != nullptr) {
        exif_loader_write(loader, jpeg.data, static_cast<unsigned int>(jpeg.size));
        exif.reset(exif_loader_get_data(loader));
        exif_loader_unref(loader);
    }
    if (exif == nullptr) {
        exif.reset(exif_data_new());
        if (exif == nullptr) return exif;
        exif_data_set_data_type(exif.get(), EXIF_DATA_TYPE_COMPRESSED);
    }
    // The byte order is set after either path because setOrientation writes its value as Intel. A
    // block left big-endian would have 6 read back as 1536.
    exif_data_set_byte_order(exif.get(), EXIF_BYTE_ORDER_INTEL);
    return exif;
}

// Replaces or adds the Orientation entry of IFD 0. False when no entry could be made.
bool setOrientation(ExifData* exif, int value) {
    ExifContent* ifd0 = exif->ifd[EXIF_IFD_0];
    // An entry that is already there is overwritten in place, so IFD 0 never ends up with two
    // Orientation tags.
    ExifEntry* entry = exif_content_get_entry(ifd0, EXIF_TAG_ORIENTATION);
    if (entry != nullptr && (entry->data == nullptr || entry->size < kShortBytes)) {
        // An entry too small for a short is made again.
        exif_content_remove_entry(ifd0, entry);
        // Removing the entry drops the reference IFD 0 held and may free it, so the pointer is
        // cleared and must not be used again.
        entry = nullptr;
    }
    if (entry == nullptr) {
        entry = exif_entry_new();
        if (entry == nullptr) return false;
        // The entry has to be in IFD 0 before it is initialized, since libexif takes the byte
        // order from the block the entry belongs to. IFD 0 then holds its own reference, so the
        // unref below gives up only this function's one and entry stays valid.
        exif_content_add_entry(ifd0, entry);
        exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
        exif_entry_unref(entry);
        if (entry->data == nullptr || entry->size < kShortBytes) return false;
    }
    entry->format = EXIF_FORMAT_SHORT;
    exif_set_short(entry->data, EXIF_BYTE_ORDER_INTEL, static_cast<ExifShort>(value));
    return true;
}

}  // namespace

// Degrees must match a row exactly; 0, 360 or -90 all give 1. For example, 90 degrees with the
// single front camera saved as flipped gives 8 for a snapshot, but 6 for a picture, and 6 for
// either when saveAsFlipped is off.
int KelFilterStreamProcessorImpl::orientationFor(int mode, int degrees, int cameraMode, bool saveAsFlipped) {
    // A picture re-rendered from the caller's JPEG is never mirrored.
    const bool mirrored =
        saveAsFlipped && cameraMode == EglProgramManager::CAMERA_MODE_SINGLE_FRONT && mode != CAPTURE_MODE_PICTURE;
    for (const OrientationRow& row : kOrientations) {
        if (row.degrees == degrees) return mirrored ? row.mirrored : row.normal;
    }
    return kOrientationUpright;
}

// Reads the settings at the moment of the call. Captures store the result in their order, so a
// setting changed while the image is on its way does not alter that capture.
int KelFilterStreamProcessorImpl::orientationNow(int mode) {
    return orientationFor(mode, mExifOrientation, mPipeline.cameraMode(), mPipeline.saveAsFlipped());
}

// --- Requests (caller threads) ----------------------------------------------------------------------

void KelFilterStreamProcessorImpl::startSnapshot() {
    onTakePicture(CAPTURE_MODE_SNAPSHOT);
}

void KelFilterStreamProcessorImpl::startSnapCapture() {
    onTakePicture(CAPTURE_MODE_SNAP_CAPTURE);
}

// Preview kinds go straight to the capture path, while a picture needs both a request and an
// image, which may come in either order. CAPTURE_MODE_NONE and unknown values do nothing.
void KelFilterStreamProcessorImpl::onTakePicture(CaptureMode mode) {
    if (mode == CAPTURE_MODE_SNAPSHOT || mode == CAPTURE_MODE_SNAP_CAPTURE) {
        {
            std::lock_guard<std::mutex> lock(mLock);
            // Only the waiting request is dropped. A picture already held in mPictureInput stays
            // there for the next picture request.
            mPictureWanted = false;  // the latest request wins
        }
        mPipeline.captures().requestPreview(mode, orientationNow(mode));
        return;
    }
    if (mode != CAPTURE_MODE_PICTURE) return;
    PxImagePtr picture;
    {
        std::lock_guard<std::mutex> lock(mLock);
        // The picture is taken and the flag set under one lock. Otherwise applyToPicture could
        // store its picture between the two steps, and request and picture would each wait for the
        // other. Taking it also means one picture serves one request.
        picture = std::move(mPictureInput);
        // Without a picture the request waits for applyToPicture.
        mPictureWanted = picture == nullptr;
    }
    if (picture != nullptr) requestHeldPicture(std::move(picture));
}

// Both onTakePicture and applyToPicture end here, after they have let go of mLock. The Orientation
// is read at this point, so for a request that had to wait it reflects the settings when the
// picture arrived.
void KelFilterStreamProcessorImpl::requestHeldPicture(PxImagePtr picture) {
    std::unique_ptr<CaptureOrder> order(new CaptureOrder());
    order->mode = CAPTURE_MODE_PICTURE;
    order->arg = orientationNow(CAPTURE_MODE_PICTURE);
    order->picture = std::move(picture);
    mPipeline.captures().requestPicture(std::move(order));
}

int KelFilterStreamProcessorImpl::checkPictureRequest() {
    if (!PictureRequests::admitted("KelFilterStreamProcessor", mPipeline.stopped(), mListener.has())) return kStopped;
    return kOk;
}

int KelFilterStreamProcessorImpl::applyToPicture(PxImage* picture) {
    ALOGD("%s : %p", "applyToPicture", static_cast<void*>(picture));
    // This check has to come before the pointer is wrapped. Once owned holds it, an error return
    // would free a picture that the caller still regards as its own.
    const int checked = checkPictureRequest();
    if (checked != kOk) return checked;  // the caller keeps the picture
    PxImagePtr owned(picture);
    {
        std::lock_guard<std::mutex> lock(mLock);
        // With no request waiting, the picture is stored and frees the one held before. A null
        // picture also lands here: it empties the slot and leaves a waiting request waiting.
        if (!mPictureWanted || owned == nullptr) {
            mPictureInput = std::move(owned);
            return kOk;
        }
        // Cleared under the same lock that found it set, so two pictures arriving together cannot
        // both serve one request.
        mPictureWanted = false;
    }
    requestHeldPicture(std::move(owned));
    return kOk;
}

void KelFilterStreamProcessorImpl::startImageCapture(JNIEnv* env, jobject directBuffer, int size) {
    ALOGD("%s", "startImageCapture");
    const unsigned char* jpeg = PictureRequests::directBufferJpeg(env, directBuffer, size);
    if (jpeg != nullptr) startPictureCapture(jpeg, size);
}

void KelFilterStreamProcessorImpl::startBufferCapture(JNIEnv* env, jbyteArray jpeg) {
    ALOGD("%s", "startBufferCapture");
    const int decoded = PictureRequests::withByteArray(
        env, jpeg, [this](const unsigned char* bytes, int64_t size) { return startPictureCapture(bytes, size); });
    // The local reference is given up only after a successful decode; on failure the caller's
    // reference is still valid. A decoded picture that was then refused also counts as success
    // here.
    if (decoded == kOk) env->DeleteLocalRef(jpeg);
}

// Decodes before asking whether a capture is allowed, so a bad JPEG is reported even while
// stopped. A refusal after decoding still returns kOk, and the order with its picture is freed on
// return.
int KelFilterStreamProcessorImpl::startPictureCapture(const unsigned char* jpeg, int64_t size) {
    std::unique_ptr<CaptureOrder> order;
    const int decoded = mPipeline.captures().preparePicture(jpeg, size, 0, &order);
    if (decoded != kOk) return decoded;
    // A refused picture is freed with its order.
    if (checkPictureRequest() != kOk) return kOk;
    {
        std::lock_guard<std::mutex> lock(mLock);
        // This JPEG replaces whatever was pending. A leftover request would otherwise be served by
        // a later applyToPicture, and a leftover picture by a later onTakePicture.
        mPictureInput.reset();
        mPictureWanted = false;
    }
    // Read after decoding, so a rotation or camera change made while the JPEG was being decoded
    // still counts.
    order->arg = orientationNow(CAPTURE_MODE_PICTURE);
    mPipeline.captures().requestPicture(std::move(order));
    return kOk;
}

// --- Results (converter thread) ---------------------------------------------------------------------

bool KelFilterStreamProcessorImpl::deliver(unsigned char* jpeg, unsigned int size) {
    // Stays false when the listener callback does not run, so finish then frees the buffer itself.
    bool kept = false;
    mListener.deliver([&](KelFilterProcessorListener& listener) { kept = listener.onFrameProcessed(jpeg, size) != 0; });
    return kept;
}

// Encodes the image, puts the order's Orientation into its EXIF block, rebuilds the JPEG around
// that block and hands it to the listener. If a step fails, the capture ends without a call to the
// listener.
void KelFilterStreamProcessorImpl::finish(CaptureOrder& order, const PxImage& image) {
    PxImagePtr jpeg(PxImage_encodeToJpeg(&image, kJpegQuality));
    if (jpeg == nullptr) return;
    ExifPtr exif = exifOf(*jpeg);
    if (exif == nullptr || !setOrientation(exif.get(), order.arg)) {
        ALOGE("%s: the EXIF block could not be made", "onFrameProcessed");
        return;
    }
    // Declared outside the block below because the saved JPEG must outlive sections, which is
    // destroyed before the listener runs.
    MallocPtr<unsigned char> buffer;
    unsigned int size = 0;
    {
        JpegSections sections(jpeg->data, static_cast<unsigned int>(jpeg->size));
        if (!sections.loaded()) {
            ALOGE("%s: the encoded picture could not be read", "onFrameProcessed");
            return;
        }
        sections.setExif(exif.get());
        buffer = sections.save(&size);
    }
    if (buffer == nullptr) return;
    // The listener that keeps the buffer frees it itself.
    if (deliver(buffer.get(), size)) static_cast<void>(buffer.release());
}

// No order comes with such a frame, so one is made up here. Snapshot mode lets the front camera's
// mirrored Orientation apply.
void KelFilterStreamProcessorImpl::onFrameProcessed(const PxImage& image, long long) {
    CaptureOrder order;
    order.mode = CAPTURE_MODE_SNAPSHOT;
    order.arg = orientationNow(CAPTURE_MODE_SNAPSHOT);
    finish(order, image);
}

void KelFilterStreamProcessorImpl::onProcessingError(int, const char*) {}

int KelFilterStreamProcessorImpl::requiredFormat() const {
    return static_cast<int>(kPxFourccRGBA);
}

// --- The camera's current buffer (caller thread) ----------------------------------------------------

void KelFilterStreamProcessorImpl::getGraphicBuffer(JNIEnv* env, jobject surfaceTexture, jobject surface,
                                                    jobject directBuffer) {
    ALOGD("%s", "getGraphicBuffer");
    if (env == nullptr || surfaceTexture == nullptr) return;
    android::sp<android::GLConsumer> consumer = android::SurfaceTexture_getSurfaceTexture(env, surfaceTexture);
    if (consumer == nullptr) return;
    // Stays 0 when no surface is given or its format query fails. A surface that yields no window
    // ends the call instead.
    int fallbackFormat = 0;
    if (surface != nullptr) {
        android::sp<ANativeWindow> window = android::android_view_Surface_getNativeWindow(env, surface);
        if (window == nullptr) return;
        int format = 0;
        if (window->query(window.get(), NATIVE_WINDOW_FORMAT, &format) == 0) fallbackFormat = format;
    }
    if (directBuffer == nullptr) return;
    // JNI returns null here for a buffer that is not direct, and nothing is copied.
    void* destination = env->GetDirectBufferAddress(directBuffer);
    if (destination == nullptr) return;
    copyCurrentBuffer(consumer, fallbackFormat, static_cast<uint8_t*>(destination),
                      env->GetDirectBufferCapacity(directBuffer));
}

// Locks the buffer for reading, then either copies NV21 planes directly or converts through a
// temporary image. The destination is written only once a complete result is at hand.
bool KelFilterStreamProcessorImpl::copyCurrentBuffer(const android::sp<android::GLConsumer>& consumer,
                                                     int fallbackHalFormat, uint8_t* destination, int64_t capacity) {
    if (consumer == nullptr || destination == nullptr) return false;
    android::sp<android::GraphicBuffer> buffer = consumer->getCurrentBuffer();
    if (buffer == nullptr) {
        ALOGW("Failed to get the current buffer");
        return false;
    }
    // A read view is tightly packed (a copy when the buffer's rows are padded); it is read while the
    // buffer is still locked, since an unpadded view is the buffer's own memory.
    PxImagePtr view(
        GraphicBufferWrapper::lockGraphicBuffer(buffer, GraphicBufferWrapper::LOCK_MODE_READ, fallbackHalFormat));
    if (view == nullptr) {
        ALOGW("Failed to lock the pixels");
        return false;
    }
    // NV21 takes one and a half bytes per pixel: 640x480 needs 460800 bytes. A negative capacity
    // fails the comparison too.
    const int32_t required = PxImage_requiredSize(view->width, view->height, kPxFourccNV21);
    bool copied = false;
    if (required <= 0 || capacity < required) {
        ALOGW("getGraphicBuffer: a destination of %lld bytes cannot hold %dx%d NV21", static_cast<long long>(capacity),
              view->width, view->height);
    } else if (view->fourcc == kPxFourccNV21) {
        // A chromaOffset of 0 means the chroma follows the luma directly. At 640x480 the luma is
        // 307200 bytes and the second copy moves the remaining 153600, so the planes end up
        // adjacent in the destination wherever they were in the view.
        const size_t luma = static_cast<size_t>(view->width) * view->height;
        const uint8_t* chroma = view->data + (view->chromaOffset != 0 ? view->chromaOffset : luma);
        memcpy(destination, view->data, luma);
        memcpy(destination + luma, chroma, static_cast<size_t>(required) - luma);
        copied = true;
    } else {
        // The conversion goes to a temporary image, so a failure part way leaves the caller's
        // memory as it was.
        PxImagePtr nv21(PxImage_createNew(view->width, view->height, kPxFourccNV21));
        if (nv21 == nullptr) {
            ALOGW("Failed to allocate image_nv21");
        } else {
            PxImagePtr packed;
            const PxImage* source = view.get();
            // A view whose chroma lies at its own offset is converted from a clone rather than
            // directly. If the clone fails, source is null and the error branch below is taken.
            if (view->chromaOffset != 0) {
                packed.reset(PxImage_clone(view.get()));
                source = packed.get();
            }
            if (source != nullptr && PxImage_convert(source, nv21.get()) == kPxOk) {
                memcpy(destination, nv21->data, static_cast<size_t>(required));
                copied = true;
            } else {
                ALOGW("%s: the camera buffer could not be converted", "getGraphicBuffer");
            }
        }
    }
    // The view goes first because it may point into the locked memory. Failures after the lock
    // fall through to here instead of returning early; a return in between would leave the buffer
    // locked.
    view.reset();
    buffer->unlock();
    return copied;
}
