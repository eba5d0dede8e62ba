/*
 * Makes the sticker package's data in memory: the JSON description, the sprite frames, the chime
 * and two tracker records. The sprite painters share one pattern: for each pixel centre they work
 * out how many pixels it lies inside the shape, let edge turn that into alpha, and store colour
 * and alpha with put. The sound goes from computed samples through libsndfile, whose file
 * callbacks work on a Memory instead of a disk file. No state is kept between calls.
 */
#include "SampleSticker.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CanonicalFace.h"
#include "SamplePainting.h"

namespace devicefiles {

namespace {

constexpr int kThumbUp = 1;
constexpr float kPi = 3.14159265f;

// A shaded ball; frame 1 is a little larger (the nose pulses).
Image nose(int frame) {
    constexpr int kSide = 64;
    Image image(kSide, kSide);
    // From centre to border there are 32 pixels, so the larger ball still has 3 to spare for its
    // soft edge.
    const float radius = frame == 0 ? 26.0f : 29.0f;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const float dx = x + 0.5f - kSide / 2.0f, dy = y + 0.5f - kSide / 2.0f;
            const float d = std::hypot(dx, dy);
            // The light peaks 9 pixels left of and above the centre and falls to 0 one radius
            // away; squaring it in green and blue keeps the pale glint small and the rest red.
            const float light = std::max(0.0f, 1.0f - std::hypot(dx + 9.0f, dy + 9.0f) / radius);
            put(image, x, y, {0.85f + 0.15f * light, 0.08f + 0.7f * light * light, 0.1f + 0.7f * light * light},
                edge(radius - d));
        }
    }
    return image;
}

// A striped party cone standing on the bottom edge, with a ball at its tip.
Image hat() {
    constexpr int kWidth = 128, kHeight = 128;
    Image image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float fx = x + 0.5f, fy = y + 0.5f;
            // Zero at the tip, y = 18, and about 54 pixels at the bottom edge; above the tip it is
            // negative, which keeps the cone from appearing there.
            const float half = 0.42f * kWidth * (fy - 18.0f) / (kHeight - 18.0f);  // the cone's half width
            const float inCone = std::min(half - std::fabs(fx - kWidth / 2.0f), fy - 18.0f);
            const bool stripe = static_cast<int>((fy + 0.5f * fx) / 14.0f) % 2 == 0;
            const Colour body = stripe ? Colour{0.2f, 0.45f, 0.95f} : Colour{1.0f, 0.85f, 0.2f};
            const float ball = 11.0f - std::hypot(fx - kWidth / 2.0f, fy - 14.0f);
            if (ball > -1.0f) {
                put(image, x, y, {1.0f, 0.35f, 0.55f}, edge(ball));
            } else {
                put(image, x, y, body, edge(inCone));
            }
        }
    }
    return image;
}

// A five-pointed star; frame 1 turned by a tenth of a turn (it twinkles).
Image star(int frame) {
    constexpr int kSide = 64;
    Image image(kSide, kSide);
    const float turn = frame == 0 ? 0.0f : kPi / 5.0f;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const float dx = x + 0.5f - kSide / 2.0f, dy = y + 0.5f - kSide / 2.0f;
            const float a = std::atan2(dy, dx) + turn;
            // Radius of the star's outline at this angle: between 12 and 30 pixels, five points.
            const float k = std::fabs(std::fmod(a * 5.0f / (2.0f * kPi) + 100.0f, 1.0f) - 0.5f) * 2.0f;
            // k is 1 at a point and 0 in a notch. At angle 0 the fraction is 0, so k = 1 and the
            // outline is 30; turned by kPi / 5 the fraction is 0.5, so k = 0 and the outline is
            // 12. Adding 100 keeps fmod's argument positive for the negative angles of atan2.
            const float outline = 12.0f + 18.0f * k;
            put(image, x, y, {1.0f, 0.85f - 0.3f * (1.0f - k), 0.2f}, edge(outline - std::hypot(dx, dy)));
        }
    }
    return image;
}

// A round green badge with a white ring; frame 1 has the ring wider.
Image badge(int frame) {
    constexpr int kSide = 64;
    Image image(kSide, kSide);
    const float ring = frame == 0 ? 4.0f : 7.0f;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const float d = std::hypot(x + 0.5f - kSide / 2.0f, y + 0.5f - kSide / 2.0f);
            // The ring's inner border is a hard colour change at 24 or 21 pixels; only the rim at
            // 29 is softened through alpha.
            const bool inRing = d > 28.0f - ring;
            put(image, x, y, inRing ? Colour{1.0f, 1.0f, 1.0f} : Colour{0.15f, 0.75f, 0.3f}, edge(29.0f - d));
        }
    }
    return image;
}

