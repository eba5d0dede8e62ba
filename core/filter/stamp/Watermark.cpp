// Draws the camera picture with a watermark whose pixels come from the caller. setOption copies
// them into a kept buffer and raises a pending flag, on whichever thread it runs; onDrawFrame
// uploads pending buffers as textures and blends the one for the current draw type. mLock guards
// buffers and flags together. The buffers outlive their upload, which lets releaseGL give the
// textures away and have them rebuilt later.
#define LOG_TAG "VEXIMAGING"
#include "filter/stamp/Watermark.h"

#include <cstdint>
#include <cstring>

#include <GLES2/gl2.h>
#include <log/log.h>

#include "PxImage.h"
#include "egl/EglImage.h"
#include "egl/EglProgramManager.h"
#include "egl/CallerGlState.h"
#include "platform/Status.h"

namespace {

constexpr int64_t kBytesPerPixel = 4;

void releaseImage(android::sp<EglImage>& image) {
    if (image != nullptr) image->release();
    image = nullptr;
}

}  // namespace

PxImagePtr Watermark::copyPixels(const unsigned char* pixels, int width, int height) {
    // PxImage_createNew refuses sizes beyond its limits, so the byte count below fits.
    PxImagePtr image(PxImage_createNew(width, height, kPxFourccRGBA));
    // The size must match tightly packed rows, 100 x 50 giving 20000 bytes, because the copy below
    // reads that many bytes from the caller's pixels. The 64-bit constant comes first, so the
    // whole product is computed in 64 bits.
    if (image == nullptr || image->data == nullptr ||
        static_cast<int64_t>(image->size) != kBytesPerPixel * width * height) {
        return nullptr;
    }
    std::memcpy(image->data, pixels, static_cast<size_t>(image->size));
    return image;
}

Watermark::Watermark(int filterType) : mFilterType(filterType) {
    ALOGD("%s", "Watermark");
}

Watermark::~Watermark() {
    ALOGD("%s", "~Watermark");
    mDraw.releaseNow();
    releaseImage(mPreviewEglImage);
    releaseImage(mCaptureEglImage);
}

int Watermark::setOption(const char* key, const char* value) {
    if (key == nullptr || value == nullptr || std::strcmp(key, "parameter") != 0) return 0;
    return mPlacement.setFromOption(value);
}

int Watermark::setOption(const char* key, const unsigned char* pixels, int width, int height) {
    // Held through the copy, so a draw cannot upload a half-written buffer.
    std::lock_guard<std::mutex> lock(mLock);
    ALOGD("%s name = %s, arg1 = %d, arg2 = %d", "setOption", key != nullptr ? key : "(null)", width, height);
    if (key == nullptr) return kTaken;
    const bool preview = std::strcmp(key, "preview") == 0;
    const bool capture = std::strcmp(key, "capture") == 0;
    // An unknown key counts as taken, although nothing is stored.
    if (!preview && !capture) return kTaken;
    // A size no picture can have is refused like a non-positive one, before the old buffer goes.
    const bool fits = width <= kPxMaxSide && height <= kPxMaxSide && int64_t(width) * height <= kPxMaxPixels;
    if (width < 1 || height < 1 || !fits || pixels == nullptr) return kRefused;
    if (preview) {
        // The assignment drops the previous buffer even when the copy fails; a texture already
        // uploaded from it stays in use.
        mPreviewImage = copyPixels(pixels, width, height);
        if (mPreviewImage == nullptr) {
            ALOGE("%s, create mPreviewImage failed", "setOption");
            return kRefused;
        }
        mPreviewPending = true;
        // For the shared type, preview pixels go on to fill the capture buffer as well, as a
        // second copy with its own flag. The key "capture" changes the capture buffer alone for
        // either type.
        if (mFilterType != kFilterWatermarkShared) return kTaken;
    }
    mCaptureImage = copyPixels(pixels, width, height);
    if (mCaptureImage == nullptr) {
        ALOGE("%s, create mCaptureImage failed", "setOption");
        return kRefused;
    }
    mCapturePending = true;
    return kTaken;
}

