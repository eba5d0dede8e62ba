// Where the camera picture lands under each geometry type, the clipping band, texture units and the
// manager's size rules, drawn for real and compared with what the geometry says.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "GlTestSupport.h"
#include "egl/EglProgramManager.h"

namespace {

using gltest::GlTest;
using gltest::Picture;
using gltest::Rgba;

// Draws small synthetic cameras through an EglProgramManager and compares the pixels with
// positions worked out from the geometry, the clipping band or the transform. The cameras encode
// position as colour, so a pixel tells which texel it was sampled from. Each test gets a fresh
// manager that is not yet initialized and calls initialize itself, because the camera mode differs
// between tests: 10 and 11 for one camera, 20 for two. Drawing tests then set the preview size and
// geometry before drawFrame. Further tests need no pixels and check texture units, size rules and
// the state after release.
class ManagerTest : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        mManager = EglProgramManager::create(0);
    }
    void TearDown() override {
        // Drops the test's reference while the base fixture is still set up, so a manager
        // destroyed here can still release its GL objects. After the base TearDown it would be too
        // late.
        mManager = nullptr;
        GlTest::TearDown();
    }
    android::sp<EglProgramManager> mManager;
};

// One geometry type with the camera texel expected at each corner of the output. For flip, the
// first pair {0, 1} says that the output's bottom-left shows the camera's left column at t = 1.
struct GeometryCase {
    EglProgramManager::GeometryType type;
    const char* name;
    // Which camera texel (s, t in 0..1) shows at the output's bottom-left, bottom-right, top-left, top-right.
    int texel[4][2];
};

// FLIP turns the picture upside down, NORMAL keeps it, ROTATE_180 turns it, MIRROR swaps left and right.
const GeometryCase kGeometryCases[] = {
    {EglProgramManager::GEOMETRY_TYPE_FLIP, "flip", {{0, 1}, {1, 1}, {0, 0}, {1, 0}}},
    {EglProgramManager::GEOMETRY_TYPE_NORMAL, "normal", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
    {EglProgramManager::GEOMETRY_TYPE_ROTATE_180, "rotate180", {{1, 1}, {0, 1}, {1, 0}, {0, 0}}},
    {EglProgramManager::GEOMETRY_TYPE_MIRROR, "mirror", {{1, 0}, {0, 0}, {1, 1}, {0, 1}}},
    {static_cast<EglProgramManager::GeometryType>(7), "unknown (as flip)", {{0, 1}, {1, 1}, {0, 0}, {1, 0}}},
};

TEST_F(ManagerTest, CameraColoursLandWhereEachGeometryTypePutsThem) {
    const Picture camera = gltest::quadrantCamera();
    makeCamera(camera);
    ASSERT_EQ(0, mManager->initialize(10, false));
    constexpr int kSize = 64;
    ASSERT_EQ(0, mManager->setPreviewGeometry(kSize, kSize, EglProgramManager::DRAW_TYPE_PREVIEW));
    // The last row casts 7, which is none of the named types here, and expects the same corners as
    // flip: an unknown type must fall back to it.
    for (const GeometryCase& c : kGeometryCases) {
        SCOPED_TRACE(c.name);
        mManager->setCameraGeometryType(c.type, 0);
        // Starts at a value that cannot pass for success, so a result that drawFrame never wrote
        // fails the check below.
        int result = -100;
        const Picture out = drawFrame(*mManager, &result);
        ASSERT_EQ(0, result);
        // Same order as the texel pairs: bottom-left, bottom-right, top-left, top-right. The
        // corners lie farthest from the borders between the quadrants, so the colours can be
        // compared exactly.
        const int corners[4][2] = {{0, 0}, {kSize - 1, 0}, {0, kSize - 1}, {kSize - 1, kSize - 1}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(camera.at(c.texel[i][0], c.texel[i][1]), out.at(corners[i][0], corners[i][1])) << "corner " << i;
        }
        // Only writes a picture to look at; no check depends on it.
        if (c.type == EglProgramManager::GEOMETRY_TYPE_NORMAL)
            gltest::saveForViewing(out, "/tmp/egl_geometry_normal.png");
    }
}

TEST_F(ManagerTest, TwoCameraCapturesUseTheNormalTableWhateverTheGeometry) {
    const Picture camera = gltest::quadrantCamera();
    makeCamera(camera);
    ASSERT_EQ(0, mManager->initialize(20, false));
    EXPECT_EQ(2, mManager->getNumberOfCameras());
    // Mirror is chosen because it differs from both tables expected below. If it were honoured,
    // the bottom-left pixel would show texel (1, 0) instead of (0, 0) or (0, 1).
    mManager->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_MIRROR, 0);
    ASSERT_EQ(0, mManager->setPreviewGeometry(8, 8, EglProgramManager::DRAW_TYPE_PICTURE));
    Picture out = drawFrame(*mManager);
    EXPECT_EQ(camera.at(0, 0), out.at(0, 0));
    EXPECT_EQ(camera.at(1, 1), out.at(7, 7));
    // Only the draw type changes between the two draws, so the move from texel (0, 0) to (0, 1)
    // comes from it alone.
    ASSERT_EQ(0, mManager->setPreviewGeometry(8, 8, EglProgramManager::DRAW_TYPE_PREVIEW));
    out = drawFrame(*mManager);
    EXPECT_EQ(camera.at(0, 1), out.at(0, 0)) << "preview with two cameras draws with the flip table";
}

