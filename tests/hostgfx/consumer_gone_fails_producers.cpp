/*
 * Checks what the producer side of a buffer queue reports once its consumer has gone. One test
 * closes a vexhost::Screen under a live EGL window surface; the next abandons a bare GLConsumer
 * and expects NO_INIT through the window, the producer and the consumer itself. The last leaves
 * the consumer in place and checks that a queue accepts one connected producer API at a time. In
 * the first two, calls that succeed before the shutdown show that the later failures come from it.
 */
#include <gtest/gtest.h>

#include <android/native_window.h>
#include <gui/BufferQueue.h>
#include <gui/GLConsumer.h>
#include <gui/Surface.h>
#include <vexhost/Screen.h>

#include "GlTestContext.h"

using android::sp;
using namespace hostgfx;

namespace {

TEST(ConsumerGone, WindowQueriesGiveNoInitAndSwapFailsWithBadAlloc) {
    GlTestContext gl(4, 4);
    ASSERT_TRUE(gl.ok());
    vexhost::Screen screen(48, 32);
    sp<ANativeWindow> window = screen.surface();
    ASSERT_NE(nullptr, window.get());
    EGLSurface s = gl.windowSurface(window.get());
    ASSERT_NE(EGL_NO_SURFACE, s);
    ASSERT_EQ(EGL_TRUE, eglMakeCurrent(gl.display(), s, s, gl.context()));
    glClear(GL_COLOR_BUFFER_BIT);
    // A swap and a received frame before close() prove that the path worked while the consumer was
    // there.
    EXPECT_EQ(EGL_TRUE, eglSwapBuffers(gl.display(), s));
    EXPECT_TRUE(screen.nextFrame(5000, nullptr));

    screen.close();
    EXPECT_EQ(android::NO_INIT, ANativeWindow_getWidth(window.get()));
    EXPECT_EQ(android::NO_INIT, ANativeWindow_getHeight(window.get()));
    EXPECT_EQ(android::NO_INIT, native_window_set_buffers_dimensions(window.get(), 8, 8));
    ANativeWindowBuffer* buffer = nullptr;
    EXPECT_EQ(android::NO_INIT, window->dequeueBuffer(window.get(), &buffer, nullptr));
    EXPECT_EQ(EGL_FALSE, eglSwapBuffers(gl.display(), s));
    EXPECT_EQ(EGL_BAD_ALLOC, eglGetError());
    // eglGetError resets the error as it returns it, so this second read shows that the failed
    // swap left nothing more behind.
    EXPECT_EQ(EGL_SUCCESS, eglGetError());
    EXPECT_FALSE(screen.nextFrame(0, nullptr));
    // A new surface on the dead window is refused the same way.
    EXPECT_EQ(EGL_NO_SURFACE, eglCreateWindowSurface(gl.display(), gl.config(),
                                                     reinterpret_cast<EGLNativeWindowType>(window.get()), nullptr));
    EXPECT_EQ(EGL_BAD_ALLOC, eglGetError());
    EXPECT_EQ(EGL_TRUE, gl.destroyWindowSurface(s));
}

TEST(ConsumerGone, ReleasingTheGlConsumerAbandonsItsQueue) {
    sp<android::IGraphicBufferProducer> producer;
    sp<android::IGraphicBufferConsumer> consumer;
    android::BufferQueue::createBufferQueue(&producer, &consumer);
    sp<android::GLConsumer> c = new android::GLConsumer(consumer, 0, GL_TEXTURE_EXTERNAL_OES, true, false);
    // Drops the test's own reference, leaving c to stand for the consumer side.
    consumer = nullptr;
    c->setDefaultBufferSize(16, 16);
    sp<ANativeWindow> window = new android::Surface(producer, false);
    EXPECT_EQ(16, ANativeWindow_getWidth(window.get()));
    int width = 0;
    EXPECT_EQ(android::OK, producer->query(NATIVE_WINDOW_WIDTH, &width));
    c->abandon();
    EXPECT_TRUE(c->isAbandoned());
    EXPECT_EQ(android::NO_INIT, producer->query(NATIVE_WINDOW_WIDTH, &width));
    EXPECT_EQ(android::NO_INIT, ANativeWindow_getWidth(window.get()));
    EXPECT_EQ(android::NO_INIT, c->updateTexImage());
}

TEST(ConsumerGone, OnlyOneProducerApiAtATime) {
    sp<android::IGraphicBufferProducer> producer;
    sp<android::IGraphicBufferConsumer> consumer;
    android::BufferQueue::createBufferQueue(&producer, &consumer);
    sp<ANativeWindow> a = new android::Surface(producer, false);
    sp<ANativeWindow> b = new android::Surface(producer, false);
    EXPECT_EQ(android::BAD_VALUE, native_window_api_disconnect(a.get(), NATIVE_WINDOW_API_CAMERA));
    EXPECT_EQ(0, native_window_api_connect(a.get(), NATIVE_WINDOW_API_CPU));
    // Both windows wrap the same producer, so the connection made through a also blocks b: it
    // belongs to the queue, not to the Surface.
    EXPECT_EQ(android::BAD_VALUE, native_window_api_connect(b.get(), NATIVE_WINDOW_API_EGL));
    EXPECT_EQ(0, native_window_api_disconnect(a.get(), NATIVE_WINDOW_API_CPU));
    EXPECT_EQ(0, native_window_api_connect(b.get(), NATIVE_WINDOW_API_EGL));
}

}  // namespace
