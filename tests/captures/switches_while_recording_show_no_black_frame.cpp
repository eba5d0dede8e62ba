// Switching a dozen times between beauty with a face and no effect while recording, as an application
// does when its user taps through the effects: every preview frame, every recorded frame and a capture
// taken right after each switch show the camera picture, none of them black. Beauty frees its blur
// images through the program manager at the start of a draw into the recording target; that must not
// send the rest of the draw elsewhere.
#include <string>

#include "FamilyInputs.h"
#include "ProcessorOutputs.h"

namespace {

using modelcapture::Frame;

constexpr int kW = 320, kH = 180;
constexpr int kSwitches = 12;

double meanLevel(const Frame& f) {
    double sum = 0;
    for (size_t i = 0; i + 3 < f.rgba.size(); i += 4) sum += f.rgba[i] + f.rgba[i + 1] + f.rgba[i + 2];
    return sum / (f.rgba.size() / 4) / 3.0;
}

TEST(SwitchesWhileRecording, BeautyWithAFaceAndNoEffectLeaveNoFrameBlack) {
    outputs::EffectOutputs o(kW, kH, familyinputs::nv21Of(kW, kH));
    vexhost::Screen recording(kW, kH);
    o.setRecording(rig::producerOf(recording));
    const Frame plain = o.settle([](const Frame&) { return true; }, 2);
    ASSERT_FALSE(plain.rgba.empty());
    // Beauty smooths the picture but keeps its levels; a black frame or one drawn elsewhere has none.
    const double least = 0.8 * meanLevel(plain);

    int previews = 0, recorded = 0;
    const auto check = [&](const Frame& f, const std::string& what) {
        if (f.rgba.empty()) return;
        EXPECT_GE(meanLevel(f), least) << what;
    };
    const auto flow = [&](const std::string& what) {
        for (int i = 0; i < 3; ++i) {
            const Frame preview = o.step();
            previews += !preview.rgba.empty();
            check(preview, "preview " + what);
            vexhost::ScreenFrame r;
            while (recording.nextFrame(0, &r)) {
                ++recorded;
                check(Frame{r.width, r.height, r.rgba}, "recording " + what);
            }
        }
    };
    for (int i = 0; i < kSwitches; ++i) {
        const std::string n = std::to_string(i);
        o.selectFilter(446);
        o.setParameter(familyinputs::beautyFace(kW, kH));
        flow("after switch " + n + " to beauty");
        o.selectFilter(400);
        // The switch frees beauty's images at the next draw, which is the capture's.
        const int kind = i % 3 == 0 ? outputs::kSnapshot : i % 3 == 1 ? outputs::kSnapCapture : outputs::kPicture;
        const Frame capture = o.capture(kind);
        ASSERT_FALSE(capture.rgba.empty()) << "switch " << n << ": no " << outputs::captureName(kind);
        check(capture, std::string(outputs::captureName(kind)) + " right after switch " + n + " to no effect");
        flow("after switch " + n + " to no effect");
    }
    EXPECT_GT(previews, kSwitches * 4) << "too few preview frames to tell";
    EXPECT_GT(recorded, kSwitches * 4) << "too few recorded frames to tell";
}

}  // namespace
