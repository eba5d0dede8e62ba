#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <cutils/properties.h>
#include <hardware/gralloc.h>
#include <system/graphics.h>
#include <ui/GraphicBuffer.h>
#include <vexhost/TestHooks.h>

#include "GlTestContext.h"
#include "PxImage.h"
#include "platform/buffer/GraphicBufferWrapper.h"
#include "platform/device/Platform.h"

using android::GraphicBuffer;
using android::sp;

namespace {

// This process runs as a vendor-2 device; other vendors run in child processes.
const bool kBoardSet = [] { return property_set("ro.board.platform", "sm8150") == 0; }();

struct Owned {
    explicit Owned(PxImage* p) : image(p) {}
    ~Owned() { PxImage_destroy(image); }
    PxImage* image;
};

// A w x h record of fourcc whose bytes count up from seed.
PxImage* patterned(int w, int h, uint32_t fourcc, int seed) {
    PxImage* p = PxImage_createNew(w, h, fourcc);
    for (int i = 0; i < p->size; ++i) p->data[i] = static_cast<uint8_t>(seed + i * 7);
    return p;
}

struct AllocationCase {
    const char* board;
    uint32_t fourcc;
    GraphicBufferWrapper::GRAPHIC_BUFFER_TYPE type;
    int result;
    int halFormat;
    uint64_t usage;
};

const AllocationCase kAllocations[] = {
    {"exynos990", kPxFourccRGBA, GraphicBufferWrapper::GRAPHIC_BUFFER_TYPE_TEXTURE, 0, 1, 0x133},
    {"exynos990", kPxFourccNV21, GraphicBufferWrapper::GRAPHIC_BUFFER_TYPE_TEXTURE, -6, 0, 0},
    {"exynos990", kPxFourccRGBA, GraphicBufferWrapper::GRAPHIC_BUFFER_TYPE_RENDER, 0, 1, 0x333},
    {"taliom01", kPxFourccNV21, GraphicBufferWrapper::GRAPHIC_BUFFER_TYPE_TEXTURE, 0, HAL_PIXEL_FORMAT_VENDOR_NV21,
     0x133},
    {"taliom01", kPxFourccNV12, GraphicBufferWrapper::GRAPHIC_BUFFER_TYPE_TEXTURE, 0, 261, 0x133},
    {"taliom01", kPxFourccYV12, GraphicBufferWrapper::GRAPHIC_BUFFER_TYPE_TEXTURE, -6, 0, 0},
    {"sm8150", kPxFourccNV21, GraphicBufferWrapper::GRAPHIC_BUFFER_TYPE_TEXTURE, 0, 17, 0x20133},
    {"sm8150", kPxFourccRGBA, GraphicBufferWrapper::GRAPHIC_BUFFER_TYPE_RENDER, 0, 1, 0x20333},
    {"sm8150", kPxFourccNV12, GraphicBufferWrapper::GRAPHIC_BUFFER_TYPE_TEXTURE, -6, 0, 0},
    {"sm8150", kPxFourccBGRA, GraphicBufferWrapper::GRAPHIC_BUFFER_TYPE_TEXTURE, -6, 0, 0},
    {"mt6771", kPxFourccNV21, GraphicBufferWrapper::GRAPHIC_BUFFER_TYPE_RENDER, 0, 17, 0x333},
    {"mt6771", kPxFourccRGB8, GraphicBufferWrapper::GRAPHIC_BUFFER_TYPE_TEXTURE, -6, 0, 0},
};

// Exit code 0 when the allocation matches the case, else the first thing that differed (1-4).
[[noreturn]] void reportAllocation(const AllocationCase& c) {
    property_set("ro.board.platform", c.board);
    vexhost::LogCapture log;
    sp<GraphicBufferWrapper> w = new GraphicBufferWrapper(c.type, 64, 32, static_cast<int>(c.fourcc));
    if (w->initialize() != c.result) std::exit(1);
    if (c.result != 0) {
        const std::string text = std::string("Unsupported format for the EglImage: ") +
                                 std::string(reinterpret_cast<const char*>(&c.fourcc), 4);
        std::exit(log.contains(text) && w->getClientBuffer() == nullptr ? 0 : 2);
    }
    auto* nb = static_cast<ANativeWindowBuffer*>(w->getClientBuffer());
    if (!nb || nb->format != c.halFormat) std::exit(3);
    std::exit(nb->usage == c.usage ? 0 : 4);
}

TEST(GraphicBufferWrapperVendors, FormatAndUsageTablesByVendor) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const AllocationCase& c : kAllocations) {
        EXPECT_EXIT(reportAllocation(c), ::testing::ExitedWithCode(0), "")
            << c.board << " " << std::string(reinterpret_cast<const char*>(&c.fourcc), 4) << " type " << c.type;
    }
}

