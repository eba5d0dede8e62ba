// A consumer that latches frames into a GL texture name (normally GL_TEXTURE_EXTERNAL_OES) of the
// context it is attached to. Row 0 of a buffer is t = 0. GL calls (updateTexImage, attachToContext,
// detachFromContext) run on the thread where the attached context is current; the rest on any thread.
#pragma once
#include <stdint.h>

#include <vector>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <gui/ConsumerBase.h>
#include <ui/GraphicBuffer.h>

namespace android {

class GLConsumer : public ConsumerBase {
  public:
    // Attached to the context current at the first updateTexImage, with texture name tex.
    GLConsumer(const sp<IGraphicBufferConsumer>& bq, uint32_t tex, uint32_t textureTarget = GL_TEXTURE_EXTERNAL_OES,
               bool useFenceSync = true, bool isControlledByApp = false);
    // Detached: attachToContext comes first.
    GLConsumer(const sp<IGraphicBufferConsumer>& bq, uint32_t textureTarget, bool useFenceSync, bool isControlledByApp);

    // Takes the oldest unread frame into the texture and binds the texture on the active unit. With no
    // unread frame it binds the texture and succeeds without changing the frame number. NO_INIT after
    // abandon, INVALID_OPERATION when detached or called without the attached context current.
    status_t updateTexImage();
    // Attaches to the current context with texture name tex, showing the current frame in it.
    // INVALID_OPERATION when attached already or without a current context.
    status_t attachToContext(uint32_t tex);
    // Frees the texture name and the GL objects of the current context; INVALID_OPERATION when not
    // attached, or when the context used so far is not the current one.
    status_t detachFromContext();

    // Column-major 4x4 matrix from the picture's texture coordinates (t = 0 at its bottom row) to the
    // texture's (row 0 of the buffer at t = 0): (s, t) -> (s, 1 - t) for a frame without a crop. The
    // current frame's crop, where it is narrower or lower than the buffer, is folded in: the crop fills
    // 0..1, less a margin where linear filtering would reach past its edge (half a texel of an RGBA
    // buffer, a whole texel of a YUV one, whose chroma spans two).
    void getTransformMatrix(float mtx[16]);
    int64_t getTimestamp();     // nanoseconds of the current frame
    uint64_t getFrameNumber();  // of the current frame, 0 before the first
    uint32_t getCurrentTransform() const;
    sp<GraphicBuffer> getCurrentBuffer(int* outSlot = nullptr) const;
    uint32_t getCurrentTextureTarget() const { return mTexTarget; }
    status_t setDefaultBufferSize(uint32_t width, uint32_t height);
    status_t setDefaultBufferFormat(PixelFormat format);

  protected:
    ~GLConsumer() override;
    void abandonLocked() override;

  private:
    // The context's copy of the current frame: a 2D texture and the EGL image over it that the texture
    // name samples. Remade when the frame size changes.
    struct Latch {
        EGLDisplay display = EGL_NO_DISPLAY;
        GLuint texture = 0;
        EGLImageKHR image = EGL_NO_IMAGE_KHR;
        int width = 0;
        int height = 0;
        GLuint targetName = 0;  // the texture name the image was given to
    };

    status_t checkContextLocked(EGLContext* ctx) const;
    status_t showCurrentLocked();
    void freeLatchLocked();

    const uint32_t mTexTarget;
    uint32_t mTexName;
    bool mAttached;
    EGLContext mContext = EGL_NO_CONTEXT;
    Latch mLatch;
    std::vector<uint8_t> mScratch;
    sp<GraphicBuffer> mCurrentBuffer;
    int mCurrentSlot = BufferItem::INVALID_BUFFER_SLOT;
    uint64_t mCurrentFrameNumber = 0;
    int64_t mCurrentTimestamp = 0;
    uint32_t mCurrentTransform = 0;
    android_native_rect_t mCurrentCrop = {0, 0, 0, 0};
};

}  // namespace android
