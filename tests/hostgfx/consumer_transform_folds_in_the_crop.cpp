// A frame queued with a crop narrower or lower than its buffer: the consumer's transform maps the
// picture's 0..1 onto the crop, a filtering margin inside its edges (half a texel of RGBA, a whole one of
// YUV), and a texture drawn through it shows the crop's columns, not the padding beside them.
#include <gtest/gtest.h>

#include <cstring>

#include <android/native_window.h>
#include <gui/BufferQueue.h>
#include <gui/GLConsumer.h>
#include <gui/Surface.h>
#include <hardware/gralloc.h>
#include <system/graphics.h>
#include <ui/GraphicBuffer.h>

#include "GlTestContext.h"

using android::sp;
using namespace hostgfx;

namespace {

// A queue without a default size, a CPU producer window over it and a consumer latching into a new
// external texture of the current context.
struct CroppedQueue {
    CroppedQueue() {
        glGenTextures(1, &tex);
        android::BufferQueue::createBufferQueue(&producer, &consumer);
        glConsumer = new android::GLConsumer(consumer, tex, GL_TEXTURE_EXTERNAL_OES, true, false);
        window = new android::Surface(producer, false);
        native_window_api_connect(window.get(), NATIVE_WINDOW_API_CPU);
    }
    ~CroppedQueue() {
        window.clear();
        glConsumer->abandon();
        glDeleteTextures(1, &tex);
    }
    // Queues one w x h buffer of the HAL format with the crop; write fills its memory first.
    template <typename Write>
    bool queue(int w, int h, int format, const android_native_rect_t& crop, Write write) {
        if (native_window_set_buffers_dimensions(window.get(), w, h) != 0 ||
            native_window_set_buffers_format(window.get(), format) != 0 ||
            native_window_set_usage(window.get(), GRALLOC_USAGE_SW_WRITE_OFTEN) != 0) {
            return false;
        }
        android_native_rect_t rect = crop;
        if (native_window_set_crop(window.get(), &rect) != 0) return false;
        ANativeWindowBuffer* native = nullptr;
        if (window->dequeueBuffer(window.get(), &native, nullptr) != 0) return false;
        write(*android::GraphicBuffer::from(native));
        return window->queueBuffer(window.get(), native, -1) == 0 && glConsumer->updateTexImage() == android::OK;
    }
    bool queue(int w, int h, int format, const android_native_rect_t& crop) {
        return queue(w, h, format, crop, [](android::GraphicBuffer&) {});
    }