TEST(GraphicBufferWrapperCopies, RgbaRowsLandAtTheStrideAndReadsComeBackPacked) {
    sp<GraphicBufferWrapper> w = new GraphicBufferWrapper(GraphicBufferWrapper::GRAPHIC_BUFFER_TYPE_TEXTURE, 1080, 3,
                                                          static_cast<int>(kPxFourccRGBA));
    EXPECT_EQ(-7, w->getStride());
    EXPECT_EQ(nullptr, w->getImageData());
    ASSERT_EQ(0, w->initialize());
    ASSERT_EQ(1088, w->getStride());
    Owned image(patterned(1080, 3, kPxFourccRGBA, 1));
    ASSERT_EQ(0, w->setImageData(*image.image));

    sp<GraphicBuffer> gb = GraphicBuffer::from(static_cast<ANativeWindowBuffer*>(w->getClientBuffer()));
    void* raw = nullptr;
    ASSERT_EQ(android::OK, gb->lock(GRALLOC_USAGE_SW_READ_OFTEN, &raw));
    const uint8_t* mem = static_cast<const uint8_t*>(raw);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(0, memcmp(mem + y * 1088 * 4, image.image->data + y * 1080 * 4, 1080 * 4)) << "row " << y;
        for (int b = 1080 * 4; b < 1088 * 4; ++b) ASSERT_EQ(0, mem[y * 1088 * 4 + b]) << "padding of row " << y;
    }
    gb->unlock();

    Owned view(w->getImageData());
    ASSERT_NE(nullptr, view.image);
    EXPECT_EQ(0, view.image->external);  // a packed copy of its own
    EXPECT_EQ(1080 * 3 * 4, view.image->size);
    EXPECT_EQ(0, memcmp(view.image->data, image.image->data, image.image->size));

    // Rows without padding: the view is the buffer's own memory.
    sp<GraphicBufferWrapper> tight = new GraphicBufferWrapper(GraphicBufferWrapper::GRAPHIC_BUFFER_TYPE_TEXTURE, 1024,
                                                              2, static_cast<int>(kPxFourccRGBA));
    ASSERT_EQ(0, tight->initialize());
    Owned tightView(tight->getImageData());
    EXPECT_EQ(1, tightView.image->external);
}

TEST(GraphicBufferWrapperCopies, Nv21OfOddSizeRoundTripsThroughPaddedRows) {
    struct Size {
        int w, h;
    } const kSizes[] = {{65, 33}, {64, 32}, {7, 5}, {1, 1}};
    for (const Size& s : kSizes) {
        sp<GraphicBufferWrapper> w = new GraphicBufferWrapper(GraphicBufferWrapper::GRAPHIC_BUFFER_TYPE_TEXTURE, s.w,
                                                              s.h, static_cast<int>(kPxFourccNV21));
        ASSERT_EQ(0, w->initialize());
        Owned image(patterned(s.w, s.h, kPxFourccNV21, 3));
        ASSERT_EQ(0, w->setImageData(*image.image)) << s.w << "x" << s.h;
        Owned view(w->getImageData());
        ASSERT_NE(nullptr, view.image);
        ASSERT_EQ(image.image->size, view.image->size);
        const uint8_t* chroma = view.image->data + (view.image->chromaOffset ? view.image->chromaOffset : s.w * s.h);
        EXPECT_EQ(0, memcmp(view.image->data, image.image->data, s.w * s.h)) << "luma " << s.w << "x" << s.h;
        EXPECT_EQ(0, memcmp(chroma, image.image->data + s.w * s.h, image.image->size - s.w * s.h))
            << "chroma " << s.w << "x" << s.h;
    }
}

