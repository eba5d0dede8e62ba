// Every GL image of the engine behind one interface: plain texture, texture with frame buffer (with or
// without depth), graphic-buffer input texture, graphic-buffer render target (with or without depth),
// cube map. Sizes are pixels; fourcc is a pixel-format code (PxImage.h).
// Thread: made anywhere; initialize, release and everything else on the thread with the current EGL
// context. initialize and release take the image's lock.
#pragma once
#include <cstdint>
#include <functional>

#include <GLES2/gl2.h>

#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

class PxImage;

class EglImage : public virtual android::RefBase {
  protected:
    // Declared first: the two destructors take the first slots of the table.
    virtual ~EglImage() {}

  public:
    enum IMAGE_TYPE : int {
        IMAGE_TYPE_TEXTURE = 0,                // GL_TEXTURE_2D, luminance for "GREY", else RGBA
        IMAGE_TYPE_FRAMEBUFFER = 1,            // RGBA texture as colour attachment of a frame buffer
        IMAGE_TYPE_FRAMEBUFFER_DEPTH = 2,      // as 1, plus a 16-bit depth render buffer
        IMAGE_TYPE_EGLIMAGE_INPUT = 3,         // graphic buffer sampled as an external texture
        IMAGE_TYPE_EGLIMAGE_OUTPUT = 4,        // graphic buffer as colour render buffer of a frame buffer
        IMAGE_TYPE_EGLIMAGE_OUTPUT_DEPTH = 5,  // as 4, plus a 16-bit depth render buffer
        IMAGE_TYPE_CUBE_MAP = 6,               // cube map; faces come from setImageData
    };

    /// Stores the parameters (wrap modes and filters are GL enums); no GL call. Types 3 to 5 need the
    /// display overload.
    static android::sp<EglImage> create(IMAGE_TYPE type, int width, int height, int fourcc, int wrapS, int wrapT,
                                        int minFilter, int magFilter);
    static android::sp<EglImage> create(void* eglDisplay, IMAGE_TYPE type, int width, int height, int fourcc, int wrapS,
                                        int wrapT, int minFilter, int magFilter);

    /// Makes the GL objects. 0; -6 for a type above 6; -7 for an incomplete frame buffer; -1 on a GL or
    /// EGL failure; a positive EGL error code when EGL reported one after making the EGL image; the
    /// graphic buffer's error when it cannot be allocated. Leaves the caller's frame-buffer, render-buffer
    /// and texture bindings as they were.
    virtual int initialize() = 0;
    /// Frees every GL object and the graphic buffer; not initialized afterwards. Types 0, 1, 2 and 6
    /// may be initialized again; types 3 to 5 lose their display (make a new image).
    virtual void release() = 0;
    virtual int getWidth() = 0;
    virtual int getHeight() = 0;
    /// The 2D or cube-map texture of types 0, 1, 2 and 6; 0 for the others.
    virtual GLuint getTextureID() = 0;
    /// Uploads a CPU image. Type 0: at (0,0) with the record's own size (level unused), which must fit
    /// the texture; type 3: converted into the graphic buffer; type 6: six square faces of the record's
    /// width, one after the other. 0; -1 before initialize(); -2 without pixels; -3 when the record is
    /// too small for what it claims or does not fit; -6 for other types; -7 for type 3 without a buffer.
    virtual int setImageData(const PxImage& image, int level) = 0;
    /// Uploads raw bytes: type 0 width x height pixels; type 6 six faces of (width >> level) squared
    /// RGBA pixels at mip level level. The caller supplies that many bytes. 0, -1, -6 as above.
    virtual int setImageData(const uint8_t* pixels, int level) = 0;
    /// The pixels, for types 1 and 2 a new "RGBA" record read back, for types 3 to 5 a view of the
    /// graphic buffer (external flag set while it points into the buffer). The caller destroys it with
    /// PxImage_destroy. Null for types 0 and 6, before initialize(), or on failure.
    virtual PxImage* getImageData() = 0;
    /// Generates the mip levels of the image's texture (types 0, 1, 2, 6).
    virtual void generateMipmap() = 0;
    /// Waits until rendering into the image is visible to the CPU (types 1 to 5).
    virtual void flushCache() = 0;
    /// Binds the texture on the active unit (types 0 to 3 and 6); 0, or -7 before initialize().
    virtual int bindTexture() = 0;
    virtual void unbindTexture() = 0;
    /// Binds the image's frame buffer (the surface's for types 0, 3 and 6); 0, or -7 before initialize()
    /// or when the frame buffer is incomplete.
    virtual int bindFrameBuffer() = 0;
    /// Binds frame buffer 0.
    virtual void unbindFrameBuffer() = 0;
};

/// Hands read the pixels drawn into image: a graphic-buffer render target's in place at the buffer's row
/// pitch (rowBytes from one row to the next), so that no packed copy is made; any other image's read back
/// into a packed "RGBA" record (rowBytes its width times four). read's result, or -7 when nothing can be
/// read. On the image's thread, as getImageData.
int readImageRows(EglImage& image, const std::function<int(const PxImage& view, int rowBytes)>& read);
