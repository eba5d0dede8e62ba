// Sounds written with libsndfile for player tests, the decoded samples to compare with, an ALSA file
// device that records what a player writes, and a listener that records the player's events.
#pragma once

#include <sndfile.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <media/mediaplayer.h>

namespace sound {

constexpr int kRate = 8000;
constexpr int kChannels = 2;
constexpr auto kEventBound = std::chrono::seconds(10);  // a missing event fails after this

// Interleaved stereo frames that differ from frame to frame and between the channels.
inline std::vector<int16_t> testFrames(int frames) {
    std::vector<int16_t> s;
    for (int i = 0; i < frames; ++i) {
        const int16_t v = static_cast<int16_t>((i * 37) % 2000 - 1000);
        s.push_back(v);
        s.push_back(static_cast<int16_t>(-2 * v));
    }
    return s;
}

// Writes frames as a 16-bit WAV file, or as Ogg Vorbis (lossy: compare with decode()).
inline bool writeSound(const std::string& path, const std::vector<int16_t>& samples, bool ogg) {
    SF_INFO info = {};
    info.samplerate = kRate;
    info.channels = kChannels;
    info.format = ogg ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    const sf_count_t frames = static_cast<sf_count_t>(samples.size() / kChannels);
    const bool ok = sf_writef_short(f, samples.data(), frames) == frames;
    sf_close(f);
    return ok;
}

// The file's samples as 16-bit interleaved frames.
inline std::vector<int16_t> decode(const std::string& path) {
    SF_INFO info = {};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<int16_t> s(static_cast<size_t>(info.frames * info.channels));
    s.resize(static_cast<size_t>(sf_readf_short(f, s.data(), info.frames) * info.channels));
    sf_close(f);
    return s;
}

inline std::vector<int16_t> readRaw(const std::string& path) {
    std::vector<int16_t> s;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return s;
    int16_t buf[4096];
    size_t n;
    while ((n = fread(buf, sizeof(int16_t), 4096, f)) > 0) s.insert(s.end(), buf, buf + n);
    fclose(f);
    return s;
}

// Points the players at an ALSA file device that writes raw samples to path (selected for players that
// start after this), or at a device that does not exist.
inline void useFileDevice(const std::string& path) {
    setenv("VEXLO_ALSA_DEVICE", ("file:FILE=" + path + ",FORMAT=raw").c_str(), 1);
}
inline void useNoDevice() {
    setenv("VEXLO_ALSA_DEVICE", "vexlo_no_such_device", 1);
}

// Waits, through file-system events of its folder, until path holds at least bytes bytes.
inline bool waitForFileSize(const std::string& path, off_t bytes) {
    const std::string dir = path.substr(0, path.rfind('/'));
    const int fd = inotify_init1(IN_CLOEXEC);
    if (fd < 0) return false;
    inotify_add_watch(fd, dir.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE);
    const auto deadline = std::chrono::steady_clock::now() + kEventBound;
    bool reached = false;
    for (;;) {
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && st.st_size >= bytes) {
            reached = true;
            break;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) > 0) {
            char events[4096];
            if (read(fd, events, sizeof(events)) < 0) break;
        }
    }
    close(fd);
    return reached;
}

struct Event {
    int msg, ext1, ext2;
};

// Records every event; an optional action runs inside notify, on the player's thread.
class RecordingListener : public android::MediaPlayerListener {
  public:
    void notify(int msg, int ext1, int ext2, const android::Parcel*) override {
        std::function<void(int)> action;
        {
            std::lock_guard<std::mutex> l(mLock);
            mEvents.push_back({msg, ext1, ext2});
            action = onEvent;
        }
        if (action) action(msg);
        std::lock_guard<std::mutex> l(mLock);
        mHandled += 1;
        mChanged.notify_all();
    }
    // True once msg has been delivered (and its action has run) count times; false after the bound.
    bool waitFor(int msg, int count = 1) {
        std::unique_lock<std::mutex> l(mLock);
        return mChanged.wait_for(l, kEventBound,
                                 [&] { return countLocked(msg) >= count && mHandled == mEvents.size(); });
    }
    std::vector<Event> events() {
        std::lock_guard<std::mutex> l(mLock);
        return mEvents;
    }
    int count(int msg) {
        std::lock_guard<std::mutex> l(mLock);
        return countLocked(msg);
    }
    std::function<void(int)> onEvent;

  private:
    int countLocked(int msg) const {
        int n = 0;
        for (const Event& e : mEvents) n += e.msg == msg;
        return n;
    }
    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<Event> mEvents;
    size_t mHandled = 0;
};

}  // namespace sound
