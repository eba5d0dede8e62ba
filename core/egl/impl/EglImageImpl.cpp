// Holds one picture as a GL texture, a framebuffer with or without depth, a cube map, or an
// Android graphic buffer shared with GL through an EGLImage. The type given to the constructor
// picks the path: initialize() builds the GL and EGL objects, and later calls test mInitialized
// and mType before using them. Uploads go through glTexSubImage2D, cube faces or the graphic
// buffer, and reads come back from the graphic buffer or glReadPixels. release() must run on the
// GL thread before the last reference goes, since the destructor frees no GL names. Building and
// freeing take the lock; the other methods do not.
#define LOG_TAG "VEXIMAGING"
#include "egl/impl/EglImageImpl.h"

#include <GLES2/gl2ext.h>
#include <log/log.h>

#include "PxImage.h"
#include "egl/impl/CallerBindings.h"
#include "egl/impl/EglCheck.h"
#include "platform/Status.h"
#include "platform/image/PxImagePtr.h"

namespace {

// With EGL_FALSE, EGL may leave the buffer's earlier contents undefined once the image is made. An
// input loses nothing by that, because setImageData() fills it afterwards. EGL_NONE ends the list.
const EGLint kInputImageAttribs[] = {EGL_IMAGE_PRESERVED_KHR, EGL_FALSE, EGL_NONE};
// EGL_TRUE keeps what the graphic buffer already holds when the image is created over it.
const EGLint kOutputImageAttribs[] = {EGL_IMAGE_PRESERVED_KHR, EGL_TRUE, EGL_NONE};

constexpr int kCubeFaces = 6;
constexpr int kRgbaBytes = 4;

// Rows of luminance textures are single bytes: any width needs an unpack alignment of 1.
class UnpackAlignment {
  public:
    // A saved value of 0 means the alignment was not touched: GL's own values are 1, 2, 4 and 8.
    // With an alignment of 4, a luminance row 5 pixels wide would be read as 8 bytes, so the
    // second row would start 3 bytes too late. RGBA rows leave the caller's setting as it is.
    explicit UnpackAlignment(bool luminance) : mSaved(luminance ? callerbindings::integer(GL_UNPACK_ALIGNMENT) : 0) {
        if (mSaved != 0) glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    // Puts the caller's alignment back at the end of the scope, so the object has to outlive the
    // upload it was made for.
    ~UnpackAlignment() {
        if (mSaved != 0) glPixelStorei(GL_UNPACK_ALIGNMENT, mSaved);
    }

  private:
    GLint mSaved;
};

}  // namespace

android::sp<EglImage> EglImage::create(IMAGE_TYPE type, int width, int height, int fourcc, int wrapS, int wrapT,
                                       int minFilter, int magFilter) {
    // A null display suits the types that initialize2D() builds, as they make no EGL calls. The
    // EGLImage types need the overload that takes a display.
    return new EglImageImpl(nullptr, type, width, height, fourcc, wrapS, wrapT, minFilter, magFilter);
}

android::sp<EglImage> EglImage::create(void* eglDisplay, IMAGE_TYPE type, int width, int height, int fourcc, int wrapS,
                                       int wrapT, int minFilter, int magFilter) {
    return new EglImageImpl(eglDisplay, type, width, height, fourcc, wrapS, wrapT, minFilter, magFilter);
}

EglImageImpl::EglImageImpl(void* eglDisplay, IMAGE_TYPE type, int width, int height, int fourcc, int wrapS, int wrapT,
                           int minFilter, int magFilter)
    : mType(type),
      mFourcc(fourcc),
      mWidth(width),
      mHeight(height),
      mWrapS(wrapS),
      mWrapT(wrapT),
      mMinFilter(minFilter),
      mMagFilter(magFilter),
      mEglDisplay(static_cast<EGLDisplay>(eglDisplay)) {}

// GL objects are freed by release() on the GL thread, never here.
EglImageImpl::~EglImageImpl() {
    mGraphicBuffer = nullptr;
}

GLenum EglImageImpl::textureTarget() const {
    // The two EGLImage output types end in the default case, because they draw into a render
    // buffer and have no texture. Callers that bind test for 0 first.
    switch (mType) {
        case IMAGE_TYPE_TEXTURE:
        case IMAGE_TYPE_FRAMEBUFFER:
        case IMAGE_TYPE_FRAMEBUFFER_DEPTH:
            return GL_TEXTURE_2D;
        case IMAGE_TYPE_EGLIMAGE_INPUT:
            return GL_TEXTURE_EXTERNAL_OES;
        case IMAGE_TYPE_CUBE_MAP:
            return GL_TEXTURE_CUBE_MAP;
        default:
            return 0;
    }
}

GLenum EglImageImpl::uploadFormat() const {
    return static_cast<uint32_t>(mFourcc) == kPxFourccGREY ? GL_LUMINANCE : GL_RGBA;
}

int EglImageImpl::bytesPerPixel() const {
    return uploadFormat() == GL_LUMINANCE ? 1 : kRgbaBytes;
}

void EglImageImpl::setTextureParameters(GLenum target) const {
    // Filters and wrap modes are state of the texture object, so this acts on whatever is bound to
    // target. Bind the texture before calling it.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, mMinFilter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, mMagFilter);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, mWrapS);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, mWrapT);
}

int EglImageImpl::initialize() {
    std::lock_guard<std::mutex> lock(mLock);
    // The constructor stores the type unchecked, so a value outside the enum is stopped here. The
    // test relies on IMAGE_TYPE_TEXTURE being the lowest value and IMAGE_TYPE_CUBE_MAP the
    // highest.
    if (mType > IMAGE_TYPE_CUBE_MAP || mType < IMAGE_TYPE_TEXTURE) return kErrorUnsupported;
    // Initialized again: the objects of the first time go, rather than being lost.
    freeObjects_l();
    // These three types are backed by a graphic buffer. The remaining ones own plain GL storage
    // and go to initialize2D().
    const bool eglPath = mType == IMAGE_TYPE_EGLIMAGE_INPUT || mType == IMAGE_TYPE_EGLIMAGE_OUTPUT ||
                         mType == IMAGE_TYPE_EGLIMAGE_OUTPUT_DEPTH;
    return eglPath ? initializeEglImage() : initialize2D();
}

int EglImageImpl::initialize2D() {
    // Declared first so that it lives until the function returns, by whichever path, and covers
    // the bindings changed below.
    CallerBindings restore(textureTarget());
    // A cube map gets a name and parameters here but no storage. uploadCubeFaces() allocates it
    // with glTexImage2D, so the texture cannot be sampled until the faces have been uploaded.
    if (mType == IMAGE_TYPE_CUBE_MAP) {
        glGenTextures(1, &mTexture);
        glBindTexture(GL_TEXTURE_CUBE_MAP, mTexture);
        setTextureParameters(GL_TEXTURE_CUBE_MAP);
        mInitialized = true;
        return kOk;
    }

    // Only a plain texture follows the fourcc. A framebuffer's colour texture is RGBA whatever
    // mFourcc says, which matches the RGBA read in getImageData().
    const GLenum format = mType == IMAGE_TYPE_TEXTURE ? uploadFormat() : GL_RGBA;
    glGenTextures(1, &mTexture);
    if (mType != IMAGE_TYPE_TEXTURE) glGenFramebuffers(1, &mFrameBuffer);
    glBindTexture(GL_TEXTURE_2D, mTexture);
    setTextureParameters(GL_TEXTURE_2D);
    {
        UnpackAlignment alignment(format == GL_LUMINANCE);
        // The null pointer allocates storage with undefined contents. It has to come first:
        // glTexSubImage2D in setImageData() can only write into existing storage, and a
        // framebuffer is not complete with an unsized texture.
        glTexImage2D(GL_TEXTURE_2D, 0, format, mWidth, mHeight, 0, format, GL_UNSIGNED_BYTE, nullptr);
    }
    if (mType == IMAGE_TYPE_TEXTURE) {
        mInitialized = true;
        return kOk;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, mFrameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mTexture, 0);
    // The depth buffer takes the same width and height as the colour texture, because OpenGL ES
    // 2.0 calls a framebuffer with attachments of different sizes incomplete.
    if (mType == IMAGE_TYPE_FRAMEBUFFER_DEPTH) {
        GL_CHECKED(glGenRenderbuffers(1, &mDepthBuffer));
        GL_CHECKED(glBindRenderbuffer(GL_RENDERBUFFER, mDepthBuffer));
        GL_CHECKED(glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, mWidth, mHeight));
        GL_CHECKED(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mDepthBuffer));
    }
    // Completeness can only be judged once the attachments are in place. The two ids are set to 0
    // after deletion so that a later release() does not delete names that GL may have given to
    // other objects by then.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        ALOGD("EGL: %s glCheckFramebufferStatus != GL_FRAMEBUFFER_COMPLETE", "initialize_2D");
        glDeleteFramebuffers(1, &mFrameBuffer);
        glDeleteTextures(1, &mTexture);
        mFrameBuffer = 0;
        mTexture = 0;
        return kErrorIncomplete;
    }
    mInitialized = true;
    return kOk;
}

