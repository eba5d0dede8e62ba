// The sample sticker package "wink": a round nose and a party hat on every face, stars over both eyes
// while a wink lasts (with a chime that loops meanwhile), a badge at the hand on a thumbs-up, and a warm
// tone curve; plus face records of the canonical face for a caller that has no tracker. Thread: any.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "PngWriter.h"

namespace devicefiles {

/// "wink/sticker.json".
std::vector<uint8_t> makeSampleStickerDescription();
/// The frames of the package's sprites: kind "nose", "hat", "star" or "badge", frame 0 or 1. Their sizes
/// are the "size" values of the description (a frame of another size is not drawn).
Image makeSampleStickerFrame(const std::string& kind, int frame);
/// "wink/sound_0/sound.ogg": a short two-note chime, Ogg Vorbis; empty on failure.
std::vector<uint8_t> makeSampleStickerSound();
/// A "faceinfo" record of the canonical face as the example's camera scene draws it in a 640 x 480
/// preview; events 1 makes it a wink.
std::vector<uint8_t> makeSampleFaceRecord(int events);
/// A "gestureinfo" record of a thumbs-up at the lower left of a 640 x 480 preview.
std::vector<uint8_t> makeSampleGestureRecord();

}  // namespace devicefiles
