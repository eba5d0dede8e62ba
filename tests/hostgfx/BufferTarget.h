// A render target whose storage is a gralloc RGBA buffer, seen by GL through an EGL image.
#pragma once
#include <gtest/gtest.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <hardware/gralloc.h>
#include <ui/GraphicBuffer.h>

namespace hostgfx {

/// Made by make() in the current context, which it leaves with the target's frame buffer bound and
/// the viewport at its size; its GL objects and image go with destroy() or the object. Thread: the
/// context's.
class BufferTarget {
  public:
    ~BufferTarget() { destroy(); }
    void make(EGLDisplay display, int w, int h) {
        static const EGLint kPreserved[] = {EGL_IMAGE_PRESERVED_KHR, EGL_TRUE, EGL_NONE};
        mDisplay = display;
        buffer = new android::GraphicBuffer(w, h, HAL_PIXEL_FORMAT_RGBA_8888, 0x333);
        ASSERT_EQ(android::OK, buffer->initCheck());
        image = eglCreateImageKHR(display, EGL_NO_CONTEXT, EGL_NATIVE_BUFFER_ANDROID,
                                  static_cast<EGLClientBuffer>(buffer->getNativeBuffer()), kPreserved);
        ASSERT_NE(EGL_NO_IMAGE_KHR, image);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(1, &rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, w, h);
        glEGLImageTargetRenderbufferStorageOES(GL_RENDERBUFFER, static_cast<GLeglImageOES>(image));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
        ASSERT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
        glViewport(0, 0, w, h);
    }
    /// Binds the default frame buffer and deletes what make() made; the image's destroy result
    /// (EGL_TRUE when there was none).
    EGLBoolean destroy() {
        if (fbo != 0) glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (fbo != 0) glDeleteFramebuffers(1, &fbo);
        if (rb != 0) glDeleteRenderbuffers(1, &rb);
        fbo = rb = 0;
        EGLBoolean destroyed = EGL_TRUE;
        if (image != EGL_NO_IMAGE_KHR) destroyed = eglDestroyImageKHR(mDisplay, image);
        image = EGL_NO_IMAGE_KHR;
        return destroyed;
    }

    android::sp<android::GraphicBuffer> buffer;
    EGLImageKHR image = EGL_NO_IMAGE_KHR;
    GLuint fbo = 0, rb = 0;

  private:
    EGLDisplay mDisplay = EGL_NO_DISPLAY;
};

}  // namespace hostgfx
