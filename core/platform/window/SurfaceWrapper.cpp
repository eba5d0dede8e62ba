#define LOG_TAG "VEXIMAGING"
#define ATRACE_TAG ATRACE_TAG_CAMERA

#include "platform/window/SurfaceWrapper.h"

#include <stdio.h>

#include <EGL/egl.h>
#include <GLES2/gl2ext.h>
#include <android/native_window.h>
#include <gui/BufferQueue.h>
#include <gui/Surface.h>
#include <hardware/gralloc.h>
#include <log/log.h>
#include <utils/Errors.h>
#include <utils/Timers.h>
#include <utils/Trace.h>

#include "platform/Status.h"
#include "platform/buffer/GraphicBufferWrapper.h"

using android::GLConsumer;
using android::IGraphicBufferProducer;
using android::sp;

namespace {

constexpr int64_t kLateGapNs = 60000000;                         // a latch this long after the last one owes frames
constexpr int64_t kCatchUpPeriodNs = 200000000;                  // one more owed frame per this much of the gap
constexpr uint64_t kWindowUsage = GRALLOC_USAGE_SW_WRITE_OFTEN;  // 0x30

const char* glErrorName(GLenum error) {
    switch (error) {
        case GL_NO_ERROR:
            return "GL_NO_ERROR";
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return "GL_INVALID_FRAMEBUFFER_OPERATION";
        default:
            return "GL_ERROR_UNKNOWN";
    }
}

// Logs a pending GL error in the GL layer's form; true when there was one.
bool glFailed(const char* call, int line) {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) return false;
    ALOGE("GL Error: 0x%04x '%s' - %s at %s:%i", error, glErrorName(error), call, __FILE__, line);
    return true;
}

// Logs a failed step of the window configuration at line; -1.
int windowFailed(int line) {
    ALOGE("EGL Error: %s:%d", "initANativeWindow", line);
    return kErrorGL;
}

// After a successful latch of frame n and one more: latches until the frame number stops changing (or a
// latch fails). The last frame number seen before that.
uint64_t drainToNewest(GLConsumer& consumer, uint64_t n) {
    for (;;) {
        const uint64_t m = consumer.getFrameNumber();
        if (m == n || consumer.updateTexImage() != android::OK) return n;
        n = m;
    }
}

}  // namespace

SurfaceWrapper::SurfaceWrapper(int id, int width, int height)
    : SurfaceWrapper(WINDOW_TYPE_INTERNAL, id, width, height, kDefaultHalFormat, nullptr, nullptr, kWaitsForFrames) {}

SurfaceWrapper::SurfaceWrapper(int id, const sp<GLConsumer>& consumer, const sp<IGraphicBufferProducer>& producer,
                               WINDOW_TYPE type)
    : SurfaceWrapper(type, id, 1, 1, kDefaultHalFormat, consumer, producer, kWaitsForFrames) {}

SurfaceWrapper::SurfaceWrapper(int id, const sp<GLConsumer>& consumer, const sp<IGraphicBufferProducer>& producer,
                               int halFormat, int width, int height)
    : SurfaceWrapper(WINDOW_TYPE_EXTERNAL_FORMAT, id, width, height, halFormat, consumer, producer, kFedByCaller) {}

SurfaceWrapper::SurfaceWrapper(const sp<IGraphicBufferProducer>& producer, int width, int height)
    : SurfaceWrapper(WINDOW_TYPE_OUTPUT, -1, width, height, kDefaultHalFormat, nullptr, producer, kFedByCaller) {}

SurfaceWrapper::SurfaceWrapper(WINDOW_TYPE type, int id, int width, int height, int halFormat,
                               const sp<GLConsumer>& consumer, const sp<IGraphicBufferProducer>& producer,
                               bool waitsForFrames)
    : mType(type),
      mWidth(width),
      mHeight(height),
      mHalFormat(halFormat),
      mConsumer(consumer),
      mProducer(producer),
      mWaiter(waitsForFrames ? new SurfaceWaiter(id) : nullptr),
      mId(id),
      mLastUpdateTime(waitsForFrames ? systemTime(SYSTEM_TIME_BOOTTIME) : 0) {}

SurfaceWrapper::~SurfaceWrapper() {
    mWaiter = nullptr;
    mWindow = nullptr;
    mProducer = nullptr;
    mConsumer = nullptr;
}

int SurfaceWrapper::initialize() {
    android::AutoMutex l(mLock);
    return initialize_l();
}

void SurfaceWrapper::release() {
    android::AutoMutex l(mLock);
    release_l();
}

