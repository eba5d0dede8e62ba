// The generated sample package, fed the generated records of the canonical face: the nose sprite sits
// on the nose tip, a wink adds the stars over both eyes and loops the chime, and a thumbs-up shows the
// badge at the hand.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "StickerFilterFixture.h"
#include "platform/SoundFixtures.h"
#include "platform/asset/AssetHelper.h"

namespace {

using gltest::Rgba;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
const char* kPackage = "system/cameradata/veximaging/Sticker/com.vexlo.sample.sticker";

// A file that can't be opened gives an empty vector rather than an error, so a missing record only
// shows up later, as failed pixel checks.
std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The three colour tests can't overlap: a star needs green above 140 where a nose needs it below
// 120, and a badge needs red below 100 where both others need it above 200.
bool isNose(Rgba c) {
    return c.r > 200 && c.g < 120 && c.b < 120;
}
bool isStar(Rgba c) {
    return c.r > 200 && c.g > 140 && c.b < 100;
}
bool isBadge(Rgba c) {
    return c.g > 150 && c.r < 100 && c.b < 100;
}

class SamplePackage : public stickerfilter::FilterTest {
  protected:
    void SetUp() override {
        FilterTest::SetUp();
        mRoot = std::filesystem::path(vexhost::deviceRoot()) / kPackage;
        // A fatal failure here ends the set-up before anything is attached, and gtest then skips
        // the test body but still runs TearDown.
        ASSERT_TRUE(std::filesystem::exists(mRoot / "assets/wink/sticker.json")) << mRoot;
        sound::useFileDevice((std::filesystem::temp_directory_path() / "vexlo-sample-sticker.raw").string());
        // With no asset manager, files are read from the assets folder under this root, so it has
        // to be registered before the package is selected.
        AssetHelper::getInstance()->putAssetManager(mRoot.c_str(), nullptr);
        start(5014, kWidth, kHeight);
        select(mRoot.string() + ",wink,sticker");
    }
    void TearDown() override {
        FilterTest::TearDown();
        AssetHelper::getInstance()->stopSoundFile();
    }
    std::vector<uint8_t> record(const char* name) const { return readFile(mRoot / "records" / name); }
    // Samples the picture at a landmark. The placement, centre (320, 249.6) at scale 250, has to
    // match the one the stored records were made with; otherwise the wrong pixel is read.
    Rgba at(const gltest::Picture& p, int landmark) const {
        canonicalface::Placement placement;
        placement.previewWidth = kWidth;
        placement.previewHeight = kHeight;
        placement.centreX = 0.5f * kWidth;
        placement.centreY = 0.52f * kHeight;
        placement.scale = 250.0f;
        const glm::vec2 q = canonicalface::toPixels(canonicalface::point(landmark), placement);
        return stickerfilter::atPreview(p, q.x, q.y);
    }

    std::filesystem::path mRoot;
};

TEST_F(SamplePackage, NoseAlwaysStarsAndChimeOnAWinkBadgeOnAThumbsUp) {
    send("faceinfo", record("faceinfo.bin"));
    gltest::Picture p = settled();
    EXPECT_TRUE(isNose(at(p, 98))) << at(p, 98);
    // The bare eye point here shows that the star found later comes from the wink.
    EXPECT_FALSE(isStar(at(p, 95))) << at(p, 95);
    EXPECT_EQ(nullptr, mImagingMediaPlayer.get());

    send("faceinfo", record("faceinfo_wink.bin"));
    p = settled();
    EXPECT_TRUE(isStar(at(p, 95))) << at(p, 95);
    EXPECT_TRUE(isStar(at(p, 96))) << at(p, 96);
    EXPECT_TRUE(isNose(at(p, 98))) << at(p, 98);
    EXPECT_NE(nullptr, mImagingMediaPlayer.get());

    // Both records go in before settled() draws, so one picture covers the gesture and the face
    // without a wink.
    send("gestureinfo", record("gestureinfo_thumbup.bin"));
    send("faceinfo", record("faceinfo.bin"));
    p = settled();
    if (const char* out = std::getenv("VEXLO_TEST_PICTURES")) {
        gltest::saveForViewing(p, (std::filesystem::path(out) / "sample_sticker.png").string());
    }
    EXPECT_EQ(StickerInfo::SCENE_THUMBUP, mFilter->getOverlayGroup(StickerInfo::LAYER_TOP).getScene());
    const Rgba hand = stickerfilter::atPreview(p, 120.0f, 360.0f);
    EXPECT_TRUE(isBadge(hand)) << hand;
}

}  // namespace
