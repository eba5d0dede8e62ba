// The date-stamp glyph atlas of the polaroid layout and the small bitmap font it is drawn with.
// Thread: any.
#pragma once
#include <cstdint>

#include "PngWriter.h"

namespace devicefiles {

/// 800 x 222 RGBA: the separator, the twelve month names and the ten digits, each inside its rectangle
/// of the layout's table, centred in its first 72 rows (the rows the stamp copies). Orange strokes
/// with a half-transparent rim; alpha 0 everywhere else.
Image makeGlyphAtlas();

/// Draws text (upper-case letters, digits, '.', '-', '/', ' ', '*') in the 5 x 7 font, each font pixel
/// scale x scale image pixels, top left at (x, y), into image with colour rgba; a character advances by
/// 6 font pixels. Pixels outside the image are skipped.
void drawFontText(Image& image, const char* text, int x, int y, int scale, const uint8_t rgba[4]);
/// The width in image pixels of text at scale, without the trailing gap.
int fontTextWidth(const char* text, int scale);

}  // namespace devicefiles
