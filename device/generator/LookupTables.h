// The preloaded colour look-up tables: 512 x 512 RGBA images of 8 x 8 tiles of 64 x 64 entries. Tile s
// (column s mod 8, row s div 8, top row first) holds the output for blue level s / 63; inside a tile red
// level x / 63 runs across and green level y / 63 down. Thread: any.
#pragma once
#include "PngWriter.h"

namespace devicefiles {

/// The table of the look of that name; an unknown name gives the identity table.
Image makeLookupTable(const char* name);

}  // namespace devicefiles