int SurfaceWrapper::initialize_l() {
    switch (mType) {
        case WINDOW_TYPE_INTERNAL: {
            glGenTextures(1, &mTexture);
            if (glFailed("glGenTextures(1, &mTexture)", __LINE__)) return kErrorGL;
            sp<IGraphicBufferProducer> producer;
            sp<android::IGraphicBufferConsumer> consumer;
            android::BufferQueue::createBufferQueue(&producer, &consumer);
            mConsumer = new GLConsumer(consumer, mTexture, GL_TEXTURE_EXTERNAL_OES, true, false);
            // A camera connected to the window fills buffers of the size it was made for.
            if (mWidth > 0 && mHeight > 0) mConsumer->setDefaultBufferSize(mWidth, mHeight);
            mConsumer->setFrameAvailableListener(mWaiter);
            mWindow = new android::Surface(producer, false);
            break;
        }
        case WINDOW_TYPE_EXTERNAL:
        case WINDOW_TYPE_EXTERNAL_CPU:
            if (mConsumer != nullptr) {
                mConsumer->detachFromContext();
                mConsumer->setFrameAvailableListener(mWaiter);
            }
            mWindow = new android::Surface(mProducer, false);
            break;
        case WINDOW_TYPE_EXTERNAL_FORMAT:
            if (mConsumer != nullptr) mConsumer->detachFromContext();
            mWindow = new android::Surface(mProducer, false);
            native_window_api_disconnect(mWindow.get(), NATIVE_WINDOW_API_CAMERA);
            break;
        case WINDOW_TYPE_OUTPUT:
            mWindow = new android::Surface(mProducer, false);
            break;
        default:
            return kErrorUnsupported;
    }
    return initANativeWindow();
}

int SurfaceWrapper::initANativeWindow() {
    ANativeWindow* window = mWindow.get();
    if (window == nullptr) return windowFailed(__LINE__);
    if (mType == WINDOW_TYPE_EXTERNAL_CPU || mType == WINDOW_TYPE_EXTERNAL_FORMAT) {
        // The camera input given again, or given back soon after another, finds the queue still held
        // by the wrapper it replaces: it connects when the render thread takes it up, after that one
        // let go.
        mConnectOwed = native_window_api_connect(window, NATIVE_WINDOW_API_CPU) != 0;
        if (mConnectOwed && mType != WINDOW_TYPE_EXTERNAL_CPU) return windowFailed(__LINE__);
    }
    if (mWidth == 0 || mHeight == 0) {
        mWidth = ANativeWindow_getWidth(window);
        mHeight = ANativeWindow_getHeight(window);
    }
    if (native_window_set_buffers_dimensions(window, mWidth, mHeight) != 0) return windowFailed(__LINE__);
    if (native_window_set_buffers_format(window, mHalFormat) != 0) return windowFailed(__LINE__);
    if (native_window_set_usage(window, kWindowUsage) != 0) return windowFailed(__LINE__);
    mInitialized = true;
    return kOk;
}

void SurfaceWrapper::release_l() {
    // A caller's consumer attached to the current context lets go of it (and deletes the texture it was
    // attached to), so that a wrapper made for the same queue later can attach it again.
    if (mTexture != 0 && mType != WINDOW_TYPE_INTERNAL && mConsumer != nullptr &&
        eglGetCurrentContext() != EGL_NO_CONTEXT && mConsumer->detachFromContext() == android::OK) {
        mTexture = 0;
    }
    if (mTexture != 0) {
        glDeleteTextures(1, &mTexture);
        glFailed("glDeleteTextures(1, &mTexture)", __LINE__);
    }
    mTexture = 0;
    mConsumer = nullptr;
    mProducer = nullptr;
    mWindow = nullptr;
    if (mWaiter != nullptr) {
        mWaiter->requestExit();
        mWaiter = nullptr;
    }
    mInitialized = false;
}

int SurfaceWrapper::rebindingTexImage() {
    if (mType > WINDOW_TYPE_EXTERNAL_FORMAT) return kErrorUnsupported;
    sp<GLConsumer> consumer;
    {
        android::AutoMutex l(mLock);
        if (!mInitialized || mConsumer == nullptr) return kErrorIncomplete;
        if (mConnectOwed && native_window_api_connect(mWindow.get(), NATIVE_WINDOW_API_CPU) == 0) mConnectOwed = false;
        if (mTexture == 0) {
            glGenTextures(1, &mTexture);
            if (glFailed("glGenTextures(1, &mTexture)", __LINE__)) return kErrorGL;
        }
        consumer = mConsumer;
    }
    consumer->attachToContext(mTexture);
    return kOk;
}

