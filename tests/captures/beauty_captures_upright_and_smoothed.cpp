// Beauty on the gradient picture with its fine checker, the face given as an application gives it: the
// preview and every kind of capture are upright (red grows to the right, green downwards, as in the
// camera picture), the checker is smoothed inside the face and kept outside it.
#include <cstdlib>
#include <string>
#include <vector>

#include "FamilyInputs.h"
#include "ProcessorOutputs.h"

namespace {

using modelcapture::Frame;

constexpr int kW = 640, kH = 360;
constexpr int kChecker = 8;  // the checker's square side in the picture

/// The checker's amplitude in a 32 x 32 window around (cx, cy): the mean red difference between pixels
/// a square apart, which lie on squares of the two checker levels (24 apart in the picture; the gradient
/// adds under 3).
double checkerAt(const Frame& f, int cx, int cy) {
    long sum = 0, n = 0;
    for (int y = cy - 16; y < cy + 16; ++y) {
        for (int x = cx - 16; x < cx + 16; ++x, ++n) {
            sum += std::abs(rig::pixelAt(f.rgba, f.width, x, y).r - rig::pixelAt(f.rgba, f.width, x + kChecker, y).r);
        }
    }
    return static_cast<double>(sum) / n;
}

/// The mean of one channel over a band of rows (or columns when columns is set), a tenth of the side.
int bandMean(const Frame& f, bool columns, bool last, int channel) {
    long sum = 0, n = 0;
    const int along = columns ? f.width : f.height;
    const int from = last ? along - along / 10 : 0;
    for (int i = from; i < from + along / 10; ++i) {
        for (int j = 0; j < (columns ? f.height : f.width); j += 3, ++n) {
            const rig::Rgb c = columns ? rig::pixelAt(f.rgba, f.width, i, j) : rig::pixelAt(f.rgba, f.width, j, i);
            sum += channel == 0 ? c.r : c.g;
        }
    }
    return static_cast<int>(sum / n);
}

// Upright: red grows from the left band to the right one by about 200 levels, green from the top band
// to the bottom one; a flipped or mirrored picture turns one of them round.
void expectUpright(const Frame& f) {
    EXPECT_GT(bandMean(f, true, true, 0) - bandMean(f, true, false, 0), 120) << "red does not grow to the right";
    EXPECT_GT(bandMean(f, false, true, 1) - bandMean(f, false, false, 1), 120) << "green does not grow downwards";
}

// The face rectangle's middle is the picture's; outside the ellipse around it, a corner keeps its checker.
void expectSmoothed(const Frame& f, double plainFace, double plainOutside) {
    const double face = checkerAt(f, kW / 2, kH / 2);
    const double outside = checkerAt(f, kW / 10, kH / 6);
    EXPECT_LT(face, 0.6 * plainFace) << "the face is not smoothed: " << face << " of " << plainFace;
    EXPECT_GT(outside, 0.8 * plainOutside) << "outside the face is smoothed too: " << outside << " of " << plainOutside;
}

TEST(BeautyCapturesUprightAndSmoothed, PreviewAndEveryCaptureKind) {
    outputs::EffectOutputs o(kW, kH, familyinputs::nv21Of(kW, kH));
    const Frame plain = o.settle([](const Frame&) { return true; }, 2);
    ASSERT_FALSE(plain.rgba.empty());
    const double plainFace = checkerAt(plain, kW / 2, kH / 2);
    const double plainOutside = checkerAt(plain, kW / 10, kH / 6);
    ASSERT_GT(plainFace, 18.0) << "the camera picture's checker";
    expectUpright(plain);

    o.selectFilter(446);
    o.setParameter(familyinputs::beautyFace(kW, kH));
    const Frame preview = o.settle([](const Frame&) { return true; }, 6);
    ASSERT_FALSE(preview.rgba.empty());
    modelcapture::saveForViewing(preview, "captures_beauty_smoothed_preview.png");
    {
        SCOPED_TRACE("preview");
        expectUpright(preview);
        expectSmoothed(preview, plainFace, plainOutside);
    }
    for (int kind : {outputs::kSnapshot, outputs::kSnapCapture, outputs::kPicture}) {
        SCOPED_TRACE(outputs::captureName(kind));
        const Frame capture = o.capture(kind);
        ASSERT_FALSE(capture.rgba.empty()) << "no capture arrived";
        modelcapture::saveForViewing(capture, "captures_beauty_smoothed_" + std::to_string(kind) + ".png");
        ASSERT_EQ(kW, capture.width);
        ASSERT_EQ(kH, capture.height);
        expectUpright(capture);
        expectSmoothed(capture, plainFace, plainOutside);
    }
}

}  // namespace