struct BandCase {
    int previewW, previewH, recordingW, recordingH;
    // The share of the camera's height that stays visible: previewW * recordingH / (previewH *
    // recordingW), at most 1. For 9x16 recorded at 3x4 that is 36 / 48 = 0.75; for 16x16 recorded
    // at 16x32 it is 2, held at 1.
    float band;
};

const BandCase kBandCases[] = {
    {9, 16, 3, 4, 0.75f},           // 1080x1920 preview recorded at 1080x1440: the middle three quarters
    {32, 18, 16, 9, 1.0f},          // same aspect ratio: everything
    {18, 32, 32, 18, 0.31640625f},  // portrait preview, landscape recording: (18 x 18) / (32 x 32)
    {16, 16, 16, 32, 1.0f},         // a taller recording never asks for more than the whole picture
};

TEST_F(ManagerTest, ClippingShowsTheCentredBandThatTheRecordingCanHold) {
    // A camera of 256 rows whose red channel is the row number.
    Picture camera{1, 256, {}};
    // 256 rows are as many as one 8-bit channel can tell apart, so each red value names exactly
    // one row.
    for (int row = 0; row < 256; ++row) camera.pixels.push_back(Rgba{uint8_t(row), 0, 0, 255});
    makeCamera(camera);
    ASSERT_EQ(0, mManager->initialize(10, false));
    mManager->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_NORMAL, 0);
    for (const BandCase& c : kBandCases) {
        SCOPED_TRACE(testing::Message() << c.previewW << "x" << c.previewH << " / " << c.recordingW << "x"
                                        << c.recordingH);
        ASSERT_EQ(0, mManager->setPreviewGeometry(c.previewW, c.previewH, EglProgramManager::DRAW_TYPE_PREVIEW));
        mManager->initClippingCoordinate();
        ASSERT_EQ(0, mManager->setClippingCoordinate(1.0f, 0, 0, 0, c.recordingW, c.recordingH));
        mManager->enableClipping();
        const Picture out = drawFrame(*mManager);
        // The band is centred, so what is cut off is split evenly: a band of 0.75 starts at 0.5 -
        // 0.375 = 0.125.
        const float y0 = 0.5f - c.band / 2.0f;
        for (int row = 0; row < c.previewH; ++row) {
            // Samples at the pixel's centre, hence the half. Row 0 of 16 with band 0.75 gives
            // 0.125 + 0.75 * 0.5 / 16 = 0.1484375, which is camera row 38.
            const float t = y0 + c.band * (row + 0.5f) / c.previewH;
            const int expected = static_cast<int>(std::floor(t * 256.0f));
            // Such a position can fall right on the border of two camera rows, where rounding in
            // GL may choose either, so one row of difference is accepted.
            EXPECT_NEAR(expected, out.at(0, row).r, 1) << "row " << row;
        }
    }
    mManager->disableClipping();
    const Picture whole = drawFrame(*mManager);
    // The preview is still 16x16 from the last case, so the first pixel samples 0.5 / 16 of 256
    // rows, which is row 8.
    EXPECT_NEAR(8, whole.at(0, 0).r, 1) << "clipping off shows the whole picture";
    // A recording width of 0 must be refused with -3, since the band is found by dividing by it.
    EXPECT_EQ(-3, mManager->setClippingCoordinate(1.0f, 0, 0, 0, 0, 1080));
}

