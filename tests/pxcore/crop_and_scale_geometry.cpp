// Crop windows and scaling keep the geometry of the picture, in every format.
#include <climits>
#include <cstring>

#include "builders.h"

using namespace pxtest;

namespace {

const uint32_t kAllFormats[] = {kPxFourccRGBA, kPxFourccBGRA, kPxFourccRGB8, kPxFourccNV21, kPxFourccNV12,
                                kPxFourccYV12, kPxFourccYUVP, kPxFourccYUYV, kPxFourccYVYU, kPxFourccGREY};

// The two colours differ strongly in red and blue but little in green, so the tests compare only
// red and blue. In GREY their lumas are about 94 and 72, still further apart than the tolerances
// of 6 and 8, so swapped halves would show there too.
const Rgb kLeft{220, 40, 40};
const Rgb kRight{40, 60, 220};

// A failed conversion is reported with EXPECT because the ASSERT macros need a function returning
// void. The image is returned either way, and the caller goes on with it.
Image inFormat(const PxImage& rgba, uint32_t fourcc) {
    Image image = newImage(rgba.width, rgba.height, fourcc);
    EXPECT_EQ(PxImage_convert(&rgba, image.get()), kPxOk) << fourccName(fourcc);
    return image;
}

Image asRgba(const PxImage& image) {
    Image rgba = newImage(image.width, image.height, kPxFourccRGBA);
    EXPECT_EQ(PxImage_convert(&image, rgba.get()), kPxOk) << fourccName(image.fourcc);
    return rgba;
}

// Results are compared after conversion back to RGBA, where a GREY picture has its luma in all
// three channels.
Rgb expectedColour(Rgb c, uint32_t fourcc) {
    if (fourcc != kPxFourccGREY) return c;
    const int y = toYuv(c).y;
    return {y, y, y};
}

}  // namespace

TEST(Crop, WindowComesFromItsOffset) {
    // Pixel (x, y) holds R = 10 x, G = 10 y: the crop's pixel (i, j) must hold (x0 + i, y0 + j).
    Image source = rgbaPicture(8, 6, [](int x, int y) { return Rgb{10 * x, 10 * y, 0}; });
    Image window = newImage(3, 2, kPxFourccRGBA);
    // The window covers columns 4 to 6 and rows 3 to 4 of the source. Since red encodes x and
    // green encodes y, swapped offsets would show: pixel (2, 1) must hold red 60 and green 40.
    ASSERT_EQ(PxImage_crop(source.get(), window.get(), 4, 3), kPxOk);
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 3; ++i) {
            const Rgb c = rgbaAt(*window, i, j);
            EXPECT_EQ(c.r, 10 * (4 + i));
            EXPECT_EQ(c.g, 10 * (3 + j));
        }
    }
}

TEST(Crop, YuvWindowsTakeLumaAndChromaFromTheOffset) {
    // Left half one colour, right half another; a window straddling the border at an even offset keeps both.
    Image rgba = rgbaPicture(12, 8, [](int x, int) { return x < 6 ? kLeft : kRight; });
    for (uint32_t fourcc : kAllFormats) {
        Image source = inFormat(*rgba, fourcc);
        Image window = newImage(5, 3, fourcc);  // odd window: partial chroma samples at its edges
        // The window takes source columns 2 to 6 and rows 4 to 6. The colour border at column 6 is
        // even, so no chroma sample mixes the two colours, and it falls between window columns 3
        // and 4.
        ASSERT_EQ(PxImage_crop(source.get(), window.get(), 2, 4), kPxOk) << fourccName(fourcc);
        Image result = asRgba(*window);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                const Rgb expected = expectedColour(x + 2 < 6 ? kLeft : kRight, fourcc);
                const Rgb actual = rgbaAt(*result, x, y);
                EXPECT_NEAR(actual.r, expected.r, 6) << fourccName(fourcc) << " at " << x << "," << y;
                EXPECT_NEAR(actual.b, expected.b, 6) << fourccName(fourcc) << " at " << x << "," << y;
            }
        }
    }
}

