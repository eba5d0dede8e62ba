// The masked inset drawn for real with two camera textures bound: camera unit 0 fills the target, unit 1
// shows through the shape mask under the overlay, fading in frame by frame; the layer order swaps them.
#include <string>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <vexhost/TestHooks.h>

#include "EffectTestSupport.h"
#include "filter/pip/PipLayouts.h"

namespace {

using effecttest::Picture;
using effecttest::Rgba;

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};
// The inset in surface pixels (origin top left): columns 40-119, rows 30-89 of the picture.
constexpr const char* kRectangle = "x1=40,y1=30,x2=120,y2=90,surfaceWidth=160,surfaceHeight=120";

// A 16 x 16 shape mask: red 255 in the left half, 0 in the right half.
Picture halfShape() {
    Picture p = effecttest::solid(16, 16, Rgba{0, 0, 0, 255});
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) p.pixels[static_cast<size_t>(y) * 16 + x] = Rgba{255, 255, 255, 255};
    }
    return p;
}

// A 16 x 16 overlay: opaque red in the top four rows of the file, clear below.
Picture topBandOverlay() {
    Picture p = effecttest::solid(16, 16, Rgba{0, 0, 0, 0});
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 16; ++x) p.pixels[static_cast<size_t>(y) * 16 + x] = kRed;
    }
    return p;
}

class PipDraw : public effecttest::EffectDraw {
  protected:
    // Writes the masks of filter 200 (null leaves a file out) under a device root of this test.
    void writeMasks(const Picture* front, const Picture* rear) {
        mRoot = effecttest::newFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        const std::string folder = mRoot + kPipFolder;
        ASSERT_EQ(0, std::system(("mkdir -p '" + folder + "'").c_str()));
        if (front != nullptr) {
            ASSERT_TRUE(effecttest::writePng(*front, folder + "front_normalPIP.png"));
        }
        if (rear != nullptr) {
            ASSERT_TRUE(effecttest::writePng(*rear, folder + "rear_normalPIP.png"));
        }
        mOverride = std::make_unique<effecttest::DeviceRootOverride>(mRoot);
    }

    // Loads id with camera 0 solid blue on unit 0 and camera 1 solid green on unit 1.
    VexFilter* loadTwoCameras(int id) {
        VexFilter* filter = load(id, effecttest::solid(kWidth, kHeight, kBlue), EglProgramManager::CAMERA_MODE_DUAL);
        gltest::GlTest::Camera* second = makeCamera(effecttest::solid(kWidth, kHeight, kGreen));
        EXPECT_EQ(0, mManager->setCameraGeometry(kWidth, kHeight, kWidth, kHeight));
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_EXTERNAL_OES, second->external);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_EXTERNAL_OES, mCamera->external);
        return filter;
    }

    Picture drawFrames(int count) {
        Picture out;
        for (int i = 0; i < count; ++i) out = draw();
        return out;
    }

    // Pixel (x, y) with y counted from the top, as the rectangle is.
    static Rgba atTop(const Picture& p, int x, int y) { return p.at(x, p.height - 1 - y); }

    std::string mRoot;
    std::unique_ptr<effecttest::DeviceRootOverride> mOverride;
};

void expectNear(Rgba expected, Rgba actual, int tolerance, const std::string& where) {
    EXPECT_NEAR(expected.r, actual.r, tolerance) << where;
    EXPECT_NEAR(expected.g, actual.g, tolerance) << where;
    EXPECT_NEAR(expected.b, actual.b, tolerance) << where;
}

TEST_F(PipDraw, inset_shows_camera_one_through_the_shape_under_the_overlay) {
    const Picture front = topBandOverlay();
    const Picture rear = halfShape();
    writeMasks(&front, &rear);
    VexFilter* filter = loadTwoCameras(kFilterNormalPip);
    ASSERT_NE(nullptr, filter);
    EXPECT_EQ(1, filter->setOption("coordinates", kRectangle));
    const Picture out = drawFrames(PipEffect::kFrameCountLimit);
    struct Probe {
        int x, y;
        Rgba expected;
        const char* what;
    };
    const Probe probes[] = {
        {10, 10, kBlue, "outside"},
        {130, 60, kBlue, "right of the inset"},
        {60, 20, kBlue, "above the inset"},
        {50, 70, kGreen, "shape, clear overlay"},
        {50, 33, kRed, "shape, overlay band"},
        {100, 70, kBlue, "outside the shape"},
    };
    for (const Probe& p : probes) expectNear(p.expected, atTop(out, p.x, p.y), 2, p.what);
}

