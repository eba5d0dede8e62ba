// The sky box: the cube face and the quarter of it that each part of the screen shows, against
// directions worked out by hand from the quarter turn, the device rotation and the turn about x: in the
// live preview, in a capture (a half turn), with the device turned, and with no face projection yet;
// a picture that is not six stacked squares is refused; reset() keeps what is shown.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "ComponentTestSupport.h"
#include "StickerGlSupport.h"
#include "sticker/component/ComponentSkyBox.h"

namespace {

using glm::vec3;
using gltest::Picture;
using gltest::Rgba;
using stickergl::kClear;

constexpr int kWidth = 240;  // 4:3, so that with a 60-degree vertical view the whole screen is one face
constexpr int kHeight = 180;
constexpr int kSide = 128;  // texels per cube face: about a texel per screen pixel

// Face f (+X, -X, +Y, -Y, +Z, -Z) of the picture, its left/right half by s and upper/lower half by t.
Rgba faceColour(int f, bool rightHalf, bool lowerHalf) {
    return Rgba{static_cast<uint8_t>(40 * f + 20), static_cast<uint8_t>(rightHalf ? 200 : 60),
                static_cast<uint8_t>(lowerHalf ? 200 : 60), 255};
}

Picture stackedFaces(int side, int height) {
    Picture p = stickergl::solid(side, height, kClear);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < side; ++x) {
            const int f = std::min(y / side, 5);
            p.pixels[static_cast<size_t>(y) * side + x] = faceColour(f, x >= side / 2, y % side >= side / 2);
        }
    }
    return p;
}

// The picture colour that a cube map shows in direction d: the face of the major axis and, within it,
// (s, t) by the cube-map rule (sc, tc, ma per face as the GL defines them).
Rgba colourToward(vec3 d) {
    const vec3 a = glm::abs(d);
    int face;
    float sc, tc, ma;
    if (a.x >= a.y && a.x >= a.z) {
        face = d.x > 0 ? 0 : 1;
        sc = d.x > 0 ? -d.z : d.z;
        tc = -d.y;
        ma = a.x;
    } else if (a.y >= a.z) {
        face = d.y > 0 ? 2 : 3;
        sc = d.x;
        tc = d.y > 0 ? d.z : -d.z;
        ma = a.y;
    } else {
        face = d.z > 0 ? 4 : 5;
        sc = d.z > 0 ? d.x : -d.x;
        tc = -d.y;
        ma = a.z;
    }
    const float s = (sc / ma + 1) / 2;
    const float t = (tc / ma + 1) / 2;
    return faceColour(face, s >= 0.5f, t >= 0.5f);
}

const vec3 kPlusX(1, 0, 0), kMinusX(-1, 0, 0), kMinusY(0, -1, 0), kPlusZ(0, 0, 1), kMinusZ(0, 0, -1);

class SkyBox : public stickergl::StickerDraw {
  protected:
    void SetUp() override {
        StickerDraw::SetUp();
        prepare(kWidth, kHeight);
        // The face tracker's perspective: square pixels of a 4:3 preview, looking along -z.
        float p[16] = {};
        p[0] = 1.5f;
        p[5] = 2.0f;
        p[10] = -1.0289855f;
        p[11] = -1.0f;
        p[14] = -101.449272f;
        std::copy(p, p + 16, mInfo.mProjection3D);
    }

    // Writes "<folder>/frame_skybox_0.png".
    void writeSky(const std::string& folder, const Picture& picture) {
        mPackage.writeFrame(folder, 0, picture);
        const std::string dir = std::string(mPackage.name()) + "/assets/" + folder + "/";
        ASSERT_EQ(0, std::rename((dir + "frame_0.png").c_str(), (dir + "frame_skybox_0.png").c_str()));
    }

    Picture drawOnce(ComponentSkyBox& sky) {
        begin();
        sky.onDrawFrame(*mManager, mInfo, nullptr);
        return end();
    }

    // The screen, away from its centre lines, shows around the centre direction c the quarters that
    // the screen's up and right directions (model axes) select.
    static ::testing::AssertionResult looksToward(const Picture& out, vec3 centre, vec3 up, vec3 right) {
        int failures = 0;
        std::string report;
        for (int row = 0; row < out.height; ++row) {
            for (int x = 0; x < out.width; ++x) {
                const float dy = row + 0.5f - out.height / 2.0f;  // row 0 is the bottom
                const float dx = x + 0.5f - out.width / 2.0f;
                if (std::fabs(dx) < 3 || std::fabs(dy) < 3) continue;
                const vec3 d = centre + 0.3f * (dy > 0 ? up : -up) + 0.3f * (dx > 0 ? right : -right);
                const Rgba want = colourToward(d);
                const Rgba got = out.at(x, row);
                if (!(got == want) && ++failures <= 5) {
                    report += " (" + std::to_string(x) + "," + std::to_string(row) + ") got " +
                              ::testing::PrintToString(got) + " want " + ::testing::PrintToString(want) + ";";
                }
            }
        }
        if (failures) return ::testing::AssertionFailure() << failures << " pixels differ:" << report;
        return ::testing::AssertionSuccess();
    }

    stickergl::FramePackage mPackage;
};