// libsndfile writing into memory.
struct Memory {
    std::vector<uint8_t> bytes;
    sf_count_t position = 0;
};
sf_count_t memoryLength(void* user) {
    return static_cast<sf_count_t>(static_cast<Memory*>(user)->bytes.size());
}
// Clamps at 0 but not at the end: from a position past the end a read gives nothing, and a write
// first fills the gap with zeros.
sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
    Memory& m = *static_cast<Memory*>(user);
    const sf_count_t base = whence == SEEK_CUR ? m.position : whence == SEEK_END ? memoryLength(user) : 0;
    m.position = std::max<sf_count_t>(0, base + offset);
    return m.position;
}
sf_count_t memoryRead(void* out, sf_count_t count, void* user) {
    Memory& m = *static_cast<Memory*>(user);
    const sf_count_t n = std::max<sf_count_t>(0, std::min<sf_count_t>(count, memoryLength(user) - m.position));
    if (n > 0) std::memcpy(out, m.bytes.data() + m.position, static_cast<size_t>(n));
    m.position += n;
    return n;
}
sf_count_t memoryWrite(const void* in, sf_count_t count, void* user) {
    Memory& m = *static_cast<Memory*>(user);
    const size_t end = static_cast<size_t>(m.position + count);
    // Grow only when the write passes the end, so that writing over earlier bytes keeps what
    // follows them.
    if (end > m.bytes.size()) m.bytes.resize(end);
    std::memcpy(m.bytes.data() + m.position, in, static_cast<size_t>(count));
    m.position += count;
    return count;
}
sf_count_t memoryTell(void* user) {
    return static_cast<Memory*>(user)->position;
}

}  // namespace

std::vector<uint8_t> makeSampleStickerDescription() {
    static const char kText[] = R"({
  "name": "wink",
  "sound": "wink",
  "effect": { "curve_r": [0, 0, 128, 140, 255, 255], "curve_b": [0, 0, 128, 118, 255, 245], "saturate": 2 },
  "camera": { "type": "enable", "face_num": 3 },
  "componentList": [
    { "category": "nose", "index": 0, "size": [64, 64], "total_frames": 2, "fps": 4 },
    { "category": "hair", "index": 0, "size": [128, 128], "offset": [0, -0.45] },
    { "category": "eye_left", "index": 0, "size": [64, 64], "total_frames": 2, "fps": 6 },
    { "category": "eye_right", "index": 0, "size": [64, 64], "total_frames": 2, "fps": 6 },
    { "category": "gesture", "index": 0, "size": [64, 64], "total_frames": 2, "fps": 4 }
  ],
  "sequenceList": [ { "order": 0, "scene": [
    { "type": "default", "component": [ { "category": "hair", "index": 0 }, { "category": "nose", "index": 0, "z-order": 1 } ] },
    { "type": "wink", "extra_play_time": 1500, "component": [
      { "category": "hair", "index": 0 }, { "category": "nose", "index": 0, "z-order": 1 },
      { "category": "eye_left", "index": 0, "z-order": 2 }, { "category": "eye_right", "index": 0, "z-order": 2 } ] }
  ] } ],
  "overlayFrameList": [ { "layer": "top", "scene": [
    { "type": "default", "component": [] },
    { "type": "thumbup", "extra_play_time": 2000, "component": [ { "category": "gesture", "index": 0 } ] }
  ] } ]
}
)";
    return std::vector<uint8_t>(kText, kText + sizeof(kText) - 1);
}

// An unrecognised kind gives the badge. The painters treat every frame but 0 as frame 1, and the
// hat ignores the frame.
Image makeSampleStickerFrame(const std::string& kind, int frame) {
    if (kind == "nose") return nose(frame);
    if (kind == "hat") return hat();
    if (kind == "star") return star(frame);
    return badge(frame);
}

std::vector<uint8_t> makeSampleStickerSound() {
    constexpr int kRate = 22050;
    constexpr int kFrames = kRate * 6 / 10;  // 0.6 s: two notes
    std::vector<float> samples(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const bool second = i >= kFrames / 2;
        // Restarts the decay at 0.3 s, frame 6615 of 13230, so that the second note is struck
        // afresh; by then the first has faded to exp(-2.7), about 7 percent.
        const float local = second ? t - 0.3f : t;
        const float pitch = second ? 1318.5f : 1046.5f;  // C6, then E6
        samples[i] = 0.3f * std::exp(-local * 9.0f) * std::sin(2.0f * kPi * pitch * t);
    }
    // Must outlive the open file, since the callbacks get its address as user.
    Memory memory;
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
    if (file == nullptr) return {};
    const bool written = sf_writef_float(file, samples.data(), kFrames) == kFrames;
    // Closing lets the encoder write out what it still holds, so bytes is complete only after
    // this.
    sf_close(file);
    return written ? memory.bytes : std::vector<uint8_t>();
}

// The placement centres the face at pixel (320, 249.6) of the preview; events is passed on
// unchanged.
std::vector<uint8_t> makeSampleFaceRecord(int events) {
    canonicalface::FaceEntry face;
    face.placement = examplePlacement();
    face.events = events;
    return canonicalface::FaceRecordBuilder().version(4).addFace(face).build();
}

std::vector<uint8_t> makeSampleGestureRecord() {
    return canonicalface::gestureRecord(kThumbUp, 60.0f, 300.0f, 180.0f, 420.0f);
}

}  // namespace devicefiles
