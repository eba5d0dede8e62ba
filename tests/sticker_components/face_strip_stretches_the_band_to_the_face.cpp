// The face-wide strip: drawn on the canonical face as the group feeds it (face anchor, face height over
// the group scale, the group's face matrix), its face band spans exactly the face height on screen and
// the rows before and after the band keep their own height, in both camera modes; the strip's rows for
// the named bounds; intro frames play once before the loop; a frame of another size is skipped.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "ComponentTestSupport.h"
#include "StickerGlSupport.h"
#include "sticker/component/ComponentFace.h"

namespace {

using glm::vec2;
using gltest::Picture;
using gltest::Rgba;
using stickergl::kClear;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Colours of the strip's picture: three row bands (before, inside and after the face band), each split
// into a left and a right half.
const Rgba kBands[3][2] = {{{255, 0, 0, 255}, {0, 255, 0, 255}},
                           {{0, 0, 255, 255}, {255, 255, 255, 255}},
                           {{255, 255, 0, 255}, {255, 0, 255, 255}}};

Picture bandedPicture(int width, int height, float b0, float b1) {
    Picture p = stickergl::solid(width, height, kClear);
    for (int y = 0; y < height; ++y) {
        const float v = (y + 0.5f) / height;
        const int band = v < b0 ? 0 : (v < b1 ? 1 : 2);
        for (int x = 0; x < width; ++x) p.pixels[static_cast<size_t>(y) * width + x] = kBands[band][x >= width / 2];
    }
    return p;
}

class FaceStrip : public stickergl::StickerDraw {
  protected:
    void SetUp() override {
        StickerDraw::SetUp();
        prepare(kWidth, kHeight);
    }

    // Drawing calls until the first frame is on screen: the first requests it, the second uploads it.
    Picture drawShown(ComponentFace& strip, float* matrix) {
        begin();
        strip.onDrawFrame(*mManager, mInfo, matrix);
        end();
        EXPECT_TRUE(strip.waitForDecodes(1, components::kDecodeWait));
        begin();
        strip.onDrawFrame(*mManager, mInfo, matrix);
        return end();
    }

    // The colour of the middle of the target after one drawing call.
    Rgba drawOnce(ComponentFace& strip) {
        begin();
        strip.onDrawFrame(*mManager, mInfo, nullptr);
        const Picture out = end();
        return out.at(kWidth / 2, kHeight / 2);
    }

