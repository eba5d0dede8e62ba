// The EglImage of the engine. Thread: the GL thread; initialize and release take the lock.
#pragma once
#include <mutex>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "egl/EglImage.h"
#include "platform/buffer/GraphicBufferWrapper.h"

class EglImageImpl : public EglImage {
  public:
    EglImageImpl(void* eglDisplay, IMAGE_TYPE type, int width, int height, int fourcc, int wrapS, int wrapT,
                 int minFilter, int magFilter);
    ~EglImageImpl() override;

    int initialize() override;
    void release() override;
    int getWidth() override { return mWidth; }
    int getHeight() override { return mHeight; }
    GLuint getTextureID() override;
    int setImageData(const PxImage& image, int level) override;
    int setImageData(const uint8_t* pixels, int level) override;
    PxImage* getImageData() override;
    /// The render target's graphic buffer, or null for other types and before initialize().
    android::sp<GraphicBufferWrapper> renderBuffer() const;
    void generateMipmap() override;
    void flushCache() override;
    int bindTexture() override;
    void unbindTexture() override;
    int bindFrameBuffer() override;
    void unbindFrameBuffer() override;

  private:
    int initialize2D();
    int initializeEglImage();
    // Frees the GL and EGL objects and the graphic buffer; keeps the display. Under the lock.
    void freeObjects_l();
    void setTextureParameters(GLenum target) const;
    // GL_TEXTURE_2D, GL_TEXTURE_EXTERNAL_OES or GL_TEXTURE_CUBE_MAP; 0 for types without a texture.
    GLenum textureTarget() const;
    // GL_LUMINANCE for "GREY", else GL_RGBA.
    GLenum uploadFormat() const;
    int bytesPerPixel() const;
    // Uploads the six faces of a cube map, s x s RGBA pixels each, from consecutive memory.
    void uploadCubeFaces(const uint8_t* pixels, int size, int level) const;

    IMAGE_TYPE mType;
    int mFourcc;
    android::sp<GraphicBufferWrapper> mGraphicBuffer;
    int mWidth;
    int mHeight;
    int mWrapS;
    int mWrapT;
    int mMinFilter;
    int mMagFilter;
    GLuint mTexture = 0;
    GLuint mFrameBuffer = 0;
    GLuint mRenderBuffer = 0;
    GLuint mDepthBuffer = 0;
    EGLDisplay mEglDisplay;
    EGLImageKHR mEglImage = EGL_NO_IMAGE_KHR;
    bool mInitialized = false;
    std::mutex mLock;
};
