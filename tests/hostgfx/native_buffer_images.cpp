/*
 * Checks GraphicBuffers as seen from both sides: CPU code locking their memory, and GL reaching
 * the same pixels through EGL images. Pixels travel both ways: CPU-written NV21 is sampled through
 * an external texture, and a GL-rendered RGBA buffer is read back under a lock. Further tests
 * cover buffers never written, image requests that must fail, and the strides, sizes and plane
 * positions of several formats. Image creation needs a current context, which GlTestContext
 * supplies and which must outlive the GL work of its test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <hardware/gralloc.h>
#include <ui/GraphicBuffer.h>

#include "BufferTarget.h"
#include "GlTestContext.h"

using android::GraphicBuffer;
using android::sp;
using namespace hostgfx;

namespace {

// Asks EGL to keep the buffer's existing pixels when the image is made; without it their contents
// may become undefined.
const EGLint kPreserved[] = {EGL_IMAGE_PRESERVED_KHR, EGL_TRUE, EGL_NONE};

// Writes a packed NV21 picture into a locked NV21 buffer at its stride.
void writeNv21(GraphicBuffer& gb, const std::vector<uint8_t>& nv21) {
    // Copies row by row because the strides can exceed the picture's width. At 72 wide with a
    // stride of 128, row 1 starts at byte 72 of the packed source but at byte 128 of the buffer.
    // The expectations before the loops pin the layout they write to.
    android_ycbcr p;
    ASSERT_EQ(android::OK, gb.lockYCbCr(GRALLOC_USAGE_SW_WRITE_OFTEN, &p));
    const int w = static_cast<int>(gb.getWidth()), h = static_cast<int>(gb.getHeight());
    EXPECT_EQ(gb.getStride(), p.ystride);
    EXPECT_EQ(gb.getStride(), p.cstride);
    EXPECT_EQ(2u, p.chroma_step);
    // NV21 interleaves chroma with Cr first, so Cb sits one byte after it, and copying from p.cr
    // moves both together.
    EXPECT_EQ(static_cast<uint8_t*>(p.cr) + 1, static_cast<uint8_t*>(p.cb));
    EXPECT_EQ(static_cast<uint8_t*>(p.y) + p.ystride * h, static_cast<uint8_t*>(p.cr));
    for (int y = 0; y < h; ++y) memcpy(static_cast<uint8_t*>(p.y) + y * p.ystride, nv21.data() + y * w, w);
    // Chroma is halved rounding up, so an odd edge keeps its sample: a width of 65 has 33 pairs,
    // or 66 bytes a row. For a width of 72 it is 36 pairs, or 72 bytes.
    const int cw = (w + 1) / 2;
    for (int y = 0; y < (h + 1) / 2; ++y)
        memcpy(static_cast<uint8_t*>(p.cr) + y * p.cstride, nv21.data() + w * h + y * cw * 2, cw * 2);
    ASSERT_EQ(android::OK, gb.unlock());
}

TEST(NativeBufferImages, CpuWrittenNv21IsSampledAsFullRangeColoursAndUpdatesAfterUnlock) {
    constexpr int kW = 72, kH = 40;  // stride 128
    GlTestContext gl(kW, kH);
    ASSERT_TRUE(gl.ok());
    sp<GraphicBuffer> gb = new GraphicBuffer(kW, kH, HAL_PIXEL_FORMAT_YCrCb_420_SP, 0x133);
    ASSERT_EQ(android::OK, gb->initCheck());
    // 72 is not a multiple of 64, so rows are padded to 128. A stride that differs from the width
    // makes any mix-up of the two show as a skewed picture.
    EXPECT_EQ(128u, gb->getStride());
    writeNv21(*gb, makeNv21(kW, kH, kQuadrants));

    EGLImageKHR image = eglCreateImageKHR(gl.display(), EGL_NO_CONTEXT, EGL_NATIVE_BUFFER_ANDROID,
                                          static_cast<EGLClientBuffer>(gb->getNativeBuffer()), kPreserved);
    ASSERT_NE(EGL_NO_IMAGE_KHR, image);
    EXPECT_EQ(EGL_SUCCESS, eglGetError());
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_EXTERNAL_OES, tex);
    glEGLImageTargetTexture2DOES(GL_TEXTURE_EXTERNAL_OES, static_cast<GLeglImageOES>(image));
    ASSERT_EQ(GL_NO_ERROR, glGetError());
    gl.drawExternal();
    std::vector<uint8_t> px = GlTestContext::read(kW, kH);
    // Captures px by reference, so the same lambda reads the new pixels after px is assigned again
    // further down.
    auto at = [&](int x, int y) { return px.data() + (static_cast<size_t>(y) * kW + x) * 4; };
    for (int k = 0; k < 4; ++k) {
        // The low bit of k picks left or right, and k < 2 picks the upper rows in memory. k = 0
        // samples (5, 4) and k = 3 samples (66, 35), inside the quadrants and clear of the edges,
        // where filtering blends colours.
        const int x = (k % 2) ? kW - 6 : 5, y = (k < 2) ? 4 : kH - 5;  // frame-buffer row 0 = picture row 0
        expectColour(at(x, y), yuvToRgb(kQuadrants.yuv[k][0], kQuadrants.yuv[k][1], kQuadrants.yuv[k][2]), 3,
                     "quadrant " + std::to_string(k));
    }

    // A CPU write after the image was made shows through the same texture.
    Quadrants flat = {{{150, 60, 200}, {150, 60, 200}, {150, 60, 200}, {150, 60, 200}}};
    // Neither the image nor the texture binding is made again, so the new colour can reach the
    // draw only through the existing image.
    writeNv21(*gb, makeNv21(kW, kH, flat));
    gl.drawExternal();
    px = GlTestContext::read(kW, kH);
    expectColour(at(kW / 2, kH / 2), yuvToRgb(150, 60, 200), 3, "after rewrite");

    EXPECT_EQ(EGL_TRUE, eglDestroyImageKHR(gl.display(), image));
    glDeleteTextures(1, &tex);
}

// Makes and frees textures of w x h filled with white, so that a new texture of that size may get their
// memory back.
void freeWhiteTextures(int w, int h) {
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    for (int i = 0; i < 4; ++i) {
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        // Null data leaves the texture's contents undefined; the clear through the framebuffer is
        // what makes them white.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Waits until the clear has really run, so that the white is in the texture's memory
        // before the texture is deleted.
        glFinish();
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glDeleteTextures(1, &tex);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
}

// The image of a buffer nobody has written shows what its zero bytes mean, every pixel of it, also where
// freed textures of its size held other pixels: RGBA zeros are clear black, NV21 zeros the colour of
// Y = U = V = 0.
TEST(NativeBufferImages, UntouchedBuffersShowTheirZerosWhereFreedTexturesHeldWhite) {
    constexpr int kW = 120, kH = 60;  // small: its memory comes back from the heap
    GlTestContext gl(kW, kH);
    ASSERT_TRUE(gl.ok());
    struct Case {
        const char* name;
        int format;
        Rgb colour;
        // Kept apart from the colour because the formats differ here: RGBA zeros carry alpha 0,
        // while NV21 has no alpha and samples as opaque.
        int alpha;
    };
    const Case cases[] = {
        {"RGBA", HAL_PIXEL_FORMAT_RGBA_8888, {0, 0, 0}, 0},
        {"NV21", HAL_PIXEL_FORMAT_YCrCb_420_SP, yuvToRgb(0, 0, 0), 255},
    };
    for (const Case& c : cases) {
        // Repeated for each case, so that both formats meet freshly freed white memory.
        freeWhiteTextures(kW, kH);
        sp<GraphicBuffer> gb = new GraphicBuffer(kW, kH, c.format, 0x133);
        ASSERT_EQ(android::OK, gb->initCheck());
        EGLImageKHR image = eglCreateImageKHR(gl.display(), EGL_NO_CONTEXT, EGL_NATIVE_BUFFER_ANDROID,
                                              static_cast<EGLClientBuffer>(gb->getNativeBuffer()), kPreserved);
        ASSERT_NE(EGL_NO_IMAGE_KHR, image);
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_EXTERNAL_OES, tex);
        glEGLImageTargetTexture2DOES(GL_TEXTURE_EXTERNAL_OES, static_cast<GLeglImageOES>(image));
        // The target starts white too, so pixels the draw fails to cover count as wrong instead of
        // passing as black.
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        gl.drawExternal();
        const std::vector<uint8_t> px = GlTestContext::read(kW, kH);
        // Counts mismatches over all 7200 pixels and reports them once, instead of failing
        // thousands of times. Colours may be off by 1 for rounding; alpha must match exactly.
        int wrong = 0;
        for (size_t i = 0; i < px.size(); i += 4) {
            const bool same = std::abs(px[i] - c.colour.r) <= 1 && std::abs(px[i + 1] - c.colour.g) <= 1 &&
                              std::abs(px[i + 2] - c.colour.b) <= 1 && px[i + 3] == c.alpha;
            if (!same) ++wrong;
        }
        EXPECT_EQ(0, wrong) << c.name << ": first pixel " << int(px[0]) << " " << int(px[1]) << " " << int(px[2]) << " "
                            << int(px[3]);
        EXPECT_EQ(EGL_TRUE, eglDestroyImageKHR(gl.display(), image));
        glDeleteTextures(1, &tex);
    }
}

TEST(NativeBufferImages, RenderBufferPixelsComeBackThroughALockWithCallerStateKept) {
    constexpr int kW = 100, kH = 30;  // stride 128
    GlTestContext gl(4, 4);
    ASSERT_TRUE(gl.ok());
    BufferTarget target;
    // make must leave target.fbo bound: the clears below go to whatever framebuffer is bound, and
    // the binding is checked again after the lock. ASSERT_NO_FATAL_FAILURE stops this test if an
    // ASSERT inside make fails.
    ASSERT_NO_FATAL_FAILURE(target.make(gl.display(), kW, kH));
    sp<GraphicBuffer>& gb = target.buffer;
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // The box covers columns 0 to 9 and rows 0 to 4, so row 4, column 9 is the last red pixel and
    // row 5 is blue again.
    glScissor(0, 0, 10, 5);  // the first rows of memory: frame-buffer y = 0
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    // Sets a texture binding and a pack alignment that differ from GL's defaults (0 and 4), so a
    // lock that used GL for its readback and merely reset the state would be noticed.
    GLuint boundTex = 0;
    glGenTextures(1, &boundTex);
    glBindTexture(GL_TEXTURE_2D, boundTex);
    glPixelStorei(GL_PACK_ALIGNMENT, 2);
    void* vaddr = nullptr;
    ASSERT_EQ(android::OK, gb->lock(GRALLOC_USAGE_SW_READ_OFTEN, &vaddr));
    const uint8_t* p = static_cast<const uint8_t*>(vaddr);
    // Bytes per row follow the stride, not the width: 128 * 4 = 512. Row 4, column 9 is therefore
    // at 4 * 512 + 36 = 2084.
    const size_t pitch = gb->getStride() * 4;
    expectColour(p, {255, 0, 0}, 0, "row 0, column 0");
    expectColour(p + 4 * pitch + 9 * 4, {255, 0, 0}, 0, "row 4, column 9");
    expectColour(p + 5 * pitch, {0, 0, 255}, 0, "row 5");
    expectColour(p + (kH - 1) * pitch + (kW - 1) * 4, {0, 0, 255}, 0, "last pixel");
    // Byte 400 is the first one after the 100 pixels of row 0.
    EXPECT_EQ(0, p[kW * 4]);  // the padding is not written
    // Locks do not nest: a second lock is refused while the first is held, and below, a second
    // unlock is refused once it has been released.
    EXPECT_EQ(android::INVALID_OPERATION, gb->lock(GRALLOC_USAGE_SW_READ_OFTEN, &vaddr));
    ASSERT_EQ(android::OK, gb->unlock());
    EXPECT_EQ(android::INVALID_OPERATION, gb->unlock());

    GLint v = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &v);
    EXPECT_EQ(static_cast<GLint>(target.fbo), v);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &v);
    EXPECT_EQ(static_cast<GLint>(target.fbo), v);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &v);
    EXPECT_EQ(static_cast<GLint>(boundTex), v);
    glGetIntegerv(GL_PACK_ALIGNMENT, &v);
    EXPECT_EQ(2, v);

    glDeleteTextures(1, &boundTex);
    EXPECT_EQ(EGL_TRUE, target.destroy());
}

TEST(NativeBufferImages, BadRequestsAreRefused) {
    GlTestContext gl(4, 4);
    ASSERT_TRUE(gl.ok());
    sp<GraphicBuffer> gb = new GraphicBuffer(16, 16, HAL_PIXEL_FORMAT_RGBA_8888, 0x133);
    // A raw pointer into gb's object, so gb has to stay alive for as long as client is used.
    auto client = static_cast<EGLClientBuffer>(gb->getNativeBuffer());
    EXPECT_EQ(EGL_NO_IMAGE_KHR,
              eglCreateImageKHR(EGL_NO_DISPLAY, EGL_NO_CONTEXT, EGL_NATIVE_BUFFER_ANDROID, client, kPreserved));
    EXPECT_EQ(EGL_BAD_DISPLAY, eglGetError());
    // Zeroed memory has no valid native buffer header, so the request must be refused for what the
    // pointer leads to, although the pointer is not null.
    int notABuffer[32] = {};
    EXPECT_EQ(EGL_NO_IMAGE_KHR, eglCreateImageKHR(gl.display(), EGL_NO_CONTEXT, EGL_NATIVE_BUFFER_ANDROID,
                                                  static_cast<EGLClientBuffer>(notABuffer), kPreserved));
    EXPECT_EQ(EGL_BAD_PARAMETER, eglGetError());
    // Display, buffer and attributes are now all good, which leaves the lack of a current context
    // as the reason for the refusal. This step comes last because it takes the context away from
    // the rest of the test.
    eglMakeCurrent(gl.display(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    EXPECT_EQ(EGL_NO_IMAGE_KHR,
              eglCreateImageKHR(gl.display(), EGL_NO_CONTEXT, EGL_NATIVE_BUFFER_ANDROID, client, kPreserved));
    EXPECT_EQ(EGL_BAD_CONTEXT, eglGetError());
}

TEST(GraphicBuffers, LayoutsStridesAndRefusals) {
    // The expected bytes are stride times height plus the chroma, whose rows round up. For 65 x 3
    // NV21 the stride is 128 and there are 2 chroma rows: 384 + 256 = 640. YV12 has two separate
    // planes at half the stride: for 40 x 6 that is 384 + 2 * 96 = 576.
    struct Case {
        int w, h, format;
        uint32_t stride;
        size_t bytes;
    } const kCases[] = {
        {1080, 4, HAL_PIXEL_FORMAT_RGBA_8888, 1088, 1088 * 4 * 4},
        {64, 4, HAL_PIXEL_FORMAT_RGBA_8888, 64, 64 * 4 * 4},
        {65, 3, HAL_PIXEL_FORMAT_YCrCb_420_SP, 128, 128 * 3 + 128 * 2},
        {63, 5, HAL_PIXEL_FORMAT_VENDOR_NV12, 64, 64 * 5 + 64 * 3},
        {40, 6, HAL_PIXEL_FORMAT_VENDOR_NV21, 64, 64 * 6 + 64 * 3},
        {40, 6, HAL_PIXEL_FORMAT_YV12, 64, 64 * 6 + 2 * 32 * 3},
    };
    for (const Case& c : kCases) {
        sp<GraphicBuffer> gb = new GraphicBuffer(c.w, c.h, c.format, 0x133);
        ASSERT_EQ(android::OK, gb->initCheck()) << c.w << "x" << c.h << " format " << c.format;
        EXPECT_EQ(c.stride, gb->getStride()) << c.format;
        EXPECT_EQ(c.bytes, gb->getAllocationSize()) << c.format;
        EXPECT_EQ(static_cast<uint32_t>(c.w), gb->getWidth());
        EXPECT_EQ(c.format, gb->getPixelFormat());
        // from() must lead back to the very same GraphicBuffer, not to a new wrapper around its
        // memory.
        EXPECT_EQ(gb.get(), GraphicBuffer::from(gb->getNativeBuffer()).get());
    }
    sp<GraphicBuffer> yv12 = new GraphicBuffer(40, 6, HAL_PIXEL_FORMAT_YV12, 0x33);
    android_ycbcr p;
    ASSERT_EQ(android::OK, yv12->lockYCbCr(GRALLOC_USAGE_SW_READ_OFTEN, &p));
    EXPECT_EQ(32u, p.cstride);
    EXPECT_EQ(1u, p.chroma_step);
    // YV12 stores Y, then Cr, then Cb: with a stride of 64 and 6 rows, Cr starts at byte 384 and
    // Cb 96 bytes later, at 480.
    EXPECT_EQ(static_cast<uint8_t*>(p.y) + 64 * 6, static_cast<uint8_t*>(p.cr));
    EXPECT_EQ(static_cast<uint8_t*>(p.cr) + 32 * 3, static_cast<uint8_t*>(p.cb));
    yv12->unlock();
    sp<GraphicBuffer> rgba = new GraphicBuffer(8, 8, HAL_PIXEL_FORMAT_RGBA_8888, 0x33);
    // RGBA has no chroma planes to describe, so the planar lock refuses it.
    EXPECT_EQ(android::BAD_VALUE, rgba->lockYCbCr(GRALLOC_USAGE_SW_READ_OFTEN, &p));
    // A constructor cannot return an error, so a failed allocation is reported by initCheck; the
    // object itself still exists.
    sp<GraphicBuffer> unknown = new GraphicBuffer(8, 8, 0x7777, 0);
    EXPECT_EQ(android::BAD_VALUE, unknown->initCheck());
    sp<GraphicBuffer> noWidth = new GraphicBuffer(0, 8, HAL_PIXEL_FORMAT_RGBA_8888, 0);
    EXPECT_EQ(android::BAD_VALUE, noWidth->initCheck());
    void* v = nullptr;
    sp<GraphicBuffer> empty = new GraphicBuffer(0, 0, HAL_PIXEL_FORMAT_RGBA_8888, 0);
    // Locking a buffer that has no memory is an error of its own, even when the caller skipped
    // initCheck.
    EXPECT_EQ(android::BAD_VALUE, empty->lock(GRALLOC_USAGE_SW_READ_OFTEN, &v));
}

}  // namespace
