// Sound requests of the asset helper: one current sound, refused while it plays, requested again once
// its player reports the end; a packaged looping sound really plays; the listener outlives its helper.
#include <gtest/gtest.h>

#include "SoundFixtures.h"
#include "TempFolder.h"
#include "platform/asset/AssetHelper.h"
#include "vexhost/Assets.h"

using android::MediaPlayer;
using android::sp;
using android::String8;

namespace {

// The same sound files are reachable in two ways: through an asset manager under a package name,
// and from the disk under the folder's path.
class SoundRequests : public ::testing::Test {
  protected:
    void SetUp() override {
        sound::useNoDevice();
        ASSERT_TRUE(sound::writeSound(folder.file("pkg/assets/loop.wav"), frames, false));
        ASSERT_TRUE(sound::writeSound(folder.file("pkg/assets/other.wav"), frames, false));
        manager = vexhost::createAssetManager((folder.path() + "/pkg/assets").c_str());
        helper = new AssetHelper();
        helper->putAssetManager("com.vexlo.pkg", manager);
        // With a null manager the key itself is the package's folder, and sounds are looked for in
        // "assets" below it.
        helper->putAssetManager((folder.path() + "/pkg").c_str(), nullptr);
    }
    void TearDown() override {
        // The helper was given the manager's raw pointer, so it lets go of its sounds and registry
        // before the manager is destroyed.
        helper->release();
        vexhost::destroyAssetManager(manager);
    }
    const std::vector<int16_t> frames = sound::testFrames(800);  // 0.1 s
    TempFolder folder;
    AAssetManager* manager = nullptr;
    sp<AssetHelper> helper;
};

TEST_F(SoundRequests, SameSoundIsRefusedUntilItsPlayerReportsTheEnd) {
    ASSERT_TRUE(helper->playSoundFile("com.vexlo.pkg", "loop.wav"));
    // The reference is kept for the whole test: it shows that a refused request leaves the player
    // in place, and it later stands for an outdated one.
    const sp<MediaPlayer> first = mImagingMediaPlayer;
    ASSERT_NE(nullptr, first.get());
    EXPECT_FALSE(helper->playSoundFile("com.vexlo.pkg", "loop.wav"));  // plays on, not restarted
    EXPECT_EQ(first, mImagingMediaPlayer);

    // The events that end a sound free its key; others do not.
    const struct {
        int msg;
        bool ends;
    } kEvents[] = {{android::MEDIA_PLAYBACK_COMPLETE, true}, {android::MEDIA_PAUSED, true},
                   {android::MEDIA_STOPPED, true},           {android::MEDIA_ERROR, true},
                   {android::MEDIA_BUFFERING_UPDATE, false}, {android::MEDIA_INFO, false}};
    // A round that ends the sound starts it again with a new player, so the next round finds
    // "loop.wav" playing once more. The two events that end nothing come last and leave the same
    // player current.
    for (const auto& e : kEvents) {
        sp<MediaPlayer> current = mImagingMediaPlayer;
        // The listener is built by hand with the current player and the key "package,name", so
        // events can be delivered at once instead of waiting for real playback.
        sp<ImagingMediaPlayerListener> listener =
            new ImagingMediaPlayerListener(helper.get(), current, String8("com.vexlo.pkg,loop.wav"));
        listener->notify(e.msg, 0, 0, nullptr);
        EXPECT_EQ(e.ends, helper->playSoundFile("com.vexlo.pkg", "loop.wav")) << e.msg;
        EXPECT_EQ(e.ends, current != mImagingMediaPlayer) << e.msg;  // a new player for a new request
    }
    // A late event of an older sound leaves the current one alone.
    sp<ImagingMediaPlayerListener> stale =
        new ImagingMediaPlayerListener(helper.get(), first, String8("com.vexlo.pkg,other.wav"));
    // Neither the player nor the key of this listener is the current one, so "loop.wav" still
    // counts as playing and is refused.
    stale->notify(android::MEDIA_PLAYBACK_COMPLETE, 0, 0, nullptr);
    EXPECT_FALSE(helper->playSoundFile("com.vexlo.pkg", "loop.wav"));

    EXPECT_TRUE(helper->playSoundFile("com.vexlo.pkg", "other.wav"));  // another sound replaces it
    EXPECT_TRUE(helper->stopSoundFile());
    EXPECT_EQ(nullptr, mImagingMediaPlayer.get());
    EXPECT_TRUE(helper->playSoundFile("com.vexlo.pkg", "loop.wav"));
}

TEST_F(SoundRequests, MissingOrUnreadableSoundsAreRefused) {
    EXPECT_FALSE(helper->playSoundFile("com.vexlo.pkg", "missing.wav"));
    EXPECT_FALSE(helper->playSoundFile("not.registered", "loop.wav"));
    EXPECT_FALSE(helper->playSoundFile((folder.path() + "/none.wav").c_str()));
    sound::writeSound(folder.file("empty.wav"), {}, false);
    // Opening for writing and closing at once leaves a file of zero bytes: it exists, but holds no
    // sound.
    FILE* f = fopen(folder.file("zero.bin").c_str(), "wb");
    fclose(f);
    EXPECT_FALSE(helper->playSoundFile(folder.file("zero.bin").c_str()));
    // None of the refused requests may leave a player behind.
    EXPECT_EQ(nullptr, mImagingMediaPlayer.get());
    // By path and from a disk package.
    EXPECT_TRUE(helper->playSoundFile((folder.path() + "/pkg").c_str(), "loop.wav"));
    // The package request above already plays this file. Sounds on disk are told apart by their
    // full path, so naming it directly is a repeat and is refused.
    EXPECT_FALSE(helper->playSoundFile((folder.path() + "/pkg/assets/loop.wav").c_str()));  // the same file
}

TEST_F(SoundRequests, PackagedSoundLoopsThroughTheDevice) {
    const std::string output = folder.file("played.raw");
    // This replaces the setting made in SetUp and has to come before the request, so that the
    // samples land in a file.
    sound::useFileDevice(output);
    ASSERT_TRUE(helper->playSoundFile("com.vexlo.pkg", "loop.wav"));
    // 800 samples of 2 bytes make 1600 bytes a loop, so the wait is for 2400 bytes, which are
    // reached only if the sound starts over.
    const off_t oneAndAHalfLoops = static_cast<off_t>(frames.size() * sizeof(int16_t) * 3 / 2);
    ASSERT_TRUE(sound::waitForFileSize(output, oneAndAHalfLoops));
    helper->stopSoundFile();
    const std::vector<int16_t> played = sound::readRaw(output);
    ASSERT_GE(played.size() * sizeof(int16_t), static_cast<size_t>(oneAndAHalfLoops));
    size_t mismatches = 0;
    // Sample 800 has to be frame 0 again, sample 801 frame 1, and so on. A gap or a lost sample at
    // the seam would shift everything after it and raise the count.
    for (size_t i = 0; i < played.size(); ++i) mismatches += played[i] != frames[i % frames.size()];
    EXPECT_EQ(0u, mismatches);
}

TEST_F(SoundRequests, ListenerOfAHelperThatIsGoneDoesNothing) {
    sp<AssetHelper> shortLived = new AssetHelper();
    sp<ImagingMediaPlayerListener> listener =
        new ImagingMediaPlayerListener(shortLived.get(), nullptr, String8("internal,x"));
    // This drops the test's only strong reference to the helper, while the listener made from its
    // raw pointer lives on and still receives events.
    shortLived.clear();
    listener->notify(android::MEDIA_ERROR, android::MEDIA_ERROR_UNKNOWN, 0, nullptr);
    listener->notify(android::MEDIA_PREPARED, 0, 0, nullptr);  // no player either
}

TEST_F(SoundRequests, ReleasingTheSingletonStopsItsSound) {
    // The reference held here lets the object survive releaseInstance, so it can be asked for a
    // sound afterwards.
    sp<AssetHelper> single = AssetHelper::getInstance();
    single->putAssetManager("com.vexlo.pkg", manager);
    ASSERT_TRUE(single->playSoundFile("com.vexlo.pkg", "loop.wav"));
    ASSERT_NE(nullptr, mImagingMediaPlayer.get());
    AssetHelper::releaseInstance();
    EXPECT_EQ(nullptr, mImagingMediaPlayer.get());
    EXPECT_TRUE(single->playSoundFile("com.vexlo.pkg", "loop.wav") == false);  // its registry was cleared
}

}  // namespace
