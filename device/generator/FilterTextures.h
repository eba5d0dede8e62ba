// The textures of the single-shader effects. Thread: any.
#pragma once
#include "PngWriter.h"

namespace devicefiles {

/// The pastel atlas, 1024 x 1024: four 512 x 512 tiles of chalk strokes on grained paper, one per luma
/// level, darkest first. In texture coordinates (the file's top row is t = 0) level 0 is the tile at
/// (0.5, 0.5), level 1 at (0, 0.5), level 2 at (0.5, 0), levels 3 and 4 share the tile at (0, 0).
Image makePastelAtlas();

/// The sandstone grain, 1024 x 1024: a lit, pitted and cracked sandy stone surface.
Image makeSandstone();

}  // namespace devicefiles
