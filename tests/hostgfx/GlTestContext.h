// Test helpers: a current ES 3 context on a pixel buffer, a quad that samples an external texture, and
// the full-range BT.601 colours of YUV samples.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>

#include "support/Bt601.h"
#include "support/Nv21Quadrants.h"

namespace hostgfx {

struct Rgb {
    int r, g, b;
};

// Full-range BT.601 (the JPEG matrix).
inline Rgb yuvToRgb(int y, int u, int v) {
    const bt601::Rgb c = bt601::rgbOf(y, u, v);
    return {bt601::level(c.r), bt601::level(c.g), bt601::level(c.b)};
}

inline void expectColour(const uint8_t* px, Rgb want, int tolerance, const std::string& where) {
    EXPECT_NEAR(want.r, px[0], tolerance) << where;
    EXPECT_NEAR(want.g, px[1], tolerance) << where;
    EXPECT_NEAR(want.b, px[2], tolerance) << where;
}

// A context current on this thread with a w x h pixel buffer; undone at the end of the scope.
class GlTestContext {
  public:
    GlTestContext(int w, int h, EGLContext share = EGL_NO_CONTEXT) {
        mDisplay = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        eglInitialize(mDisplay, nullptr, nullptr);
        const EGLint attribs[] = {EGL_SURFACE_TYPE,
                                  EGL_WINDOW_BIT | EGL_PBUFFER_BIT,
                                  EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_ES2_BIT,
                                  EGL_RED_SIZE,
                                  8,
                                  EGL_GREEN_SIZE,
                                  8,
                                  EGL_BLUE_SIZE,
                                  8,
                                  EGL_ALPHA_SIZE,
                                  8,
                                  EGL_NONE};
        EGLint count = 0;
        eglChooseConfig(mDisplay, attribs, &mConfig, 1, &count);
        const EGLint ctx[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};
        mContext = eglCreateContext(mDisplay, mConfig, share, ctx);
        const EGLint pb[] = {EGL_WIDTH, w, EGL_HEIGHT, h, EGL_NONE};
        mSurface = eglCreatePbufferSurface(mDisplay, mConfig, pb);
        mOk = mContext != EGL_NO_CONTEXT && mSurface != EGL_NO_SURFACE &&
              eglMakeCurrent(mDisplay, mSurface, mSurface, mContext) == EGL_TRUE;
        glViewport(0, 0, w, h);
    }
    ~GlTestContext() {
        if (mProgram) glDeleteProgram(mProgram);
        eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroySurface(mDisplay, mSurface);
        eglDestroyContext(mDisplay, mContext);
    }
    bool ok() const { return mOk; }
    EGLDisplay display() const { return mDisplay; }
    EGLConfig config() const { return mConfig; }
    EGLContext context() const { return mContext; }
    EGLSurface surface() const { return mSurface; }
    // A window surface of this context's config over a native window (EGL_NO_SURFACE when refused).
    EGLSurface windowSurface(void* window) const {
        return eglCreateWindowSurface(mDisplay, mConfig, reinterpret_cast<EGLNativeWindowType>(window), nullptr);
    }
    // Makes the context current on window surface s with a viewport of w x h; eglMakeCurrent's result.
    EGLBoolean makeCurrentOn(EGLSurface s, int w, int h) const {
        const EGLBoolean made = eglMakeCurrent(mDisplay, s, s, mContext);
        if (made == EGL_TRUE) glViewport(0, 0, w, h);
        return made;
    }
    // Makes the context's own pixel buffer current again and destroys s; the destroy's result.
    EGLBoolean destroyWindowSurface(EGLSurface s) const {
        eglMakeCurrent(mDisplay, mSurface, mSurface, mContext);
        return eglDestroySurface(mDisplay, s);
    }

    // Draws the bound external texture of unit 0 over the whole viewport: the bottom edge of the viewport
    // samples t = 0, the left edge s = 0; or, given uv, the corners (-1,-1), (1,-1), (-1,1), (1,1) sample
    // its four (s, t) pairs.
    void drawExternal(const float* uv = nullptr) {
        if (!mProgram) mProgram = build();
        float quad[] = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1};
        for (int i = 0; uv != nullptr && i < 4; ++i) {
            quad[4 * i + 2] = uv[2 * i];
            quad[4 * i + 3] = uv[2 * i + 1];
        }
        glUseProgram(mProgram);
        glUniform1i(glGetUniformLocation(mProgram, "tex"), 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, quad);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, quad + 2);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableVertexAttribArray(0);
        glDisableVertexAttribArray(1);
    }

    // Reads w x h pixels of the current read frame buffer, bottom row first.
    static std::vector<uint8_t> read(int w, int h) {
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }

    static GLuint compile(GLenum type, const char* src) {
        GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        EXPECT_TRUE(ok) << src;
        return s;
    }
    // A program of the two shaders, which go with it; attribute 0 is "pos", 1 "uv".
    static GLuint link(GLuint a, GLuint b) {
        GLuint p = glCreateProgram();
        glAttachShader(p, a);
        glAttachShader(p, b);
        glBindAttribLocation(p, 0, "pos");
        glBindAttribLocation(p, 1, "uv");
        glLinkProgram(p);
        glDeleteShader(a);
        glDeleteShader(b);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        EXPECT_TRUE(ok);
        return p;
    }

  private:
    static GLuint build() {
        const char* vs =
            "attribute vec2 pos; attribute vec2 uv; varying highp vec2 v;\n"
            "void main() { v = uv; gl_Position = vec4(pos, 0.0, 1.0); }\n";
        const char* fs =
            "#extension GL_OES_EGL_image_external : require\n"
            "precision highp float; uniform samplerExternalOES tex; varying highp vec2 v;\n"
            "void main() { gl_FragColor = texture2D(tex, v); }\n";
        return link(compile(GL_VERTEX_SHADER, vs), compile(GL_FRAGMENT_SHADER, fs));
    }

    EGLDisplay mDisplay = EGL_NO_DISPLAY;
    EGLConfig mConfig = nullptr;
    EGLContext mContext = EGL_NO_CONTEXT;
    EGLSurface mSurface = EGL_NO_SURFACE;
    GLuint mProgram = 0;
    bool mOk = false;
};

using testsupport::makeNv21;
using testsupport::Quadrants;

const Quadrants kQuadrants = {{{200, 128, 128}, {100, 200, 128}, {76, 90, 220}, {30, 128, 60}}};

// Writes packed RGBA, top row first, as a binary PPM.
inline void writePpm(const std::string& path, const uint8_t* rgba, int w, int h) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;
    fprintf(f, "P6\n%d %d\n255\n", w, h);
    for (int i = 0; i < w * h; ++i) fwrite(rgba + i * 4, 1, 3, f);
    fclose(f);
}

}  // namespace hostgfx
