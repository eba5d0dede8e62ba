// The overlay frame: the quad covers the frame size it is sent, in the live preview's projection and in
// a capture's, with the picture turned by a quarter turn (its first row along x = 0, its first pixel at
// y = fh); without a size it is one unit at the origin; the group's matrix plays no part; intro frames
// play no special part and a frame of another size is skipped; a non-finite or empty size puts nothing
// on screen.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"
#include "StickerGlSupport.h"
#include "sticker/component/ComponentOverlayFrame.h"

namespace {

using gltest::Picture;
using gltest::Rgba;
using stickergl::kClear;

constexpr int kWidth = 200;
constexpr int kHeight = 160;

class OverlayFrame : public stickergl::StickerDraw {
  protected:
    void SetUp() override {
        StickerDraw::SetUp();
        prepare(kWidth, kHeight);
    }

    Picture drawShown(ComponentOverlayFrame& frame, float* matrix) {
        begin();
        frame.onDrawFrame(*mManager, mInfo, matrix);
        end();
        EXPECT_TRUE(frame.waitForDecodes(1, components::kDecodeWait));
        begin();
        frame.onDrawFrame(*mManager, mInfo, matrix);
        return end();
    }

    stickergl::FramePackage mPackage;
};

// The quadrant colour of a picture point (u from the left, v from the first row), or null near a border.
const Rgba* quadrantAt(float u, float v, float margin) {
    static const Rgba colours[4] = {gltest::kRed, gltest::kGreen, gltest::kBlue, gltest::kWhite};
    if (std::fabs(u - 0.5f) < margin || std::fabs(v - 0.5f) < margin) return nullptr;
    return &colours[(v >= 0.5f ? 2 : 0) + (u >= 0.5f ? 1 : 0)];
}

TEST_F(OverlayFrame, CoversTheFrameSizeWithThePictureQuarterTurned) {
    mPackage.writeFrame("over/overlay_frame_2", 0, stickergl::quadrants(24, 32));
    struct Case {
        const char* what;
        bool yUp;  // the projection of a capture: y = 0 at the bottom
        float fw, fh;
    };
    const Case cases[] = {{"live preview, the whole frame", false, kWidth, kHeight},
                          {"capture, the whole frame", true, kWidth, kHeight},
                          {"live preview, part of the frame", false, 120, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GLMath::orthoM(mInfo.mProjection2D, 0, kWidth, c.yUp ? 0 : kHeight, c.yUp ? kHeight : 0, -kWidth, kWidth);
        StickerInfo::Component r = stickergl::record(StickerInfo::CATEGORY_OVERLAY_FRAME, 2, 24, 32);
        ComponentOverlayFrame frame(mPackage.name(), "over", 0, r);
        EXPECT_STREQ("over/overlay_frame_2", frame.getAssetPath());
        frame.initialize();
        frame.setData(IComponent::DATA_DEVICE_ROTATION, 0, 0, nullptr);  // not the frame's
        frame.setData(IComponent::DATA_FRAME_SIZE, c.fw, c.fh, nullptr);
        float wild[16] = {3, 1, 0, 0, 1, 3, 0, 0, 0, 0, 1, 0, 50, -40, 0, 1};  // the group's; not used
        const Picture out = drawShown(frame, wild);
        frame.release();

        int failures = 0;
        int inside = 0;
        std::string report;
        for (int row = 0; row < out.height; ++row) {
            for (int x = 0; x < out.width; ++x) {
                // The frame point this pixel shows.
                const float px = x + 0.5f;
                const float py = c.yUp ? row + 0.5f : out.height - row - 0.5f;
                if (std::fabs(px - c.fw) < 1.5f || std::fabs(py - c.fh) < 1.5f) continue;
                Rgba want = kClear;
                if (px < c.fw && py < c.fh) {
                    const float v = px / c.fw;         // along x: the picture's rows
                    const float u = 1.0f - py / c.fh;  // against y: its columns
                    const Rgba* q = quadrantAt(u, v, 1.5f / 24 + 1.5f / c.fh);
                    if (q == nullptr) continue;
                    want = *q;
                    ++inside;
                }
                const Rgba got = out.at(x, row);
                if (!(got == want) && ++failures <= 5) {
                    report += " (" + std::to_string(px) + "," + std::to_string(py) + ") got " +
                              ::testing::PrintToString(got) + " want " + ::testing::PrintToString(want) + ";";
                }
            }
        }
        EXPECT_EQ(0, failures) << report;
        EXPECT_GT(inside, 5000);
    }
}

TEST_F(OverlayFrame, WithoutASizeItIsOneUnitAtTheOrigin) {
    mPackage.writeFrame("unit/overlay_frame_0", 0, stickergl::solid(4, 4, gltest::kBlue));
    ComponentOverlayFrame frame(mPackage.name(), "unit", 0,
                                stickergl::record(StickerInfo::CATEGORY_OVERLAY_FRAME, 0, 4, 4));
    frame.initialize();
    const Picture out = drawShown(frame, nullptr);
    frame.release();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgba want = x == 0 && y == 0 ? gltest::kBlue : kClear;  // preview pixel (0, 0), top left
            ASSERT_EQ(want, stickergl::StickerDraw::atPreview(out, x + 0.5f, y + 0.5f)) << x << ", " << y;
        }
    }
}

