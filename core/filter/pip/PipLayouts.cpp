// Turns a filter id into a masked layout whose masks, rotation and inset shader come from one
// table row, so the layouts differ mainly by data. makeMaskedPip picks the class, whose
// constructor passes its id to MaskedPip, which binds the row and hands the mask paths to the
// base. The polaroid layout adds a step when its overlay is loaded: it reads the glyph atlas and
// blends the current date into the overlay's pixels, glyph by glyph from left to right.
#define LOG_TAG "VEXIMAGING"
#include "filter/pip/PipLayouts.h"

#include <ctime>
#include <string>

#include <log/log.h>

#include "PxImage.h"
#include "filter/pip/pip_fisheye.frag.h"
#include "platform/device/DevicePath.h"

// What sets a masked layout apart from the base.
struct PipLayoutRow {
    int id;
    const char* frontMask;  // overlay, file name in the folder
    const char* rearMask;   // shape
    bool rotation;          // the inset turns with the device
    bool fisheye;           // the inset is seen through a fish-eye lens
};

namespace {

// Split view (208) and multi-track (214) have no row here. The first row is also the fallback of
// rowOf, so its position matters.
const PipLayoutRow kPipLayouts[] = {
    {kFilterNormalPip, "front_normalPIP.png", "rear_normalPIP.png", false, false},
    {kFilterCubism, "front_cubism.png", "rear_cubism.png", false, false},
    {kFilterPostcard, "front_postcard.png", "rear_postcard.png", true, false},
    {kFilterOvalBlur, "front_ovalblur.png", "rear_ovalblur.png", false, false},
    {kFilterShape, "front_shape.png", "rear_shape.png", true, false},
    {kFilterPolaroid, "front_polaroid.png", "rear_polaroid.png", true, false},
    {kFilterFisheyePip, "front_fisheye.png", "rear_fisheye.png", true, true},
    {kFilterCircle, "front_circle.png", "rear_circle.png", false, false},
};

// An unknown id yields the first row instead of an error, so the reference in MaskedPip::mRow can
// be bound in every case. The table has static storage, which lets a filter keep that reference.
const PipLayoutRow& rowOf(int id) {
    for (const PipLayoutRow& row : kPipLayouts) {
        if (row.id == id) return row;
    }
    return kPipLayouts[0];
}

std::string inFolder(const char* name) {
    return std::string(kPipFolder) + name;
}

// Offsets into EffectPolaroid::kGlyphs: December (month 11) is 1 + 11 = 12, digit 9 is 13 + 9 =
// 22, the last entry. Reordering the table means changing these too.
constexpr int kSeparatorGlyph = 0;
constexpr int kFirstMonthGlyph = 1;
constexpr int kFirstDigitGlyph = 13;

}  // namespace

MaskedPip::MaskedPip(int id) : mRow(rowOf(id)) {
    // A virtual call made in this constructor resolves no further down than MaskedPip, so an
    // override in a layout class would not be reached.
    setMaskImagePaths(inFolder(mRow.frontMask).c_str(), inFolder(mRow.rearMask).c_str());
    if (mRow.rotation) setEnableRotation(true);
}

int MaskedPip::getFilterType() const {
    return mRow.id;
}

const char* MaskedPip::loadFrontCameraFragmentCode() {
    return mRow.fisheye ? kPipFisheyeFrag : PipEffect::loadFrontCameraFragmentCode();
}

// The cells are 74 rows tall while drawText copies kGlyphRows (72) from the top, so the last two
// rows of a cell are not printed.
const GlyphRect EffectPolaroid::kGlyphs[23] = {
    {379, 148, 401, 222},                                                                    // separator
    {0, 0, 127, 74},      {127, 0, 253, 74},    {253, 0, 399, 74},    {399, 0, 531, 74},     // Jan-Apr
    {531, 0, 677, 74},    {677, 0, 800, 74},    {0, 74, 117, 148},    {117, 74, 254, 148},   // May-Aug
    {254, 74, 371, 148},  {371, 74, 482, 148},  {482, 74, 602, 148},  {602, 74, 717, 148},   // Sep-Dec
    {341, 148, 379, 222}, {0, 148, 38, 222},    {38, 148, 76, 222},   {76, 148, 114, 222},   // 0-3
    {114, 148, 152, 222}, {152, 148, 190, 222}, {190, 148, 228, 222}, {228, 148, 265, 222},  // 4-7
    {265, 148, 303, 222}, {303, 148, 341, 222},                                              // 8-9
};

