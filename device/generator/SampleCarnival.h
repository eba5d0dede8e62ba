// The sample sticker package "carnival": a lion's mane round every face (a face-wide sequence whose
// middle band stretches to the face), a harlequin eye mask on the face mesh, a warp that enlarges the
// nose, stage curtains under the faces and bunting with falling confetti over them (overlay frames of
// both layers), and on a victory sign a night sky over a dance floor that turns with the device (a sky
// box on the bottom layer); plus face, gesture and rotation records of the canonical face for a caller
// that has no tracker. Every picture is drawn from the canonical face and the documented placement
// rules, so that it fits a tracked face and the preview. Thread: any.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "PngWriter.h"

namespace devicefiles {

/// "carnival/sticker.json".
std::vector<uint8_t> makeCarnivalDescription();
/// The package's pictures: kind "mane" (frames 0 and 1, 360 x 400), "mask" (512 x 512), "curtains"
/// (frames 0 and 1, 240 x 320), "confetti" (frames 0 and 1, 240 x 320) or "sky" (256 x 1536, six cube
/// faces stacked); an empty image for another kind.
Image makeCarnivalPicture(const std::string& kind, int frame);
/// A "faceinfo" record (version 4) of the canonical face as the example's camera scene draws it in a
/// 640 x 480 preview, with a perspective projection of square pixels and no off-centre terms.
std::vector<uint8_t> makeCarnivalFaceRecord();
/// A "gestureinfo" record of a victory sign at the lower right of a 640 x 480 preview.
std::vector<uint8_t> makeCarnivalVictoryRecord();
/// A "rotationvector" record of a device held upright: a quarter turn about x.
std::vector<uint8_t> makeCarnivalUprightRecord();

}  // namespace devicefiles
