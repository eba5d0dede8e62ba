// A render target's buffer locked for reading and writing: what the CPU changed reaches GL at the unlock,
// what it only read leaves GL's pixels as they are, and a later write lock always reaches GL, even when
// it writes back exactly the pixels an earlier lock read.
#include <gtest/gtest.h>

#include <cstring>

#include <hardware/gralloc.h>
#include <ui/GraphicBuffer.h>

#include "BufferTarget.h"
#include "GlTestContext.h"

using android::GraphicBuffer;
using android::sp;
using namespace hostgfx;

namespace {

constexpr int kW = 100, kH = 30;  // stride 128
const Rgb kBlue = {0, 0, 255}, kRed = {255, 0, 0}, kGreen = {0, 255, 0};

class RenderTargetLocks : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(mGl.ok());
        ASSERT_NO_FATAL_FAILURE(mTarget.make(mGl.display(), kW, kH));
    }
    // GL fills the whole target with colour.
    static void fill(Rgb c) {
        glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
    }
    uint8_t* lock(uint32_t usage) {
        void* vaddr = nullptr;
        EXPECT_EQ(android::OK, mTarget.buffer->lock(usage, &vaddr));
        return static_cast<uint8_t*>(vaddr);
    }
    static uint8_t* at(uint8_t* p, int x, int y) { return p + (static_cast<size_t>(y) * 128 + x) * 4; }
    static void paint(uint8_t* p, int x, int y, Rgb c) {
        const uint8_t px[4] = {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), 255};
        memcpy(at(p, x, y), px, 4);
    }
    // What GL holds at (x, y), read by GL itself.
    static Rgb glAt(int x, int y) {
        uint8_t px[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return {px[0], px[1], px[2]};
    }
    static void expectGl(int x, int y, Rgb c, const std::string& where) {
        const Rgb got = glAt(x, y);
        const uint8_t px[4] = {uint8_t(got.r), uint8_t(got.g), uint8_t(got.b), 255};
        expectColour(px, c, 0, where);
    }

    GlTestContext mGl{4, 4};
    BufferTarget mTarget;
};

TEST_F(RenderTargetLocks, ChangesReachGlAndReadsLeaveItsPixels) {
    const uint32_t readWrite = GRALLOC_USAGE_SW_READ_OFTEN | GRALLOC_USAGE_SW_WRITE_OFTEN;
    fill(kBlue);
    // Read and written: the changed pixel reaches GL, the rest stays.
    uint8_t* p = lock(readWrite);
    expectColour(at(p, 3, 2), kBlue, 0, "read back");
    paint(p, 3, 2, kGreen);
    ASSERT_EQ(android::OK, mTarget.buffer->unlock());
    expectGl(3, 2, kGreen, "changed pixel");
    expectGl(50, 20, kBlue, "other pixel");

    // Only read, under a lock that may write: GL draws on over its own pixels.
    fill(kRed);
    p = lock(readWrite);
    expectColour(at(p, 3, 2), kRed, 0, "read back red");
    ASSERT_EQ(android::OK, mTarget.buffer->unlock());
    expectGl(3, 2, kRed, "after a read-only use");

    // GL draws again; a write lock that puts back the red an earlier lock read still reaches GL.
    fill(kBlue);
    p = lock(GRALLOC_USAGE_SW_WRITE_OFTEN);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) paint(p, x, y, kRed);
    }
    ASSERT_EQ(android::OK, mTarget.buffer->unlock());
    expectGl(3, 2, kRed, "written back");
    expectGl(kW - 1, kH - 1, kRed, "written back, last pixel");
}

}  // namespace