int EffectPolaroid::drawText(int glyph, PxImage& image, int x, int y, const PxImage& atlas) {
    if (glyph < 0 || glyph >= static_cast<int>(sizeof(kGlyphs) / sizeof(kGlyphs[0]))) return 0;
    const GlyphRect& r = kGlyphs[glyph];
    const int width = r.right - r.left;
    const bool usable = image.data != nullptr && atlas.data != nullptr && image.fourcc == kPxFourccRGBA &&
                        atlas.fourcc == kPxFourccRGBA && image.width > 0 && image.height > 0 && atlas.width > 0 &&
                        atlas.height > 0;
    // The width is returned even when nothing can be drawn, so the caller's x advances the same
    // way with or without pixels.
    if (!usable) return width;
    for (int row = 0; row < kGlyphRows; ++row) {
        const int sy = r.top + row;
        const int dy = y + row;
        // Clipping is done per row and per column against both images, so a glyph may hang over
        // any edge and its visible part is still drawn.
        if (sy < 0 || sy >= atlas.height || dy < 0 || dy >= image.height) continue;
        for (int col = 0; col < width; ++col) {
            const int sx = r.left + col;
            const int dx = x + col;
            if (sx < 0 || sx >= atlas.width || dx < 0 || dx >= image.width) continue;
            const uint8_t* s = atlas.data + (static_cast<size_t>(sy) * atlas.width + sx) * 4;
            uint8_t* d = image.data + (static_cast<size_t>(dy) * image.width + dx) * 4;
            const int a = s[3];
            if (a == 0) continue;
            for (int c = 0; c < 3; ++c) {
                if (a == 255) {
                    d[c] = s[c];
                } else {
                    // Truncating blend: alpha 128 with source 200 over 100 gives 100.39 + 49.80 =
                    // 150.19, stored as 150.
                    const float f = static_cast<float>(a) / 255.0f;
                    d[c] = static_cast<uint8_t>(f * s[c] + (1.0f - f) * d[c]);
                }
            }
        }
    }
    return width;
}

void EffectPolaroid::stampDate(PxImage& image, const PxImage& atlas, int day, int month, int year) {
    // Must come before the kGlyphs lookup below, which month indexes without a further check.
    if (month < 0 || month > 11) return;
    const int monthGlyph = kFirstMonthGlyph + month;
    const int monthWidth = kGlyphs[monthGlyph].right - kGlyphs[monthGlyph].left;
    int base = 337;
    if (month == 9 || month == 10) base = 332;
    if (month == 4 || month == 8) base = 333;
    // The month name is right-aligned at base, so names of different width end at the same place.
    // A one-digit day moves the start right by 19, half a digit's width: 5 January starts at 337 -
    // 127 + 19 = 229.
    int x = base - monthWidth + (day < 10 ? 19 : 0);
    x += drawText(monthGlyph, image, x, 676, atlas);
    // Pulls the separator closer to these names: for October x reaches 332 after the name and the
    // separator starts at 327.
    if (month == 9 || month == 10) x -= 5;
    if (month == 4 || month == 8) x -= 4;
    x += drawText(kSeparatorGlyph, image, x, 682, atlas);
    // The text steps downwards as it runs right. For a two-digit day the digits sit at 684 and
    // 686, the separator at 690 and the year at 692, 694, 696 and 698.
    int y = 684;
    if (day >= 10) {
        x += drawText(kFirstDigitGlyph + (day / 10) % 10, image, x, y, atlas);
        y = 686;
    }
    x += drawText(kFirstDigitGlyph + day % 10, image, x, y, atlas);
    x += drawText(kSeparatorGlyph, image, x, y + 4, atlas);
    const int digits[4] = {(year / 1000) % 10, (year / 100) % 10, (year / 10) % 10, year % 10};
    for (int i = 0; i < 4; ++i) {
        x += drawText(kFirstDigitGlyph + digits[i], image, x, y + 6 + 2 * i, atlas);
    }
}

int EffectPolaroid::loadFrontMaskImage(PxImage& image) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The overlay has to be loaded before the stamp, which writes into its pixels. This result
    // only decides whether to stamp; it is not passed on.
    const int result = PipEffect::loadFrontMaskImage(image);
    PxImage atlas(kPxFourccRGBA);
    const std::string atlasPath = DevicePath::resolve(inFolder("glyphs.png").c_str());
    if (result == kPxOk && image.data != nullptr && PxImage_loadFromFile(&atlas, atlasPath.c_str()) == kPxOk &&
        atlas.data != nullptr) {
        stampDate(image, atlas, local.tm_mday, local.tm_mon, local.tm_year + 1900);
    }
    PxImage_deallocate(&atlas);
    return kPxOk;
}

// Keep the cases in step with kPipLayouts: a row without a case cannot be created here, and a case
// without a row would show the first row's masks.
VexFilter* makeMaskedPip(int id) {
    switch (id) {
        case kFilterNormalPip:
            return new EffectNormalPip();
        case kFilterCubism:
            return new EffectCubism();
        case kFilterPostcard:
            return new EffectPostcard();
        case kFilterOvalBlur:
            return new EffectOvalBlur();
        case kFilterShape:
            return new EffectShape();
        case kFilterPolaroid:
            return new EffectPolaroid();
        case kFilterFisheyePip:
            return new EffectFisheyePip();
        case kFilterCircle:
            return new EffectCircle();
        default:
            return nullptr;
    }
}
