// The date stamp of the polaroid layout: where each glyph lands, how a glyph blends, and that nothing is
// read or written outside either image.
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "PxImage.h"
#include "filter/pip/PipLayouts.h"

namespace {

struct Pixel {
    uint8_t r, g, b, a;
};

// An owned RGBA image of one colour.
struct Canvas {
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    Canvas(int width, int height, Pixel fill) : pixels(static_cast<size_t>(width) * height, fill) {
        image.data = reinterpret_cast<uint8_t*>(pixels.data());
        image.width = width;
        image.height = height;
        image.size = width * height * 4;
        image.external = 1;
    }
    Pixel at(int x, int y) const { return pixels[static_cast<size_t>(y) * image.width + x]; }
    void set(int x, int y, Pixel p) { pixels[static_cast<size_t>(y) * image.width + x] = p; }
    std::vector<Pixel> pixels;
    PxImage image{kPxFourccRGBA};
};

// Colour that tells glyph g apart from every other glyph and from the background.
Pixel glyphColour(int g) {
    return Pixel{static_cast<uint8_t>(10 * g + 5), static_cast<uint8_t>(250 - 10 * g), 7, 255};
}

// An atlas of the full size whose every glyph rectangle is filled with its own colour, alpha 255.
std::unique_ptr<Canvas> labelledAtlas() {
    auto atlas = std::make_unique<Canvas>(800, 222, Pixel{0, 0, 0, 0});
    for (int g = 0; g < 23; ++g) {
        const GlyphRect& r = EffectPolaroid::kGlyphs[g];
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) atlas->set(x, y, glyphColour(g));
        }
    }
    return atlas;
}

constexpr Pixel kPaper{1, 2, 3, 77};

