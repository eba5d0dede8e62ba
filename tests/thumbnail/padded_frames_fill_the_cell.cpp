// A camera frame whose width the GPU's row alignment pads, fed into a SurfaceTexture that has no default
// size: the cell shows the frame's own columns at their places, out to its last one, and no padding.
// ctest runs this once per vendor rule; the board that pads is the one that shows the fault.
#include <cmath>
#include <string>

#include <veximaging/VexEffectThumbnailProcessor.h>

#include "ThumbnailTestSupport.h"
#include "support/Bt601.h"

using namespace thumbtest;

namespace {

// 100 columns (128-pixel rows where the board pads them): light grey, dark grey, then the frame's last
// eight columns a blue, all band edges even so that no chroma pair straddles one.
constexpr int kFrameW = 100, kFrameH = 48;
struct Band {
    int end;
    int yuv[3];
};
constexpr Band kBands[] = {{50, {200, 128, 128}}, {92, {60, 128, 128}}, {kFrameW, {90, 200, 110}}};

const Band& bandAt(int column) {
    for (const Band& b : kBands) {
        if (column < b.end) return b;
    }
    return kBands[2];
}

std::vector<uint8_t> bandedNv21() {
    const int chromaWidth = (kFrameW + 1) / 2;
    std::vector<uint8_t> nv21(static_cast<size_t>(kFrameW) * kFrameH + 2 * chromaWidth * ((kFrameH + 1) / 2));
    uint8_t* vu = nv21.data() + static_cast<size_t>(kFrameW) * kFrameH;
    for (int y = 0; y < kFrameH; ++y) {
        for (int x = 0; x < kFrameW; ++x) {
            const Band& b = bandAt(x);
            nv21[static_cast<size_t>(y) * kFrameW + x] = static_cast<uint8_t>(b.yuv[0]);
            if (y % 2 == 0 && x % 2 == 0) {
                vu[(y / 2) * chromaWidth * 2 + x] = static_cast<uint8_t>(b.yuv[2]);
                vu[(y / 2) * chromaWidth * 2 + x + 1] = static_cast<uint8_t>(b.yuv[1]);
            }
        }
    }
    return nv21;
}

class ThumbnailPadding : public ThumbnailGl {};

TEST_F(ThumbnailPadding, APaddedFrameFillsTheCellOutToItsLastColumn) {
    // Twice the frame's width, so that filtering near the crop's edge would show the padding.
    constexpr int kTargetW = 2 * kFrameW, kTargetH = kFrameH;
    JNIEnv* e = thumbtest::env();
    ASSERT_NE(nullptr, e) << "no Java VM";
    JavaSurfaceTexture texture(e, 0, 0);
    ASSERT_NE(nullptr, texture.get());
    VexEffectThumbnailProcessor* processor = VexEffectThumbnailProcessor_Create();
    ASSERT_EQ(0, processor->initialize(0));
    ASSERT_EQ(0, processor->setSurfaceTexture(e, texture.get(), kFrameW, kFrameH));
    std::vector<uint8_t> frame = bandedNv21();
    processor->setPreviewData(kFrameW, kFrameH, frame.data());
    bindTarget(kTargetW, kTargetH);
    drawCell(processor, 0, 0, 1, 1);
    const Picture out = readTarget();
    effecttest::saveForViewing(out, "thumbnail_padded_frame.png");
    processor->release();
    VexEffectThumbnailProcessor_Destroy(processor);

    // The cell shows the frame mirrored: output column x is frame column (1 - (x + 0.5) / w) x 100.
    for (int x = 0; x < kTargetW; ++x) {
        const double column = (1.0 - (x + 0.5) / kTargetW) * kFrameW;
        if (std::abs(column - kBands[0].end) < 2 || std::abs(column - kBands[1].end) < 2) continue;
        const Band& b = bandAt(static_cast<int>(column));
        const bt601::Rgb c = bt601::rgbOf(b.yuv[0], b.yuv[1], b.yuv[2]);
        const Rgba seen = out.at(x, kTargetH / 2);
        EXPECT_NEAR(bt601::level(c.r), seen.r, 4) << "column " << x;
        EXPECT_NEAR(bt601::level(c.g), seen.g, 4) << "column " << x;
        EXPECT_NEAR(bt601::level(c.b), seen.b, 4) << "column " << x;
    }
}

}  // namespace