    GLuint tex = 0;
    sp<android::IGraphicBufferProducer> producer;
    sp<android::IGraphicBufferConsumer> consumer;
    sp<android::GLConsumer> glConsumer;
    sp<ANativeWindow> window;
};

void apply(const float m[16], float s, float t, float* out) {
    out[0] = m[0] * s + m[4] * t + m[12];
    out[1] = m[1] * s + m[5] * t + m[13];
}

TEST(ConsumerTransform, TheCropFillsZeroToOneLessAFilteringMargin) {
    GlTestContext gl(4, 4);
    ASSERT_TRUE(gl.ok());
    // Where the picture's bottom-left (0, 0) and top-right (1, 1) land in a 64 x 32 texture whose row 0 is
    // t = 0: a cropped side keeps its margin from the crop's edges; a side the crop spans keeps 0 and 1.
    const struct {
        const char* what;
        int format;
        android_native_rect_t crop;
        float left, bottom, right, top;
    } cases[] = {
        {"no crop", HAL_PIXEL_FORMAT_YCrCb_420_SP, {0, 0, 0, 0}, 0, 1, 1, 0},
        {"crop of the whole buffer", HAL_PIXEL_FORMAT_YCrCb_420_SP, {0, 0, 64, 32}, 0, 1, 1, 0},
        {"padded NV21 rows", HAL_PIXEL_FORMAT_YCrCb_420_SP, {0, 0, 40, 32}, 1 / 64.f, 1, 39 / 64.f, 0},
        {"padded RGBA rows", HAL_PIXEL_FORMAT_RGBA_8888, {0, 0, 40, 32}, 0.5f / 64, 1, 39.5f / 64, 0},
        {"NV21 inner window", HAL_PIXEL_FORMAT_YCrCb_420_SP, {8, 4, 40, 20}, 9 / 64.f, 19 / 32.f, 39 / 64.f, 5 / 32.f},
        {"RGBA inner window", HAL_PIXEL_FORMAT_RGBA_8888, {8, 4, 40, 20}, 8.5f / 64, 19.5f / 32, 39.5f / 64, 4.5f / 32},
        {"a crop past the buffer is cut to it", HAL_PIXEL_FORMAT_YCrCb_420_SP, {0, 0, 100, 32}, 0, 1, 1, 0},
        {"one column is sampled at its centre",
         HAL_PIXEL_FORMAT_YCrCb_420_SP,
         {10, 0, 11, 32},
         10.5f / 64,
         1,
         10.5f / 64,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CroppedQueue q;
        ASSERT_TRUE(q.queue(64, 32, c.format, c.crop));
        float m[16];
        q.glConsumer->getTransformMatrix(m);
        float bottomLeft[2], topRight[2];
        apply(m, 0, 0, bottomLeft);
        apply(m, 1, 1, topRight);
        EXPECT_NEAR(c.left, bottomLeft[0], 1e-6);
        EXPECT_NEAR(c.bottom, bottomLeft[1], 1e-6);
        EXPECT_NEAR(c.right, topRight[0], 1e-6);
        EXPECT_NEAR(c.top, topRight[1], 1e-6);
    }
}

TEST(ConsumerTransform, ADrawThroughItShowsTheCropsColumnsAndNoPadding) {
    // 40 picture columns in 64-wide rows: [0, 20) light grey, [20, 40) dark grey; the padding is never
    // written, and YUV zeros show green.
    constexpr int kW = 64, kH = 16, kCropW = 40;
    GlTestContext gl(kCropW, kH);
    ASSERT_TRUE(gl.ok());
    CroppedQueue q;
    const auto write = [](android::GraphicBuffer& buffer) {
        android_ycbcr planes;
        ASSERT_EQ(0, buffer.lockYCbCr(GRALLOC_USAGE_SW_WRITE_OFTEN, &planes));
        for (int y = 0; y < kH; ++y) {
            uint8_t* row = static_cast<uint8_t*>(planes.y) + y * planes.ystride;
            for (int x = 0; x < kCropW; ++x) row[x] = x < kCropW / 2 ? 200 : 60;
        }
        for (int y = 0; y < kH / 2; ++y) memset(static_cast<uint8_t*>(planes.cr) + y * planes.cstride, 128, kCropW);
        buffer.unlock();
    };
    ASSERT_TRUE(q.queue(kW, kH, HAL_PIXEL_FORMAT_YCrCb_420_SP, {0, 0, kCropW, kH}, write));
    float m[16];
    q.glConsumer->getTransformMatrix(m);
    float uv[8];
    apply(m, 0, 0, uv);
    apply(m, 1, 0, uv + 2);
    apply(m, 0, 1, uv + 4);
    apply(m, 1, 1, uv + 6);
    glActiveTexture(GL_TEXTURE0);
    q.glConsumer->updateTexImage();
    gl.drawExternal(uv);
    const std::vector<uint8_t> px = GlTestContext::read(kCropW, kH);
    for (int x = 0; x < kCropW; ++x) {
        SCOPED_TRACE(x);
        // The margin moves a band's edge by well under a pixel: each column shows its band.
        const uint8_t* p = px.data() + (static_cast<size_t>(kH / 2) * kCropW + x) * 4;
        expectColour(p, x < kCropW / 2 ? Rgb{200, 200, 200} : Rgb{60, 60, 60}, 6, "column");
    }
}

}  // namespace
