#define LOG_TAG "VEXIMAGING"
#define ATRACE_TAG ATRACE_TAG_CAMERA
#include "egl/impl/EglSnapShotImpl.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>

#include <GLES2/gl2.h>
#include <log/log.h>
#include <utils/Trace.h>

#include "egl/EglImagePool.h"
#include "egl/impl/CallerBindings.h"
#include "platform/Status.h"
#include "platform/device/Platform.h"
#include "platform/image/PxImagePtr.h"

namespace {

constexpr GLenum kEnable8kTexturesQcom = 0x8FBC;
constexpr int kDefaultMaxTextureSize = 4096;

std::atomic<int> sMaxTextureSize{0};

// Switches the vendor's 8K-texture state on for the life of the object where the device has it.
class Scoped8kTextures {
  public:
    Scoped8kTextures() : mEnabled(Platform::is_8K_Textures_QCOM()) {
        if (!mEnabled) return;
        glEnable(kEnable8kTexturesQcom);
        GLint size = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        ALOGD("EGL: Enable GL_ENABLE_8K_TEXTURES_AND_RENDERING_QCOM, size = %d", size);
    }
    ~Scoped8kTextures() {
        if (!mEnabled) return;
        glDisable(kEnable8kTexturesQcom);
        GLint size = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        ALOGD("EGL: Disable GL_ENABLE_8K_TEXTURES_AND_RENDERING_QCOM, size = %d", size);
    }

