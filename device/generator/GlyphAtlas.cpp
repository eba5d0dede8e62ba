/*
 * Draws text from a small bitmap font and uses it to fill a fixed layout of date labels. For each
 * label makeGlyphAtlas measures the text, centres it and has drawFontText paint it, which looks up
 * each character and enlarges its set bits into squares. A second pass then reads the finished
 * strokes and writes a faint rim into a copy. The drawing and measuring functions share the same
 * advance, so they must change together.
 */
#include "GlyphAtlas.h"

#include <cstring>

namespace devicefiles {

namespace {

constexpr int kFontColumns = 5;
constexpr int kFontRows = 7;
// Five columns plus one blank column between characters.
constexpr int kAdvance = 6;

// One character: seven rows of five bits, the leftmost column in bit 4.
struct FontChar {
    char c;
    uint8_t rows[kFontRows];
};

const FontChar kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}}, {'*', {0x00, 0x04, 0x15, 0x0E, 0x15, 0x04, 0x00}},
    {' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
};

// Compares exactly, so a lower-case letter finds nothing and yields nullptr.
const FontChar* charOf(char c) {
    for (const FontChar& f : kFont) {
        if (f.c == c) return &f;
    }
    return nullptr;
}

// Positions outside the cell count as blank. Column 0 is read with a shift of 4 and column 4 with
// a shift of 0.
bool fontPixel(const FontChar& f, int column, int row) {
    if (column < 0 || column >= kFontColumns || row < 0 || row >= kFontRows) return false;
    return (f.rows[row] >> (kFontColumns - 1 - column)) & 1;
}

// The glyph rectangles (left, top, right, bottom) of the polaroid's date stamp, in atlas pixels, and
// what each shows: the separator, January to December, 0 to 9.
struct AtlasGlyph {
    // right and bottom are exclusive: JAN ends at 127 and FEB starts there.
    int left, top, right, bottom;
    const char* text;
};

// The digit row runs 1 to 9, then 0, then the separator, while the table lists the separator
// first. Only the coordinates decide where a label lands.
const AtlasGlyph kAtlasGlyphs[] = {
    {379, 148, 401, 222, "."},  {0, 0, 127, 74, "JAN"},     {127, 0, 253, 74, "FEB"},   {253, 0, 399, 74, "MAR"},
    {399, 0, 531, 74, "APR"},   {531, 0, 677, 74, "MAY"},   {677, 0, 800, 74, "JUN"},   {0, 74, 117, 148, "JUL"},
    {117, 74, 254, 148, "AUG"}, {254, 74, 371, 148, "SEP"}, {371, 74, 482, 148, "OCT"}, {482, 74, 602, 148, "NOV"},
    {602, 74, 717, 148, "DEC"}, {341, 148, 379, 222, "0"},  {0, 148, 38, 222, "1"},     {38, 148, 76, 222, "2"},
    {76, 148, 114, 222, "3"},   {114, 148, 152, 222, "4"},  {152, 148, 190, 222, "5"},  {190, 148, 228, 222, "6"},
    {228, 148, 265, 222, "7"},  {265, 148, 303, 222, "8"},  {303, 148, 341, 222, "9"},
};

// The right edge of JUN, the furthest in the table; the height is three rows of 74.
constexpr int kAtlasWidth = 800;
constexpr int kAtlasHeight = 222;
// Rows of a glyph that the stamp copies; strokes stay inside them.
constexpr int kGlyphRows = 72;
// Font pixel size and the stroke colour of the date (a film camera's orange).
constexpr int kGlyphScale = 6;
// Its alpha must not be 0, because the rim pass tells strokes from background by alpha alone.
constexpr uint8_t kStampColour[4] = {255, 128, 24, 255};
// Alpha of the rim around the strokes.
constexpr uint8_t kRimAlpha = 96;

}  // namespace

int fontTextWidth(const char* text, int scale) {
    const int n = static_cast<int>(std::strlen(text));
    // Takes off the gap after the last character: "JAN" at scale 6 is (3 * 6 - 1) * 6 = 102. Empty
    // text is handled apart, as the formula would give a negative width.
    return n == 0 ? 0 : (n * kAdvance - (kAdvance - kFontColumns)) * scale;
}

void drawFontText(Image& image, const char* text, int x, int y, int scale, const uint8_t rgba[4]) {
    for (int i = 0; text[i] != 0; ++i) {
        const FontChar* f = charOf(text[i]);
        // The position comes from i, so a character without a glyph still leaves a gap of full
        // width, which agrees with fontTextWidth.
        if (f == nullptr) continue;
        const int left = x + i * kAdvance * scale;
        for (int py = 0; py < kFontRows * scale; ++py) {
            for (int px = 0; px < kFontColumns * scale; ++px) {
                // Integer division maps image pixels back to font pixels: at scale 6, px 12 to 17
                // all read column 2.
                if (!fontPixel(*f, px / scale, py / scale)) continue;
                const int ix = left + px;
                const int iy = y + py;
                // Clipping is done per pixel, so text may overlap any edge of the image and still
                // shows the part inside.
                if (ix < 0 || iy < 0 || ix >= image.width || iy >= image.height) continue;
                // Replaces colour and alpha outright; nothing is blended with what was there.
                std::memcpy(image.at(ix, iy), rgba, 4);
            }
        }
    }
}

Image makeGlyphAtlas() {
    Image atlas(kAtlasWidth, kAtlasHeight);
    for (const AtlasGlyph& g : kAtlasGlyphs) {
        const int width = fontTextWidth(g.text, kGlyphScale);
        const int height = kFontRows * kGlyphScale;
        // JAN starts at (127 - 102) / 2 = 12 and 15 rows down, (72 - 42) / 2. The separator's
        // rectangle is 22 wide but a character cell 30, so its offset is -4 and the cell begins
        // left of the rectangle.
        drawFontText(atlas, g.text, g.left + (g.right - g.left - width) / 2, g.top + (kGlyphRows - height) / 2,
                     kGlyphScale, kStampColour);
    }
    // A half-transparent rim one pixel wide softens every stroke; colour and alpha stay 0 elsewhere.
    Image soft = atlas;
    for (int y = 0; y < kAtlasHeight; ++y) {
        for (int x = 0; x < kAtlasWidth; ++x) {
            // Tests read atlas while writes go to soft. With a single image, fresh rim pixels
            // would count as strokes and the rim would spread along the scan.
            if (atlas.at(x, y)[3] != 0) continue;
            // Only the four direct neighbours count, so a pixel that meets a stroke just at a
            // corner gets no rim. The bounds are tested first to keep at() inside the image.
            const bool touches =
                (x > 0 && atlas.at(x - 1, y)[3] != 0) || (x + 1 < kAtlasWidth && atlas.at(x + 1, y)[3] != 0) ||
                (y > 0 && atlas.at(x, y - 1)[3] != 0) || (y + 1 < kAtlasHeight && atlas.at(x, y + 1)[3] != 0);
            if (!touches) continue;
            uint8_t* p = soft.at(x, y);
            // The rim takes the stroke's own colour and differs only in alpha, so blending doesn't
            // bring in a dark edge.
            std::memcpy(p, kStampColour, 3);
            p[3] = kRimAlpha;
        }
    }
    return soft;
}

}  // namespace devicefiles
