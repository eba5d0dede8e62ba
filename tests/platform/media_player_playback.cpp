// The host's media player: what it plays is read back through an ALSA file device and compared with the
// decoded input; events with and without a sound device; a listener that ends its player from inside.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <future>

#include "SoundFixtures.h"
#include "TempFolder.h"

using android::MediaPlayer;
using android::sp;
using namespace sound;

namespace {

class Player : public ::testing::Test {
  protected:
    void SetUp() override {
        output = folder.file("played.raw");
        useFileDevice(output);
        listener = new RecordingListener();
        player = new MediaPlayer();
        player->setListener(listener);
    }
    void TearDown() override {
        if (player != nullptr) player->disconnect();
    }
    // Opens path for the player and lets go of the caller's descriptor at once.
    android::status_t source(const std::string& path, int64_t offset = 0, int64_t length = -1) {
        const int fd = open(path.c_str(), O_RDONLY);
        const android::status_t status = player->setDataSource(fd, offset, length);
        close(fd);
        return status;
    }
    TempFolder folder;
    std::string output;
    sp<RecordingListener> listener;
    sp<MediaPlayer> player;
};

TEST_F(Player, WavInsideALargerFilePlaysOnceInRealTime) {
    const std::vector<int16_t> frames = testFrames(2000);  // 0.25 s
    const std::string wav = folder.file("s.wav");
    ASSERT_TRUE(writeSound(wav, frames, false));
    std::vector<uint8_t> bytes(100, 0xAA);  // the sound sits at offset 100, with other bytes after it
    FILE* f = fopen(wav.c_str(), "rb");
    uint8_t buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    fclose(f);
    const int64_t wavSize = static_cast<int64_t>(bytes.size()) - 100;
    bytes.insert(bytes.end(), 50, 0x55);
    const std::string container = folder.file("container.bin");
    FILE* c = fopen(container.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), c);
    fclose(c);

    ASSERT_EQ(android::OK, source(container, 100, wavSize));
    ASSERT_EQ(android::OK, player->prepareAsync());
    ASSERT_TRUE(listener->waitFor(android::MEDIA_PREPARED));
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(android::OK, player->start());
    EXPECT_TRUE(player->isPlaying());
    ASSERT_TRUE(listener->waitFor(android::MEDIA_PLAYBACK_COMPLETE));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(240));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(frames, readRaw(output));
}

TEST_F(Player, LoopingOggRepeatsItsDecodedSamplesUntilStopped) {
    std::vector<int16_t> tone;
    for (int i = 0; i < 800; ++i) {  // 0.1 s of two tones
        tone.push_back(static_cast<int16_t>(8000 * std::sin(i * 0.2)));
        tone.push_back(static_cast<int16_t>(6000 * std::sin(i * 0.05)));
    }
    const std::string ogg = folder.file("tone.ogg");
    ASSERT_TRUE(writeSound(ogg, tone, true));
    const std::vector<int16_t> decoded = decode(ogg);
    ASSERT_GT(decoded.size(), 1000u);

    listener->onEvent = [this](int msg) {
        if (msg == android::MEDIA_PREPARED) player->start();  // as the sound helper does
    };
    ASSERT_EQ(android::OK, source(ogg));
    ASSERT_EQ(android::OK, player->setLooping(1));
    ASSERT_EQ(android::OK, player->prepareAsync());
    const off_t twoAndAHalfLoops = static_cast<off_t>(decoded.size() * sizeof(int16_t) * 5 / 2);
    ASSERT_TRUE(waitForFileSize(output, twoAndAHalfLoops));
    ASSERT_EQ(android::OK, player->stop());
    ASSERT_TRUE(listener->waitFor(android::MEDIA_STOPPED));
    EXPECT_EQ(0, listener->count(android::MEDIA_PLAYBACK_COMPLETE));

    const std::vector<int16_t> played = readRaw(output);
    ASSERT_GE(played.size() * sizeof(int16_t), static_cast<size_t>(twoAndAHalfLoops));
    size_t mismatches = 0;
    for (size_t i = 0; i < played.size(); ++i) mismatches += played[i] != decoded[i % decoded.size()];
    EXPECT_EQ(0u, mismatches);
}

