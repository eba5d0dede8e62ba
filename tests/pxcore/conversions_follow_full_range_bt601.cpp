// Conversions between every pair of formats, checked against the full-range BT.601 formula and the layouts.
#include <cstring>

#include "builders.h"

using namespace pxtest;

namespace {

// yuvAt can read each of these layouts. GREY is listed too, but for it yuvAt returns a fixed 128
// for both chroma values, so a test over this list must leave GREY out of its chroma checks.
const uint32_t kYuvFormats[] = {kPxFourccNV21, kPxFourccNV12, kPxFourccYV12, kPxFourccYUVP,
                                kPxFourccYUYV, kPxFourccYVYU, kPxFourccGREY};
const uint32_t kAllFormats[] = {kPxFourccRGBA, kPxFourccBGRA, kPxFourccRGB8, kPxFourccNV21, kPxFourccNV12,
                                kPxFourccYV12, kPxFourccYUVP, kPxFourccYUYV, kPxFourccYVYU, kPxFourccGREY};
// The six entries match the modulus in blockColour; change the two together, or a colour goes
// unused or the index runs past the end.
const Rgb kColours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {250, 200, 40}, {30, 90, 160}, {128, 128, 128}};

// One colour per 2x2 block, so that chroma subsampling loses nothing; 5x3 leaves partial blocks at the edges.
Rgb blockColour(int x, int y) {
    // A 5x3 picture has 3 block columns and 2 block rows, so the index runs from 0 to 5 and each
    // colour appears in exactly one block. Pixel (4, 2) gives 2 + 3 * 1 = 5, the grey entry.
    return kColours[(x / 2 + 3 * (y / 2)) % 6];
}

void expectNear(Rgb actual, Rgb expected, int tolerance, const std::string& where) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
}

}  // namespace

// Expected values come from each pixel's own colour, although a chroma sample is shared by its
// block. That works because blockColour is constant within a block, so averaging does not shift
// it. The tolerance of 2 leaves room for rounding.
TEST(Conversion, RgbaToYuvGivesFormulaValuesInEachLayout) {
    const int w = 5, h = 3;
    Image rgba = rgbaPicture(w, h, blockColour);
    for (uint32_t fourcc : kYuvFormats) {
        Image yuv = newImage(w, h, fourcc);
        ASSERT_EQ(PxImage_convert(rgba.get(), yuv.get()), kPxOk) << fourccName(fourcc);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const Yuv expected = toYuv(blockColour(x, y));
                const Yuv actual = yuvAt(*yuv, x, y);
                const std::string where = fourccName(fourcc) + " at " + std::to_string(x) + "," + std::to_string(y);
                EXPECT_NEAR(actual.y, expected.y, 2) << where;
                if (fourcc != kPxFourccGREY) {
                    EXPECT_NEAR(actual.u, expected.u, 2) << where;
                    EXPECT_NEAR(actual.v, expected.v, 2) << where;
                }
            }
        }
    }
}

// The picture goes RGBA to middle to last to RGBA, and same-format pairs are included. Rounding
// can add up over three conversions, hence a tolerance of 6 against 2 for a single step.
TEST(Conversion, EveryPairRoundTripsThroughRgba) {
    const int w = 5, h = 3;
    Image rgba = rgbaPicture(w, h, blockColour);
    for (uint32_t middle : kAllFormats) {
        for (uint32_t last : kAllFormats) {
            Image a = newImage(w, h, middle);
            Image b = newImage(w, h, last);
            Image back = newImage(w, h, kPxFourccRGBA);
            const std::string path = fourccName(middle) + " -> " + fourccName(last);
            ASSERT_EQ(PxImage_convert(rgba.get(), a.get()), kPxOk) << path;
            ASSERT_EQ(PxImage_convert(a.get(), b.get()), kPxOk) << path;
            ASSERT_EQ(PxImage_convert(b.get(), back.get()), kPxOk) << path;
            const bool grey = middle == kPxFourccGREY || last == kPxFourccGREY;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    Rgb expected = blockColour(x, y);
                    // One grey stage anywhere on the path loses the chroma for good, so the result
                    // has three equal channels holding the luma. Pure red comes back as about 76,
                    // 76, 76, since 0.299 * 255 is 76.2.
                    if (grey) {
                        const int luma = toYuv(expected).y;
                        expected = {luma, luma, luma};
                    }
                    expectNear(rgbaAt(*back, x, y), expected, 6,
                               path + " at " + std::to_string(x) + "," + std::to_string(y));
                }
            }
        }
    }
}