TEST(GraphicBufferWrapperCopies, ChromaOffsetsOfLockedSemiPlanarBuffers) {
    struct Case {
        int halFormat;
        uint32_t fourcc;
    } const kCases[] = {{HAL_PIXEL_FORMAT_YCrCb_420_SP, kPxFourccNV21},
                        {HAL_PIXEL_FORMAT_VENDOR_NV21, kPxFourccNV21},
                        {HAL_PIXEL_FORMAT_VENDOR_NV12, kPxFourccNV12}};
    for (const Case& c : kCases) {
        sp<GraphicBuffer> gb = new GraphicBuffer(100, 20, c.halFormat, 0x133);
        android_ycbcr planes;
        ASSERT_EQ(android::OK, gb->lockYCbCr(GRALLOC_USAGE_SW_READ_OFTEN, &planes));
        gb->unlock();
        const uint8_t* first = static_cast<uint8_t*>(c.fourcc == kPxFourccNV21 ? planes.cr : planes.cb);
        PxImage* view = GraphicBufferWrapper::lockGraphicBuffer(gb, GraphicBufferWrapper::LOCK_MODE_WRITE, 34);
        ASSERT_NE(nullptr, view);
        EXPECT_EQ(c.fourcc, view->fourcc);
        EXPECT_EQ(first - static_cast<uint8_t*>(planes.y), view->chromaOffset) << c.halFormat;
        EXPECT_EQ(1, view->external);
        gb->unlock();
        PxImage_destroy(view);
    }
}

TEST(GraphicBufferWrapperCopies, ImplementationDefinedBuffersAreRefusedWithTheirFallback) {
    vexhost::LogCapture log;
    sp<GraphicBuffer> camera =
        new GraphicBuffer(64, 16, HAL_PIXEL_FORMAT_IMPLEMENTATION_DEFINED, GRALLOC_USAGE_HW_CAMERA_WRITE);
    EXPECT_EQ(nullptr, GraphicBufferWrapper::lockGraphicBuffer(camera, 0, HAL_PIXEL_FORMAT_IMPLEMENTATION_DEFINED));
    EXPECT_TRUE(log.contains("lockGraphicBuffer: Unsupported pixel format 0x22"));
    PxImage* asNv21 = GraphicBufferWrapper::lockGraphicBuffer(camera, 0, HAL_PIXEL_FORMAT_YCrCb_420_SP);
    ASSERT_NE(nullptr, asNv21);
    EXPECT_EQ(kPxFourccNV21, asNv21->fourcc);
    camera->unlock();
    PxImage_destroy(asNv21);
    EXPECT_EQ(nullptr, GraphicBufferWrapper::lockGraphicBuffer(nullptr, 0, 34));
}