TEST_F(PipDraw, inset_fades_in_by_a_twentieth_a_frame_and_out_when_hidden) {
    writeMasks(nullptr, nullptr);  // missing masks: an opaque shape, no overlay
    VexFilter* filter = loadTwoCameras(kFilterNormalPip);
    ASSERT_NE(nullptr, filter);
    filter->setOption("coordinates", kRectangle);
    for (int frame = 1; frame <= PipEffect::kFrameCountLimit; ++frame) {
        const Rgba c = atTop(draw(), 80, 60);
        const float f = 0.05f * frame;
        expectNear(Rgba{0, static_cast<uint8_t>(255 * f), static_cast<uint8_t>(255 * (1 - f)), 255}, c, 2,
                   "fade-in frame " + std::to_string(frame));
    }
    EXPECT_EQ(1, filter->setOption("visibleforrecording", 0));
    for (int frame = 1; frame <= 4; ++frame) {
        const Rgba c = atTop(draw(), 80, 60);
        const float f = 1.0f - 0.05f * frame;
        expectNear(Rgba{0, static_cast<uint8_t>(255 * f), static_cast<uint8_t>(255 * (1 - f)), 255}, c, 2,
                   "fade-out frame " + std::to_string(frame));
    }
}

TEST_F(PipDraw, no_inset_before_coordinates_or_for_a_refused_rectangle) {
    writeMasks(nullptr, nullptr);
    VexFilter* filter = loadTwoCameras(kFilterCircle);
    ASSERT_NE(nullptr, filter);
    EXPECT_EQ(0, filter->setOption("coordinates", "x1=40,y1=30,x2=120"));
    EXPECT_EQ(1, filter->setOption("coordinates", "x1=40,y1=30,x2=40,y2=90"));
    const Picture out = drawFrames(PipEffect::kFrameCountLimit);
    for (int y = 0; y < kHeight; y += 7) {
        for (int x = 0; x < kWidth; x += 7) expectNear(kBlue, out.at(x, y), 1, "pixel " + std::to_string(x));
    }
}

TEST_F(PipDraw, layer_order_puts_camera_one_full_screen) {
    writeMasks(nullptr, nullptr);
    VexFilter* filter = loadTwoCameras(kFilterCubism);
    ASSERT_NE(nullptr, filter);
    filter->setOption("coordinates", kRectangle);
    EXPECT_EQ(1, filter->setOption("layerorder", 1));
    const Picture out = drawFrames(PipEffect::kFrameCountLimit);
    expectNear(kGreen, atTop(out, 10, 10), 2, "full screen");
    expectNear(kBlue, atTop(out, 80, 60), 2, "inset");
}

TEST_F(PipDraw, surface_rectangle_maps_onto_any_preview_size) {
    // x 100-400, y 200-800 of a 1000 x 2000 surface: columns 16-63, rows 12-47 from the top of 160 x 120.
    writeMasks(nullptr, nullptr);
    VexFilter* filter = loadTwoCameras(kFilterNormalPip);
    ASSERT_NE(nullptr, filter);
    filter->setOption("coordinates", "x1=100,y1=200,x2=400,y2=800,surfaceWidth=1000,surfaceHeight=2000");
    const Picture out = drawFrames(PipEffect::kFrameCountLimit);
    expectNear(kGreen, atTop(out, 17, 13), 2, "top left inside");
    expectNear(kGreen, atTop(out, 62, 46), 2, "bottom right inside");
    expectNear(kBlue, atTop(out, 14, 30), 2, "left of it");
    expectNear(kBlue, atTop(out, 65, 30), 2, "right of it");
    expectNear(kBlue, atTop(out, 30, 10), 2, "above it");
    expectNear(kBlue, atTop(out, 30, 49), 2, "below it");
}

TEST_F(PipDraw, every_masked_layout_draws_its_inset) {
    // Without mask files every layout shows a plain opaque inset; the fish-eye lens keeps a solid colour.
    writeMasks(nullptr, nullptr);
    const int ids[] = {kFilterNormalPip, kFilterCubism,   kFilterPostcard,   kFilterOvalBlur,
                       kFilterShape,     kFilterPolaroid, kFilterFisheyePip, kFilterCircle};
    for (int id : ids) {
        VexFilter* filter = loadTwoCameras(id);
        ASSERT_NE(nullptr, filter) << id;
        EXPECT_EQ(id, filter->getFilterType());
        filter->setOption("coordinates", kRectangle);
        const Picture out = drawFrames(PipEffect::kFrameCountLimit);
        expectNear(kGreen, atTop(out, 80, 60), 2, "inset of " + std::to_string(id));
        expectNear(kBlue, atTop(out, 10, 10), 2, "outside of " + std::to_string(id));
    }
}

