// The camera is drawn through the package's colour table: each channel through its own curve, then
// the master curve, contrast and exposure; a package without an effect leaves the camera as it is;
// and a filter set up a second time (replaced and set again) still draws through its table.
#include <cmath>

#include <gtest/gtest.h>

#include "StickerFilterFixture.h"

namespace {

using gltest::Rgba;
using stickerfilter::Picture;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
// Levels whose texture coordinate falls on a table entry's centre: 0, 128 and 255.
constexpr Rgba kCamera{128, 0, 255, 255};
constexpr int kTolerance = 2;

// The table entry of the formula: channel curve, master curve, contrast, exposure (each step clamped
// to 0..255 and truncated). Curves of two points are straight lines through them.
int entry(float channelY0, float channelY1, int level, float contrast, float exposure) {
    const auto clampLevel = [](float v) { return std::min(std::max(v, 0.0f), 255.0f); };
    const float y = std::round(channelY0 + (channelY1 - channelY0) * level / 255.0f);
    const int k = static_cast<int>(clampLevel(y));
    const int m = k;  // the master curve is the identity
    const float c = contrast < 0 ? contrast * 0.5f : contrast;
    const float kc = (1 + c) * (1 + c);
    const float ke = (1 + exposure) * (1 + exposure);
    const int v = static_cast<int>(clampLevel((0.5f + kc * (m / 255.0f - 0.5f)) * 255.0f));
    return static_cast<int>(clampLevel(v * ke));
}

void expectNear(const Rgba& want, const Rgba& got) {
    EXPECT_NEAR(want.r, got.r, kTolerance);
    EXPECT_NEAR(want.g, got.g, kTolerance);
    EXPECT_NEAR(want.b, got.b, kTolerance);
}

class ColourTable : public stickerfilter::FilterTest {};

TEST_F(ColourTable, CurvesContrastAndExposureOfThePackageAndAgainAfterASecondSetUp) {
    start(5014, kWidth, kHeight, EglProgramManager::CAMERA_MODE_SINGLE, 0, kCamera);
    stickerfilter::Package package;
    package.writeDescription("graded", R"({
      "name": "graded",
      "effect": { "curve_a": [0, 0, 255, 255], "curve_r": [0, 0, 255, 200], "curve_g": [0, 50, 255, 255],
                  "curve_b": [0, 0, 255, 128], "contrast": 2, "exposure": 4 }
    })");
    package.writeDescription("plain", R"({ "name": "plain" })");
    const float contrast = 2 / 20.0f, exposure = 4 / 20.0f;
    const Rgba graded{static_cast<uint8_t>(entry(0, 200, kCamera.r, contrast, exposure)),
                      static_cast<uint8_t>(entry(50, 255, kCamera.g, contrast, exposure)),
                      static_cast<uint8_t>(entry(0, 128, kCamera.b, contrast, exposure)), 255};

    EXPECT_EQ(kCamera, frame().at(kWidth / 2, kHeight / 2));  // before any package: no effect

    select(package.spec("graded"));
    expectNear(graded, frame().at(kWidth / 2, kHeight / 2));

    // Replaced and set again: a new GL set-up, the same package (no switch to refill the table).
    mManager->setFilter(nullptr);
    frame();
    mManager->setFilter(mFilter);
    frame();
    expectNear(graded, frame().at(kWidth / 2, kHeight / 2));

    select(package.spec("plain"));
    EXPECT_EQ(kCamera, frame().at(kWidth / 2, kHeight / 2));
}

}  // namespace