void SurfaceWrapper::beginTrace(const char* suffix) {
    snprintf(mTraceName, sizeof(mTraceName), "VX-updateTexImage[%d]%s", mId, suffix);
    ATRACE_BEGIN(mTraceName);
}

void SurfaceWrapper::bindTexImage() {
    glBindTexture(GL_TEXTURE_EXTERNAL_OES, mTexture);
}

void SurfaceWrapper::unbindTexImage() {
    glBindTexture(GL_TEXTURE_EXTERNAL_OES, 0);
}

int64_t SurfaceWrapper::catchUpFrames() {
    const int64_t now = systemTime(SYSTEM_TIME_BOOTTIME);
    const int64_t gap = now - mLastUpdateTime;
    mLastUpdateTime = now;
    return gap > kLateGapNs ? gap / kCatchUpPeriodNs + 1 : 0;
}

int SurfaceWrapper::checkFrameDelay() {
    android::AutoMutex l(mLock);
    return static_cast<int>(catchUpFrames());
}

int SurfaceWrapper::updateTexImage() {
    if (mType > WINDOW_TYPE_EXTERNAL_FORMAT) return kErrorUnsupported;
    sp<GLConsumer> consumer;
    sp<SurfaceWaiter> waiter;
    GLuint texture = 0;
    {
        android::AutoMutex l(mLock);
        if (!mInitialized || mConsumer == nullptr) return kOk;
        consumer = mConsumer;
        waiter = mWaiter;
        texture = mTexture;
    }
    if (mType == WINDOW_TYPE_INTERNAL) return latchInternal(consumer, waiter, texture);
    return latchExternal(consumer);
}

// The caller's queue: latch, and drain to the newest frame; 256 when the first latch found nothing new.
int SurfaceWrapper::latchExternal(const sp<GLConsumer>& consumer) {
    const bool tracing = ATRACE_ENABLED();
    if (tracing) beginTrace("");
    int result = kOk;
    if (consumer->updateTexImage() == android::OK) {
        uint64_t n = consumer->getFrameNumber();
        if (n == mLastFrameNumber) {
            result = kNoNewFrame;
        } else if (consumer->updateTexImage() == android::OK) {
            mLastFrameNumber = drainToNewest(*consumer, n);
        }
    }
    if (tracing) ATRACE_END();
    return result;
}

// The own queue: while catch-up frames are owed, every second call drains the queue; the others take
// one frame each. Always 0.
int SurfaceWrapper::latchInternal(const sp<GLConsumer>& consumer, const sp<SurfaceWaiter>& waiter, GLuint texture) {
    if (waiter == nullptr) return kOk;
    glBindTexture(GL_TEXTURE_EXTERNAL_OES, texture);
    const bool drain = takeDrainTurn(waiter->takeFrameDelay());
    const bool tracing = ATRACE_ENABLED();
    if (drain) {
        if (tracing) beginTrace("-delay");
        if (consumer->updateTexImage() == android::OK) {
            const uint64_t n = consumer->getFrameNumber();
            if (consumer->updateTexImage() == android::OK) drainToNewest(*consumer, n);
        }
    } else {
        if (tracing) beginTrace("");
        consumer->updateTexImage();
    }
    if (tracing) ATRACE_END();
    return kOk;
}

// The owed catch-up frames are also added by flushTexImage on a caller's thread, so they change under the
// lock. True when this pass drains the queue (and pays one owed frame).
bool SurfaceWrapper::takeDrainTurn(int frameDelay) {
    android::AutoMutex l(mLock);
    const int64_t extra = catchUpFrames();
    if (extra >= 1) {
        mPendingFrames += static_cast<int>(extra);
        mToggle = 1;
    }
    if (frameDelay >= 1) {
        mPendingFrames += frameDelay;
        mToggle = 1;
    }
    if (mPendingFrames < 1) return false;
    mToggle += 1;
    if (mToggle % 2 != 0) return false;
    mPendingFrames -= 1;
    return true;
}