// The window of the camera texture that a transform shows: a consumer's transform of a padded buffer
// (its crop folded in, t turned over) against the identity and an uncropped frame's transform.
struct CropCase {
    const char* name;
    // Column by column, as GL stores matrices: elements 0 and 5 scale s and t, 12 and 13 move
    // them. In the last case s runs from 0.25 to 0.75 and t from 1 down to 0.5.
    float transform[16];
    // Given in rising order even where the transform turns t over. The expectation is that only
    // the window is taken from the transform, while the direction comes from the geometry type.
    float s0, t0, s1, t1;  // the part of the texture that fills the output
};

const CropCase kCropCases[] = {
    {"identity", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0, 0, 1, 1},
    {"a frame without a crop", {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1}, 0, 0, 1, 1},
    {"columns 64 to 192, rows 128 to 256",
     {0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.25f, 1, 0, 1},
     0.25f,
     0.5f,
     0.75f,
     1},
};

TEST_F(ManagerTest, TheCameraIsSampledThroughTheCropOfItsTransform) {
    // A camera whose red channel is the column and green the row.
    Picture camera{256, 256, {}};
    for (int row = 0; row < 256; ++row)
        for (int column = 0; column < 256; ++column)
            camera.pixels.push_back(Rgba{uint8_t(column), uint8_t(row), 0, 255});
    makeCamera(camera);
    constexpr int kSize = 32;
    for (const int mode : {10, 20}) {
        // Replaces the fixture's manager, so the second mode starts without the matrix and sizes
        // left by the first.
        mManager = EglProgramManager::create(0);
        ASSERT_EQ(0, mManager->initialize(mode, false));
        ASSERT_EQ(0, mManager->setPreviewGeometry(kSize, kSize, EglProgramManager::DRAW_TYPE_SNAPSHOT));
        mManager->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_NORMAL, 0);
        for (const CropCase& c : kCropCases) {
            SCOPED_TRACE(testing::Message() << c.name << ", camera mode " << mode);
            float transform[16];
            std::copy(std::begin(c.transform), std::end(c.transform), transform);
            mManager->setPreviewTransformMatrix(transform);
            const Picture out = drawFrame(*mManager);
            // Both cameras of a two-camera draw share its coordinates: neither is cropped.
            const bool whole = mode == 20;
            const float s0 = whole ? 0 : c.s0, s1 = whole ? 1 : c.s1, t0 = whole ? 0 : c.t0, t1 = whole ? 1 : c.t1;
            for (int i = 0; i < kSize; ++i) {
                const float f = (i + 0.5f) / kSize;
                // Red is read along the middle row and green along the middle column, so each axis
                // is checked by itself. For the cropped case pixel 0 gives 0.25 + 0.5 * 0.5 / 32 =
                // 0.2578125, which is column 66.
                EXPECT_NEAR(std::floor((s0 + (s1 - s0) * f) * 256), out.at(i, kSize / 2).r, 1) << i;
                EXPECT_NEAR(std::floor((t0 + (t1 - t0) * f) * 256), out.at(kSize / 2, i).g, 1) << i;
            }
        }
    }
}

TEST_F(ManagerTest, TextureUnitsStartAtTwoAndRunOutAtTheLimit) {
    vexhost::LogCapture log;
    ASSERT_EQ(0, mManager->initialize(10, false));
    GLint limit = 0;
    // The number of units depends on the GL in use, so the limit is asked for and not written
    // down.
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &limit);
    mManager->resetAvailableTextures();
    for (int unit = 2; unit < limit; ++unit) EXPECT_EQ(unit, mManager->getNextAvailableTexture());
    // Running out must give a negative result and a log line, not a unit number beyond the limit.
    EXPECT_EQ(-5, mManager->getNextAvailableTexture());
    EXPECT_TRUE(log.contains("EGL Error: Running out of available textures! Please check the filter code!"));
    mManager->resetAvailableTextures();
    EXPECT_EQ(2, mManager->getNextAvailableTexture());
}