int EglImageImpl::initializeEglImage() {
    // Spans the whole build, including the early error returns between here and the end.
    CallerBindings restore(textureTarget());
    // Splits the types by direction: an input is sampled as a texture, while both output types are
    // drawn into.
    const bool render = mType != IMAGE_TYPE_EGLIMAGE_INPUT;
    mGraphicBuffer = new GraphicBufferWrapper(
        render ? GraphicBufferWrapper::GRAPHIC_BUFFER_TYPE_RENDER : GraphicBufferWrapper::GRAPHIC_BUFFER_TYPE_TEXTURE,
        mWidth, mHeight, mFourcc);
    const int status = mGraphicBuffer->initialize();
    if (status != 0) {
        mGraphicBuffer = nullptr;
        return kErrorGL;
    }

    // EGL_NATIVE_BUFFER_ANDROID requires EGL_NO_CONTEXT as the context. The image refers to the
    // graphic buffer's memory rather than copying it, so mGraphicBuffer is kept for as long as the
    // image is in use.
    mEglImage = eglCreateImageKHR(mEglDisplay, EGL_NO_CONTEXT, EGL_NATIVE_BUFFER_ANDROID,
                                  mGraphicBuffer->getClientBuffer(), render ? kOutputImageAttribs : kInputImageAttribs);
    if (mEglImage == EGL_NO_IMAGE_KHR) {
        ALOGE("Error: eglCreateImage() failed at %s:%i\n", EGL_SOURCE_FILE, __LINE__);
        mGraphicBuffer->release();
        mGraphicBuffer = nullptr;
        return kErrorGL;
    }
    const EGLint error = eglGetError();
    // Reached with an image in hand but an error pending. The image is destroyed before the buffer
    // beneath it is released, and the caller gets the raw EGL error instead of one of the kError
    // codes.
    if (error != EGL_SUCCESS) {
        ALOGE("Error: eglGetError() = %i (0x%04X) at %s:%i\n", error, error, EGL_SOURCE_FILE, __LINE__);
        eglDestroyImageKHR(mEglDisplay, mEglImage);
        mEglImage = EGL_NO_IMAGE_KHR;
        mGraphicBuffer->release();
        mGraphicBuffer = nullptr;
        return error;
    }

    // From here on a failure returns at once and leaves the objects made so far in their members,
    // with mInitialized still false. release() or another initialize() frees them;
    // EglImagePool::take() calls release() for this case.
    if (!render) {
        if (!GL_CHECKED(glGenTextures(1, &mTexture))) return kErrorGL;
        if (!GL_CHECKED(glBindTexture(GL_TEXTURE_EXTERNAL_OES, mTexture))) return kErrorGL;
        setTextureParameters(GL_TEXTURE_EXTERNAL_OES);
        // The texture takes its storage from the EGLImage, so pixels written to the graphic buffer
        // reach the shader without a glTexImage2D upload.
        if (!GL_CHECKED(glEGLImageTargetTexture2DOES(GL_TEXTURE_EXTERNAL_OES, (GLeglImageOES)mEglImage))) {
            return kErrorGL;
        }
    } else {
        if (!GL_CHECKED(glGenFramebuffers(1, &mFrameBuffer))) return kErrorGL;
        GL_CHECKED(glBindFramebuffer(GL_FRAMEBUFFER, mFrameBuffer));
        if (!GL_CHECKED(glGenRenderbuffers(1, &mRenderBuffer))) return kErrorGL;
        if (!GL_CHECKED(glBindRenderbuffer(GL_RENDERBUFFER, mRenderBuffer))) return kErrorGL;
        // The image gives the render buffer its storage: storage of its own first would be a whole
        // zero-filled picture made only to be dropped.
        if (!GL_CHECKED(glEGLImageTargetRenderbufferStorageOES(GL_RENDERBUFFER, (GLeglImageOES)(mEglImage)))) {
            return kErrorGL;
        }
        if (!GL_CHECKED(
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mRenderBuffer))) {
            return kErrorGL;
        }
        // The depth buffer is ordinary GL storage, not part of the EGLImage. Binding it replaces
        // mRenderBuffer on GL_RENDERBUFFER, which does no harm to the colour attachment made
        // above.
        if (mType == IMAGE_TYPE_EGLIMAGE_OUTPUT_DEPTH) {
            if (!GL_CHECKED(glGenRenderbuffers(1, &mDepthBuffer))) return kErrorGL;
            if (!GL_CHECKED(glBindRenderbuffer(GL_RENDERBUFFER, mDepthBuffer))) return kErrorGL;
            if (!GL_CHECKED(glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, mWidth, mHeight))) {
                return kErrorGL;
            }
            if (!GL_CHECKED(
                    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mDepthBuffer))) {
                return kErrorGL;
            }
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            ALOGD("EGL: %s glCheckFramebufferStatus != GL_FRAMEBUFFER_COMPLETE", "initialize_EglImage");
            return kErrorIncomplete;
        }
    }
    // The fourcc is printed as its four bytes. The precision in %4.4s stops the read there, since
    // the int has no terminating zero.
    ALOGD("Successfully created texture for input: %dx%d %4.4s", mWidth, mHeight,
          reinterpret_cast<const char*>(&mFourcc));
    // Set last, so that an image whose build stopped halfway is refused by the methods that test
    // the flag.
    mInitialized = true;
    return kOk;
}