TEST(GraphicBufferWrapperCopies, WritesCheckTheImageAndConvertToTheBufferFormat) {
    sp<GraphicBufferWrapper> rgba = new GraphicBufferWrapper(GraphicBufferWrapper::GRAPHIC_BUFFER_TYPE_TEXTURE, 72, 40,
                                                             static_cast<int>(kPxFourccRGBA));
    PxImage empty(kPxFourccRGBA);
    empty.width = 72;
    empty.height = 40;
    EXPECT_EQ(-2, rgba->setImageData(empty));
    std::vector<uint8_t> pixels = hostgfx::makeNv21(72, 40, hostgfx::kQuadrants);
    Owned picture(PxImage_createWrap(pixels.data(), 72, 40, kPxFourccNV21, static_cast<int32_t>(pixels.size()), 0));
    EXPECT_EQ(-1, rgba->setImageData(*picture.image));  // no buffer yet
    ASSERT_EQ(0, rgba->initialize());

    // A size that does not match is refused before anything is read or written.
    Owned small(patterned(70, 40, kPxFourccRGBA, 9));
    vexhost::LogCapture log;
    EXPECT_EQ(-3, rgba->setImageData(*small.image));
    Owned untouched(rgba->getImageData());
    for (int i = 0; i < untouched.image->size; ++i) ASSERT_EQ(0, untouched.image->data[i]);

    // NV21 into an RGBA buffer is converted with the full-range matrix.
    ASSERT_EQ(0, rgba->setImageData(*picture.image));
    Owned view(rgba->getImageData());
    ASSERT_NE(nullptr, view.image);
    auto at = [&](int x, int y) { return view.image->data + (y * 72 + x) * 4; };
    for (int k = 0; k < 4; ++k) {
        const int x = (k % 2) ? 60 : 5, y = (k < 2) ? 3 : 35;
        hostgfx::expectColour(at(x, y),
                              hostgfx::yuvToRgb(hostgfx::kQuadrants.yuv[k][0], hostgfx::kQuadrants.yuv[k][1],
                                                hostgfx::kQuadrants.yuv[k][2]),
                              3, "quadrant " + std::to_string(k));
    }
    EXPECT_EQ(0, rgba->flush());
    rgba->release();
    EXPECT_EQ(-7, rgba->getWidth());
    EXPECT_EQ(nullptr, rgba->getClientBuffer());
}

// NV21 into RGBA rows at the buffer's stride: every pixel is the full-range colour of its samples (chroma
// of x / 2, y / 2), over sizes whose rows are padded or not and whose last rows fill only part of the
// band converted at a time, and the padding stays untouched.
TEST(GraphicBufferWrapperCopies, Nv21IntoRgbaRowsIsConvertedPixelForPixel) {
    struct Size {
        int w, h;
    } const kSizes[] = {{100, 65}, {64, 32}, {130, 97}, {2, 1}};
    for (const Size& s : kSizes) {
        sp<GraphicBufferWrapper> w = new GraphicBufferWrapper(GraphicBufferWrapper::GRAPHIC_BUFFER_TYPE_TEXTURE, s.w,
                                                              s.h, static_cast<int>(kPxFourccRGBA));
        ASSERT_EQ(0, w->initialize());
        Owned image(patterned(s.w, s.h, kPxFourccNV21, 5));
        ASSERT_EQ(0, w->setImageData(*image.image)) << s.w << "x" << s.h;
        sp<GraphicBuffer> gb = GraphicBuffer::from(static_cast<ANativeWindowBuffer*>(w->getClientBuffer()));
        void* raw = nullptr;
        ASSERT_EQ(android::OK, gb->lock(GRALLOC_USAGE_SW_READ_OFTEN, &raw));
        const uint8_t* mem = static_cast<const uint8_t*>(raw);
        const size_t pitch = gb->getStride() * 4;
        const uint8_t* nv21 = image.image->data;
        const uint8_t* vu = nv21 + s.w * s.h;
        const int cw = (s.w + 1) / 2;
        int wrong = 0, padding = 0;
        for (int y = 0; y < s.h; ++y) {
            for (int x = 0; x < s.w; ++x) {
                const uint8_t* c = vu + (y / 2) * cw * 2 + (x / 2) * 2;
                const hostgfx::Rgb want = hostgfx::yuvToRgb(nv21[y * s.w + x], c[1], c[0]);
                const uint8_t* px = mem + y * pitch + x * 4;
                if (std::abs(px[0] - want.r) > 3 || std::abs(px[1] - want.g) > 3 || std::abs(px[2] - want.b) > 3 ||
                    px[3] != 255) {
                    ++wrong;
                }
            }
            for (size_t b = static_cast<size_t>(s.w) * 4; b < pitch; ++b) padding += mem[y * pitch + b] != 0;
        }
        gb->unlock();
        EXPECT_EQ(0, wrong) << s.w << "x" << s.h;
        EXPECT_EQ(0, padding) << s.w << "x" << s.h;
    }
}

}  // namespace