int SurfaceWrapper::updateTexImage(long long timestamp) {
    if (mType > WINDOW_TYPE_EXTERNAL_FORMAT) return kErrorUnsupported;
    sp<GLConsumer> consumer;
    sp<SurfaceWaiter> waiter;
    GLuint texture = 0;
    {
        android::AutoMutex l(mLock);
        if (!mInitialized || mWaiter == nullptr || mConsumer == nullptr) return kOk;
        consumer = mConsumer;
        waiter = mWaiter;
        texture = mTexture;
    }
    glBindTexture(GL_TEXTURE_EXTERNAL_OES, texture);
    const bool tracing = ATRACE_ENABLED();
    if (timestamp != 0) {
        if (tracing) beginTrace("");
        consumer->updateTexImage();
        if (tracing) ATRACE_END();
        return kOk;
    }
    if (tracing) beginTrace("-wait");
    waiter->waitFrameReady();
    bool released = false;
    {
        android::AutoMutex l(mLock);
        released = !mInitialized;
    }
    if (!released) consumer->updateTexImage();
    if (tracing) ATRACE_END();
    return kOk;
}

int SurfaceWrapper::flushTexImage() {
    android::AutoMutex l(mLock);
    mPendingFrames += kFlushFrames;
    return kOk;
}

bool SurfaceWrapper::checkSurfaceWorking() {
    sp<IGraphicBufferProducer> producer;
    {
        android::AutoMutex l(mLock);
        producer = mProducer;
    }
    if (mType != WINDOW_TYPE_OUTPUT || producer == nullptr) return false;
    int width = 0;
    return producer->query(NATIVE_WINDOW_WIDTH, &width) != android::NO_INIT;
}

PxImage* SurfaceWrapper::getImageData() {
    sp<GLConsumer> consumer;
    {
        android::AutoMutex l(mLock);
        if (mInitialized) consumer = mConsumer;
    }
    if (consumer == nullptr) {
        ALOGE("EGL: not initialized");
        return nullptr;
    }
    sp<android::GraphicBuffer> buffer = consumer->getCurrentBuffer();
    if (buffer == nullptr) {
        ALOGW("Failed to get the current buffer");
        return nullptr;
    }
    PxImage* image = GraphicBufferWrapper::lockGraphicBuffer(buffer, GraphicBufferWrapper::LOCK_MODE_READ,
                                                             HAL_PIXEL_FORMAT_IMPLEMENTATION_DEFINED);
    if (image == nullptr) {
        ALOGW("Failed to lock the pixels");
        return nullptr;
    }
    buffer->unlock();
    return image;
}

sp<GLConsumer> SurfaceWrapper::currentConsumer() {
    android::AutoMutex l(mLock);
    return mConsumer;
}

void SurfaceWrapper::getTransformMatrix(float* m) {
    const sp<GLConsumer> consumer = currentConsumer();
    if (consumer != nullptr && m != nullptr) consumer->getTransformMatrix(m);
}

int64_t SurfaceWrapper::getTimeStamp() {
    const sp<GLConsumer> consumer = currentConsumer();
    return consumer != nullptr ? consumer->getTimestamp() : 0;
}

int SurfaceWrapper::getCurrentTransform() {
    if (mType == WINDOW_TYPE_OUTPUT) return 0;
    const sp<GLConsumer> consumer = currentConsumer();
    return consumer != nullptr ? static_cast<int>(consumer->getCurrentTransform()) : 0;
}

void SurfaceWrapper::requestRender() {
    sp<SurfaceWaiter> waiter;
    {
        android::AutoMutex l(mLock);
        waiter = mWaiter;
    }
    if (waiter != nullptr) waiter->requestRender();
}

void SurfaceWrapper::setSize(int width, int height) {
    android::AutoMutex l(mLock);
    mWidth = width;
    mHeight = height;
    if (mWindow != nullptr) native_window_set_buffers_dimensions(mWindow.get(), width, height);
}

void SurfaceWrapper::setTimeStamp(long long ns) {
    android::AutoMutex l(mLock);
    if (mWindow != nullptr) native_window_set_buffers_timestamp(mWindow.get(), ns);
}

void SurfaceWrapper::setCrop(int width, int height) {
    android::AutoMutex l(mLock);
    const android_native_rect_t crop = {0, 0, width, height};
    if (mWindow != nullptr) native_window_set_crop(mWindow.get(), &crop);
}

int SurfaceWrapper::getWidth() {
    android::AutoMutex l(mLock);
    if (mWindow != nullptr) mWidth = ANativeWindow_getWidth(mWindow.get());
    return mWidth;
}

int SurfaceWrapper::getHeight() {
    android::AutoMutex l(mLock);
    if (mWindow != nullptr) mHeight = ANativeWindow_getHeight(mWindow.get());
    return mHeight;
}

sp<ANativeWindow> SurfaceWrapper::getANativeWindow() {
    android::AutoMutex l(mLock);
    return mWindow;
}
