// The floor the engine is measured against: the same work written directly in EGL/GLES, libyuv and
// libjpeg-turbo, with no engine object in between. One context of its own (a 1x1 pbuffer and a frame
// buffer of the picture's size), made current again by every pass and picture. Thread: the one that made
// it, for everything.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <EGL/egl.h>
#include <GLES3/gl3.h>

namespace bench {

class Floor {
  public:
    /// What the draw does to each pixel: nothing, a per-channel curve (a 256x1 table), or a 512x512
    /// look-up table of 64 levels; the last two with the effects' corner darkening and strength mix.
    enum class Draw { kPlain, kCurve, kTable };

    Floor();
    ~Floor();
    bool ready() const { return mReady; }

    /// One live pass: NV21 (tight, width x height) to RGBA with libyuv, upload, draw, read back and copy
    /// into a frame (top row first), as a window swap hands it on.
    void pass(const std::vector<uint8_t>& nv21, int width, int height, Draw draw);
    /// One picture: decode the JPEG to YUV 4:2:0, convert to RGBA, upload, draw through the table, read
    /// back and encode as a JPEG of quality 98 (4:2:0). The encoded size; 0 on failure.
    size_t picture(const std::vector<uint8_t>& jpeg, Draw draw);

    /// The last frame read back (RGBA, top row first).
    const std::vector<uint8_t>& frame() const { return mFrame; }

  private:
    void makeCurrent();
    void target(int width, int height);
    void drawWith(Draw draw);

    bool mReady = false;
    EGLDisplay mDisplay = EGL_NO_DISPLAY;
    EGLContext mContext = EGL_NO_CONTEXT;
    EGLSurface mSurface = EGL_NO_SURFACE;
    GLuint mPrograms[3] = {0, 0, 0};
    GLuint mInput = 0, mCurve = 0, mTable = 0, mOutput = 0, mFramebuffer = 0, mQuad = 0;
    int mWidth = 0, mHeight = 0;
    std::vector<uint8_t> mRgba, mReadBack, mFrame, mYuv;
    void* mDecoder = nullptr;
    void* mEncoder = nullptr;
};

}  // namespace bench