bool same(Pixel a, Pixel b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

struct Placement {
    int glyph;
    int x;
    int y;
};

TEST(date_stamp, places_each_glyph_of_the_fifth_of_march_2024) {
    const std::unique_ptr<Canvas> atlas = labelledAtlas();
    Canvas overlay(1000, 800, kPaper);
    EffectPolaroid::stampDate(overlay.image, atlas->image, 5, 2, 2024);
    // March is 146 wide: 337 - 146 + 19 = 210; separator 22, digits 38 (glyph 20 is 37).
    const Placement expected[] = {{3, 210, 676},  {0, 356, 682},  {18, 378, 684}, {0, 416, 688},
                                  {15, 438, 690}, {13, 476, 692}, {15, 514, 694}, {17, 552, 696}};
    for (const Placement& p : expected) {
        const GlyphRect& r = EffectPolaroid::kGlyphs[p.glyph];
        const Pixel colour = glyphColour(p.glyph);
        const Pixel first = overlay.at(p.x, p.y);
        EXPECT_TRUE(same(Pixel{colour.r, colour.g, colour.b, kPaper.a}, first)) << "glyph " << p.glyph;
        // 72 rows, not the rectangle's 74: row 72 of the glyph is never copied.
        const Pixel last = overlay.at(p.x + 1, p.y + EffectPolaroid::kGlyphRows - 1);
        EXPECT_EQ(colour.r, last.r) << "glyph " << p.glyph;
        EXPECT_TRUE(same(kPaper, overlay.at(p.x + 1, p.y + EffectPolaroid::kGlyphRows))) << "glyph " << p.glyph;
        EXPECT_EQ(colour.r, overlay.at(p.x + (r.right - r.left) - 1, p.y + 1).r) << "glyph " << p.glyph;
    }
    EXPECT_TRUE(same(kPaper, overlay.at(209, 700)));
    EXPECT_TRUE(same(kPaper, overlay.at(210, 675)));
}

TEST(date_stamp, two_digit_days_and_short_months_shift_the_start) {
    const std::unique_ptr<Canvas> atlas = labelledAtlas();
    struct Case {
        int day, month, firstX, firstY;
        int dayGlyph, dayX, dayY;
    };
    // October (glyph 10, 111 wide): 332 - 111 = 221; after it x -= 5; separator at 327; tens at 349.
    // May (glyph 5, 146 wide) on the 9th: 333 - 146 + 19 = 206; separator at 206 + 146 - 4 = 348.
    const Case cases[] = {{21, 9, 221, 676, 15, 349, 684}, {9, 4, 206, 676, 22, 370, 684}};
    for (const Case& c : cases) {
        Canvas overlay(1000, 800, kPaper);
        EffectPolaroid::stampDate(overlay.image, atlas->image, c.day, c.month, 2031);
        EXPECT_EQ(glyphColour(c.month + 1).r, overlay.at(c.firstX, c.firstY).r) << c.day << "/" << c.month;
        EXPECT_TRUE(same(kPaper, overlay.at(c.firstX - 1, c.firstY + 10))) << c.day << "/" << c.month;
        EXPECT_EQ(glyphColour(c.dayGlyph).r, overlay.at(c.dayX, c.dayY).r) << c.day << "/" << c.month;
    }
}

TEST(date_stamp, blends_by_atlas_alpha_and_keeps_the_image_alpha) {
    Canvas atlas(800, 222, Pixel{0, 0, 0, 0});
    const GlyphRect& r = EffectPolaroid::kGlyphs[13];
    atlas.set(r.left, r.top, Pixel{200, 100, 0, 128});
    atlas.set(r.left + 1, r.top, Pixel{200, 100, 0, 255});
    atlas.set(r.left + 2, r.top, Pixel{200, 100, 0, 0});
    Canvas image(50, 80, Pixel{10, 20, 250, 33});
    EXPECT_EQ(38, EffectPolaroid::drawText(13, image.image, 3, 4, atlas.image));
    const float f = 128.0f / 255.0f;
    const Pixel half = image.at(3, 4);
    EXPECT_EQ(static_cast<uint8_t>(f * 200 + (1 - f) * 10), half.r);
    EXPECT_EQ(static_cast<uint8_t>(f * 100 + (1 - f) * 20), half.g);
    EXPECT_EQ(static_cast<uint8_t>(f * 0 + (1 - f) * 250), half.b);
    EXPECT_EQ(33, half.a);
    EXPECT_TRUE(same(Pixel{200, 100, 0, 33}, image.at(4, 4)));
    EXPECT_TRUE(same(Pixel{10, 20, 250, 33}, image.at(5, 4)));
}

TEST(date_stamp, stays_inside_small_images_and_skips_without_them) {
    const std::unique_ptr<Canvas> atlas = labelledAtlas();
    // A glyph hanging over every edge writes only the pixels inside.
    Canvas small(20, 30, kPaper);
    EXPECT_EQ(38, EffectPolaroid::drawText(14, small.image, -10, -20, atlas->image));
    EXPECT_EQ(glyphColour(14).r, small.at(0, 0).r);
    EXPECT_EQ(glyphColour(14).r, small.at(19, 29).r);
    // A stamp far outside a small overlay leaves it as it was.
    Canvas tiny(8, 8, kPaper);
    EffectPolaroid::stampDate(tiny.image, atlas->image, 28, 11, 2099);
    for (const Pixel& p : tiny.pixels) EXPECT_TRUE(same(kPaper, p));
    // A small atlas: rows and columns beyond it are not read.
    Canvas shortAtlas(40, 10, glyphColour(1));
    Canvas target(200, 100, kPaper);
    EffectPolaroid::drawText(1, target.image, 0, 0, shortAtlas.image);
    EXPECT_EQ(glyphColour(1).r, target.at(39, 9).r);
    EXPECT_TRUE(same(kPaper, target.at(40, 0)));
    EXPECT_TRUE(same(kPaper, target.at(0, 10)));
    // Without pixels, or for a glyph out of range, nothing is touched.
    PxImage empty(kPxFourccRGBA);
    EXPECT_EQ(127, EffectPolaroid::drawText(1, empty, 0, 0, atlas->image));
    EXPECT_EQ(38, EffectPolaroid::drawText(13, target.image, 0, 0, empty));
    EXPECT_EQ(0, EffectPolaroid::drawText(23, target.image, 0, 0, atlas->image));
    EXPECT_EQ(0, EffectPolaroid::drawText(-1, target.image, 0, 0, atlas->image));
}

}  // namespace