// Dropping the display sets this apart from the cleanup inside initialize(): afterwards an
// EGLImage type has no display to build with again. A second call finds ids of 0 and null handles
// and does nothing more.
void EglImageImpl::release() {
    std::lock_guard<std::mutex> lock(mLock);
    freeObjects_l();
    mEglDisplay = EGL_NO_DISPLAY;
}

// Deleted without binding anything first: the caller may be drawing into its own target right now (the
// program manager frees queued images at the start of its draw). GL reverts a binding of a deleted
// object to 0 by itself, and leaves every other binding as it was.
void EglImageImpl::freeObjects_l() {
    // Each id is reset to 0 once deleted, which makes repeated calls harmless and keeps a reused
    // name from being deleted.
    if (mTexture != 0) {
        glDeleteTextures(1, &mTexture);
        mTexture = 0;
    }
    if (mFrameBuffer != 0) {
        glDeleteFramebuffers(1, &mFrameBuffer);
        mFrameBuffer = 0;
    }
    if (mRenderBuffer != 0) {
        GL_CHECKED(glDeleteRenderbuffers(1, &mRenderBuffer));
        mRenderBuffer = 0;
    }
    if (mDepthBuffer != 0) {
        GL_CHECKED(glDeleteRenderbuffers(1, &mDepthBuffer));
        mDepthBuffer = 0;
    }
    // The EGLImage goes after the texture and render buffer that use it and before the graphic
    // buffer it refers to. The handle is cleared below even when there is no display to destroy it
    // with.
    if (mEglImage != EGL_NO_IMAGE_KHR && mEglDisplay != EGL_NO_DISPLAY) {
        GL_CHECKED(eglDestroyImageKHR(mEglDisplay, mEglImage));
    }
    mEglImage = EGL_NO_IMAGE_KHR;
    if (mGraphicBuffer != nullptr) {
        mGraphicBuffer->release();
        mGraphicBuffer = nullptr;
    }
    mInitialized = false;
}

