// The generated "carnival" package, fed its generated records of the canonical face: the mane's face
// band spans the face's height, the eye mask lies on the face mesh with the eyes left open, the nose warp
// moves the camera's pixels outward, the curtains and the bunting cover the preview a quarter turned
// (under and over the faces), and a victory sign swaps the curtains for the sky box's dance floor, whose
// tiles lie where the 60-degree view of the cube puts them.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "StickerFilterFixture.h"
#include "platform/asset/AssetHelper.h"
#include "sticker/component/ComponentFace.h"
#include "sticker/component/ComponentOverlayFrame.h"
#include "sticker/component/ComponentSkyBox.h"
#include "sticker/face/FaceInfo.h"

namespace {

using gltest::Picture;
using gltest::Rgba;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
const char* kPackage = "system/cameradata/veximaging/Sticker/com.vexlo.sample.carnival";

// The mane's strip, in units of the group's face scale (the face is 240 wide): 360 x 400, the rows
// before its face band keep 80 units; between its face opening (128 units from the middle) and its
// tufts (at least 153 units out) it is opaque.
constexpr float kManeSide = 145.0f;
constexpr float kManeAboveBelow = 40.0f;  // units above the face band and below it, inside the mane
// The nose warp of the description: position 98, range 8, intensity 4.
constexpr int kNoseTip = 98;
constexpr float kWarpRange = 8.0f;
constexpr float kWarpIntensity = 0.048f * 4.0f;
constexpr float kStripeOffset = 26.0f;  // camera pixels right of the nose tip
constexpr float kStripeHalf = 2.0f;
constexpr Rgba kDark{0, 0, 0, 255};

std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool isMane(Rgba c) {
    return c.r > 180 && c.g > 80 && c.g < 230 && c.b < 90;
}
bool isMask(Rgba c) {
    return c.b > 120 && c.g < 90 && c.r > 80;
}
bool isCurtain(Rgba c) {
    return c.r > 90 && c.g < 40 && c.b < 50;
}
bool isYellowFlag(Rgba c) {
    return c.r > 200 && c.g > 170 && c.b < 100;
}
bool near(Rgba c, Rgba want, int tolerance = 12) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance;
}

class CarnivalPackage : public stickerfilter::FilterTest {
  protected:
    void SetUp() override {
        FilterTest::SetUp();
        mRoot = std::filesystem::path(vexhost::deviceRoot()) / kPackage;
        ASSERT_TRUE(std::filesystem::exists(mRoot / "assets/carnival/sticker.json")) << mRoot;
        AssetHelper::getInstance()->putAssetManager(mRoot.c_str(), nullptr);
        start(5014, kWidth, kHeight);
        select(mRoot.string() + ",carnival,sticker");
    }
    std::vector<uint8_t> record(const char* name) const { return readFile(mRoot / "records" / name); }

    /// The face of records/faceinfo.bin as the face data decode it for the groups.
    FaceInfo::Face decodedFace() const {
        android::sp<FaceInfo> faces = new FaceInfo();
        faces->setPreviewSize(kWidth, kHeight);
        faces->setCameraMode(10);
        const std::vector<uint8_t> bytes = record("faceinfo.bin");
        int count = 0;
        float warp[FaceInfo::FACE_DATA_SIZE];
        faces->setFaceInfo(count, warp, {}, bytes.data(), static_cast<uint32_t>(bytes.size()));
        FaceInfo::FaceList list;
        faces->getFaceList(list);
        EXPECT_EQ(1u, list.size());
        return list.empty() ? FaceInfo::Face() : list.front();
    }
    /// Where the record puts landmark i, preview pixels.
    static glm::vec2 landmark(int i) {
        canonicalface::Placement placement;
        placement.previewWidth = kWidth;
        placement.previewHeight = kHeight;
        placement.centreX = 0.5f * kWidth;
        placement.centreY = 0.52f * kHeight;
        placement.scale = 250.0f;
        return canonicalface::toPixels(canonicalface::point(i), placement);
    }
    static Rgba at(const Picture& p, glm::vec2 q) { return stickerfilter::atPreview(p, q.x, q.y); }
    static Rgba atShare(const Picture& p, float sx, float sy) {
        return stickerfilter::atPreview(p, sx * kWidth, sy * kHeight);
    }

