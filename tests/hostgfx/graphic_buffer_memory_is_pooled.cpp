#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <hardware/gralloc.h>
#include <ui/GraphicBuffer.h>
#include <vexhost/TestHooks.h>

using android::GraphicBuffer;
using android::sp;

namespace {

constexpr size_t kDefaultCap = size_t(128) << 20;
constexpr int64_t kSecond = 1000000000LL;
constexpr size_t kRgba64x32 = 64 * 32 * 4;  // stride 64: no padding

// The pixels of a buffer, as a lock finds them (the lock is let go at once).
uint8_t* pixelsOf(const sp<GraphicBuffer>& gb) {
    void* p = nullptr;
    EXPECT_EQ(android::OK, gb->lock(GRALLOC_USAGE_SW_WRITE_OFTEN, &p));
    gb->unlock();
    return static_cast<uint8_t*>(p);
}

bool allZero(const sp<GraphicBuffer>& gb) {
    const uint8_t* p = pixelsOf(gb);
    for (size_t i = 0; i < gb->getAllocationSize(); ++i) {
        if (p[i] != 0) return false;
    }
    return true;
}

// Each test starts from an empty pool on a clock that only the test moves.
class GraphicBufferPool : public ::testing::Test {
  protected:
    void SetUp() override {
        vexhost::setGraphicBufferPoolCap(0);
        vexhost::setGraphicBufferPoolCap(kDefaultCap);
        vexhost::setManualClock(true);
    }
    void TearDown() override {
        vexhost::setManualClock(false);
        vexhost::setGraphicBufferPoolCap(kDefaultCap);
    }
};

TEST_F(GraphicBufferPool, MemoryOfAGoneBufferServesOnlyTheNextOfItsFormatAndSizeAndIsZeroAgain) {
    sp<GraphicBuffer> first = new GraphicBuffer(64, 32, HAL_PIXEL_FORMAT_RGBA_8888, 0x133);
    uint8_t* const pooled = pixelsOf(first);
    memset(pooled, 0xAB, first->getAllocationSize());
    first = nullptr;
    EXPECT_EQ(kRgba64x32, vexhost::graphicBufferPoolBytes());

    struct Other {
        const char* name;
        int w, h, format;
        uint64_t usage;
    } const kOthers[] = {
        {"another format of the same bytes", 64, 32, HAL_PIXEL_FORMAT_RGBX_8888, 0x133},
        {"another height", 64, 33, HAL_PIXEL_FORMAT_RGBA_8888, 0x133},
        {"another width of the same stride", 60, 32, HAL_PIXEL_FORMAT_RGBA_8888, 0x133},
        {"a YUV format", 128, 64, HAL_PIXEL_FORMAT_YCrCb_420_SP, 0x133},
        {"the implementation's format as NV21", 64, 32, HAL_PIXEL_FORMAT_IMPLEMENTATION_DEFINED,
         GRALLOC_USAGE_HW_CAMERA_WRITE},
    };
    std::vector<sp<GraphicBuffer>> others;
    for (const Other& o : kOthers) {
        others.push_back(new GraphicBuffer(o.w, o.h, o.format, o.usage));
        EXPECT_NE(pooled, pixelsOf(others.back())) << o.name;
        EXPECT_EQ(kRgba64x32, vexhost::graphicBufferPoolBytes()) << o.name;
    }

    sp<GraphicBuffer> again = new GraphicBuffer(64, 32, HAL_PIXEL_FORMAT_RGBA_8888, GRALLOC_USAGE_HW_RENDER);
    EXPECT_EQ(pooled, pixelsOf(again));
    EXPECT_TRUE(allZero(again));
    EXPECT_EQ(0u, vexhost::graphicBufferPoolBytes());
    // While it lives, its memory is its own: the next buffer of the key gets memory of its own.
    sp<GraphicBuffer> beside = new GraphicBuffer(64, 32, HAL_PIXEL_FORMAT_RGBA_8888, 0x133);
    EXPECT_NE(pooled, pixelsOf(beside));
    memset(pixelsOf(beside), 0x11, beside->getAllocationSize());
    EXPECT_TRUE(allZero(again));
}

TEST_F(GraphicBufferPool, PastTheCapTheOldestGoAndIdleMemoryGoesWithoutACall) {
    vexhost::setGraphicBufferPoolCap(2 * kRgba64x32);
    std::vector<sp<GraphicBuffer>> buffers;
    std::vector<uint8_t*> pixels;
    for (int i = 0; i < 3; ++i) {
        buffers.push_back(new GraphicBuffer(64, 32, HAL_PIXEL_FORMAT_RGBA_8888, 0x133));
        pixels.push_back(pixelsOf(buffers.back()));
    }
    buffers.clear();  // the first goes first
    EXPECT_EQ(2 * kRgba64x32, vexhost::graphicBufferPoolBytes());
    sp<GraphicBuffer> newest = new GraphicBuffer(64, 32, HAL_PIXEL_FORMAT_RGBA_8888, 0x133);
    EXPECT_EQ(pixels[2], pixelsOf(newest));
    newest = nullptr;

    // A buffer larger than the cap is not kept at all.
    sp<GraphicBuffer> large = new GraphicBuffer(64, 128, HAL_PIXEL_FORMAT_RGBA_8888, 0x133);
    large = nullptr;
    EXPECT_EQ(2 * kRgba64x32, vexhost::graphicBufferPoolBytes());

    // A second after their last use, kept blocks go back to the system on the pool's own thread.
    vexhost::advanceClock(kSecond);
    EXPECT_TRUE(vexhost::waitForGraphicBufferPoolBytes(0, 10000));

    // A buffer that has been idle for a second when it goes is not kept.
    sp<GraphicBuffer> idle = new GraphicBuffer(64, 32, HAL_PIXEL_FORMAT_RGBA_8888, 0x133);
    vexhost::advanceClock(kSecond);
    idle = nullptr;
    EXPECT_EQ(0u, vexhost::graphicBufferPoolBytes());
    // One used just now is kept, until a second after that use.
    sp<GraphicBuffer> used = new GraphicBuffer(64, 32, HAL_PIXEL_FORMAT_RGBA_8888, 0x133);
    vexhost::advanceClock(kSecond / 2);
    pixelsOf(used);
    vexhost::advanceClock(kSecond / 2);
    used = nullptr;
    EXPECT_EQ(kRgba64x32, vexhost::graphicBufferPoolBytes());
    vexhost::advanceClock(kSecond);
    EXPECT_TRUE(vexhost::waitForGraphicBufferPoolBytes(0, 10000));
}

// Large new buffers have their pages faulted in on the pool's thread while they are in use: what a buffer
// writes meanwhile stays as written, and a buffer may go while its pages are still being faulted in.
TEST_F(GraphicBufferPool, LargeBuffersKeepWhatTheyWriteWhileTheirPagesAreFaultedIn) {
    vexhost::setGraphicBufferPoolCap(0);  // every buffer new
    for (int round = 0; round < 4; ++round) {
        std::vector<sp<GraphicBuffer>> buffers;
        for (int i = 0; i < 3; ++i) {
            buffers.push_back(new GraphicBuffer(2048, 1024 + round, HAL_PIXEL_FORMAT_RGBA_8888, 0x133));  // 8 MB
            void* p = nullptr;
            ASSERT_EQ(android::OK, buffers.back()->lock(GRALLOC_USAGE_SW_WRITE_OFTEN, &p));
            memset(p, 0x5A + i, buffers.back()->getAllocationSize());
            buffers.back()->unlock();
        }
        sp<GraphicBuffer> gone = new GraphicBuffer(2048, 2048, HAL_PIXEL_FORMAT_RGBA_8888, 0x133);
        gone = nullptr;  // at once, its pages most likely not yet in
        for (int i = 0; i < 3; ++i) {
            const uint8_t* p = pixelsOf(buffers[i]);
            size_t wrong = 0;
            for (size_t b = 0; b < buffers[i]->getAllocationSize(); b += 509) wrong += p[b] != 0x5A + i;
            EXPECT_EQ(0u, wrong) << "round " << round << ", buffer " << i;
        }
    }
}

}  // namespace