TEST_F(ManagerTest, UnitsTakenWhileDrawingAreHandedOutAgainNextFrame) {
    // Takes one unit while its shader part loads and one more in every draw, so the test can tell
    // reserved units from those returned after each frame.
    struct UnitFilter : gltest::TestFilter {
        int onDrawFrame(EglProgramManager& manager) override {
            units.push_back(manager.getNextAvailableTexture());
            return 0;
        }
        int loadPartialShader(EglProgramManager& manager) override {
            reserved = manager.getNextAvailableTexture();
            return TestFilter::loadPartialShader(manager);
        }
        int reserved = 0;
        std::vector<int> units;
    } filter;
    makeCamera(gltest::quadrantCamera());
    mManager->setFilter(&filter);
    ASSERT_EQ(0, mManager->initialize(10, false));
    mManager->setPreviewGeometry(4, 4, EglProgramManager::DRAW_TYPE_PREVIEW);
    for (int i = 0; i < 3; ++i) drawFrame(*mManager);
    EXPECT_EQ(2, filter.reserved);
    // Unit 2 stays with the filter from loading, so every frame starts again at 3. Without the
    // return between frames the list would be 3, 4, 5; without the reservation it would begin at
    // 2.
    EXPECT_EQ((std::vector<int>{3, 3, 3}), filter.units) << "units kept while loading must not be handed out";
    // The filter is a local object and the manager outlives it until TearDown, so it is detached
    // before it goes out of scope.
    mManager->setFilter(nullptr);
}

TEST_F(ManagerTest, SizeAndModeRules) {
    // A second camera given as 0 x 0 takes the size of the first, which the two checks below read
    // back as 640 x 480.
    EXPECT_EQ(0, mManager->setCameraGeometry(640, 480, 0, 0));
    EXPECT_EQ(640, mManager->getCameraWidth(1));
    EXPECT_EQ(480, mManager->getCameraHeight(1));
    EXPECT_EQ(0, mManager->setCameraGeometry(640, 480, 320, 240));
    EXPECT_EQ(320, mManager->getCameraWidth(1));
    EXPECT_EQ(-3, mManager->setCameraGeometry(0, 480, 0, 0));
    // A refused call must leave the earlier size untouched.
    EXPECT_EQ(640, mManager->getCameraWidth(0));

    EXPECT_EQ(0, mManager->setPreviewGeometry(640, 480, EglProgramManager::DRAW_TYPE_SNAPSHOT));
    EXPECT_EQ(-3, mManager->setPreviewGeometry(0, 480, EglProgramManager::DRAW_TYPE_PREVIEW));
    EXPECT_EQ(640, mManager->getPreviewWidth());
    // The refused call asked for the preview type, so reading snapshot here shows that neither
    // size nor draw type was half applied.
    EXPECT_EQ(EglProgramManager::DRAW_TYPE_SNAPSHOT, mManager->getDrawType());

    // Set before initialize on purpose: the wish is kept, and the camera mode decides whether it
    // shows. Mode 10 reports false and mode 11 true without setting it again.
    mManager->setSaveAsFlipped(true);
    ASSERT_EQ(0, mManager->initialize(10, false));
    EXPECT_EQ(1, mManager->getNumberOfCameras());
    EXPECT_FALSE(mManager->getSaveAsFlipped()) << "only the front camera saves flipped";
    ASSERT_EQ(0, mManager->initialize(11, false));
    EXPECT_TRUE(mManager->getSaveAsFlipped());
    EXPECT_EQ(EglProgramManager::GEOMETRY_TYPE_FLIP, mManager->getCameraGeometryType(0));
    EXPECT_EQ(EglProgramManager::GEOMETRY_TYPE_ROTATE_180, mManager->getCameraGeometryType(1));
}

TEST_F(ManagerTest, ReleasedManagerDrawsNothingAndCrashesNowhere) {
    ASSERT_EQ(0, mManager->initialize(10, false));
    mManager->setPreviewGeometry(4, 4, EglProgramManager::DRAW_TYPE_PREVIEW);
    // From here on every call must answer with an empty result, 0 or -1, although initialize had
    // succeeded and a preview size was set.
    mManager->release();
    EXPECT_EQ(nullptr, mManager->getPrimaryProgram().get());
    EXPECT_EQ(0u, mManager->getProgramID());
    EXPECT_EQ(0u, mManager->loadFragmentShader("vec4 doEffect() { return vec4(1.0); }", false));
    EXPECT_EQ(-1, mManager->bindFragmentShader(1));
    EXPECT_EQ(-1, mManager->onDrawFrame());
}

}  // namespace