int Watermark::loadPartialShader(EglProgramManager& manager) {
    return mDraw.load(manager);
}

void Watermark::loadMaskImage(int which) {
    std::lock_guard<std::mutex> lock(mLock);
    // Takes one value, not a set of bits: anything other than kPreview selects the capture
    // picture.
    const bool preview = which == kPreview;
    const PxImagePtr& pixels = preview ? mPreviewImage : mCaptureImage;
    if (pixels == nullptr) return;
    android::sp<EglImage>& target = preview ? mPreviewEglImage : mCaptureEglImage;
    // The old texture is released before the upload, so a failed upload leaves null and the
    // overlay is skipped. The flag is cleared either way; new pixels or releaseGL raise it again.
    releaseImage(target);
    ALOGD(preview ? "%s, create preview image %dx%d (data = %p)" : "%s, create capture image %dx%d (data = %p)",
          "loadMaskImage", pixels->width, pixels->height, static_cast<void*>(pixels->data));
    android::sp<EglImage> image =
        EglImage::create(EglImage::IMAGE_TYPE_TEXTURE, pixels->width, pixels->height, kPxFourccRGBA, GL_CLAMP_TO_EDGE,
                         GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
    if (image->initialize() == kOk && image->setImageData(*pixels, 0) == kOk) {
        target = image;
    } else {
        image->release();
    }
    (preview ? mPreviewPending : mCapturePending) = false;
}

int Watermark::onDrawFrame(EglProgramManager& manager) {
    const CallerGlState caller;
    if (!mDraw.ready()) return kOk;
    mDraw.drawCamera(manager);
    bool previewPending;
    bool capturePending;
    {
        // The flags are copied out because loadMaskImage locks the same mutex. Pixels that arrive
        // between this block and the load are still picked up, as the load reads the buffer under
        // the lock.
        std::lock_guard<std::mutex> lock(mLock);
        previewPending = mPreviewPending;
        capturePending = mCapturePending;
    }
    // Both pictures are uploaded here whatever the draw type, so a preview frame may already
    // prepare the capture texture.
    if (previewPending) loadMaskImage(kPreview);
    if (capturePending) loadMaskImage(kCapture);
    const int drawType = manager.getDrawType();
    // Snapshots share the preview picture here; the remaining draw types use the capture picture.
    const bool preview =
        drawType == EglProgramManager::DRAW_TYPE_PREVIEW || drawType == EglProgramManager::DRAW_TYPE_SNAPSHOT;
    if (!preview) ALOGD("%s: capture", "onDrawFrame");
    const android::sp<EglImage>& image = preview ? mPreviewEglImage : mCaptureEglImage;
    if (image == nullptr) {
        ALOGE(preview ? "%s: mPreviewEglImage is not ready" : "%s: mCaptureEglImage is not ready", "onDrawFrame");
        return kOk;
    }
    mDraw.drawOverlay(manager, *image, mPlacement.get());
    return kOk;
}

int Watermark::releaseGL(EglProgramManager& manager) {
    ALOGD("%s", "releaseGL");
    mDraw.handTo(manager);
    if (mPreviewEglImage != nullptr) manager.releaseEglImage(mPreviewEglImage);
    if (mCaptureEglImage != nullptr) manager.releaseEglImage(mCaptureEglImage);
    mPreviewEglImage = nullptr;
    mCaptureEglImage = nullptr;
    // The kept buffers are uploaded again after the next load of the programs.
    std::lock_guard<std::mutex> lock(mLock);
    // A flag is raised just where a buffer exists, since loadMaskImage returns early without one
    // and would leave the flag set.
    mPreviewPending = mPreviewImage != nullptr;
    mCapturePending = mCaptureImage != nullptr;
    return kOk;
}
