// Saves and restores the GL state that the host's uploads and read-backs touch, so that the caller's
// bindings and pixel-store settings are what they were. On the thread of the current context.
#pragma once
#include <GLES2/gl2.h>
#include <GLES3/gl3.h>

namespace vexgfx {

// Unpack state, pixel-unpack buffer and the active unit's 2D texture binding; sets packed rows.
class UploadStateGuard {
  public:
    UploadStateGuard() {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &mTexture);
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &mBuffer);
        for (int i = 0; i < kCount; ++i) glGetIntegerv(kNames[i], &mValues[i]);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        for (int i = 0; i < kCount; ++i) glPixelStorei(kNames[i], kNames[i] == GL_UNPACK_ALIGNMENT ? 4 : 0);
    }
    ~UploadStateGuard() {
        for (int i = 0; i < kCount; ++i) glPixelStorei(kNames[i], mValues[i]);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(mBuffer));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(mTexture));
    }

  private:
    static constexpr int kCount = 5;
    static constexpr GLenum kNames[kCount] = {GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS,
                                              GL_UNPACK_SKIP_PIXELS, GL_UNPACK_IMAGE_HEIGHT};
    GLint mTexture = 0;
    GLint mBuffer = 0;
    GLint mValues[kCount] = {};
};

// Pack state, pixel-pack buffer and the read frame-buffer binding; sets packed rows.
class ReadbackStateGuard {
  public:
    ReadbackStateGuard() {
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &mFramebuffer);
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &mBuffer);
        for (int i = 0; i < kCount; ++i) glGetIntegerv(kNames[i], &mValues[i]);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        for (int i = 0; i < kCount; ++i) glPixelStorei(kNames[i], kNames[i] == GL_PACK_ALIGNMENT ? 4 : 0);
    }
    ~ReadbackStateGuard() {
        for (int i = 0; i < kCount; ++i) glPixelStorei(kNames[i], mValues[i]);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(mBuffer));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(mFramebuffer));
    }

  private:
    static constexpr int kCount = 4;
    static constexpr GLenum kNames[kCount] = {GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS,
                                              GL_PACK_SKIP_PIXELS};
    GLint mFramebuffer = 0;
    GLint mBuffer = 0;
    GLint mValues[kCount] = {};
};

}  // namespace vexgfx
