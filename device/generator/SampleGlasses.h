// The sample sticker package "glasses": a lit pair of tortoiseshell glasses with tinted lenses on the
// face (an OBJ model with its MTL materials and textures), whose arms reach back along the head and
// vanish behind it through the face clipping mask; plus face records of the canonical face, looking
// ahead and turned, for a caller that has no tracker. The geometry is built from the canonical face's
// eyes and temples in the model units of SampleFace3D.h. Thread: any.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "PngWriter.h"

namespace devicefiles {

/// "glasses/sticker.json".
std::vector<uint8_t> makeGlassesDescription();
/// "glasses/3D_model_0/model.obj": the shapes "frame" (rims, bridge and end pieces), "arms" and
/// "lenses", counter-clockwise front faces, normals and texture coordinates on every vertex.
std::vector<uint8_t> makeGlassesObj();
/// "glasses/3D_model_0/model.mtl": the materials "frame" and "lens".
std::vector<uint8_t> makeGlassesMtl();
/// The materials' diffuse maps: kind "tortoise" (128 x 128) or "lens" (64 x 64); empty for another kind.
Image makeGlassesTexture(const std::string& kind);
/// A "faceinfo" record of the canonical face in the example's preview, turned by yaw degrees.
std::vector<uint8_t> makeGlassesFaceRecord(float yawDegrees);

}  // namespace devicefiles