    /// Frames, each after a face record as a tracker sends them, until every animated component of the
    /// groups has decoded its first picture, then the frame that shows them all.
    Picture shown() {
        const std::vector<uint8_t> faces = record("faceinfo.bin");
        send("faceinfo", faces);
        frame();
        send("faceinfo", faces);
        frame();
        const auto wait = [](IComponent& c) {
            if (auto* strip = dynamic_cast<ComponentFace*>(&c)) {
                EXPECT_TRUE(strip->waitForDecodes(1, stickerfilter::kDecodeWait));
            }
            if (auto* overlay = dynamic_cast<ComponentOverlayFrame*>(&c)) {
                EXPECT_TRUE(overlay->waitForDecodes(1, stickerfilter::kDecodeWait));
            }
        };
        for (int i = 0; i < StickerFilterBase::kSlotCount; ++i) mFilter->getSequenceGroup(i).forEachComponent(wait);
        mFilter->getOverlayGroup(StickerInfo::LAYER_BOTTOM).forEachComponent(wait);
        mFilter->getOverlayGroup(StickerInfo::LAYER_TOP).forEachComponent(wait);
        send("faceinfo", faces);
        return frame();
    }
    void save(const Picture& p, const char* name) const {
        if (const char* out = std::getenv("VEXLO_TEST_PICTURES")) {
            gltest::saveForViewing(p, (std::filesystem::path(out) / name).string());
        }
    }

    std::filesystem::path mRoot;
};

TEST_F(CarnivalPackage, ManeMaskCurtainsAndBuntingSitWhereTheFaceAndTheQuarterTurnPutThem) {
    const Picture p = shown();
    save(p, "sample_carnival.png");

    // The face-wide strip: opaque beside the face at the anchor's row, open over the face centre, and
    // its face band as tall as the face (forehead top to chin), so that the mane shows just above and
    // below it.
    const FaceInfo::Face face = decodedFace();
    glm::vec2 anchor;
    face.getPoint(StickerInfo::CATEGORY_FACE, anchor);
    const float scale = face.size.x / SequenceGroup::kUnitFaceWidth;
    const float band = face.size.y;
    ASSERT_GT(band, 150.0f);
    EXPECT_TRUE(isMane(at(p, anchor + glm::vec2(-kManeSide * scale, 0.0f)))) << at(p, anchor);
    EXPECT_TRUE(isMane(at(p, anchor + glm::vec2(kManeSide * scale, 0.0f))));
    EXPECT_EQ(stickerfilter::kGrey, at(p, anchor));
    const glm::vec2 above = anchor - glm::vec2(0.0f, band / 2 + kManeAboveBelow * scale);
    const glm::vec2 below = anchor + glm::vec2(0.0f, band / 2 + kManeAboveBelow * scale);
    EXPECT_TRUE(isMane(at(p, above))) << at(p, above) << " at " << above.x << ", " << above.y;
    EXPECT_TRUE(isMane(at(p, below))) << at(p, below) << " at " << below.x << ", " << below.y;

    // The face mask: painted at the top of the nose between the brows, open over both eye centres and
    // the nose tip.
    EXPECT_TRUE(isMask(at(p, landmark(97)))) << at(p, landmark(97));
    EXPECT_EQ(stickerfilter::kGrey, at(p, landmark(95)));
    EXPECT_EQ(stickerfilter::kGrey, at(p, landmark(96)));
    EXPECT_EQ(stickerfilter::kGrey, at(p, landmark(kNoseTip)));

    // The bottom overlay: curtains at both sides and the valance along the top, nothing at the bottom;
    // a picture turned the other way, or not at all, would put the valance elsewhere.
    EXPECT_TRUE(isCurtain(atShare(p, 0.015f, 0.5f))) << atShare(p, 0.015f, 0.5f);
    EXPECT_TRUE(isCurtain(atShare(p, 0.985f, 0.5f))) << atShare(p, 0.985f, 0.5f);
    EXPECT_TRUE(isCurtain(atShare(p, 0.5f, 0.015f))) << atShare(p, 0.5f, 0.015f);
    EXPECT_EQ(stickerfilter::kGrey, atShare(p, 0.5f, 0.97f));
    // The top overlay: the middle flag of the bunting, over the valance.
    EXPECT_TRUE(isYellowFlag(atShare(p, 0.5f, 0.07f))) << atShare(p, 0.5f, 0.07f);
}