// An EGLImage input answers 0 although it has a texture: that one belongs to
// GL_TEXTURE_EXTERNAL_OES and would not work on GL_TEXTURE_2D. Use bindTexture() for it, which
// picks the right target.
GLuint EglImageImpl::getTextureID() {
    switch (mType) {
        case IMAGE_TYPE_TEXTURE:
        case IMAGE_TYPE_FRAMEBUFFER:
        case IMAGE_TYPE_FRAMEBUFFER_DEPTH:
        case IMAGE_TYPE_CUBE_MAP:
            return mTexture;
        default:
            return 0;
    }
}

void EglImageImpl::uploadCubeFaces(const uint8_t* pixels, int size, int level) const {
    glBindTexture(GL_TEXTURE_CUBE_MAP, mTexture);
    // Widened to size_t before multiplying, so large faces do not overflow int. For size 4 a face
    // takes 4 * 4 * 4 = 64 bytes, and face 2 starts at byte 128.
    const size_t faceBytes = static_cast<size_t>(size) * size * kRgbaBytes;
    for (int i = 0; i < kCubeFaces; ++i) {
        // The six face targets have consecutive values, so the memory must hold the faces in the
        // order +X, -X, +Y, -Y, +Z, -Z. glTexImage2D defines the level's size anew on each upload.
        // The cube map stays bound afterwards.
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, level, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels + i * faceBytes);
    }
}