TEST_F(OverlayFrame, IntroFramesPlayNoSpecialPartAndWrongSizesAreSkipped) {
    const Rgba colours[6] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                             {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
    for (int n = 0; n < 6; ++n) mPackage.writeFrame("loop/overlay_frame_0", n, stickergl::solid(4, 4, colours[n]));
    mPackage.writeFrame("loop/overlay_frame_0", 4, stickergl::solid(4, 5, colours[4]));  // the wrong size: skipped
    // intro 3 of 6 at one frame per call: 1, 2, 3, 4, 5, 0, 1, ...
    ComponentOverlayFrame frame(mPackage.name(), "loop", 0,
                                stickergl::record(StickerInfo::CATEGORY_OVERLAY_FRAME, 0, 4, 4, 6, 1.0f, 3));
    frame.initialize();
    frame.setData(IComponent::DATA_FRAME_SIZE, kWidth, kHeight, nullptr);
    const int selected[] = {1, 2, 3, 4, 5, 0, 1, 2};
    for (int call = 1; call <= 8; ++call) {
        SCOPED_TRACE(call);
        begin();
        frame.onDrawFrame(*mManager, mInfo, nullptr);
        const Picture out = end();
        EXPECT_EQ(selected[call - 1], frame.getCurrentFrame());
        // Each call uploads what its predecessor requested; frame 4 never arrives, frame 3 stays.
        if (call >= 2) {
            const int previous = selected[call - 2] == 4 ? 3 : selected[call - 2];
            EXPECT_EQ(colours[previous], out.at(kWidth / 2, kHeight / 2));
        }
        ASSERT_TRUE(frame.waitForDecodes(static_cast<uint64_t>(call), components::kDecodeWait));
    }
    frame.release();
}

TEST_F(OverlayFrame, AnEmptyOrNonFiniteSizePutsNothingOnScreen) {
    mPackage.writeFrame("wild/overlay_frame_0", 0, stickergl::solid(4, 4, gltest::kGreen));
    const float sizes[][2] = {{0, 0}, {NAN, kHeight}, {kWidth, INFINITY}, {-INFINITY, -INFINITY}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<float>(size, size + 2)));
        ComponentOverlayFrame frame(mPackage.name(), "wild", 0,
                                    stickergl::record(StickerInfo::CATEGORY_OVERLAY_FRAME, 0, 4, 4));
        frame.initialize();
        frame.setData(IComponent::DATA_FRAME_SIZE, size[0], size[1], nullptr);
        const Picture out = drawShown(frame, nullptr);
        for (const Rgba& p : out.pixels) ASSERT_EQ(kClear, p);
        frame.setData(IComponent::DATA_FRAME_SIZE, kWidth, kHeight, nullptr);
        begin();
        frame.onDrawFrame(*mManager, mInfo, nullptr);
        EXPECT_EQ(gltest::kGreen, end().at(kWidth / 2, kHeight / 2));
        frame.release();
    }
}

}  // namespace
