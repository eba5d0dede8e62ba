// The sample sticker package "buddy": a small round character beside the face (a glTF 2.0 model with an
// external buffer and a base-colour texture, lit by image-based light), skinned to two joints. It bobs
// and sways in its looping "idle" animation and waves on a thumbs-up: the "thumbup" animation raises
// its outer arm, repeats the wave of its loop section while the gesture lasts and lowers the arm after.
// Plus face and gesture records of the canonical face for a caller that has no tracker. Thread: any.
#pragma once
#include <cstdint>
#include <vector>

#include "PngWriter.h"

namespace devicefiles {

/// "buddy/sticker.json".
std::vector<uint8_t> makeCharacterDescription();
/// "buddy/3D_character_0/model.gltf": names "model.bin" and "buddy.png" beside it.
std::vector<uint8_t> makeCharacterGltf();
/// "buddy/3D_character_0/model.bin": every accessor's data.
std::vector<uint8_t> makeCharacterBuffer();
/// "buddy/3D_character_0/buddy.png": the base colour (256 x 128), a face painted on the front.
Image makeCharacterTexture();
/// A "faceinfo" record of the canonical face in the example's preview.
std::vector<uint8_t> makeCharacterFaceRecord();
/// A "gestureinfo" record of a thumbs-up at the lower left of the example's preview.
std::vector<uint8_t> makeCharacterThumbUpRecord();

}  // namespace devicefiles
