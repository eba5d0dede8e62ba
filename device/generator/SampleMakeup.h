// The sample makeup package "glam": every makeup layer in two styles (blush, highlight and contour
// shading over the face; eyeshadow, eyelashes and eyebrows over both eyes; upper and lower lip), a
// slightly warm tone curve and a contour warp that narrows the jaw. The layer pictures are drawn from
// the canonical face through the places that the makeup meshes give its points, so they fit every
// tracked face. Thread: any.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "PngWriter.h"

namespace devicefiles {

/// "glam/arbeauty.json".
std::vector<uint8_t> makeSampleMakeupDescription();
/// The picture of one layer file (the file part of "glam/face_arbeauty_0/<file>_<style>.png", e.g.
/// "lip/lip_up"), style 1 or 2; an empty image for an unknown file.
Image makeSampleMakeupLayer(const std::string& file, int style);
/// The layer files, in the order of the package's folders.
const std::vector<std::string>& sampleMakeupLayerFiles();

}  // namespace devicefiles