TEST_F(SkyBox, EachPartOfTheScreenShowsTheFaceOfItsHandComputedDirection) {
    writeSky("sky/overlay_frame_3", stackedFaces(kSide, 6 * kSide));
    struct Case {
        const char* what;
        EglProgramManager::DrawType drawType;
        float rotation[4];  // x, y, z, w
        bool zeroProjection;
        vec3 centre, up, right;  // model directions of the screen's middle, top and right
    };
    const float h = std::sqrt(0.5f);
    // Live preview, no rotation: V Rt X takes -y to the view axis -z, +x to the screen's up (V: x -> y)
    // and +z to its right. A capture turns the screen half round: +x down, +z left. A device turned a
    // quarter about x brings -z into the middle, and -y to the right.
    const Case cases[] = {
        {"live preview", EglProgramManager::DRAW_TYPE_PREVIEW, {0, 0, 0, 1}, false, kMinusY, kPlusX, kPlusZ},
        {"capture", EglProgramManager::DRAW_TYPE_PICTURE, {0, 0, 0, 1}, false, kMinusY, kMinusX, kMinusZ},
        {"device turned about x", EglProgramManager::DRAW_TYPE_PREVIEW, {h, 0, 0, h}, false, kMinusZ, kPlusX, kMinusY},
        {"no face projection yet", EglProgramManager::DRAW_TYPE_PREVIEW, {0, 0, 0, 1}, true, kMinusY, kPlusX, kPlusZ},
    };
    const float tracker[16] = {
        mInfo.mProjection3D[0],  mInfo.mProjection3D[1],  mInfo.mProjection3D[2],  mInfo.mProjection3D[3],
        mInfo.mProjection3D[4],  mInfo.mProjection3D[5],  mInfo.mProjection3D[6],  mInfo.mProjection3D[7],
        mInfo.mProjection3D[8],  mInfo.mProjection3D[9],  mInfo.mProjection3D[10], mInfo.mProjection3D[11],
        mInfo.mProjection3D[12], mInfo.mProjection3D[13], mInfo.mProjection3D[14], mInfo.mProjection3D[15]};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(0, mManager->setPreviewGeometry(kWidth, kHeight, c.drawType));
        std::fill(mInfo.mProjection3D, mInfo.mProjection3D + 16, 0.0f);
        if (!c.zeroProjection) std::copy(tracker, tracker + 16, mInfo.mProjection3D);
        ComponentSkyBox sky(mPackage.name(), "sky", 0, stickergl::record(StickerInfo::CATEGORY_OVERLAY_FRAME, 3, 1, 1));
        EXPECT_STREQ("sky/overlay_frame_3", sky.getAssetPath());
        sky.initialize();
        float rotation[4];
        std::copy(c.rotation, c.rotation + 4, rotation);
        sky.setData(IComponent::DATA_FRAME_SIZE, 5, 5, nullptr);  // not the sky box's
        sky.setData(IComponent::DATA_DEVICE_ROTATION, 0, 0, rotation);
        const Picture out = drawOnce(sky);
        EXPECT_TRUE(sky.hasTexture());
        for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(sky.getMVPMatrix()[i])) << i;
        EXPECT_TRUE(looksToward(out, c.centre, c.up, c.right));
        sky.release();
    }
}

TEST_F(SkyBox, APictureThatIsNotSixStackedSquaresIsRefused) {
    struct Case {
        const char* what;
        int width, height;
        bool drawn;
    };
    const Case cases[] = {{"six squares of 16", 16, 96, true},
                          {"six squares of 32", 32, 192, true},
                          {"taller than six squares", 32, 200, false},
                          {"shorter than six squares", 32, 190, false},
                          {"one square", 32, 32, false},
                          {"on its side", 192, 32, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "shape" + std::to_string(&c - cases);
        writeSky(name + "/overlay_frame_0", stackedFaces(c.width, c.height));
        ComponentSkyBox sky(mPackage.name(), name.c_str(), 0,
                            stickergl::record(StickerInfo::CATEGORY_OVERLAY_FRAME, 0, 1, 1));
        sky.initialize();
        const Picture out = drawOnce(sky);
        EXPECT_EQ(c.drawn, sky.hasTexture());
        const bool empty = std::all_of(out.pixels.begin(), out.pixels.end(), [](const Rgba& p) { return p == kClear; });
        EXPECT_EQ(!c.drawn, empty);
        sky.release();
    }
    ComponentSkyBox missing(mPackage.name(), "nothing", 0,
                            stickergl::record(StickerInfo::CATEGORY_OVERLAY_FRAME, 0, 1, 1));
    missing.initialize();
    const Picture out = drawOnce(missing);
    EXPECT_FALSE(missing.hasTexture());
    EXPECT_TRUE(std::all_of(out.pixels.begin(), out.pixels.end(), [](const Rgba& p) { return p == kClear; }));
}

TEST_F(SkyBox, ResetKeepsTheRotationAndThePicture) {
    writeSky("keep/overlay_frame_0", stackedFaces(kSide, 6 * kSide));
    ComponentSkyBox sky(mPackage.name(), "keep", 0, stickergl::record(StickerInfo::CATEGORY_OVERLAY_FRAME, 0, 1, 1));
    sky.initialize();
    const float h = std::sqrt(0.5f);
    float rotation[4] = {h, 0, 0, h};
    sky.setData(IComponent::DATA_DEVICE_ROTATION, 0, 0, rotation);
    const Picture before = drawOnce(sky);
    EXPECT_EQ(0, sky.reset());
    const Picture after = drawOnce(sky);
    EXPECT_TRUE(before.pixels == after.pixels);
    EXPECT_TRUE(looksToward(after, kMinusZ, kPlusX, kMinusY));
    sky.release();
}

}  // namespace
