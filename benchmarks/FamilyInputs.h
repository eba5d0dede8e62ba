// The inputs an application gives each filter family, as the bench and the capture tests send them: a
// picture with detail everywhere, face records (2D landmarks, and a 3D face frame), a depth map, a
// watermark image, the option strings of the face, the dish and the overlays' placements, and the sample
// packages. Places scale with the preview; at 1280x720 they are the figures the comments give.
// Thread: any.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "CanonicalFace.h"

namespace familyinputs {

constexpr int kDepthRecord = 0;          // the depth map's type of setEffectParameter
constexpr int kFaceRecord = 1;           // the face record's type of setEffectParameter
constexpr int kWatermarkPreview = 2;     // the watermark image's type of setEffectParameter (bitmap form)
constexpr int kTwoCameras = 20;          // the manager's camera mode of two cameras
constexpr float kFaceDistance = 500.0f;  // the engine's fixed view distance of a face's 3D frame

// A colourful picture with detail everywhere: gradients and a fine checker.
inline std::vector<uint8_t> rgbPicture(int width, int height) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            const int checker = ((x / 8 + y / 8) & 1) * 24;
            p[0] = static_cast<uint8_t>(std::min(255, x * 230 / width + checker));
            p[1] = static_cast<uint8_t>(std::min(255, y * 230 / height + checker));
            p[2] = static_cast<uint8_t>(std::min(255, 200 - (x + y) * 150 / (width + height) + checker));
        }
    }
    return rgb;
}

// The picture above as NV21, full-range BT.601.
inline std::vector<uint8_t> nv21Of(int width, int height) {
    const std::vector<uint8_t> rgb = rgbPicture(width, height);
    const int cw = (width + 1) / 2;
    const int ch = (height + 1) / 2;
    std::vector<uint8_t> nv21(static_cast<size_t>(width) * height + 2 * static_cast<size_t>(cw) * ch);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            nv21[static_cast<size_t>(y) * width + x] =
                static_cast<uint8_t>(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2] + 0.5);
            if ((x & 1) == 0 && (y & 1) == 0) {
                uint8_t* vu =
                    &nv21[static_cast<size_t>(width) * height + (static_cast<size_t>(y / 2) * cw + x / 2) * 2];
                vu[0] = static_cast<uint8_t>(
                    std::clamp(0.5 * p[0] - 0.418688 * p[1] - 0.081312 * p[2] + 128.5, 0.0, 255.0));
                vu[1] = static_cast<uint8_t>(
                    std::clamp(-0.168736 * p[0] - 0.331264 * p[1] + 0.5 * p[2] + 128.5, 0.0, 255.0));
            }
        }
    }
    return nv21;
}

// Three faces side by side across the middle, each 0.35 of the height across: a "faceinfo" record of the
// 2D landmarks (the stickers and makeup).
inline std::vector<uint8_t> threeFaces(int width, int height) {
    canonicalface::FaceRecordBuilder builder;
    builder.version(4).timestamp(1);
    for (int i = 0; i < 3; ++i) {
        canonicalface::FaceEntry entry;
        entry.id = i;
        entry.placement.previewWidth = static_cast<float>(width);
        entry.placement.previewHeight = static_cast<float>(height);
        entry.placement.centreX = width * (0.2f + 0.3f * i);
        entry.placement.centreY = height * 0.5f;
        entry.placement.scale = height * 0.35f;
        builder.addFace(entry);
    }
    return builder.build();
}

// One face in the middle, 0.45 of the height across, whose record also carries the 3D frame that
// characters are drawn in: the face matrix F puts the canonical face's 3D units on its 2D landmarks,
// the projection P has square pixels of focal length 0.75 x width, and the engine draws P x V x F with V
// the shift by kFaceDistance along -z. Matrices column by column.
inline std::vector<uint8_t> oneFace3D(int width, int height) {
    canonicalface::FaceEntry face;
    face.placement.previewWidth = static_cast<float>(width);
    face.placement.previewHeight = static_cast<float>(height);
    face.placement.centreX = width * 0.5f;
    face.placement.centreY = height * 0.52f;
    face.placement.scale = height * 0.45f;
    const float focal = 0.75f * width;
    const float perPixel = kFaceDistance / focal;  // 3D units per pixel at the face's depth
    const float scale = face.placement.scale * perPixel;
    // The 3D points measure x from the face's midline; face unit 0.5 lies at the placement's centre.
    const float midline = canonicalface::point(0).x - canonicalface::point3D(0).x;
    float* f = face.matrices[0];
    f[0] = f[5] = f[10] = scale;
    f[12] = (face.placement.centreX - 0.5f * width) * perPixel + scale * (midline - 0.5f);
    f[13] = (0.5f * height - face.placement.centreY) * perPixel;
    float* p = face.matrices[2];
    std::fill(p, p + 16, 0.0f);
    p[0] = 2.0f * focal / width;
    p[5] = 2.0f * focal / height;
    p[10] = -1.0289855f;  // depth terms: replaced by the engine
    p[11] = -1.0f;
    p[14] = -101.449272f;
    return canonicalface::FaceRecordBuilder().version(4).timestamp(1).addFace(face).build();
}

