// The beauty filter drawn for real over a fine checkerboard: inside the face ellipse the pattern is
// smoothed, outside it is the camera unchanged, under every camera geometry; without a face or at level 0
// the frame is the camera; releaseGL leaves no program behind.
#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "filter/beauty/Beauty.h"

namespace {

using effecttest::Picture;
using effecttest::Rgba;

constexpr int kSize = 128;

// 4 x 4 texel checks of two skin-like greys: the blur at a quarter size averages them away.
Picture checks() {
    Picture p = effecttest::solid(kSize, kSize, Rgba{200, 150, 120, 255});
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (((x / 4) + (y / 4)) % 2 == 0) p.pixels[static_cast<size_t>(y) * kSize + x] = Rgba{120, 80, 60, 255};
        }
    }
    return p;
}

int liveProgramCount() {
    int count = 0;
    for (GLuint name = 1; name < 2000; ++name) count += glIsProgram(name) ? 1 : 0;
    return count;
}

// The face rectangle: the middle of the frame (the ellipse centre sits 0.05 right and 0.07 up of it).
constexpr const char* kFace =
    "face=1,intensity=4,width=1000,height=1000,left=300,top=300,right=600,bottom=600,"
    "tonemin=1315860,tonemax=15790320";  // 0x141414 .. 0xF0F0F0

// Inside the inner ellipse the composite gives 0.527 x camera + 0.473 x blur; with the blur flat the
// checks keep about 53 % of their contrast of 80, against all of it outside.
constexpr int kSmoothedSpread = 48;

// The contrast of the checks along one row of a square of pixels around (cx, cy).
int spreadAround(const Picture& p, int cx, int cy) {
    int low = 255;
    int high = 0;
    for (int x = cx - 6; x < cx + 6; ++x) {
        low = std::min(low, static_cast<int>(p.at(x, cy).r));
        high = std::max(high, static_cast<int>(p.at(x, cy).r));
    }
    return high - low;
}

class BeautyDraw : public effecttest::EffectDraw {};

TEST_F(BeautyDraw, NoFaceOrLevelZeroCopiesTheCamera) {
    VexFilter* beauty = load(Beauty::kFilterBeauty, checks());
    ASSERT_NE(nullptr, beauty);
    for (const char* options : {"face=0",
                                "face=1,intensity=0,width=1000,height=1000,left=300,top=300,right=600,"
                                "bottom=600"}) {
        beauty->setOption("parameter", options);
        const Picture out = draw();
        for (int x = 0; x < kSize; x += 3) {
            ASSERT_EQ(mCameraPicture.at(x, 70).r, out.at(x, 70).r) << options << " x " << x;
        }
    }
}

// The composite reads camera and blur at p = (s, 1 - t) of its texture table; where p lands on the
// screen (row 0 = bottom) for each camera geometry.
glm::ivec2 screenOf(EglProgramManager::GeometryType type, glm::vec2 p) {
    glm::vec2 s = p;
    switch (type) {
        case EglProgramManager::GEOMETRY_TYPE_FLIP:
            s = glm::vec2(p.x, 1.0f - p.y);
            break;
        case EglProgramManager::GEOMETRY_TYPE_ROTATE_180:
            s = glm::vec2(1.0f - p.x, 1.0f - p.y);
            break;
        case EglProgramManager::GEOMETRY_TYPE_MIRROR:
            s = glm::vec2(1.0f - p.x, p.y);
            break;
        default:
            break;
    }
    return glm::ivec2(static_cast<int>(s.x * kSize), static_cast<int>(s.y * kSize));
}

// Left half dark, right half light (in camera texels).
Picture halves() {
    Picture p = effecttest::solid(kSize, kSize, Rgba{60, 50, 40, 255});
    for (int y = 0; y < kSize; ++y) {
        for (int x = kSize / 2; x < kSize; ++x) p.pixels[static_cast<size_t>(y) * kSize + x] = Rgba{200, 180, 160, 255};
    }
    return p;
}

constexpr EglProgramManager::GeometryType kTypes[] = {
    EglProgramManager::GEOMETRY_TYPE_FLIP, EglProgramManager::GEOMETRY_TYPE_NORMAL,
    EglProgramManager::GEOMETRY_TYPE_ROTATE_180, EglProgramManager::GEOMETRY_TYPE_MIRROR};

