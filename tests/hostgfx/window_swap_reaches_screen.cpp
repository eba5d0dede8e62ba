#include <gtest/gtest.h>

#include <android/native_window.h>
#include <vexhost/Screen.h>

#include "GlTestContext.h"

using android::sp;
using namespace hostgfx;

namespace {

// Paints the four quadrants of a w x h surface: red top-left, green top-right, blue bottom-left,
// white bottom-right (GL's y runs upward, so "top" is the upper half of the viewport).
void paintQuadrants(int w, int h) {
    struct {
        int x, y;
        float r, g, b;
    } const kParts[] = {{0, 1, 1, 0, 0}, {1, 1, 0, 1, 0}, {0, 0, 0, 0, 1}, {1, 0, 1, 1, 1}};
    glEnable(GL_SCISSOR_TEST);
    for (const auto& p : kParts) {
        glScissor(p.x * w / 2, p.y * h / 2, w / 2, h / 2);
        glClearColor(p.r, p.g, p.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
}

TEST(WindowSwap, DrawnPixelsReachTheScreenTopRowFirst) {
    constexpr int kW = 80, kH = 50;  // a stride of 128 pixels in the window's buffers
    GlTestContext gl(4, 4);
    ASSERT_TRUE(gl.ok());
    vexhost::Screen screen(kW, kH);
    sp<ANativeWindow> window = screen.surface();
    EGLSurface s = gl.windowSurface(window.get());
    ASSERT_NE(EGL_NO_SURFACE, s);
    EGLint w = 0, h = 0;
    eglQuerySurface(gl.display(), s, EGL_WIDTH, &w);
    eglQuerySurface(gl.display(), s, EGL_HEIGHT, &h);
    EXPECT_EQ(kW, w);
    EXPECT_EQ(kH, h);
    // A swap needs its surface current.
    EXPECT_EQ(EGL_FALSE, eglSwapBuffers(gl.display(), s));
    EXPECT_EQ(EGL_BAD_SURFACE, eglGetError());

    ASSERT_EQ(EGL_TRUE, gl.makeCurrentOn(s, kW, kH));
    paintQuadrants(kW, kH);
    GLint packAlignment = 0;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    EXPECT_EQ(EGL_TRUE, eglPresentationTimeANDROID(gl.display(), s, 777000));
    ASSERT_EQ(EGL_TRUE, eglSwapBuffers(gl.display(), s));
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    EXPECT_EQ(1, packAlignment);  // the caller's pixel-store state survives the read-back

    vexhost::ScreenFrame frame;
    ASSERT_TRUE(screen.nextFrame(5000, &frame));
    ASSERT_EQ(kW, frame.width);
    ASSERT_EQ(kH, frame.height);
    EXPECT_EQ(777000, frame.timestampNs);
    writePpm("/tmp/hostgfx_window_swap.ppm", frame.rgba.data(), kW, kH);
    auto at = [&](int x, int y) { return frame.rgba.data() + (static_cast<size_t>(y) * kW + x) * 4; };
    expectColour(at(0, 0), {255, 0, 0}, 0, "top-left");
    expectColour(at(kW - 1, 0), {0, 255, 0}, 0, "top-right");
    expectColour(at(0, kH - 1), {0, 0, 255}, 0, "bottom-left");
    expectColour(at(kW - 1, kH - 1), {255, 255, 255}, 0, "bottom-right");

    // Swaps never wait for the screen: beyond the frames it keeps, the oldest go. Every frame is either
    // read, in order, or counted as dropped.
    constexpr int kSwaps = vexhost::Screen::kKeptFrames + 3;
    for (int i = 0; i < kSwaps; ++i) {
        glClearColor(i / 255.0f, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_EQ(EGL_TRUE, eglSwapBuffers(gl.display(), s));
    }
    int got = 0;
    int lastRed = -1;
    while (lastRed < kSwaps - 1 && screen.nextFrame(5000, &frame)) {
        EXPECT_GT(frame.rgba[0], lastRed);
        lastRed = frame.rgba[0];
        got++;
    }
    EXPECT_EQ(kSwaps - 1, lastRed);
    // The queue reports a replaced frame on its callback thread, which may come after the last frame
    // was read: wait (bounded) for the count to settle; no further frame may arrive meanwhile.
    for (int i = 0; i < 250 && got + screen.droppedFrames() < kSwaps; ++i) EXPECT_FALSE(screen.nextFrame(20, &frame));
    EXPECT_EQ(kSwaps, got + screen.droppedFrames());
    EXPECT_EQ(EGL_TRUE, gl.destroyWindowSurface(s));
}

TEST(WindowSwap, OneEglSurfacePerWindowAndNotAWindowIsRefused) {
    GlTestContext gl(4, 4);
    ASSERT_TRUE(gl.ok());
    vexhost::Screen screen(8, 8);
    auto win = reinterpret_cast<EGLNativeWindowType>(screen.surface().get());
    EGLSurface first = eglCreateWindowSurface(gl.display(), gl.config(), win, nullptr);
    ASSERT_NE(EGL_NO_SURFACE, first);
    EXPECT_EQ(EGL_NO_SURFACE, eglCreateWindowSurface(gl.display(), gl.config(), win, nullptr));
    EXPECT_EQ(EGL_BAD_ALLOC, eglGetError());
    EXPECT_EQ(EGL_TRUE, eglDestroySurface(gl.display(), first));
    EGLSurface second = eglCreateWindowSurface(gl.display(), gl.config(), win, nullptr);
    EXPECT_NE(EGL_NO_SURFACE, second);
    eglDestroySurface(gl.display(), second);

    int notAWindow[32] = {};
    EXPECT_EQ(EGL_NO_SURFACE, eglCreateWindowSurface(gl.display(), gl.config(),
                                                     reinterpret_cast<EGLNativeWindowType>(notAWindow), nullptr));
    EXPECT_EQ(EGL_BAD_NATIVE_WINDOW, eglGetError());
    EXPECT_EQ(EGL_NO_SURFACE, eglCreateWindowSurface(gl.display(), gl.config(), 0, nullptr));
    EXPECT_EQ(EGL_BAD_NATIVE_WINDOW, eglGetError());
}

}  // namespace