int EglImageImpl::setImageData(const PxImage& image, int level) {
    if (!mInitialized) {
        ALOGE("EGL: not initialized");
        return kErrorGL;
    }
    // An input is filled through its graphic buffer, so no texture is bound and level plays no
    // part.
    if (mType == IMAGE_TYPE_EGLIMAGE_INPUT) {
        return mGraphicBuffer != nullptr ? mGraphicBuffer->setImageData(image) : kErrorIncomplete;
    }
    if (mType != IMAGE_TYPE_TEXTURE && mType != IMAGE_TYPE_CUBE_MAP) return kErrorUnsupported;
    if (mTexture == 0) {
        ALOGE("Error: glBindTexture at %s:%i", EGL_SOURCE_FILE, __LINE__);
        return kErrorGL;
    }
    if (image.data == nullptr) return kErrorBadArgument;
    // Negative sizes are refused before the arithmetic below, which assumes a width and height of
    // at least 1.
    if (image.width < 1 || image.height < 1 || image.size < 0) return kErrorInvalidSize;

    if (mType == IMAGE_TYPE_CUBE_MAP) {
        const int64_t s = image.width;
        // Faces are square, so only the width counts. A width of 256 needs 6 * 256 * 256 * 4 =
        // 1572864 bytes. The 64-bit product matters: a width of 20000 gives 9600000000, which no
        // int can hold.
        if (static_cast<int64_t>(image.size) < kCubeFaces * s * s * kRgbaBytes) {
            ALOGE("EGL: cube map record of %d bytes is too small for six %dx%d faces", image.size, image.width,
                  image.width);
            return kErrorInvalidSize;
        }
        uploadCubeFaces(image.data, image.width, level);
        return kOk;
    }

    // Counts tightly packed rows. A 640x480 record needs 307200 bytes as GREY and 1228800 as RGBA.
    const int64_t needed = static_cast<int64_t>(image.width) * image.height * bytesPerPixel();
    // A record smaller than the texture is accepted. It is written from texel (0, 0), and the
    // texels beyond its width and height keep their old contents.
    if (image.width > mWidth || image.height > mHeight || static_cast<int64_t>(image.size) < needed) {
        ALOGE("EGL: record %dx%d (%d bytes) does not fit the %dx%d texture", image.width, image.height, image.size,
              mWidth, mHeight);
        return kErrorInvalidSize;
    }
    glBindTexture(GL_TEXTURE_2D, mTexture);
    // Lives to the end of the function, so the caller's alignment returns after the upload. The
    // texture binding is left on mTexture.
    UnpackAlignment alignment(uploadFormat() == GL_LUMINANCE);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, uploadFormat(), GL_UNSIGNED_BYTE, image.data);
    return kOk;
}