// The ellipse centre in p: 0.05 right and 0.07 up of the rectangle's centre.
const glm::vec2 kCentre(0.5f, 0.57f);

TEST_F(BeautyDraw, SmoothInsideUntouchedOutsideUnderEveryGeometry) {
    for (EglProgramManager::GeometryType type : kTypes) {
        VexFilter* beauty = load(Beauty::kFilterBeauty, checks());
        ASSERT_NE(nullptr, beauty);
        mManager->setCameraGeometryType(type, 0);
        beauty->setOption("parameter", kFace);
        const Picture out = draw();
        const glm::ivec2 centre = screenOf(type, kCentre);
        EXPECT_LT(spreadAround(out, centre.x, centre.y), kSmoothedSpread) << "type " << type;
        // Far outside the ellipse the checks keep their full contrast.
        EXPECT_EQ(80, spreadAround(out, 10, 10)) << "type " << type;
        EXPECT_EQ(80, spreadAround(out, kSize - 10, kSize - 10)) << "type " << type;
    }
}

TEST_F(BeautyDraw, BlurLinesUpWithThePictureUnderEveryGeometry) {
    // Level 1 blurs a few camera texels; 20 texels from the edge the blur is the half's own colour, so a
    // blur that is mirrored against the picture shows as the other half's colour.
    const char* face =
        "face=1,intensity=1,width=1000,height=1000,left=200,top=200,right=700,bottom=700,"
        "tonemin=1315860,tonemax=15790320";
    for (EglProgramManager::GeometryType type : kTypes) {
        VexFilter* beauty = load(Beauty::kFilterBeauty, halves());
        ASSERT_NE(nullptr, beauty);
        mManager->setCameraGeometryType(type, 0);
        beauty->setOption("parameter", face);
        const Picture out = draw();
        const glm::ivec2 dark = screenOf(type, kCentre - glm::vec2(0.16f, 0.0f));
        const glm::ivec2 light = screenOf(type, kCentre + glm::vec2(0.16f, 0.0f));
        EXPECT_NEAR(60, out.at(dark.x, dark.y).r, 8) << "type " << type;
        EXPECT_NEAR(200, out.at(light.x, light.y).r, 8) << "type " << type;
    }
}

TEST_F(BeautyDraw, PreviewResizeRebuildsAndReleaseLeavesNoProgram) {
    VexFilter* beauty = load(Beauty::kFilterBeauty, checks());
    ASSERT_NE(nullptr, beauty);
    beauty->setOption("parameter", kFace);
    Picture out = draw();
    EXPECT_LT(spreadAround(out, kSize / 2, 73), kSmoothedSpread);
    ASSERT_EQ(0, mManager->setPreviewGeometry(kSize / 2, kSize / 2, EglProgramManager::DRAW_TYPE_PREVIEW));
    out = draw();
    ASSERT_EQ(kSize / 2, out.width);
    EXPECT_LT(spreadAround(out, kSize / 4, 36), kSmoothedSpread);
    // A capture at another size smooths too, and the preview after it again.
    ASSERT_EQ(0, mManager->setPreviewGeometry(kSize, kSize, EglProgramManager::DRAW_TYPE_PICTURE));
    out = draw();
    EXPECT_LT(spreadAround(out, kSize / 2, 73), kSmoothedSpread);
    ASSERT_EQ(0, mManager->setPreviewGeometry(kSize / 2, kSize / 2, EglProgramManager::DRAW_TYPE_PREVIEW));
    out = draw();
    EXPECT_LT(spreadAround(out, kSize / 4, 36), kSmoothedSpread);
    // A preview below 4 x 4 has no blur image: the camera is copied.
    ASSERT_EQ(0, mManager->setPreviewGeometry(3, 3, EglProgramManager::DRAW_TYPE_PREVIEW));
    out = draw();
    ASSERT_EQ(3, out.width);
    const int loaded = liveProgramCount();
    EXPECT_EQ(0, beauty->releaseGL(*mManager));
    draw();           // the manager frees what it was handed on its next draw; the filter draws nothing now
    glUseProgram(0);  // a deleted program lives on while it is current
    EXPECT_EQ(loaded - 4, liveProgramCount());
}

}  // namespace