TEST_F(Player, WithoutASoundDeviceEventsStillArrive) {
    useNoDevice();
    ASSERT_TRUE(writeSound(folder.file("s.wav"), testFrames(1600), false));  // 0.2 s
    EXPECT_EQ(android::INVALID_OPERATION, player->start());                  // nothing to play yet
    EXPECT_EQ(android::INVALID_OPERATION, player->prepareAsync());
    ASSERT_EQ(android::OK, source(folder.file("s.wav")));
    EXPECT_EQ(android::INVALID_OPERATION, source(folder.file("s.wav")));
    ASSERT_EQ(android::OK, player->prepareAsync());
    ASSERT_TRUE(listener->waitFor(android::MEDIA_PREPARED));

    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(android::OK, player->start());
    ASSERT_EQ(android::OK, player->pause());
    ASSERT_TRUE(listener->waitFor(android::MEDIA_PAUSED));
    ASSERT_EQ(android::OK, player->start());
    ASSERT_TRUE(listener->waitFor(android::MEDIA_PLAYBACK_COMPLETE));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(190));

    ASSERT_EQ(android::OK, player->stop());
    ASSERT_TRUE(listener->waitFor(android::MEDIA_STOPPED));
    EXPECT_EQ(android::INVALID_OPERATION, player->start());  // stopped: prepare first
    ASSERT_EQ(android::OK, player->prepareAsync());
    ASSERT_TRUE(listener->waitFor(android::MEDIA_PREPARED, 2));
    ASSERT_EQ(android::OK, player->start());
    ASSERT_TRUE(listener->waitFor(android::MEDIA_PLAYBACK_COMPLETE, 2));
    ASSERT_EQ(android::OK, player->start());  // after the end: from the beginning once more
    ASSERT_TRUE(listener->waitFor(android::MEDIA_PLAYBACK_COMPLETE, 3));
    EXPECT_EQ(0, listener->count(android::MEDIA_ERROR));
}

TEST_F(Player, UndecodableDataIsReportedAsAnError) {
    const std::string junk = folder.file("junk.ogg");
    FILE* f = fopen(junk.c_str(), "wb");
    for (int i = 0; i < 4096; ++i) fputc((i * 7919) & 0xFF, f);
    fclose(f);
    EXPECT_EQ(android::BAD_VALUE, player->setDataSource(-1, 0, 10));
    ASSERT_EQ(android::OK, source(junk));
    ASSERT_EQ(android::OK, player->prepareAsync());
    ASSERT_TRUE(listener->waitFor(android::MEDIA_ERROR));
    const auto events = listener->events();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(android::MEDIA_ERROR_UNKNOWN, events[0].ext1);
    EXPECT_EQ(android::MEDIA_ERROR_UNSUPPORTED, events[0].ext2);
    EXPECT_EQ(android::INVALID_OPERATION, player->start());
    EXPECT_EQ(android::OK, player->reset());  // and usable again
    ASSERT_TRUE(writeSound(folder.file("s.wav"), testFrames(80), false));
    ASSERT_EQ(android::OK, source(folder.file("s.wav")));
    ASSERT_EQ(android::OK, player->prepareAsync());
    ASSERT_TRUE(listener->waitFor(android::MEDIA_PREPARED));
}

// A listener that tells when it is destroyed, which happens once its player's thread has ended.
class EndingListener : public RecordingListener {
  public:
    explicit EndingListener(std::shared_ptr<std::promise<void>> gone) : mGone(std::move(gone)) {}
    ~EndingListener() override { mGone->set_value(); }

  private:
    std::shared_ptr<std::promise<void>> mGone;
};

TEST_F(Player, ListenerEndsItsPlayerFromInsideNotify) {
    useNoDevice();
    ASSERT_TRUE(writeSound(folder.file("s.wav"), testFrames(400), false));
    enum class Ending { kDisconnect, kStop, kLastReference };
    for (Ending ending : {Ending::kDisconnect, Ending::kStop, Ending::kLastReference}) {
        auto gone = std::make_shared<std::promise<void>>();
        std::future<void> ended = gone->get_future();
        {
            sp<MediaPlayer> p = new MediaPlayer();
            sp<EndingListener> l = new EndingListener(gone);
            sp<MediaPlayer> held = p;  // the listener's own reference, for kLastReference
            l->onEvent = [&, ending](int msg) {
                if (msg != android::MEDIA_PREPARED) return;
                if (ending == Ending::kDisconnect) held->disconnect();
                if (ending == Ending::kStop) held->stop();
                held.clear();  // for kLastReference this destroys the player on its own thread
            };
            p->setListener(l);
            const int fd = open(folder.file("s.wav").c_str(), O_RDONLY);
            ASSERT_EQ(android::OK, p->setDataSource(fd, 0, -1));
            close(fd);
            ASSERT_EQ(android::OK, p->prepareAsync());
            if (ending == Ending::kLastReference) p.clear();
            ASSERT_TRUE(l->waitFor(android::MEDIA_PREPARED));
            if (ending == Ending::kStop) {
                ASSERT_TRUE(l->waitFor(android::MEDIA_STOPPED));
                p->disconnect();
            }
            if (ending == Ending::kDisconnect) {
                EXPECT_EQ(android::INVALID_OPERATION, p->start());
            }
        }
        // Every reference of the test is gone: the thread ends and lets go of the listener.
        EXPECT_EQ(std::future_status::ready, ended.wait_for(kEventBound)) << static_cast<int>(ending);
    }
}

}  // namespace