// A bare pointer carries no length, so the caller must supply the full amount: mWidth * mHeight
// pixels of 1 or 4 bytes for a texture, or six RGBA faces for a cube map. EGLImage inputs are
// refused here; they take a PxImage.
int EglImageImpl::setImageData(const uint8_t* pixels, int level) {
    if (!mInitialized) {
        ALOGE("EGL: not initialized");
        return kErrorGL;
    }
    if (mType != IMAGE_TYPE_TEXTURE && mType != IMAGE_TYPE_CUBE_MAP) return kErrorUnsupported;
    if (mTexture == 0) {
        ALOGE("Error: glBindTexture at %s:%i", EGL_SOURCE_FILE, __LINE__);
        return kErrorGL;
    }
    if (pixels == nullptr) return kErrorBadArgument;
    if (mType == IMAGE_TYPE_CUBE_MAP) {
        // Limits the shift below to what a 32-bit int allows. The face size halves with each
        // level: a width of 256 at level 3 gives 256 >> 3 = 32.
        if (level < 0 || level > 30) return kErrorBadArgument;
        uploadCubeFaces(pixels, mWidth >> level, level);
        return kOk;
    }
    glBindTexture(GL_TEXTURE_2D, mTexture);
    UnpackAlignment alignment(uploadFormat() == GL_LUMINANCE);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, mWidth, mHeight, uploadFormat(), GL_UNSIGNED_BYTE, pixels);
    return kOk;
}

// Returns null for plain textures and cube maps, which have neither a graphic buffer nor a
// framebuffer to read from.
PxImage* EglImageImpl::getImageData() {
    if (!mInitialized) {
        ALOGE("EGL: not initialized");
        return nullptr;
    }
    switch (mType) {
        case IMAGE_TYPE_EGLIMAGE_INPUT:
        case IMAGE_TYPE_EGLIMAGE_OUTPUT:
        case IMAGE_TYPE_EGLIMAGE_OUTPUT_DEPTH:
            if (mGraphicBuffer == nullptr) {
                ALOGE("EGL: Graphic buffer is NULL");
                return nullptr;
            }
            return mGraphicBuffer->getImageData();
        case IMAGE_TYPE_FRAMEBUFFER:
        case IMAGE_TYPE_FRAMEBUFFER_DEPTH: {
            // The record is RGBA whatever mFourcc says, matching the format that glReadPixels is
            // asked for.
            PxImage* wrap = PxImage_createNew(mWidth, mHeight, kPxFourccRGBA);
            if (wrap == nullptr) return nullptr;
            CallerBindings restore;
            glBindFramebuffer(GL_FRAMEBUFFER, mFrameBuffer);
            // GL starts at the bottom row, so the record's first row is the bottom of the
            // framebuffer. RGBA rows are a multiple of 4 bytes, so the default pack alignment adds
            // no padding.
            GL_CHECKED(glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, (GLvoid*)(wrap->data)));
            return wrap;
        }
        default:
            return nullptr;
    }
}

android::sp<GraphicBufferWrapper> EglImageImpl::renderBuffer() const {
    const bool target = mType == IMAGE_TYPE_EGLIMAGE_OUTPUT || mType == IMAGE_TYPE_EGLIMAGE_OUTPUT_DEPTH;
    // Inputs get null although they own a graphic buffer too, which sends readImageRows() to
    // getImageData() for them. The strong pointer keeps the buffer object alive while the caller
    // reads.
    return mInitialized && target ? mGraphicBuffer : nullptr;
}