    stickergl::FramePackage mPackage;
};

TEST_F(FaceStrip, TheFaceBandSpansTheFaceHeightOnTheCanonicalFace) {
    canonicalface::Placement placement;
    placement.previewWidth = kWidth;
    placement.previewHeight = kHeight;
    placement.centreX = 165.0f;
    placement.centreY = 120.0f;
    placement.scale = 120.0f;
    struct Case {
        const char* what;
        int cameraMode;
        float groupScale;
        float degrees;  // of the group matrix
        float b0, b1;
    };
    const Case cases[] = {
        {"rear camera, plain bounds", 10, 1.0f, 0.0f, 0.0f, 1.0f},
        {"rear camera, a band in the middle", 10, 0.5f, 0.0f, 0.25f, 0.75f},
        {"front camera, turned", 11, 0.8f, 20.0f, 0.3f, 0.6f},
    };
    const vec2 size(60.0f, 80.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FaceInfo::Face face = components::decodedFace(placement, 1, c.cameraMode);
        vec2 anchor;
        face.getPoint(StickerInfo::CATEGORY_FACE, anchor);
        const float faceHeight = face.size.y;
        ASSERT_GT(faceHeight, 50.0f);

        const std::string folder = std::string("strip") + std::to_string(&c - cases) + "/face_0";
        mPackage.writeFrame(folder, 0, bandedPicture(60, 80, c.b0, c.b1));
        StickerInfo::Component r = stickergl::record(StickerInfo::CATEGORY_FACE, 0, size.x, size.y);
        r.face_bound[0] = c.b0;
        r.face_bound[1] = c.b1;
        ComponentFace strip(mPackage.name(), (std::string("strip") + std::to_string(&c - cases)).c_str(), 0, r);
        EXPECT_EQ(folder, strip.getAssetPath());
        strip.initialize();
        // As the sequence group sends them: the face anchor, then the face height over its face scale.
        strip.setData(IComponent::DATA_POSITION, anchor.x, anchor.y, nullptr);
        strip.setData(IComponent::DATA_FACE_STRETCH, faceHeight / c.groupScale, 0.0f, nullptr);
        const float a = glm::radians(c.degrees);
        const float s = c.groupScale;
        float matrix[16] = {
            s * std::cos(a), s * std::sin(a), 0, 0, -s * std::sin(a), s * std::cos(a), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const Picture out = drawShown(strip, matrix);
        strip.release();

        // Strip coordinates of a preview point: y runs along the face, in units before the group scale.
        const float stretch = faceHeight / s;
        const float rows[4] = {-stretch / 2 - size.y * c.b0, -stretch / 2, stretch / 2,
                               stretch / 2 + size.y * (1 - c.b1)};
        int compared = 0;
        int inBand = 0;
        int failures = 0;
        std::string report;
        for (int row = 0; row < out.height; ++row) {
            for (int x = 0; x < out.width; ++x) {
                const vec2 q(x + 0.5f, out.height - row - 0.5f);
                const vec2 d = (q - anchor) / s;
                const vec2 local(std::cos(a) * d.x + std::sin(a) * d.y, -std::sin(a) * d.x + std::cos(a) * d.y);
                // Within a pixel and a half of an edge, or within half a texel (linear filtering) of a
                // colour change, the colour is not compared.
                const float margin = 1.5f / s;
                const float bandTexel = stretch / (size.y * std::max(c.b1 - c.b0, 1.0f / size.y));
                bool nearEdge =
                    std::fabs(std::fabs(local.x) - size.x / 2) < margin || std::fabs(local.x) < margin + 0.5f;
                for (float y : rows) nearEdge = nearEdge || std::fabs(local.y - y) < margin + 0.5f * bandTexel;
                if (nearEdge) continue;
                Rgba want = kClear;
                if (std::fabs(local.x) < size.x / 2 && local.y > rows[0] && local.y < rows[3]) {
                    const int band = local.y < rows[1] ? 0 : (local.y < rows[2] ? 1 : 2);
                    if (band != 1 && (band == 0 ? c.b0 : 1 - c.b1) * size.y < 2.0f) continue;  // no rows there
                    want = kBands[band][local.x > 0];
                    inBand += band == 1;
                }
                ++compared;
                const Rgba got = out.at(x, row);
                if (!(got == want) && ++failures <= 5) {
                    report += " (" + std::to_string(q.x) + "," + std::to_string(q.y) + ") got " +
                              ::testing::PrintToString(got) + " want " + ::testing::PrintToString(want) + ";";
                }
            }
        }
        EXPECT_EQ(0, failures) << report;
        EXPECT_GT(inBand, 500) << "the face band covers too little";
        EXPECT_GT(compared, 10000);
    }
}

TEST_F(FaceStrip, RowsBeforeAndAfterTheBandKeepTheirHeight) {
    struct Case {
        const char* what;
        float b0, b1;   // as in the record
        float stretch;  // S; NAN: never sent
        float want[4];  // y of the four rows of the strip
        float band[2];  // the band as used
    };
    const Case cases[] = {
        {"no stretch sent: a band of one unit", 0.0f, 1.0f, NAN, {-0.5f, -0.5f, 0.5f, 0.5f}, {0, 1}},
        {"plain bounds: the whole picture is S high", 0.0f, 1.0f, 300.0f, {-150, -150, 150, 150}, {0, 1}},
        {"a middle band", 0.25f, 0.75f, 300.0f, {-250, -150, 150, 250}, {0.25f, 0.75f}},
        {"an empty band repeats the middle row", 0.5f, 0.5f, 300.0f, {-350, -150, 150, 350}, {0.5f, 0.5f}},
        {"bounds outside 0..1 are clamped", -0.5f, 1.5f, 300.0f, {-150, -150, 150, 150}, {0, 1}},
        {"a reversed pair is ordered", 0.75f, 0.25f, 300.0f, {-250, -150, 150, 250}, {0.25f, 0.75f}},
    };
    mPackage.writeFrame("rows/face_0", 0, stickergl::solid(100, 400, gltest::kGreen));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StickerInfo::Component r = stickergl::record(StickerInfo::CATEGORY_FACE, 0, 100, 400);
        r.face_bound[0] = c.b0;
        r.face_bound[1] = c.b1;
        ComponentFace strip(mPackage.name(), "rows", 0, r);
        strip.initialize();
        if (!std::isnan(c.stretch)) strip.setData(IComponent::DATA_FACE_STRETCH, c.stretch, 0, nullptr);
        strip.setData(IComponent::DATA_SCENE, 999.0f, 0, nullptr);  // not the strip's
        drawShown(strip, nullptr);
        strip.release();
        EXPECT_FLOAT_EQ(c.band[0], strip.getBandStart());
        EXPECT_FLOAT_EQ(c.band[1], strip.getBandEnd());
        const float* v = strip.getStripVertices();
        for (int row = 0; row < 4; ++row) {
            EXPECT_FLOAT_EQ(-50.0f, v[6 * row + 0]) << "row " << row;
            EXPECT_FLOAT_EQ(50.0f, v[6 * row + 3]) << "row " << row;
            EXPECT_FLOAT_EQ(c.want[row], v[6 * row + 1]) << "row " << row;
            EXPECT_FLOAT_EQ(c.want[row], v[6 * row + 4]) << "row " << row;
        }
    }
}

TEST_F(FaceStrip, IntroFramesPlayOnceThenTheLoopAndWrongSizesAreSkipped) {
    const Rgba colours[5] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}, {0, 255, 255, 255}};
    for (int n = 0; n < 5; ++n) mPackage.writeFrame("seq/face_1", n, stickergl::solid(8, 8, colours[n]));
    // Frame 3 has the wrong size: when it is due, frame 2 stays on screen.
    mPackage.writeFrame("seq/face_1", 3, stickergl::solid(9, 8, colours[3]));
    StickerInfo::Component r = stickergl::record(StickerInfo::CATEGORY_FACE, 1, 8, 8, 5, 1.0f, 2);
    ComponentFace strip(mPackage.name(), "seq", 0, r);
    strip.initialize();
    strip.setData(IComponent::DATA_POSITION, kWidth / 2.0f, kHeight / 2.0f, nullptr);
    strip.setData(IComponent::DATA_FACE_STRETCH, 40.0f, 0, nullptr);
    // One frame per call, intro 2 of 5: frames 1, 2, 3, 4, then 2, 3, 4, ... (0 is never requested).
    const int selected[] = {1, 2, 3, 4, 2, 3, 4, 2};
    Rgba onScreen = kClear;
    for (int call = 1; call <= 8; ++call) {
        SCOPED_TRACE(call);
        const Rgba shown = drawOnce(strip);
        EXPECT_EQ(selected[call - 1], strip.getCurrentFrame());
        // Each call uploads what its predecessor requested (waited for below); frame 3 never arrives.
        if (call >= 2) {
            const int previous = selected[call - 2];
            if (previous != 3) onScreen = colours[previous];
            EXPECT_EQ(onScreen, shown);
        }
        ASSERT_TRUE(strip.waitForDecodes(static_cast<uint64_t>(call), components::kDecodeWait));
    }
    strip.release();
}

