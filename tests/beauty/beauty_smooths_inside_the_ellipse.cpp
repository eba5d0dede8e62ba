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

// The ellipse centre in p: 0.05 and 0.07 beyond the rectangle's centre (0.45, 0.45).
const glm::vec2 kCentre(0.5f, 0.52f);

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

// The composite at one pixel with the blur taken as flat: the mean of the two greys of the checks. p is
// the picture coordinate (t up), as upright on the screen.
glm::vec3 smoothedWithFlatBlur(glm::vec3 colour, glm::vec2 p, float* dist) {
    const glm::vec3 blur = (glm::vec3(200, 150, 120) + glm::vec3(120, 80, 60)) * (0.5f / 255.0f);
    // The ellipse of kFace: centre kCentre, scales 1.5 / 0.3 across and down.
    *dist = glm::length((p - kCentre) * glm::vec2(5.0f, 5.0f));
    const bool skin =
        glm::all(glm::greaterThan(colour, glm::vec3(0.0f))) && glm::all(glm::lessThan(colour, glm::vec3(1.0f)));
    const float outer = *dist < 1.0f && skin ? 1.0f : 0.0f;
    const float inner = *dist < 0.7f && skin ? 1.0f : 0.0f;
    glm::vec3 mid = glm::mix(0.5f * (colour + blur), blur, 0.9f * inner);
    mid = glm::mix(colour, 0.5f * blur + 0.5f * mid, 0.3f * outer);
    mid = 0.7f * blur + 0.3f * mid;
    const glm::vec3 smooth = glm::mix(colour, mid, 0.6f * outer);
    if (*dist < 0.7f) return smooth;
    if (*dist > 1.0f) return colour;
    return (colour * glm::clamp(*dist - 0.7f, 0.0f, 1.0f) + smooth * glm::clamp(1.0f - *dist, 0.0f, 1.0f)) / 0.3f;
}

TEST_F(BeautyDraw, CapturesIntoTheCallersFrameBufferAreSmoothedAndUpright) {
    // The checks with a red band over the top four rows: red is no skin and lies outside the ellipse,
    // so it is copied where it is, and shows a flipped frame.
    Picture camera = checks();
    for (int y = kSize - 4; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) camera.pixels[static_cast<size_t>(y) * kSize + x] = Rgba{255, 0, 0, 255};
    }
    VexFilter* beauty = load(Beauty::kFilterBeauty, camera);
    ASSERT_NE(nullptr, beauty);
    beauty->setOption("parameter", kFace);
    draw();  // a preview first: a capture then remakes the blur images it made
    const EglProgramManager::DrawType types[] = {
        EglProgramManager::DRAW_TYPE_SNAPSHOT, EglProgramManager::DRAW_TYPE_SNAP_CAPTURE,
        EglProgramManager::DRAW_TYPE_PICTURE, EglProgramManager::DRAW_TYPE_PREVIEW};
    for (EglProgramManager::DrawType type : types) {
        ASSERT_EQ(0, mManager->setPreviewGeometry(kSize, kSize, type));
        const Picture out = draw();
        effecttest::saveForViewing(out, "beauty_capture_" + std::to_string(type) + ".png");
        int compared = 0;
        int worst = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const glm::vec2 p((x + 0.5f) / kSize, (y + 0.5f) / kSize);
                float dist = 0.0f;
                const glm::vec3 expected =
                    smoothedWithFlatBlur(glm::vec3(effecttest::colourOf(camera.at(x, y))), p, &dist);
                // On the ellipse's two rims the pixel may fall on either side.
                if (std::fabs(dist - 0.7f) < 0.03f || std::fabs(dist - 1.0f) < 0.03f) continue;
                const Rgba got = out.at(x, y);
                const glm::vec3 e = expected * 255.0f;
                const int d = static_cast<int>(
                    std::max({std::fabs(got.r - e.r), std::fabs(got.g - e.g), std::fabs(got.b - e.b)}));
                // Outside the ellipse the camera is copied exactly; inside the blur is only nearly flat.
                ASSERT_LE(d, dist > 1.0f ? 1 : 10) << "type " << type << " at " << x << "," << y << " got " << got;
                worst = std::max(worst, d);
                ++compared;
            }
        }
        EXPECT_GT(compared, kSize * kSize * 9 / 10) << "type " << type;
        EXPECT_LT(spreadAround(out, kSize / 2, 73), kSmoothedSpread) << "type " << type;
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
