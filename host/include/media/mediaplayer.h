// Plays a sound file (Ogg Vorbis, WAV and the other formats of the host's decoder) on a thread of its own.
//
// Calls: setDataSource -> prepareAsync -> (MEDIA_PREPARED) -> start -> pause / start -> stop -> prepareAsync ...
// reset returns to the start; disconnect ends the player for good (no further notifications). No call
// blocks: each records the request and returns, the player's thread carries it out. A call in the wrong
// state gives INVALID_OPERATION and changes nothing.
//
// The listener is called on the player's thread, never under a lock of the player, so it may call the
// player back (start from MEDIA_PREPARED, stop or disconnect from anywhere) and may drop the last
// reference to it. Events: MEDIA_PREPARED; MEDIA_PLAYBACK_COMPLETE at the end of a sound that does not
// loop; MEDIA_PAUSED and MEDIA_STOPPED after pause and stop; MEDIA_ERROR (ext1 MEDIA_ERROR_UNKNOWN,
// ext2 MEDIA_ERROR_UNSUPPORTED for data that cannot be decoded, MEDIA_ERROR_IO for a source that cannot
// be read). Sound goes to the ALSA device named by VEXLO_ALSA_DEVICE ("default" when unset); without a
// usable device the player runs silently in real time and reports the same events.
// Thread: any thread, also the listener's.
#pragma once
#include <cstdint>
#include <memory>

#include <binder/Parcel.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

namespace android {

enum media_event_type {
    MEDIA_NOP = 0,
    MEDIA_PREPARED = 1,
    MEDIA_PLAYBACK_COMPLETE = 2,
    MEDIA_BUFFERING_UPDATE = 3,
    MEDIA_SEEK_COMPLETE = 4,
    MEDIA_SET_VIDEO_SIZE = 5,
    MEDIA_STARTED = 6,
    MEDIA_PAUSED = 7,
    MEDIA_STOPPED = 8,
    MEDIA_SKIPPED = 9,
    MEDIA_TIMED_TEXT = 99,
    MEDIA_ERROR = 100,
    MEDIA_INFO = 200,
};

enum media_error_type {
    MEDIA_ERROR_UNKNOWN = 1,
    MEDIA_ERROR_SERVER_DIED = 100,
    MEDIA_ERROR_IO = -1004,
    MEDIA_ERROR_MALFORMED = -1007,
    MEDIA_ERROR_UNSUPPORTED = -1010,
};

class MediaPlayerListener : virtual public RefBase {
  public:
    /// msg is a media_event_type; obj may be null.
    virtual void notify(int msg, int ext1, int ext2, const Parcel* obj) = 0;
};

class MediaPlayer : public virtual RefBase {
  public:
    MediaPlayer();
    ~MediaPlayer() override;

    /// The sound lies at offset in fd, length bytes long (length < 0: to the end of the file). The
    /// descriptor is duplicated, so the caller may close its own at once. BAD_VALUE for a bad descriptor.
    status_t setDataSource(int fd, int64_t offset, int64_t length);
    status_t setListener(const sp<MediaPlayerListener>& listener);
    /// Non-zero loop: the sound starts over at its end, without MEDIA_PLAYBACK_COMPLETE.
    status_t setLooping(int loop);
    status_t prepareAsync();
    /// After MEDIA_PREPARED, a pause, or the end of the sound (which starts it from the beginning).
    status_t start();
    status_t pause();
    /// Playback ends; prepareAsync again before the next start.
    status_t stop();
    /// Back to the state before setDataSource; no event.
    status_t reset();
    /// Drops the listener and ends the player's thread; every later call gives INVALID_OPERATION.
    void disconnect();
    bool isPlaying();
    /// Called by the player's thread to hand an event to the listener.
    void notify(int msg, int ext1, int ext2, const Parcel* obj = nullptr);

    struct Engine;

  private:
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;
    // Shared with the player's thread, which may outlive the player by the rest of one buffer.
    std::shared_ptr<Engine> mEngine;
};

}  // namespace android
