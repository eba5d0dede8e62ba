// The picture-in-picture mask pairs: the shape (red = inset alpha) and the overlay drawn over the inset.
// Thread: any.
#pragma once
#include "PngWriter.h"

namespace devicefiles {

/// The shape mask of a layout ("normalPIP", "cubism", "postcard", "ovalblur", "shape", "polaroid",
/// "fisheye", "circle"): white and opaque inside, black outside. Empty for another name.
Image makePipShape(const char* layout);
/// The overlay of a layout: its frame or border, transparent elsewhere.
Image makePipOverlay(const char* layout);

}  // namespace devicefiles