// A depth map blob (width and height as big-endian 16-bit values, then one byte per pixel, row 0 the
// picture's top): 0 (sharp) in an ellipse around a subject in the upper middle, 255 (far) elsewhere.
inline std::vector<uint8_t> depthMap(int width, int height) {
    std::vector<uint8_t> blob = {static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width),
                                 static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float dx = (x + 0.5f - 0.5f * width) / (0.2f * width);
            const float dy = (y + 0.5f - 0.35f * height) / (0.25f * height);
            blob.push_back(dx * dx + dy * dy < 1.0f ? 0 : 255);
        }
    }
    return blob;
}

// A watermark of width x height RGBA pixels (row 0 its top): white at alpha 220 with a red band over its
// top quarter, so that a flipped draw shows.
inline std::vector<uint8_t> watermark(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            const bool band = y < height / 4;
            p[0] = 255;
            p[1] = band ? 0 : 255;
            p[2] = band ? 0 : 255;
            p[3] = 220;
        }
    }
    return rgba;
}

// The overlay placement option of the stamp and the watermark: a rectangle in surface pixels, upright.
inline std::string placement(int left, int top, int right, int bottom, int surfaceWidth, int surfaceHeight) {
    return "left=" + std::to_string(left) + ",top=" + std::to_string(top) + ",right=" + std::to_string(right) +
           ",bottom=" + std::to_string(bottom) + ",rotate=0,surfaceWidth=" + std::to_string(surfaceWidth) +
           ",surfaceHeight=" + std::to_string(surfaceHeight);
}

// A rectangle given in 1280x720 pixels, scaled to width x height.
inline std::string placementScaled(int left, int top, int right, int bottom, int width, int height) {
    return placement(left * width / 1280, top * height / 720, right * width / 1280, bottom * height / 720, width,
                     height);
}

/// Beauty: smoothing at the strongest level inside an ellipse around the face rectangle (480, 200) to
/// (800, 520), the middle of the picture. The tone range 0x141414..0xF0F0F0 is too wide to be taken, so
/// the default range, every colour, stays; a missing tonemin and tonemax would read as 0..0 and smooth
/// nothing.
inline std::string beautyFace(int width, int height) {
    return "face=1,intensity=4,width=" + std::to_string(width) + ",height=" + std::to_string(height) +
           ",left=" + std::to_string(480 * width / 1280) + ",top=" + std::to_string(200 * height / 720) +
           ",right=" + std::to_string(800 * width / 1280) + ",bottom=" + std::to_string(520 * height / 720) +
           ",tonemin=1315860,tonemax=15790320";
}
/// Food: the dish (the middle third across, half the height) kept sharp, the rest blurred.
constexpr const char* kFoodDish = "FOOD=1,LE=333,TO=250,RI=667,BO=750";
/// Depth blur at full strength; the depth map comes with each frame.
constexpr const char* kDepthBlur = "intensity=100";
/// The stamp over a 200 x 200 square in the middle.
inline std::string stampAt(int width, int height) {
    return placementScaled(540, 260, 740, 460, width, height);
}
/// The watermark image's size and its place: 320 x 120 pixels in the upper right.
inline int watermarkWidth(int width) {
    return 320 * width / 1280;
}
inline int watermarkHeight(int height) {
    return 120 * height / 720;
}
inline std::string watermarkAt(int width, int height) {
    return placementScaled(880, 80, 1200, 200, width, height);
}
/// The picture-in-picture inset: 400 x 240 pixels in the upper right.
inline std::string insetAt(int width, int height) {
    return "x1=" + std::to_string(840 * width / 1280) + ",y1=" + std::to_string(40 * height / 720) +
           ",x2=" + std::to_string(1240 * width / 1280) + ",y2=" + std::to_string(280 * height / 720) +
           ",surfaceWidth=" + std::to_string(width) + ",surfaceHeight=" + std::to_string(height);
}
/// Makeup of every kind over each face.
constexpr const char* kMakeupParameter = "arbeauty=0,OVERLAY=8,CH=1,LA=1,SH=1,BR=1,MO=1,FH=1,FS=1";

/// The sample packages' specifications, below the device's sample folder
/// (".../system/cameradata/veximaging/").
constexpr const char* kSampleStamp = "Stamp/com.vexlo.sample.stamp,star,stamp";
constexpr const char* kSampleSticker = "Sticker/com.vexlo.sample.sticker,wink,sticker";
constexpr const char* kSampleMakeup = "Makeup/com.vexlo.sample.makeup,glam,arbeauty";
constexpr const char* kSampleGlasses = "Sticker/com.vexlo.sample.glasses,glasses,sticker";
constexpr const char* kSampleCharacter = "Sticker/com.vexlo.sample.character,buddy,sticker";

}  // namespace familyinputs
