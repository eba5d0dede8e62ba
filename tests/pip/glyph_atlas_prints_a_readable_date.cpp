// The device's glyph atlas and polaroid overlay together: every glyph has strokes inside the rows the
// stamp copies and nothing outside its rectangle, no two glyphs look alike, and the stamped overlay
// carries the strokes where the layout places them.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "PxImage.h"
#include "filter/pip/PipLayouts.h"
#include "platform/device/DevicePath.h"

namespace {

using effecttest::Picture;
using effecttest::Rgba;

constexpr int kGlyphCount = 23;

Picture devicePicture(const char* name) {
    return effecttest::readPicture(DevicePath::resolve((std::string(kPipFolder) + name).c_str()));
}

int glyphOf(int x, int y) {
    for (int g = 0; g < kGlyphCount; ++g) {
        const GlyphRect& r = EffectPolaroid::kGlyphs[g];
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return g;
    }
    return -1;
}

// The glyph's stroke mask (alpha 255) over its width and the copied rows.
std::vector<bool> strokes(const Picture& atlas, int glyph) {
    const GlyphRect& r = EffectPolaroid::kGlyphs[glyph];
    std::vector<bool> mask;
    for (int y = r.top; y < r.top + EffectPolaroid::kGlyphRows; ++y) {
        for (int x = r.left; x < r.right; ++x) mask.push_back(atlas.at(x, y).a == 255);
    }
    return mask;
}

TEST(glyph_atlas, strokes_stay_inside_the_copied_rows_of_each_rectangle) {
    const Picture atlas = devicePicture("glyphs.png");
    ASSERT_GE(atlas.width, 800);
    ASSERT_GE(atlas.height, 222);
    std::vector<int> strokePixels(kGlyphCount, 0);
    int stray = 0;
    for (int y = 0; y < atlas.height; ++y) {
        for (int x = 0; x < atlas.width; ++x) {
            const Rgba p = atlas.at(x, y);
            if (p.a == 0) continue;
            const int g = glyphOf(x, y);
            const bool copied = g >= 0 && y < EffectPolaroid::kGlyphs[g].top + EffectPolaroid::kGlyphRows;
            if (!copied) {
                ++stray;
                continue;
            }
            if (p.a == 255) ++strokePixels[g];
        }
    }
    EXPECT_EQ(0, stray) << "pixels outside the glyphs or in rows the stamp never copies";
    for (int g = 0; g < kGlyphCount; ++g) EXPECT_GT(strokePixels[g], 100) << "glyph " << g;
    // The separator is a small mark; month names are wider and heavier than digits.
    EXPECT_LT(strokePixels[0], strokePixels[13]);
    EXPECT_GT(strokePixels[3], strokePixels[13]);
}

TEST(glyph_atlas, no_two_glyphs_of_a_width_look_alike) {
    const Picture atlas = devicePicture("glyphs.png");
    ASSERT_GE(atlas.width, 800);
    for (int a = 0; a < kGlyphCount; ++a) {
        for (int b = a + 1; b < kGlyphCount; ++b) {
            const GlyphRect& ra = EffectPolaroid::kGlyphs[a];
            const GlyphRect& rb = EffectPolaroid::kGlyphs[b];
            if (ra.right - ra.left != rb.right - rb.left) continue;
            EXPECT_NE(strokes(atlas, a), strokes(atlas, b)) << "glyphs " << a << " and " << b;
        }
    }
}

TEST(glyph_atlas, stamped_overlay_carries_the_glyph_strokes) {
    const Picture atlas = devicePicture("glyphs.png");
    const std::string overlayPath = DevicePath::resolve((std::string(kPipFolder) + "front_polaroid.png").c_str());
    PxImage overlay(kPxFourccRGBA);
    PxImage atlasImage(kPxFourccRGBA);
    const std::string atlasPath = DevicePath::resolve((std::string(kPipFolder) + "glyphs.png").c_str());
    ASSERT_EQ(kPxOk, PxImage_loadFromFile(&overlay, overlayPath.c_str()));
    ASSERT_EQ(kPxOk, PxImage_loadFromFile(&atlasImage, atlasPath.c_str()));
    const Picture plain = gltest::pictureOf(overlay);
    // The fifth of March 2024: MAR at (210, 676), the day's 5 at (378, 684), the year's last 4 at (552, 696).
    EffectPolaroid::stampDate(overlay, atlasImage, 5, 2, 2024);
    const Picture stamped = gltest::pictureOf(overlay);
    struct Placed {
        int glyph, x, y;
    };
    for (const Placed& p : {Placed{3, 210, 676}, Placed{18, 378, 684}, Placed{17, 552, 696}}) {
        const GlyphRect& r = EffectPolaroid::kGlyphs[p.glyph];
        int strokesSeen = 0;
        for (int row = 0; row < EffectPolaroid::kGlyphRows; ++row) {
            for (int col = 0; col < r.right - r.left; ++col) {
                const Rgba a = atlas.at(r.left + col, r.top + row);
                const Rgba got = stamped.at(p.x + col, p.y + row);
                const Rgba was = plain.at(p.x + col, p.y + row);
                if (a.a == 255) {
                    ++strokesSeen;
                    EXPECT_TRUE((Rgba{a.r, a.g, a.b, was.a} == got)) << "glyph " << p.glyph << " at " << col;
                } else if (a.a == 0) {
                    EXPECT_TRUE(was == got) << "glyph " << p.glyph << " at " << col;
                }
            }
        }
        EXPECT_GT(strokesSeen, 100) << "glyph " << p.glyph;
    }
    // The date lies on the opaque card below the photo, so it shows over the inset.
    EXPECT_EQ(255, stamped.at(230, 700).a);
    if (effecttest::saveFolder() != nullptr) {
        EXPECT_TRUE(gltest::writePng(stamped, std::string(effecttest::saveFolder()) + "/polaroid_stamped.png"));
    }
    PxImage_deallocate(&overlay);
    PxImage_deallocate(&atlasImage);
}

}  // namespace
