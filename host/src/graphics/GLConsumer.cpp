/*
 * Takes queued frames from a buffer queue and makes the newest acquired one visible through a GL
 * texture name. updateTexImage acquires a frame, gives the previous slot back and has
 * showCurrentLocked convert the pixels to RGBA on the CPU and upload them to a private latch
 * texture. The caller's texture name is tied to that latch through an EGL image, so both share one
 * storage. The latch belongs to the attached context: detaching frees it, and attaching elsewhere
 * builds a new one from the frame still held. The frame fields and the latch are shared state
 * under mMutex, which the helpers checkContextLocked and showCurrentLocked expect to be held
 * already.
 */
#include <gui/GLConsumer.h>

#include <string.h>

#include <algorithm>

#include <hardware/gralloc.h>
#include <log/log.h>

#include "BufferLayout.h"
#include "GlState.h"

namespace android {

namespace {
// Level 0 is the only level the latch has. EGL_IMAGE_PRESERVED_KHR keeps the texture's contents
// defined when the image is created from it.
constexpr EGLint kLatchImageAttribs[] = {EGL_GL_TEXTURE_LEVEL_KHR, 0, EGL_IMAGE_PRESERVED_KHR, EGL_TRUE, EGL_NONE};
}  // namespace

GLConsumer::GLConsumer(const sp<IGraphicBufferConsumer>& bq, uint32_t tex, uint32_t textureTarget, bool, bool app)
    : ConsumerBase(bq, app), mTexTarget(textureTarget), mTexName(tex), mAttached(true) {
    if (mConsumer) {
        mConsumer->setConsumerUsageBits(GRALLOC_USAGE_HW_TEXTURE);
        mConsumer->setDefaultBufferFormat(HAL_PIXEL_FORMAT_RGBA_8888);
    }
}

// Starts detached, with no texture name: updateTexImage returns INVALID_OPERATION until
// attachToContext supplies one.
GLConsumer::GLConsumer(const sp<IGraphicBufferConsumer>& bq, uint32_t textureTarget, bool, bool app)
    : ConsumerBase(bq, app), mTexTarget(textureTarget), mTexName(0), mAttached(false) {
    if (mConsumer) {
        mConsumer->setConsumerUsageBits(GRALLOC_USAGE_HW_TEXTURE);
        mConsumer->setDefaultBufferFormat(HAL_PIXEL_FORMAT_RGBA_8888);
    }
}

GLConsumer::~GLConsumer() {
    // GL objects can be freed only in their context; elsewhere they go with the context.
    if (mContext != EGL_NO_CONTEXT && eglGetCurrentContext() == mContext) freeLatchLocked();
    if (mConsumer && !mAbandoned) mConsumer->consumerDisconnect();
}

// Drops the frame but leaves the latch, whose GL objects need their context to be freed. The
// timestamp, transform and crop keep their last values.
void GLConsumer::abandonLocked() {
    mCurrentBuffer = nullptr;
    mCurrentSlot = BufferItem::INVALID_BUFFER_SLOT;
}

// Accepts any current context while none is recorded; updateTexImage then records it, and from
// there on only that context passes.
status_t GLConsumer::checkContextLocked(EGLContext* ctx) const {
    if (mAbandoned) return NO_INIT;
    if (!mAttached) return INVALID_OPERATION;
    *ctx = eglGetCurrentContext();
    if (*ctx == EGL_NO_CONTEXT) {
        ALOGE("GLConsumer: no current EGL context");
        return INVALID_OPERATION;
    }
    if (mContext != EGL_NO_CONTEXT && mContext != *ctx) {
        ALOGE("GLConsumer: the current EGL context is not the attached one");
        return INVALID_OPERATION;
    }
    return OK;
}

// Needs the latch's context current, since glDeleteTextures acts on the current one. Resetting the
// struct also clears targetName, so the next image is bound to the texture name again.
void GLConsumer::freeLatchLocked() {
    if (mLatch.image != EGL_NO_IMAGE_KHR) eglDestroyImageKHR(mLatch.display, mLatch.image);
    if (mLatch.texture != 0) glDeleteTextures(1, &mLatch.texture);
    mLatch = Latch();
}

// Copies the current frame into the context's latch texture, whose image the texture name samples.
status_t GLConsumer::showCurrentLocked() {
    if (mCurrentBuffer) {
        const vexgfx::BufferLayout layout = vexgfx::layoutOf(*mCurrentBuffer);
        if (layout.kind == vexgfx::PixelLayout::kNone) return BAD_VALUE;
        // The latch is reused while the frame size stays the same; a new size needs new storage
        // and so a new image.
        if (mLatch.texture == 0 || mLatch.width != layout.width || mLatch.height != layout.height) {
            freeLatchLocked();
            vexgfx::UploadStateGuard guard;
            glGenTextures(1, &mLatch.texture);
            glBindTexture(GL_TEXTURE_2D, mLatch.texture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, layout.width, layout.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            mLatch.width = layout.width;
            mLatch.height = layout.height;
            mLatch.display = eglGetCurrentDisplay();
            mLatch.image = eglCreateImageKHR(mLatch.display, eglGetCurrentContext(), EGL_GL_TEXTURE_2D_KHR,
                                             reinterpret_cast<EGLClientBuffer>(static_cast<uintptr_t>(mLatch.texture)),
                                             kLatchImageAttribs);
            if (mLatch.image == EGL_NO_IMAGE_KHR) {
                ALOGE("GLConsumer: cannot wrap the frame texture (0x%04x)", eglGetError());
                freeLatchLocked();
                return UNKNOWN_ERROR;
            }
        }
        // Four bytes per pixel, widened before multiplying: a 1920x1080 frame takes 8,294,400
        // bytes.
        mScratch.resize(static_cast<size_t>(layout.width) * layout.height * 4);
        void* pixels = nullptr;
        if (mCurrentBuffer->lock(GRALLOC_USAGE_SW_READ_OFTEN, &pixels) == OK) {
            vexgfx::toRgba(layout, static_cast<const uint8_t*>(pixels), mScratch.data());
            mCurrentBuffer->unlock();
            vexgfx::UploadStateGuard guard;
            glBindTexture(GL_TEXTURE_2D, mLatch.texture);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, layout.width, layout.height, GL_RGBA, GL_UNSIGNED_BYTE,
                            mScratch.data());
        }
    }
    // Bound after the upload guards have gone out of scope, so the caller returns with its own
    // texture bound.
    glBindTexture(mTexTarget, mTexName);
    // Tying the name to the image is needed once per image and name. Later uploads write into the
    // shared storage, so the name shows them without another call.
    if (mLatch.image != EGL_NO_IMAGE_KHR && mLatch.targetName != mTexName) {
        glEGLImageTargetTexture2DOES(mTexTarget, static_cast<GLeglImageOES>(mLatch.image));
        mLatch.targetName = mTexName;
    }
    return OK;
}

status_t GLConsumer::updateTexImage() {
    AutoMutex l(mMutex);
    EGLContext ctx = EGL_NO_CONTEXT;
    const status_t check = checkContextLocked(&ctx);
    if (check != OK) return check;
    mContext = ctx;
    BufferItem item;
    const status_t acquired = mConsumer->acquireBuffer(&item, 0);
    // With nothing queued the previous frame stays current and its slot stays held; the texture is
    // still bound, as after a new frame.
    if (acquired == IGraphicBufferConsumer::NO_BUFFER_AVAILABLE) {
        glBindTexture(mTexTarget, mTexName);
        return OK;
    }
    if (acquired != OK) return acquired;
    // The old slot goes back only after a new frame has been acquired, so a failed acquire leaves
    // the current frame intact.
    if (mCurrentSlot != BufferItem::INVALID_BUFFER_SLOT) mConsumer->releaseBuffer(mCurrentSlot, mCurrentFrameNumber);
    mCurrentBuffer = item.mGraphicBuffer;
    mCurrentSlot = item.mSlot;
    mCurrentFrameNumber = item.mFrameNumber;
    mCurrentTimestamp = item.mTimestamp;
    mCurrentTransform = item.mTransform;
    mCurrentCrop = item.mCrop;
    return showCurrentLocked();
}

status_t GLConsumer::attachToContext(uint32_t tex) {
    AutoMutex l(mMutex);
    if (mAbandoned) return NO_INIT;
    if (mAttached) return INVALID_OPERATION;
    const EGLContext ctx = eglGetCurrentContext();
    if (ctx == EGL_NO_CONTEXT) return INVALID_OPERATION;
    mAttached = true;
    mContext = ctx;
    mTexName = tex;
    // Starts from an empty latch so that showCurrentLocked creates its texture and image in the
    // newly attached context.
    mLatch = Latch();
    return mCurrentBuffer ? showCurrentLocked() : OK;
}

status_t GLConsumer::detachFromContext() {
    AutoMutex l(mMutex);
    if (mAbandoned) return NO_INIT;
    if (!mAttached) return INVALID_OPERATION;
    const EGLContext ctx = eglGetCurrentContext();
    if (mContext != EGL_NO_CONTEXT && ctx != mContext) {
        ALOGE("GLConsumer: detachFromContext without the attached context current");
        return INVALID_OPERATION;
    }
    // No context can be current here only if none was ever recorded, and then no latch has been
    // made. Otherwise the caller's texture name is deleted along with the latch.
    if (ctx != EGL_NO_CONTEXT) {
        freeLatchLocked();
        glDeleteTextures(1, &mTexName);
    }
    mLatch = Latch();
    mAttached = false;
    mContext = EGL_NO_CONTEXT;
    return OK;
}

// Builds a column-major matrix that maps (s, t) in 0..1 to the cropped part of the frame, flipping
// t because the latch holds the top row first. Without a usable crop it is the flip alone.
void GLConsumer::getTransformMatrix(float mtx[16]) {
    AutoMutex l(mMutex);
    float sx = 1.0f, sy = 1.0f, tx = 0.0f, ty = 0.0f;
    const android_native_rect_t& crop = mCurrentCrop;
    if (mCurrentBuffer && crop.right > crop.left && crop.bottom > crop.top) {
        const float width = static_cast<float>(mCurrentBuffer->getWidth());
        const float height = static_cast<float>(mCurrentBuffer->getHeight());
        const float left = std::max(0.0f, static_cast<float>(crop.left));
        const float right = std::min(width, static_cast<float>(crop.right));
        const float top = std::max(0.0f, static_cast<float>(crop.top));
        const float bottom = std::min(height, static_cast<float>(crop.bottom));
        // Linear filtering blends texels up to half a texel away, so RGBA edges move in by 0.5;
        // other layouts move in by a whole texel.
        const float margin = vexgfx::layoutOf(*mCurrentBuffer).kind == vexgfx::PixelLayout::kRgba ? 0.5f : 1.0f;
        // A crop too small for the margin is sampled at its centre.
        if (right > left && right - left < width) {
            // For an RGBA frame 100 wide with a crop from 10 to 60, m is 0.5, tx 0.105 and sx
            // 0.49, so s runs from 0.105 to 0.595. A crop one pixel wide gives sx 0.
            const float m = std::min(margin, (right - left) / 2);
            tx = (left + m) / width;
            sx = (right - left - 2 * m) / width;
        }
        if (bottom > top && bottom - top < height) {
            const float m = std::min(margin, (bottom - top) / 2);
            // Measured from the bottom edge, which the flip below turns round: height 100 with a
            // crop from 20 to 70 gives ty 0.305 and sy 0.49, so t = 0 lands at 0.695 and t = 1 at
            // 0.205.
            ty = (height - bottom + m) / height;
            sy = (bottom - top - 2 * m) / height;
        }
    }
    // The crop in the picture's coordinates, then (s, t) -> (s, 1 - t).
    const float m[16] = {sx, 0, 0, 0, 0, -sy, 0, 0, 0, 0, 1, 0, tx, 1 - ty, 0, 1};
    memcpy(mtx, m, sizeof(m));
}

int64_t GLConsumer::getTimestamp() {
    AutoMutex l(mMutex);
    return mCurrentTimestamp;
}

uint64_t GLConsumer::getFrameNumber() {
    AutoMutex l(mMutex);
    return mCurrentFrameNumber;
}

uint32_t GLConsumer::getCurrentTransform() const {
    AutoMutex l(mMutex);
    return mCurrentTransform;
}

// After abandonment this gives null and INVALID_BUFFER_SLOT; outSlot may be null.
sp<GraphicBuffer> GLConsumer::getCurrentBuffer(int* outSlot) const {
    AutoMutex l(mMutex);
    if (outSlot) *outSlot = mCurrentSlot;
    return mCurrentBuffer;
}

status_t GLConsumer::setDefaultBufferSize(uint32_t width, uint32_t height) {
    AutoMutex l(mMutex);
    if (mAbandoned) return NO_INIT;
    return mConsumer->setDefaultBufferSize(width, height);
}

status_t GLConsumer::setDefaultBufferFormat(PixelFormat format) {
    AutoMutex l(mMutex);
    if (mAbandoned) return NO_INIT;
    return mConsumer->setDefaultBufferFormat(format);
}

}  // namespace android