TEST_F(CarnivalPackage, TheNoseWarpMovesTheCameraPixelsOutward) {
    // A grey camera with a dark stripe kStripeOffset pixels right of the nose tip.
    const glm::vec2 nose = landmark(kNoseTip);
    Picture camera = stickergl::solid(kWidth, kHeight, stickerfilter::kGrey);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (std::fabs(x + 0.5f - (nose.x + kStripeOffset)) < kStripeHalf) {
                camera.pixels[static_cast<size_t>(y) * kWidth + x] = kDark;
            }
        }
    }
    makeCamera(camera);
    const Picture p = shown();
    save(p, "sample_carnival_warp.png");

    // The warp samples the camera at P + d (1 - (1 - (d / r)^2) k)^2 for a point d from the centre P
    // inside the radius r = range / 10 x face width / 2: the stripe shows where that reaches it.
    const FaceInfo::Face face = decodedFace();
    const float r = kWarpRange * 0.1f * face.size.x * 0.5f;
    const auto sampled = [r](float d) {
        const float f = 1.0f - (1.0f - (d / r) * (d / r)) * kWarpIntensity;
        return d * f * f;
    };
    float lo = 0.0f, hi = r;
    for (int i = 0; i < 40; ++i) {
        const float mid = (lo + hi) / 2;
        (sampled(mid) < kStripeOffset ? lo : hi) = mid;
    }
    const float want = nose.x + lo;
    ASSERT_GT(lo - kStripeOffset, 5.0f);  // the warp moves it by several pixels

    const int row = static_cast<int>(std::floor(nose.y));
    float sum = 0.0f;
    int dark = 0;
    for (int x = static_cast<int>(nose.x); x < static_cast<int>(nose.x + r); ++x) {
        if (stickerfilter::atPreview(p, x + 0.5f, row + 0.5f).r < 64) {
            sum += x + 0.5f;
            ++dark;
        }
    }
    ASSERT_GT(dark, 0);
    EXPECT_NEAR(want, sum / dark, 1.5f);
}

TEST_F(CarnivalPackage, AVictorySignShowsTheSkyBoxFloorInPlaceOfTheCurtains) {
    shown();
    send("gestureinfo", record("gestureinfo_victory.bin"));
    const Picture p = shown();
    save(p, "sample_carnival_victory.png");
    EXPECT_EQ(StickerInfo::SCENE_VICTORY, mFilter->getOverlayGroup(StickerInfo::LAYER_BOTTOM).getScene());

    // With the device unturned, the screen point at (nx, ny) of the normalised device square looks along
    // view (nx / a, ny / b, -1): b = cot 30 degrees, a = b x 3 / 4 (the record's square pixels). The quarter
    // turn V, the turn about x X and the cube laid with +Y up give world (ny / b, -nx / a, -1): the floor
    // below, whose tiles are half a unit, magenta where their indices add up even.
    const float b = 1.7320509f;
    const float a = b * 0.75f;
    const Rgba magenta{230, 60, 170, 255};
    const Rgba indigo{40, 30, 90, 255};
    const float points[][2] = {{0.1f, 0.18f}, {0.9f, 0.18f}, {0.1f, 0.97f},
                               {0.3f, 0.97f}, {0.7f, 0.97f}, {0.9f, 0.97f}};
    int magentas = 0;
    for (const auto& q : points) {
        const float nx = 2.0f * q[0] - 1.0f;
        const float ny = 1.0f - 2.0f * q[1];
        const float fx = ny / b;
        const float fy = -nx / a;
        const int tile = static_cast<int>(std::floor(2.0f * fx)) + static_cast<int>(std::floor(2.0f * fy));
        const bool even = (tile & 1) == 0;
        magentas += even;
        const Rgba got = atShare(p, q[0], q[1]);
        EXPECT_TRUE(near(got, even ? magenta : indigo)) << q[0] << ", " << q[1] << ": " << got;
    }
    EXPECT_GT(magentas, 0);
    EXPECT_LT(magentas, 6);
    // The curtains are gone; the faces keep their mane.
    EXPECT_FALSE(isCurtain(atShare(p, 0.015f, 0.5f)));
    glm::vec2 anchor;
    const FaceInfo::Face face = decodedFace();
    face.getPoint(StickerInfo::CATEGORY_FACE, anchor);
    EXPECT_TRUE(isMane(at(p, anchor + glm::vec2(kManeSide * face.size.x / SequenceGroup::kUnitFaceWidth, 0.0f))));
}

}  // namespace