TEST_F(PipDraw, an_inset_at_the_ends_of_the_int_range_is_drawn_without_overflow) {
    // The aspect ratio of such a rectangle is taken in 64 bits (the sanitized run traps an overflow);
    // the next sane rectangle shows its inset as before.
    writeMasks(nullptr, nullptr);
    VexFilter* filter = loadTwoCameras(kFilterNormalPip);
    ASSERT_NE(nullptr, filter);
    filter->setOption("coordinates", "x1=-2147483647,y1=-2147483648,x2=2147483647,y2=2147483647");
    drawFrames(2);
    filter->setOption("coordinates", kRectangle);
    const Picture out = drawFrames(PipEffect::kFrameCountLimit);
    expectNear(kGreen, atTop(out, 80, 60), 2, "inset");
    expectNear(kBlue, atTop(out, 10, 10), 2, "outside");
}

TEST_F(PipDraw, release_leaves_no_program_or_mask_texture) {
    const Picture front = topBandOverlay();
    const Picture rear = halfShape();
    writeMasks(&front, &rear);
    auto* filter = static_cast<PipEffect*>(loadTwoCameras(kFilterPolaroid));
    ASSERT_NE(nullptr, filter);
    filter->setOption("coordinates", kRectangle);
    draw();
    const GLuint rearMask = filter->getRearMaskTextureId();
    const GLuint frontMask = filter->getFrontMaskTextureId();
    ASSERT_NE(0u, rearMask);
    ASSERT_NE(0u, frontMask);
    unload();
    EXPECT_FALSE(glIsTexture(rearMask));
    EXPECT_FALSE(glIsTexture(frontMask));
}

}  // namespace

namespace {

// The inset of a rotating layout turns about its centre over "rotationduration" and settles on the
// target's rectangle; the clock is driven by the test.
class PipTurn : public PipDraw {
  protected:
    void SetUp() override {
        PipDraw::SetUp();
        vexhost::setManualClock(true);
    }
    void TearDown() override {
        vexhost::setManualClock(false);
        PipDraw::TearDown();
    }
};

TEST_F(PipTurn, first_orientation_after_the_tenth_frame_turns_the_inset) {
    writeMasks(nullptr, nullptr);
    VexFilter* filter = loadTwoCameras(kFilterPostcard);
    ASSERT_NE(nullptr, filter);
    filter->setOption("coordinates", kRectangle);
    EXPECT_EQ(1, filter->setOption("rotationduration", 200));
    drawFrames(PipEffect::kFrameCountLimit);
    EXPECT_EQ(1, filter->setOption("orientation", 1));
    // The first frame of the turn starts its clock: angle 0.
    Picture out = draw();
    expectNear(kGreen, atTop(out, 45, 60), 2, "turn start, left edge");
    expectNear(kBlue, atTop(out, 80, 25), 2, "turn start, above");
    // Halfway the angle is (pi/2) sin(pi/4), 63.6 degrees: the 80 x 60 inset stands nearly upright.
    vexhost::advanceClock(100 * 1000000LL);
    out = draw();
    expectNear(kBlue, atTop(out, 45, 60), 2, "halfway, left edge");
    expectNear(kBlue, atTop(out, 115, 60), 2, "halfway, right edge");
    expectNear(kGreen, atTop(out, 80, 25), 2, "halfway, above");
    expectNear(kGreen, atTop(out, 80, 95), 2, "halfway, below");
    // Past the duration the turn ends; the next frame draws the target's rectangle.
    vexhost::advanceClock(150 * 1000000LL);
    draw();
    out = draw();
    expectNear(kGreen, atTop(out, 45, 60), 2, "settled, left edge");
    expectNear(kBlue, atTop(out, 80, 25), 2, "settled, above");
    // An orientation that does not exist is ignored: the inset stays.
    EXPECT_EQ(1, filter->setOption("orientation", 7));
    out = draw();
    expectNear(kGreen, atTop(out, 45, 60), 2, "after orientation 7");
}

TEST_F(PipTurn, layouts_without_rotation_ignore_orientation) {
    writeMasks(nullptr, nullptr);
    VexFilter* filter = loadTwoCameras(kFilterOvalBlur);
    ASSERT_NE(nullptr, filter);
    filter->setOption("coordinates", kRectangle);
    drawFrames(PipEffect::kFrameCountLimit);
    EXPECT_EQ(1, filter->setOption("orientation", 1));
    draw();
    vexhost::advanceClock(165 * 1000000LL);
    const Picture out = draw();
    expectNear(kGreen, atTop(out, 45, 60), 2, "left edge");
    expectNear(kBlue, atTop(out, 80, 25), 2, "above");
}

}  // namespace