  private:
    bool mEnabled;
};

bool isYuv(uint32_t fourcc) {
    return fourcc == kPxFourccNV21 || fourcc == kPxFourccNV12 || fourcc == kPxFourccYV12 || fourcc == kPxFourccYUYV ||
           fourcc == kPxFourccYVYU || fourcc == kPxFourccYUVP || fourcc == kPxFourccGREY;
}

// The format a graphic buffer of this device can hold for a picture of fourcc.
uint32_t inputFormatFor(uint32_t fourcc) {
    if (Platform::isNativeInputFormat(static_cast<int>(fourcc))) return fourcc;
    uint32_t preferred = static_cast<uint32_t>(Platform::getPreferredInputFormat(isYuv(fourcc)));
    // Every device takes RGBA, whatever it prefers.
    if (!Platform::isNativeInputFormat(static_cast<int>(preferred))) preferred = kPxFourccRGBA;
    return preferred;
}

// From this size on, the record a picture is read back into has its pages faulted in on another thread
// while the picture is drawn: faulted in by the copy itself, fresh pages cost several times the copy.
constexpr size_t kFaultInAheadFrom = size_t(8) << 20;

// Faults in the pages of a zeroed block that nobody uses yet by writing a zero into each: unlike asking
// the kernel to populate the range, a fault holds nothing that other threads mapping memory wait for.
void faultIn(uint8_t* block, size_t bytes) {
    constexpr size_t kPage = 4096;
    for (size_t at = 0; at < bytes; at += kPage) reinterpret_cast<volatile uint8_t*>(block)[at] = 0;
}

// A graphic-buffer image of the calling thread's pool (see EglImagePool) when it has one, else a new one;
// initialized, or null with *status when that failed.
android::sp<EglImage> makeImage(EGLDisplay display, EglImage::IMAGE_TYPE type, int width, int height, uint32_t fourcc,
                                int* status) {
    if (EglImagePool* pool = EglImagePool::current()) {
        return pool->take(display, type, width, height, static_cast<int>(fourcc), status);
    }
    android::sp<EglImage> image = EglImage::create(display, type, width, height, static_cast<int>(fourcc),
                                                   GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
    *status = image->initialize();
    return image;
}

// The snapshot is done with an image: back to the calling thread's pool, or released.
void dropImage(android::sp<EglImage>& image) {
    if (image == nullptr) return;
    if (EglImagePool* pool = EglImagePool::current()) {
        pool->give(image);
    } else {
        image->release();
    }
    image = nullptr;
}

}  // namespace

android::sp<EglSnapShot> EglSnapShot::create(void* eglDisplay, int width, int height,
                                             android::sp<ImageConverter>& converter, EglImage::IMAGE_TYPE outputType) {
    return new EglSnapShotImpl(eglDisplay, width, height, converter, outputType);
}

EglSnapShotImpl::EglSnapShotImpl(void* eglDisplay, int width, int height, android::sp<ImageConverter>& converter,
                                 EglImage::IMAGE_TYPE outputType)
    : mDisplay(static_cast<EGLDisplay>(eglDisplay)),
      mWidth(width),
      mHeight(height),
      mOutputType(outputType),
      mConverter(converter) {}

int EglSnapShotImpl::maxTextureSize() {
    int size = sMaxTextureSize.load();
    if (size > 0) return size;
    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    size = value < 1 ? kDefaultMaxTextureSize : value;
    int expected = 0;
    sMaxTextureSize.compare_exchange_strong(expected, size);
    return sMaxTextureSize.load();
}

void EglSnapShotImpl::setMaxTextureSize(int size) {
    sMaxTextureSize.store(size < 1 ? 0 : size);
}

bool EglSnapShotImpl::fitSize(int width, int height, int max, int* fittedWidth, int* fittedHeight) {
    // A side below 1 counts as 1 before the ratio is taken from it.
    width = std::max(width, 1);
    height = std::max(height, 1);
    *fittedWidth = width;
    *fittedHeight = height;
    if (width <= max && height <= max) return false;
    const long long w1 = std::min(width, max);
    // A sliver would round to no rows at all: keep at least one in each direction.
    const long long h1 =
        std::max(1LL, std::min({static_cast<long long>(height), static_cast<long long>(max), w1 * height / width}));
    const long long w2 = std::max(1LL, std::min(w1, h1 * width / height));
    *fittedWidth = static_cast<int>(w2);
    *fittedHeight = static_cast<int>(h1);
    return true;
}

void EglSnapShotImpl::cropWindow(int width, int height, int max, int* w, int* h, int* x, int* y) {
    fitSize(width, height, max, w, h);
    *x = ((width - *w) / 2) & ~1;
    *y = ((height - *h) / 2) & ~1;
}

PxImage* EglSnapShotImpl::cropImageSupportedSize(const PxImage* image) {
    if (image == nullptr) return nullptr;
    const int max = maxTextureSize();
    const auto wrapWhole = [image]() {
        return PxImage_createWrap(image->data, image->width, image->height, image->fourcc, image->size,
                                  image->chromaOffset);
    };
    if (image->data == nullptr || (image->width <= max && image->height <= max)) return wrapWhole();

    int w = 0, h = 0, x = 0, y = 0;
    cropWindow(image->width, image->height, max, &w, &h, &x, &y);
    ALOGW("The input image is too big for this framebuffer! %dx%d > %d. Cropping input image!", image->width,
          image->height, max);
    PxImagePtr crop(PxImage_createNew(w, h, image->fourcc));
    if (crop == nullptr) return wrapWhole();
    const int status = PxImage_crop(image, crop.get(), x, y);
    if (status != 0) {
        ALOGE("Failed to crop the input image (%d). This is quite bad!", status);
        return wrapWhole();
    }
    return crop.release();
}

void EglSnapShot::makePictureImages(void* eglDisplay, int width, int height, int fourcc,
                                    EglImage::IMAGE_TYPE outputType) {
    if (EglImagePool::current() == nullptr || width < 1 || height < 1) return;
    Scoped8kTextures mode8k;
    const EGLDisplay display = static_cast<EGLDisplay>(eglDisplay);
    const int max = EglSnapShotImpl::maxTextureSize();
    // The target as initialize fits it, the input as takePicture cuts the picture.
    int targetWidth = 0, targetHeight = 0, inputWidth = 0, inputHeight = 0, x = 0, y = 0;
    EglSnapShotImpl::fitSize(width, height, max, &targetWidth, &targetHeight);
    EglSnapShotImpl::cropWindow(width, height, max, &inputWidth, &inputHeight, &x, &y);
    int status = kOk;
    android::sp<EglImage> target = makeImage(display, outputType, targetWidth, targetHeight, kPxFourccRGBA, &status);
    dropImage(target);
    android::sp<EglImage> input = makeImage(display, EglImage::IMAGE_TYPE_EGLIMAGE_INPUT, inputWidth, inputHeight,
                                            inputFormatFor(static_cast<uint32_t>(fourcc)), &status);
    dropImage(input);
}

int EglSnapShotImpl::initialize() {
    Scoped8kTextures mode8k;
    int width = mWidth, height = mHeight;
    if (fitSize(mWidth, mHeight, maxTextureSize(), &width, &height)) {
        ALOGW("EGL: The specified dimensions are above OpenGL's capabilities! Cropping to %dx%d pixels.", width,
              height);
    }
    mWidth = width;
    mHeight = height;
    dropImage(mOutput);
    int status = kOk;
    mOutput = makeImage(mDisplay, mOutputType, mWidth, mHeight, kPxFourccRGBA, &status);
    // An output that could not be made shows as a failed capture.
    if (mOutput == nullptr) {
        mOutput = EglImage::create(mDisplay, mOutputType, mWidth, mHeight, static_cast<int>(kPxFourccRGBA),
                                   GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
    }
    return kOk;
}

void EglSnapShotImpl::release() {
    dropImage(mOutput);
    for (android::sp<EglImage>& input : mInputs) dropImage(input);
    if (mReadBackPages.valid()) mReadBackPages.wait();
    mReadBack.reset();
}

int EglSnapShotImpl::uploadInput(const PxImage& view, int unit, bool second) {
    const uint32_t fourcc = inputFormatFor(view.fourcc);
    if (fourcc != view.fourcc) {
        const int priority = second ? ANDROID_LOG_ERROR : ANDROID_LOG_DEBUG;
        __android_log_print(priority, LOG_TAG,
                            "Input format '%4.4s' is not a native format for EglImage: Conversion required to %4.4s",
                            reinterpret_cast<const char*>(&view.fourcc), reinterpret_cast<const char*>(&fourcc));
    }
    android::sp<EglImage>& input = mInputs[second ? 1 : 0];
    dropImage(input);
    glActiveTexture(GL_TEXTURE0 + unit);
    int result;
    {
        ATRACE_NAME(second ? "VX-TAKEPICTURE_INIT_PIP" : "VX-TAKEPICTURE_INIT_BASE");
        input = makeImage(mDisplay, EglImage::IMAGE_TYPE_EGLIMAGE_INPUT, view.width, view.height, fourcc, &result);
    }
    if (result == kOk) result = input->bindTexture();
    if (result == kOk) {
        ATRACE_NAME(second ? "VX-TAKEPICTURE_SETIMAGE_PIP" : "VX-TAKEPICTURE_SETIMAGE_BASE");
        result = input->setImageData(view, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    return result;
}

int EglSnapShotImpl::takePicture(const PxImage* base, const PxImage* pip, const android::sp<EglProgramManager>& manager,
                                 OnFrameListener& listener) {
    Scoped8kTextures mode8k;
    if (mOutput == nullptr) return kErrorIncomplete;
    if (manager == nullptr) return kErrorBadArgument;
    const bool dual = manager->getNumberOfCameras() == 2;
    if (base == nullptr || (dual && pip == nullptr)) return kErrorBadArgument;

    std::unique_lock<std::mutex> lock(mLock);
    const PxImagePtr baseView(cropImageSupportedSize(base));
    const PxImagePtr pipView(cropImageSupportedSize(pip));
    const auto fail = [&](int code) {
        ALOGE("takePicture failed with dual picture: %d", code);
        release();
        return code;
    };
    if (baseView == nullptr || (dual && pipView == nullptr)) return fail(kErrorNoResources);

    int result = kOk;
    {
        // The caller's target and camera textures come back once the picture is drawn.
        CallerBindings callerTarget;
        CallerCameraTextures callerCameras;
        prepareReadBack(true);
        if (baseView->data != nullptr) {
            result = uploadInput(*baseView, EglProgramManager::TEXTURE_UNIT_CAMERA, false);
            if (result != kOk) return fail(result);
        } else {
            ALOGD("Using preview data for the 1st camera");
        }
        if (dual) {
            if (pipView->data != nullptr) {
                result = uploadInput(*pipView, EglProgramManager::TEXTURE_UNIT_CAMERA2, true);
                if (result != kOk) return fail(result);
            } else {
                ALOGD("Using preview data for the 2nd camera");
            }
        }
        result = mOutput->bindFrameBuffer();
        if (result != kOk) return fail(result);

        {
            ATRACE_NAME("VX-TAKEPICTURE_DRAW");
            const PxImage* sizeFrom = baseView.get();
            if (!dual) {
                manager->setCameraGeometry(baseView->width, baseView->height, 0, 0);
            } else {
                manager->setCameraGeometry(baseView->width, baseView->height, pipView->width, pipView->height);
                if (baseView->data == nullptr && pipView->data != nullptr) sizeFrom = pipView.get();
            }
            manager->setPreviewGeometry(sizeFrom->width, sizeFrom->height, EglProgramManager::DRAW_TYPE_PICTURE);
            // The target is drawn over whole and read only after the draw: no cache flush before it, which
            // here would read the whole target back.
            manager->onDrawFrame();
            ALOGD("EGL: Synchronously waiting for rendering...");
            glFinish();
            uint32_t pixel = 0;
            glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
        }
        // Drawn: the inputs go before the read-back makes its copy of the picture.
        for (android::sp<EglImage>& input : mInputs) {
            if (input != nullptr) input->unbindTexture();
            dropImage(input);
        }
    }
    lock.unlock();

    result = readAndPost(listener, kCaptureTimestamp);
    if (result != kOk) ALOGE("EGL: takePicture failed in readAndPost(): %d", result);
    return result;
}

int EglSnapShotImpl::snapShot(android::sp<EglProgramManager>& manager, OnFrameListener& listener) {
    if (mOutput == nullptr) return kErrorIncomplete;
    if (manager == nullptr) return kErrorBadArgument;
    {
        // The caller's target comes back once the frame is drawn.
        CallerBindings callerTarget;
        const int bound = mOutput->bindFrameBuffer();
        if (bound != kOk) {
            ALOGE("EGL: Can not bind FBO. Failed to take a picture.");
            return bound;
        }
        ATRACE_NAME("VX-SNAPSHOT_DRAW");
        // As for pictures: no cache flush before the draw.
        manager->onDrawFrame();
        glFinish();
        uint32_t pixel = 0;
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    }
    ALOGD("EGL: Synchronously waiting for rendering...");
    glFinish();
    const int result = readAndPost(listener, kCaptureTimestamp);
    if (result != kOk) ALOGW("EGL: snapShot failed in readAndPost(): %d", result);
    return result;
}

void EglSnapShotImpl::prepareReadBack(bool faultInNow) {
    if (mReadBackPages.valid()) mReadBackPages.wait();
    mReadBack.reset(PxImage_createNew(mWidth, mHeight, kPxFourccRGBA));
    if (mReadBack == nullptr || !faultInNow || static_cast<size_t>(mReadBack->size) < kFaultInAheadFrom) return;
    uint8_t* const pixels = mReadBack->data;
    const size_t bytes = static_cast<size_t>(mReadBack->size);
    try {
        mReadBackPages = std::async(std::launch::async, [pixels, bytes] { faultIn(pixels, bytes); });
    } catch (const std::system_error&) {
        // No thread to spare: the copy faults the pages in itself.
    }
}

PxImage* EglSnapShotImpl::readBack() {
    if (mReadBack == nullptr || mReadBack->width != mWidth || mReadBack->height != mHeight) prepareReadBack(false);
    if (mReadBackPages.valid()) mReadBackPages.get();
    PxImagePtr packed = std::move(mReadBack);
    if (packed == nullptr) {
        ALOGE("EGL: Image allocation failed: %dx%d %4.4s", mWidth, mHeight, "RGBA");
        return nullptr;
    }
    // The drawn rows are copied straight out of the graphic buffer's padded rows, under a lock for
    // reading only: no packed copy of the whole buffer on the way.
    const int read = readImageRows(*mOutput, [&](const PxImage& view, int rowBytes) {
        if (view.width != mWidth || view.height != mHeight || view.data == nullptr || view.fourcc != kPxFourccRGBA) {
            return kErrorIncomplete;
        }
        const size_t row = static_cast<size_t>(mWidth) * 4;
        for (int y = 0; y < mHeight; ++y) {
            memcpy(packed->data + row * y, view.data + static_cast<size_t>(rowBytes) * y, row);
        }
        return kOk;
    });
    if (read != kOk) {
        ALOGE("EGL: Can't access this FBO's pixels");
        return nullptr;
    }
    return packed.release();
}

int EglSnapShotImpl::readAndPost(OnFrameListener& listener, long long timestamp) {
    int result = kOk;
    PxImagePtr image;
    if (mOutput != nullptr) {
        ATRACE_NAME("VX-TAKEPICTURE_GETIMAGE");
        image.reset(readBack());
    } else {
        ALOGE("EGL: Can't access this FBO's pixels");
    }
    if (image == nullptr) {
        result = kErrorGL;
    } else {
        ATRACE_NAME("VX-TAKEPICTURE_CONVERTANDPOST");
        // The converter takes the picture over whatever it answers.
        if (mConverter == nullptr || mConverter->convertAndPost(image.release(), listener, timestamp, true) != 0) {
            ALOGE("EGL: Image conversion failed");
            result = kErrorGL;
        }
    }
    std::lock_guard<std::mutex> lock(mLock);
    release();
    return result;
}

int EglSnapShot::maxTextureSize() {
    return EglSnapShotImpl::maxTextureSize();
}

PxImage* EglSnapShot::cropImageSupportedSize(const PxImage* image) {
    return EglSnapShotImpl::cropImageSupportedSize(image);
}
