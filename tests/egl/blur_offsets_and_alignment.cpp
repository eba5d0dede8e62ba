// The blur: tap offsets and iteration counts by draw type, strength and size; pass-image sizes; and
// a result that lines up with the camera in texture coordinates under every geometry type.
#include <gtest/gtest.h>

#include "GlTestSupport.h"
#include "egl/BlurHelper.h"
#include "egl/EglProgramManager.h"

namespace {

using gltest::GlTest;
using gltest::Picture;
using gltest::Rgba;

// Distances in texels from the centre to taps 1 to 4. The helper's offsets are in texture
// coordinates, so the expected value is a distance divided by the width or height: 1.428571 / 1920
// is about 0.000744 for the nearest horizontal tap at full HD.
constexpr float kTapDistances[4] = {1.428571f, 3.333333f, 5.238095f, 7.142857f};

// Adds a manager and a blur helper to the GL context of the base fixture. Both depend on that
// context, so they are made after the base set-up and dropped before the base tear-down.
class BlurTest : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        mManager = EglProgramManager::create(0);
        ASSERT_EQ(0, mManager->initialize(10, false));
        mBlur = new BlurHelper();
    }
    void TearDown() override {
        // Needs the manager and a current context, so it comes before either is dropped. It also
        // runs after the test that never calls initialize, so release has to accept a helper that
        // holds no images.
        mBlur->release(*mManager);
        mBlur = nullptr;
        mManager = nullptr;
        GlTest::TearDown();
    }
    android::sp<EglProgramManager> mManager;
    android::sp<BlurHelper> mBlur;
};

TEST_F(BlurTest, BeforeInitializeNothingIsDrawn) {
    // The result is 0 here just as after a real blur, so it cannot tell the two apart; the null
    // image below shows that no pass ran.
    EXPECT_EQ(0, mBlur->updateBlurTexture(*mManager, 0.5f, nullptr, 1.0f, 1));
    EXPECT_EQ(0, mBlur->bindBlurTexture());
    EXPECT_EQ(nullptr, mBlur->verticalImage().get());
}

// One row of input and expected output: extra is the number of added iterations, spread the factor
// on the tap distances.
struct IterationCase {
    int width, height;
    EglProgramManager::DrawType drawType;
    float strength;
    int repeat;
    int extra;
    float spread;
};

// The preview rows fit 15 * strength * repeat extra iterations, at most 10, and a spread of 1 + 5
// * strength: strength 0.2 gives 3 and 2.0. In the other rows the count grows with the size and
// the repeat, and the spread stays 1.
const IterationCase kIterationCases[] = {
    {1920, 1080, EglProgramManager::DRAW_TYPE_SNAPSHOT, 0.0f, 1, 1, 1.0f},
    {3840, 2160, EglProgramManager::DRAW_TYPE_PICTURE, 0.9f, 1, 4, 1.0f},  // strength only counts in preview
    {1280, 720, EglProgramManager::DRAW_TYPE_SNAPSHOT, 0.0f, 1, 0, 1.0f},
    {1920, 1080, EglProgramManager::DRAW_TYPE_SNAPSHOT, 0.0f, 2, 2, 1.0f},
    {640, 480, EglProgramManager::DRAW_TYPE_PREVIEW, 0.2f, 1, 3, 2.0f},
    {640, 480, EglProgramManager::DRAW_TYPE_PREVIEW, 0.0f, 1, 0, 1.0f},
    {640, 480, EglProgramManager::DRAW_TYPE_PREVIEW, 1.0f, 5, 10, 6.0f},  // 75 asked, capped
};

TEST_F(BlurTest, OffsetsAndIterationsFollowDrawTypeStrengthAndSize) {
    makeCamera(gltest::quadrantCamera());
    for (const IterationCase& c : kIterationCases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " type " << c.drawType << " strength "
                                        << c.strength << " repeat " << c.repeat);
        ASSERT_EQ(0, mManager->setPreviewGeometry(c.width, c.height, c.drawType));
        // The same helper is initialized again for each row without a release in between, after
        // the geometry it has to follow is set.
        ASSERT_EQ(0, mBlur->initialize(*mManager));
        // Small pass images: the counts depend on the source size, not on the scale.
        ASSERT_EQ(0, mBlur->updateBlurTexture(*mManager, c.strength, nullptr, 0.0625f, c.repeat));
        EXPECT_EQ(c.extra, mBlur->lastExtraIterations());
        const float* h = mBlur->horizontalOffsets();
        const float* v = mBlur->verticalOffsets();
        // Offsets are x, y pairs, tap i at 2 * i and 2 * i + 1. Tap 0 is the centre; the other
        // taps move along one axis only.
        EXPECT_EQ(0.0f, h[0]);
        EXPECT_EQ(0.0f, v[1]);
        for (int i = 1; i < 5; ++i) {
            EXPECT_FLOAT_EQ(kTapDistances[i - 1] / c.width * c.spread, h[2 * i]);
            EXPECT_EQ(0.0f, h[2 * i + 1]);
            EXPECT_EQ(0.0f, v[2 * i]);
            EXPECT_FLOAT_EQ(kTapDistances[i - 1] / c.height * c.spread, v[2 * i + 1]);
        }
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(c.width, viewport[2]) << "the preview viewport was not restored";
    }
}