TEST(Crop, WindowsReachingOutsideAreRefusedWithoutWriting) {
    Image source = newImage(8, 6, kPxFourccNV21);
    Image window = newImage(4, 4, kPxFourccNV21);
    memset(window->data, 0x5A, size_t(window->size));
    struct Offset {
        int x, y;
    };
    // An 8x6 source and a 4x4 window allow x up to 4 and y up to 2, so 5 and 3 are the first
    // offsets too far. With INT_MAX, a bound computed as offset plus window size in int would
    // overflow.
    const Offset outside[] = {{-1, 0}, {0, -2}, {5, 0}, {0, 3}, {INT_MAX, 0}, {0, INT_MAX}, {INT_MIN, INT_MIN}};
    for (const Offset& o : outside) {
        EXPECT_EQ(PxImage_crop(source.get(), window.get(), o.x, o.y), kPxInvalidInput) << o.x << "," << o.y;
    }
    // This has to run before the successful crop below, which overwrites the pattern.
    for (int i = 0; i < window->size; ++i) ASSERT_EQ(window->data[i], 0x5A);
    EXPECT_EQ(PxImage_crop(source.get(), window.get(), 4, 2), kPxOk);  // the last window that fits

    Image otherFormat = newImage(4, 4, kPxFourccRGBA);
    EXPECT_EQ(PxImage_crop(source.get(), otherFormat.get(), 0, 0), kPxBadArgument);
    Image yuyv = newImage(8, 6, kPxFourccYUYV);
    Image yuyvWindow = newImage(4, 4, kPxFourccYUYV);
    EXPECT_EQ(PxImage_crop(yuyv.get(), yuyvWindow.get(), 1, 0), kPxBadArgument);  // splits a pixel pair
}

TEST(Scale, ResampledPictureKeepsItsHalvesInEveryFormat) {
    Image rgba = rgbaPicture(16, 8, [](int x, int) { return x < 8 ? kLeft : kRight; });
    struct Size {
        int w, h;
    };
    // Half size, enlargement with a changed aspect ratio, and odd sizes with partial chroma
    // samples.
    const Size sizes[] = {{8, 4}, {32, 10}, {5, 3}};
    for (uint32_t fourcc : kAllFormats) {
        Image source = inFormat(*rgba, fourcc);
        for (const Size& size : sizes) {
            Image scaled = newImage(size.w, size.h, fourcc);
            ASSERT_EQ(PxImage_scale(source.get(), scaled.get()), kPxOk) << fourccName(fourcc);
            Image result = asRgba(*scaled);
            // Columns away from the border belong to one half; the border column itself may blend.
            for (int y = 0; y < size.h; ++y) {
                for (int x = 0; x < size.w; ++x) {
                    // Maps the centre of an output column to source coordinates. At width 8,
                    // column 2 maps to 2.5 * 2 = 5.
                    const double centre = (x + 0.5) * 16.0 / size.w;
                    // Skips columns within one output step plus one source pixel of the border at
                    // 8. At width 8 the limit is 3: column 2 lies exactly 3 away and is checked,
                    // column 3 maps to 7 and is skipped. At width 5 only columns 0 and 4 remain.
                    if (std::abs(centre - 8.0) < 16.0 / size.w + 1.0) continue;
                    const Rgb expected = expectedColour(centre < 8 ? kLeft : kRight, fourcc);
                    const Rgb actual = rgbaAt(*result, x, y);
                    EXPECT_NEAR(actual.r, expected.r, 8)
                        << fourccName(fourcc) << " " << size.w << "x" << size.h << " at " << x << "," << y;
                    EXPECT_NEAR(actual.b, expected.b, 8)
                        << fourccName(fourcc) << " " << size.w << "x" << size.h << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(Scale, RefusesMixedFormatsAndMissingPixels) {
    Image source = newImage(8, 8, kPxFourccRGBA);
    Image nv21 = newImage(4, 4, kPxFourccNV21);
    EXPECT_EQ(PxImage_scale(source.get(), nv21.get()), kPxBadArgument);
    // This record has the right size and format but no pixel storage, so scaling into it is
    // refused rather than allocating any.
    Image empty = own(PxImage_createEmpty(4, 4, kPxFourccRGBA));
    EXPECT_EQ(PxImage_scale(source.get(), empty.get()), kPxBadArgument);
}