// Tries the render target's graphic buffer in place first and falls back to a packed copy from
// getImageData(). The callback must use the rowBytes it is given, since rows in a graphic buffer
// may be wider than the picture.
int readImageRows(EglImage& image, const std::function<int(const PxImage& view, int rowBytes)>& read) {
    auto* impl = dynamic_cast<EglImageImpl*>(&image);
    const android::sp<GraphicBufferWrapper> buffer = impl != nullptr ? impl->renderBuffer() : nullptr;
    if (buffer != nullptr) {
        const int status = buffer->readRows(read);
        // Only kErrorUnsupported leads on to the copy. Success and other errors, including those
        // of the callback, are final.
        if (status != kErrorUnsupported) return status;
    }
    PxImagePtr packed(image.getImageData());
    if (packed == nullptr || packed->data == nullptr) return kErrorIncomplete;
    // The copy is taken as four bytes per pixel without padding: a width of 1920 gives rows of
    // 7680 bytes.
    return read(*packed, packed->width * kRgbaBytes);
}

void EglImageImpl::generateMipmap() {
    if (!mInitialized) {
        ALOGD("EGL: glGenerateMipmap mInitialized == false");
        return;
    }
    // External textures have no mipmaps in GL, so an input is left alone.
    if (mType == IMAGE_TYPE_EGLIMAGE_INPUT || mTexture == 0) return;
    const GLenum target = textureTarget();
    if (target == 0) return;
    CallerBindings restore(target);
    glBindTexture(target, mTexture);
    // Builds the smaller levels from level 0, so upload or draw that one first. A cube map needs
    // its six faces in place.
    glGenerateMipmap(target);
}

void EglImageImpl::flushCache() {
    if (!mInitialized) {
        ALOGE("EGL: not initialized");
        return;
    }
    if (mType == IMAGE_TYPE_EGLIMAGE_INPUT || mType == IMAGE_TYPE_EGLIMAGE_OUTPUT ||
        mType == IMAGE_TYPE_EGLIMAGE_OUTPUT_DEPTH) {
        if (mGraphicBuffer != nullptr) mGraphicBuffer->flush();
    } else if (mType == IMAGE_TYPE_FRAMEBUFFER || mType == IMAGE_TYPE_FRAMEBUFFER_DEPTH) {
        CallerBindings restore;
        // Reading one pixel forces GL to finish the drawing queued for this framebuffer, because
        // the value must be final when glReadPixels returns. The four RGBA bytes fit the uint32_t,
        // and its value is not used.
        uint32_t scratch = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, mFrameBuffer);
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &scratch);
    }
}

int EglImageImpl::bindTexture() {
    if (!mInitialized) {
        ALOGD("EGL: bindTexture mInitialized == false");
        return kErrorIncomplete;
    }
    if (mTexture == 0) ALOGE("Error: glBindTexture at %s:%i", EGL_SOURCE_FILE, __LINE__);
    // Binds on the active texture unit and leaves the binding for the caller. For an EGLImage
    // input the target is GL_TEXTURE_EXTERNAL_OES, so the shader must sample it with
    // samplerExternalOES.
    const GLenum target = textureTarget();
    if (target != 0) glBindTexture(target, mTexture);
    return kOk;
}

void EglImageImpl::unbindTexture() {
    if (!mInitialized) {
        ALOGD("EGL: bindTexture mInitialized == false");
        return;
    }
    const GLenum target = textureTarget();
    // Binds 0 rather than what was bound before bindTexture(), and acts on the unit active now.
    if (target != 0) glBindTexture(target, 0);
}

int EglImageImpl::bindFrameBuffer() {
    if (!mInitialized) {
        ALOGD("EGL: bindFrameBuffer mInitialized == false");
        return kErrorIncomplete;
    }
    // The viewport is not changed here, so the caller sets it to match the image's size. A failed
    // check below leaves this framebuffer bound.
    glBindFramebuffer(GL_FRAMEBUFFER, mFrameBuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        ALOGE("Error: glBindFramebuffer at %s:%i", EGL_SOURCE_FILE, __LINE__);
        return kErrorIncomplete;
    }
    return kOk;
}

void EglImageImpl::unbindFrameBuffer() {
    // Goes back to the context's default framebuffer, not to one the caller may have had bound
    // earlier.
    if (mInitialized) glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
