// Saves and restores the GL state that the host's uploads and read-backs touch, so that the caller's
// bindings and pixel-store settings are what they were. On the thread of the current context.
#pragma once
#include <GLES2/gl2.h>
#include <GLES3/gl3.h>

namespace vexgfx {

// One direction of pixel transfer: the object the transfer goes through, its pixel buffer, and its
// pixel-store parameters, the first of which is the row alignment.
struct PixelTransfer {
    static constexpr int kMaxNames = 5;

    GLenum objectBinding;  // the glGetIntegerv name of the object's binding
    GLenum objectTarget;
    void(GL_APIENTRY* bindObject)(GLenum target, GLuint object);
    GLenum bufferBinding;
    GLenum bufferTarget;
    int count;
    GLenum names[kMaxNames];
};

// Saves the transfer's object binding, pixel buffer and pixel-store values, unbinds the pixel buffer and
// sets packed rows (alignment 4, everything else 0); restores all of it when it goes.
class PixelTransferGuard {
  public:
    explicit PixelTransferGuard(const PixelTransfer& transfer) : mTransfer(transfer) {
        glGetIntegerv(mTransfer.objectBinding, &mObject);
        glGetIntegerv(mTransfer.bufferBinding, &mBuffer);
        for (int i = 0; i < mTransfer.count; ++i) glGetIntegerv(mTransfer.names[i], &mValues[i]);
        glBindBuffer(mTransfer.bufferTarget, 0);
        for (int i = 0; i < mTransfer.count; ++i) glPixelStorei(mTransfer.names[i], i == 0 ? 4 : 0);
    }
    ~PixelTransferGuard() {
        for (int i = 0; i < mTransfer.count; ++i) glPixelStorei(mTransfer.names[i], mValues[i]);
        glBindBuffer(mTransfer.bufferTarget, static_cast<GLuint>(mBuffer));
        mTransfer.bindObject(mTransfer.objectTarget, static_cast<GLuint>(mObject));
    }
    PixelTransferGuard(const PixelTransferGuard&) = delete;
    PixelTransferGuard& operator=(const PixelTransferGuard&) = delete;

  private:
    const PixelTransfer& mTransfer;
    GLint mObject = 0;
    GLint mBuffer = 0;
    GLint mValues[PixelTransfer::kMaxNames] = {};
};

// Unpack state, pixel-unpack buffer and the active unit's 2D texture binding.
inline constexpr PixelTransfer kUpload = {
    GL_TEXTURE_BINDING_2D,
    GL_TEXTURE_2D,
    glBindTexture,
    GL_PIXEL_UNPACK_BUFFER_BINDING,
    GL_PIXEL_UNPACK_BUFFER,
    5,
    {GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS, GL_UNPACK_IMAGE_HEIGHT}};

// Pack state, pixel-pack buffer and the read frame-buffer binding.
inline constexpr PixelTransfer kReadback = {
    GL_READ_FRAMEBUFFER_BINDING,
    GL_READ_FRAMEBUFFER,
    glBindFramebuffer,
    GL_PIXEL_PACK_BUFFER_BINDING,
    GL_PIXEL_PACK_BUFFER,
    4,
    {GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS}};

class UploadStateGuard : public PixelTransferGuard {
  public:
    UploadStateGuard() : PixelTransferGuard(kUpload) {}
};

class ReadbackStateGuard : public PixelTransferGuard {
  public:
    ReadbackStateGuard() : PixelTransferGuard(kReadback) {}
};

}  // namespace vexgfx