// Reordering channels involves no arithmetic, so the bytes are compared exactly. The row goes RGBA
// to BGRA to RGB8, so the second step also shows that BGRA is read in the right order.
TEST(Conversion, RgbChannelOrdersAreExact) {
    Image rgba = rgbaPicture(3, 1, [](int x, int) { return Rgb{10 + x, 20 + x, 30 + x}; });
    rgba->data[3] = 77;  // alpha of the first pixel survives RGBA <-> BGRA
    Image bgra = newImage(3, 1, kPxFourccBGRA);
    Image rgb8 = newImage(3, 1, kPxFourccRGB8);
    ASSERT_EQ(PxImage_convert(rgba.get(), bgra.get()), kPxOk);
    ASSERT_EQ(PxImage_convert(bgra.get(), rgb8.get()), kPxOk);
    const uint8_t expectedBgra[4] = {30, 20, 10, 77};
    EXPECT_EQ(memcmp(bgra->data, expectedBgra, 4), 0);
    // RGB8 drops the alpha and packs its pixels without padding: 3 pixels take 9 bytes.
    const uint8_t expectedRgb8[9] = {10, 20, 30, 11, 21, 31, 12, 22, 32};
    EXPECT_EQ(memcmp(rgb8->data, expectedRgb8, 9), 0);
}

TEST(Conversion, ChromaOffsetIsHonouredForReadsAndWrites) {
    const int w = 6, h = 4, gap = 40;
    Image rgba = rgbaPicture(w, h, blockColour);
    Image compact = newImage(w, h, kPxFourccNV21);
    ASSERT_EQ(PxImage_convert(rgba.get(), compact.get()), kPxOk);
    // For 6x4, luma is 24 bytes and chroma 2 * 3 * 2 = 12. With the gap of 40, the buffer below is
    // 76 bytes and its chroma starts at byte 64.
    const int luma = w * h, chroma = compact->size - luma;

    // A graphic-buffer-like layout: luma, a gap that must never be touched, then the chroma plane.
    std::vector<uint8_t> memory(size_t(luma + gap + chroma), 0xEE);
    // The chroma offset counts from the start of the data, not from the end of the luma. 64 + 12
    // ends exactly at the record's size of 76, so the view is just large enough.
    Image view = own(PxImage_createWrap(memory.data(), w, h, kPxFourccNV21, int32_t(memory.size()), luma + gap));
    ASSERT_EQ(PxImage_convert(rgba.get(), view.get()), kPxOk);
    EXPECT_EQ(memcmp(memory.data(), compact->data, size_t(luma)), 0);
    EXPECT_EQ(memcmp(memory.data() + luma + gap, compact->data + luma, size_t(chroma)), 0);
    for (int i = 0; i < gap; ++i) ASSERT_EQ(memory[size_t(luma + i)], 0xEE) << "gap byte " << i;

    // Reading is tested separately from writing: both records hold the same samples, so their
    // conversions must agree to the byte, which fails if the gap is taken for chroma.
    Image fromView = newImage(w, h, kPxFourccRGBA);
    Image fromCompact = newImage(w, h, kPxFourccRGBA);
    ASSERT_EQ(PxImage_convert(view.get(), fromView.get()), kPxOk);
    ASSERT_EQ(PxImage_convert(compact.get(), fromCompact.get()), kPxOk);
    EXPECT_EQ(memcmp(fromView->data, fromCompact->data, size_t(fromView->size)), 0);

    // Cloning closes the gap. The copy has a chroma offset of 0, with chroma directly after luma,
    // and so matches the compact record byte for byte.
    Image clone = own(PxImage_clone(view.get()));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->chromaOffset, 0);
    EXPECT_EQ(memcmp(clone->data, compact->data, size_t(compact->size)), 0);
}

TEST(Conversion, RejectsWhatItCannotDoSafely) {
    Image rgba = newImage(4, 4, kPxFourccRGBA);
    Image other = newImage(4, 2, kPxFourccNV21);
    EXPECT_EQ(PxImage_convert(rgba.get(), other.get()), kPxInvalidInput);  // unequal sizes
    EXPECT_EQ(PxImage_convert(nullptr, other.get()), kPxBadArgument);

    // An empty record has no pixels, so the test lends it a vector of 4 * 4 * 4 = 64 bytes. The
    // vector is destroyed before the record and frees its own memory, so external is set to mark
    // the bytes as not the record's.
    Image unknown = own(PxImage_createEmpty(4, 4, pxFourcc("ABCD")));
    std::vector<uint8_t> pixels(64);
    unknown->data = pixels.data();
    unknown->external = 1;
    unknown->size = 64;
    EXPECT_EQ(PxImage_convert(rgba.get(), unknown.get()), kPxUnsupported);

    // A record whose size does not cover its format is never read.
    Image shortView = own(PxImage_createWrap(rgba->data, 4, 4, kPxFourccRGBA, 63, 0));
    Image nv21 = newImage(4, 4, kPxFourccNV21);
    // 4x4 RGBA needs 64 bytes and the view declares 63, so one missing byte is enough for a
    // refusal.
    EXPECT_EQ(PxImage_convert(shortView.get(), nv21.get()), kPxInvalidInput);
    // A chroma offset inside the luma plane is refused.
    Image overlapping = own(PxImage_createWrap(nv21->data, 4, 4, kPxFourccNV21, nv21->size, 8));
    // The luma of 4x4 NV21 takes bytes 0 to 15, so chroma at offset 8 would overlap it.
    EXPECT_EQ(PxImage_convert(overlapping.get(), rgba.get()), kPxInvalidInput);
}