TEST_F(FaceStrip, ANonFiniteStretchOrAnchorPutsNothingOnScreen) {
    mPackage.writeFrame("wild/face_0", 0, stickergl::solid(16, 16, gltest::kGreen));
    const StickerInfo::Component r = stickergl::record(StickerInfo::CATEGORY_FACE, 0, 16, 16);
    const float wild[][3] = {{INFINITY, 100, 100}, {NAN, 100, 100}, {40, NAN, 100}, {40, 100, -INFINITY}};
    for (const auto& w : wild) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<float>(w, w + 3)));
        ComponentFace strip(mPackage.name(), "wild", 0, r);
        strip.initialize();
        strip.setData(IComponent::DATA_FACE_STRETCH, w[0], 0, nullptr);
        strip.setData(IComponent::DATA_POSITION, w[1], w[2], nullptr);
        const Picture out = drawShown(strip, nullptr);
        for (const Rgba& p : out.pixels) ASSERT_EQ(kClear, p);
        // Back to finite values, the strip shows again.
        strip.setData(IComponent::DATA_FACE_STRETCH, 40, 0, nullptr);
        strip.setData(IComponent::DATA_POSITION, 100, 100, nullptr);
        EXPECT_EQ(gltest::kGreen, stickergl::StickerDraw::atPreview(drawShown(strip, nullptr), 100, 100));
        strip.release();
    }
}

}  // namespace
