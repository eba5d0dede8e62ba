// The package sound loops on the process-wide player while a visible face shows the sound's scene
// ("none" counts as the default scene, so it plays whenever a face shows); it stops on the first frame
// without a face, while muted, and when the filter is destroyed.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "StickerFilterFixture.h"
#include "platform/SoundFixtures.h"
#include "platform/asset/AssetHelper.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

bool playing() {
    return mImagingMediaPlayer != nullptr;
}

class Sound : public stickerfilter::FilterTest {
  protected:
    void SetUp() override {
        FilterTest::SetUp();
        sound::useFileDevice((std::filesystem::path(mPackage.name()) / "played.raw").string());
        const std::filesystem::path ogg = std::filesystem::path(mPackage.name()) / "assets/tune/sound_0/sound.ogg";
        std::filesystem::create_directories(ogg.parent_path());
        ASSERT_TRUE(sound::writeSound(ogg.string(), sound::testFrames(4000), true));
        mFace = stickerfilter::faceAt(kWidth, kHeight, 32.0f, 24.0f, 30.0f);
        start(5014, kWidth, kHeight);
    }
    void TearDown() override {
        FilterTest::TearDown();
        AssetHelper::getInstance()->stopSoundFile();
    }
    void describe(const char* sound) {
        mPackage.writeDescription("tune", std::string(R"({ "name": "tune", "sound": ")") + sound + R"(" })");
    }
    void faces(bool present) {
        if (present) {
            sendFaces({mFace});
        } else {
            send("faceinfo", canonicalface::FaceRecordBuilder().version(1).count(0).build());
        }
    }

    stickerfilter::Package mPackage;
    canonicalface::FaceEntry mFace;
};

TEST_F(Sound, PlaysWhileAFaceShowsAndStopsWithoutOrWhenMuted) {
    describe("default");
    select(mPackage.spec("tune"));
    frame();
    EXPECT_FALSE(playing());  // no face yet

    faces(true);
    frame();
    EXPECT_TRUE(playing());
    const android::sp<android::MediaPlayer> first = mImagingMediaPlayer;
    frame();
    EXPECT_EQ(first, mImagingMediaPlayer);  // the same sound goes on, not restarted

    EXPECT_EQ(0, mFilter->setOption("mute", 1));
    frame();
    EXPECT_FALSE(playing());
    EXPECT_EQ(0, mFilter->setOption("mute", 0));
    frame();
    EXPECT_TRUE(playing());

    faces(false);
    frame();
    EXPECT_FALSE(playing());
}

TEST_F(Sound, ASoundSceneTheFaceDoesNotShowStaysSilentAndNoneStillPlays) {
    describe("open_mouth");
    select(mPackage.spec("tune"));
    faces(true);
    frame();
    EXPECT_FALSE(playing());

    describe("none");
    select(mPackage.spec("tune") + ",sticker");  // a changed value loads the package again
    frame();
    EXPECT_TRUE(playing());
}

TEST_F(Sound, DestroyingTheFilterStopsTheSound) {
    describe("default");
    select(mPackage.spec("tune"));
    faces(true);
    frame();
    ASSERT_TRUE(playing());
    detach();
    EXPECT_FALSE(playing());
    start(5014, kWidth, kHeight);  // for the fixture's tear-down
}

}  // namespace