TEST_F(BlurTest, PassImagesAreHalvedOnePerDirectionAndScaled) {
    ASSERT_EQ(0, mManager->setPreviewGeometry(64, 64, EglProgramManager::DRAW_TYPE_PREVIEW));
    ASSERT_EQ(0, mBlur->initialize(*mManager));
    // Far larger than the 64x64 preview, so the sizes below can only come from the source. Scaled
    // by 0.5 it is 500x375; the horizontal image then halves the height (375 / 2 = 187, rounded
    // down), the vertical one the width.
    android::sp<EglImage> source = makeTarget(1000, 750);
    GLint savedFrameBuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &savedFrameBuffer);
    ASSERT_EQ(0, mBlur->updateBlurTexture(*mManager, 0.0f, source, 0.5f, 1));
    EXPECT_EQ(500, mBlur->horizontalImage()->getWidth());
    EXPECT_EQ(187, mBlur->horizontalImage()->getHeight());
    EXPECT_EQ(250, mBlur->verticalImage()->getWidth());
    EXPECT_EQ(375, mBlur->verticalImage()->getHeight());
    // Starts at -1, which no binding equals, so a query that writes nothing cannot pass as a
    // restored frame buffer.
    GLint frameBuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
    EXPECT_EQ(savedFrameBuffer, frameBuffer);
    source->release();
}

// A camera of four flat quadrants: well inside each, the blur keeps the quadrant's colour, so the
// result read at a texture coordinate must show the camera's colour at that coordinate.
TEST_F(BlurTest, ResultLinesUpWithTheCameraUnderEveryGeometryType) {
    constexpr int kCamera = 16;
    Picture camera{kCamera, kCamera, {}};
    for (int y = 0; y < kCamera; ++y) {
        for (int x = 0; x < kCamera; ++x) {
            camera.pixels.push_back(x < kCamera / 2 ? (y < kCamera / 2 ? gltest::kRed : gltest::kBlue)
                                                    : (y < kCamera / 2 ? gltest::kGreen : gltest::kWhite));
        }
    }
    makeCamera(camera, GL_LINEAR);
    constexpr int kPreview = 64;
    ASSERT_EQ(0, mManager->setPreviewGeometry(kPreview, kPreview, EglProgramManager::DRAW_TYPE_PREVIEW));
    ASSERT_EQ(0, mBlur->initialize(*mManager));
    // The farthest tap reaches 7.142857 / 64, about 0.11, so a probe at 0.2 samples up to about
    // 0.31 and stays clear of the quadrant border at 0.5.
    const float probes[4][2] = {{0.2f, 0.2f}, {0.8f, 0.2f}, {0.2f, 0.8f}, {0.8f, 0.8f}};
    for (int type = EglProgramManager::GEOMETRY_TYPE_FLIP; type <= EglProgramManager::GEOMETRY_TYPE_MIRROR; ++type) {
        SCOPED_TRACE(testing::Message() << "geometry " << type);
        // The helper was initialized once, before the loop, so updateBlurTexture itself has to
        // take up the changed type.
        mManager->setCameraGeometryType(static_cast<EglProgramManager::GeometryType>(type), 0);
        ASSERT_EQ(0, mBlur->updateBlurTexture(*mManager, 0.0f, nullptr, 1.0f, 1));
        const Picture blurred = readBack(mBlur->verticalImage());
        ASSERT_EQ(kPreview / 2, blurred.width);
        for (const auto& p : probes) {
            const Rgba expected = camera.at(int(p[0] * kCamera), int(p[1] * kCamera));
            // The blurred image is 32x64 and the camera 16x16, so each probe is scaled by its own
            // picture's size: 0.8 is column 25 here and column 12 in the camera. Row 0 is t = 0 in
            // both, so no flip is needed.
            const Rgba got = blurred.at(int(p[0] * blurred.width), int(p[1] * blurred.height));
            EXPECT_NEAR(expected.r, got.r, 2) << p[0] << "," << p[1];
            EXPECT_NEAR(expected.g, got.g, 2) << p[0] << "," << p[1];
            EXPECT_NEAR(expected.b, got.b, 2) << p[0] << "," << p[1];
        }
        if (type == EglProgramManager::GEOMETRY_TYPE_MIRROR)
            gltest::saveForViewing(blurred, "/tmp/egl_blur_mirror.png");
    }
}

}  // namespace
