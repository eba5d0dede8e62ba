// The media player: a decoder (libsndfile over a region of a descriptor) feeding ALSA on a thread of
// the player's own, paced in real time so that a device that does not block (or no device at all)
// plays as long as the sound lasts.
#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <pthread.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <android/log.h>
#include <media/mediaplayer.h>

namespace android {

namespace {

constexpr const char* kTag = "MediaPlayer";
constexpr const char* kDeviceVariable = "VEXLO_ALSA_DEVICE";
constexpr const char* kDefaultDevice = "default";
// Frames decoded and written per pass of the player's loop, about 23 ms at 44100 Hz. Requests are
// noticed between passes, so a larger value makes pause and stop slower to act.
constexpr sf_count_t kPeriodFrames = 1024;
constexpr unsigned kDeviceLatencyUs = 100000;
constexpr double kMaxLeadSeconds = 0.2;  // how far writing may run ahead of real time
constexpr auto kExitWait = std::chrono::seconds(2);

using Clock = std::chrono::steady_clock;

// The usual path is Idle, Initialized, Preparing, Prepared, Started, and from there Paused,
// Stopped or Completed. Error comes from a failed prepare and is left through reset or disconnect.
// Ended is final: no method leaves it, and the thread exits when it sees it.
enum class State { Idle, Initialized, Preparing, Prepared, Started, Paused, Stopped, Completed, Error, Ended };

// ALSA reports its failures on stderr unless told otherwise; here they go to the log.
void alsaErrorHandler(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    char text[256];
    va_list args;
    va_start(args, fmt);
    // Messages longer than 255 characters are cut.
    vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    __android_log_print(ANDROID_LOG_DEBUG, kTag, "ALSA %s: %s (%d)", function ? function : "", text, err);
}

// The player threads still running, so that the process does not tear down the sound libraries under
// them at exit.
struct LiveThreads {
    std::mutex lock;
    std::condition_variable ended;
    int count = 0;
};

LiveThreads& liveThreads() {
    static LiveThreads* live = new LiveThreads();  // outlives the waiter below
    return *live;
}

// A static object whose destructor runs at process exit and waits for the count of player threads
// to reach zero. The wait is bounded by kExitWait, so a player that was never disconnected delays
// the exit by two seconds at most.
struct ExitWaiter {
    ~ExitWaiter() {
        LiveThreads& live = liveThreads();
        std::unique_lock<std::mutex> l(live.lock);
        live.ended.wait_for(l, kExitWait, [&] { return live.count == 0; });
    }
} sExitWaiter;

// A sound decoded from length bytes at offset of a descriptor that it owns.
class Decoder {
  public:
    ~Decoder() { close(); }
    // Takes ownership of fd whatever the result: after a failure it is closed by close(), by the
    // next open or by the destructor. A negative fd fails at once.
    bool open(int fd, int64_t offset, int64_t length) {
        close();
        mFd = fd;
        if (mFd < 0) return false;
        struct stat st;
        if (fstat(mFd, &st) != 0 || offset < 0 || offset > st.st_size) return false;
        mOffset = offset;
        // Clamps the region to the file, with a negative length meaning up to its end. In a file
        // of 1000 bytes with offset 600, a length of 500 and a length of -1 both give 400.
        mLength = length < 0 ? st.st_size - offset : std::min<int64_t>(length, st.st_size - offset);
        mPosition = 0;
        SF_VIRTUAL_IO io = {&Decoder::ioLength, &Decoder::ioSeek, &Decoder::ioRead, &Decoder::ioWrite,
                            &Decoder::ioTell};
        mInfo = SF_INFO();
        // libsndfile reads through the callbacks below, with this object as their user data, so it
        // sees the region as a whole file starting at 0. The Decoder must therefore not move in
        // memory while it is open.
        mFile = sf_open_virtual(&io, SFM_READ, &mInfo, this);
        if (!mFile || mInfo.channels < 1 || mInfo.samplerate < 1) {
            close();
            return false;
        }
        return true;
    }
    void close() {
        // The sound file goes first, since its callbacks read from the descriptor.
        if (mFile) sf_close(mFile);
        mFile = nullptr;
        if (mFd >= 0) ::close(mFd);
        mFd = -1;
    }
    bool isOpen() const { return mFile != nullptr; }
    bool rewind() { return mFile && sf_seek(mFile, 0, SEEK_SET) == 0; }
    // Steps back over frames that were decoded but never played (at most to the start).
    void back(sf_count_t frames) {
        if (!mFile || frames <= 0) return;
        const sf_count_t at = sf_seek(mFile, 0, SEEK_CUR);
        // With the decoder at frame 5000, going back 2000 lands on 3000 and going back 8000 lands
        // on 0.
        if (at > 0) sf_seek(mFile, at > frames ? at - frames : 0, SEEK_SET);
    }
    // Interleaved 16-bit frames; 0 at the end (or on a read error).
    sf_count_t read(std::vector<int16_t>& buffer, sf_count_t frames) {
        // Sized in samples, not frames: 1024 stereo frames need 2048 entries. The buffer keeps
        // that size after a short read, so callers must go by the returned count.
        buffer.resize(static_cast<size_t>(frames * mInfo.channels));
        const sf_count_t n = mFile ? sf_readf_short(mFile, buffer.data(), frames) : 0;
        return n > 0 ? n : 0;
    }
    int channels() const { return mInfo.channels; }
    int rate() const { return mInfo.samplerate; }

  private:
    static Decoder* self(void* user) { return static_cast<Decoder*>(user); }
    static sf_count_t ioLength(void* user) { return self(user)->mLength; }
    static sf_count_t ioTell(void* user) { return self(user)->mPosition; }
    static sf_count_t ioWrite(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t ioSeek(sf_count_t offset, int whence, void* user) {
        Decoder* d = self(user);
        const sf_count_t base = whence == SEEK_CUR ? d->mPosition : whence == SEEK_END ? d->mLength : 0;
        const sf_count_t target = base + offset;
        // The end itself is a valid target; beyond it or before the start the position stays
        // unchanged.
        if (target < 0 || target > d->mLength) return -1;
        d->mPosition = target;
        return target;
    }
    static sf_count_t ioRead(void* out, sf_count_t count, void* user) {
        Decoder* d = self(user);
        sf_count_t wanted = std::min(count, d->mLength - d->mPosition);
        sf_count_t done = 0;
        while (done < wanted) {
            // pread leaves the descriptor's file position alone. That matters because duplicated
            // descriptors share one position, so the caller's own reads would otherwise disturb
            // the decoder and the other way round.
            const ssize_t n = pread(d->mFd, static_cast<char*>(out) + done, static_cast<size_t>(wanted - done),
                                    d->mOffset + d->mPosition + done);
            if (n < 0 && errno == EINTR) continue;
            // End of file or an error ends the loop, and the bytes gathered so far are still
            // returned.
            if (n <= 0) break;
            done += n;
        }
        d->mPosition += done;
        return done;
    }

    int mFd = -1;
    int64_t mOffset = 0;
    int64_t mLength = 0;
    int64_t mPosition = 0;
    SNDFILE* mFile = nullptr;
    SF_INFO mInfo = SF_INFO();
};

// The ALSA device, or nothing when it cannot be used: then the samples are dropped.
class Output {
  public:
    ~Output() { close(); }
    void open(const char* device, int channels, int rate) {
        close();
        static std::once_flag quiet;
        // The handler is global to the ALSA library, so it is installed once per process, before
        // the first device is opened.
        std::call_once(quiet, [] { snd_lib_error_set_handler(alsaErrorHandler); });
        int err = snd_pcm_open(&mPcm, device, SND_PCM_STREAM_PLAYBACK, 0);
        if (err == 0) {
            // Fixes 16-bit interleaved samples, the format Decoder::read delivers. The 1 lets ALSA
            // resample when the device does not support the rate.
            err = snd_pcm_set_params(mPcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, channels, rate, 1,
                                     kDeviceLatencyUs);
        }
        if (err < 0) {
            __android_log_print(ANDROID_LOG_INFO, kTag, "no sound device \"%s\" (%s): playing silently", device,
                                snd_strerror(err));
            close();
        }
        mChannels = channels;
    }
    // Writes all the frames, or drops them when there is no device. The caller paces itself by the
    // clock and so needs no result.
    void write(const int16_t* samples, sf_count_t frames) {
        while (mPcm && frames > 0) {
            snd_pcm_sframes_t n = snd_pcm_writei(mPcm, samples, static_cast<snd_pcm_uframes_t>(frames));
            if (n == -EAGAIN) continue;
            // Recovers from an underrun or a suspend. Success gives 0, so the advance below moves
            // nothing and the loop writes the same samples again.
            if (n < 0) n = snd_pcm_recover(mPcm, static_cast<int>(n), 1);
            if (n < 0) {
                __android_log_print(ANDROID_LOG_WARN, kTag, "sound device failed (%s): playing silently",
                                    snd_strerror(static_cast<int>(n)));
                // Leaves mPcm null, so later writes return at once and the rest of the sound plays
                // silently at its normal pace.
                close();
                return;
            }
            frames -= n;
            // The pointer moves by samples: 500 stereo frames advance it by 1000.
            samples += n * mChannels;
        }
    }
    // Blocks until the device has played what it holds, whereas drop() discards it.
    void drain() {
        if (mPcm) snd_pcm_drain(mPcm);
    }
    void drop() {
        if (mPcm) snd_pcm_drop(mPcm);
    }
    void close() {
        if (mPcm) snd_pcm_close(mPcm);
        mPcm = nullptr;
    }

  private:
    snd_pcm_t* mPcm = nullptr;
    int mChannels = 1;
};

struct Event {
    int msg, ext1, ext2;
};

}  // namespace

// What the player and its thread share, held by both through a shared_ptr so that either may go
// first. The public methods change the state and set requests under lock; the thread carries them
// out and reports back through events.
struct MediaPlayer::Engine {
    // The ALSA device, read by prepareAsync on the caller's thread: the environment is not read by the
    // player's own thread, which could race with a caller changing it.
    std::string device;
    // Guards all the fields of this structure. It is not recursive, so neither a listener nor slow
    // decoder or device work may run while it is held.
    std::mutex lock;
    std::condition_variable wake;
    State state = State::Idle;
    bool prepareRequested = false;
    bool restartRequested = false;  // start after the end: from the beginning
    bool rewindRequested = false;   // after stop
    bool looping = false;
    uint64_t sourceGeneration = 0;  // counts data sources, so that a reset abandons the decoder
    int fd = -1;
    int64_t offset = 0;
    int64_t length = -1;
    sp<MediaPlayerListener> listener;
    std::deque<Event> events;

    // Only queues the event. threadMain delivers it later, so listeners hear of it on the player's
    // thread and not inside the call that caused it.
    void post(int msg, int ext1 = 0, int ext2 = 0) {  // lock held
        events.push_back({msg, ext1, ext2});
        wake.notify_all();
    }
    void closeSource() {  // lock held
        if (fd >= 0) ::close(fd);
        fd = -1;
    }

    static void threadMain(std::shared_ptr<Engine> engine);
};

// Each pass handles the first matter that applies, in order: the end, an abandoned source, output
// to silence, a rewind, an event, a prepare, then one period of sound. With nothing to do it
// sleeps on wake. The decoder and the output belong to this thread alone, so they are used with
// the lock released; since the state may change meanwhile, most branches then start over from the
// top.
void MediaPlayer::Engine::threadMain(std::shared_ptr<Engine> e) {
    pthread_setname_np(pthread_self(), "MediaPlayer");
    Decoder decoder;
    Output output;
    uint64_t decoderGeneration = 0;
    bool playing = false;  // the output is open and the pacing clock runs
    Clock::time_point playStart;
    int64_t framesOut = 0;
    bool readSinceRewind = false;
    std::vector<int16_t> buffer;

    std::unique_lock<std::mutex> l(e->lock);
    for (;;) {
        if (e->state == State::Ended) break;
        // A reset has raised the generation since this decoder was opened. Closing it makes
        // isOpen() false, so the branch runs once per abandoned source.
        if (decoder.isOpen() && decoderGeneration != e->sourceGeneration) {
            l.unlock();
            output.close();
            decoder.close();
            l.lock();
            playing = false;
            continue;
        }
        if (playing && e->state != State::Started) {
            // The frames written ahead of real time are dropped with the output: decode them again, so
            // that a resumed sound plays them.
            const double elapsed = std::chrono::duration<double>(Clock::now() - playStart).count();
            // At 44100 Hz, with 13230 frames written and 0.1 s elapsed, 4410 have played and 8820
            // are decoded again. A negative result, when writing lags behind the clock, is ignored
            // by back().
            const sf_count_t unplayed = framesOut - static_cast<sf_count_t>(elapsed * decoder.rate());
            l.unlock();
            output.drop();
            output.close();
            decoder.back(unplayed);
            l.lock();
            playing = false;
            continue;
        }
        if (e->rewindRequested) {
            e->rewindRequested = false;
            l.unlock();
            decoder.rewind();
            l.lock();
            continue;
        }
        // Comes after the output is silenced, so a listener told of a pause or stop finds the
        // sound already cut. One event per pass lets a reset made inside a listener discard those
        // still queued.
        if (!e->events.empty()) {
            const Event ev = e->events.front();
            e->events.pop_front();
            // The copy keeps the listener alive during the call. A notification already under way
            // can therefore still finish after setListener or disconnect has returned.
            sp<MediaPlayerListener> listener = e->listener;
            // Released so that the listener can call the player, for example start() on
            // MEDIA_PREPARED, without deadlock.
            l.unlock();
            if (listener != nullptr) listener->notify(ev.msg, ev.ext1, ev.ext2, nullptr);
            listener.clear();  // may be the last reference; no lock is held
            l.lock();
            continue;
        }
        if (e->prepareRequested) {
            e->prepareRequested = false;
            // The decoder gets a duplicate of its own, so reset can close the engine's descriptor
            // while the decoder is still reading. If none can be made, -1 makes open fail and the
            // error is reported as MEDIA_ERROR_IO.
            const int fd = e->fd >= 0 ? fcntl(e->fd, F_DUPFD_CLOEXEC, 0) : -1;
            const int64_t offset = e->offset, length = e->length;
            const uint64_t generation = e->sourceGeneration;
            l.unlock();
            const bool ok = decoder.open(fd, offset, length);
            l.lock();
            // Recorded before the test below. If a reset raised the generation from 3 to 4 during
            // the open, the decoder is marked 3 and the next pass closes it.
            decoderGeneration = generation;
            readSinceRewind = false;
            // The state is tested too because disconnect sets Ended without changing the
            // generation, and Ended must not be overwritten.
            if (generation != e->sourceGeneration || e->state != State::Preparing) continue;
            if (ok) {
                e->state = State::Prepared;
                e->post(MEDIA_PREPARED);
            } else {
                e->state = State::Error;
                e->post(MEDIA_ERROR, MEDIA_ERROR_UNKNOWN, fd < 0 ? MEDIA_ERROR_IO : MEDIA_ERROR_UNSUPPORTED);
            }
            continue;
        }
        if (e->state == State::Started && decoder.isOpen()) {
            // The request and settings are copied while the lock is held; a looping change takes
            // effect from the next pass.
            const bool restart = e->restartRequested;
            e->restartRequested = false;
            const bool looping = e->looping;
            const std::string device = e->device;
            l.unlock();
            if (restart) {
                decoder.rewind();
                readSinceRewind = false;
            }
            // True on the first pass after a start, a resume or a completed sound. The clock and
            // the frame count restart together, because the lead is computed from both.
            if (!playing) {
                output.open(device.c_str(), decoder.channels(), decoder.rate());
                playStart = Clock::now();
                framesOut = 0;
                playing = true;
            }
            sf_count_t n = decoder.read(buffer, kPeriodFrames);
            // Rewinds and reads within the same pass, so the loop has no gap. readSinceRewind
            // demands at least one frame since the last rewind; without it, a sound that decodes
            // to nothing would loop forever instead of completing.
            if (n == 0 && looping && readSinceRewind && decoder.rewind()) {
                readSinceRewind = false;
                n = decoder.read(buffer, kPeriodFrames);
            }
            if (n > 0) {
                readSinceRewind = true;
                output.write(buffer.data(), n);
                framesOut += n;
            }
            const double elapsed = std::chrono::duration<double>(Clock::now() - playStart).count();
            // Seconds of sound written but not yet due. At 44100 Hz, 11264 frames last about 0.255
            // s; with 0.03 s elapsed the lead is 0.225 s, and the wait below takes the 0.025 s
            // above kMaxLeadSeconds.
            const double ahead = static_cast<double>(framesOut) / decoder.rate() - elapsed;
            const uint64_t generation = decoderGeneration;
            l.lock();
            // True when something needs the top of the loop. Used as the wait's predicate, it also
            // catches changes made while the lock was released, whose wake-up found nobody
            // waiting.
            auto interrupted = [&] {
                return e->state != State::Started || e->sourceGeneration != generation || e->rewindRequested ||
                       e->prepareRequested || e->restartRequested || !e->events.empty();
            };
            if (n > 0) {
                if (ahead > kMaxLeadSeconds) {
                    e->wake.wait_for(l, std::chrono::duration<double>(ahead - kMaxLeadSeconds), interrupted);
                }
                continue;
            }
            // The end of a sound that does not loop: once real time has caught up with it.
            if (ahead > 0 && e->wake.wait_for(l, std::chrono::duration<double>(ahead), interrupted)) continue;
            // Needed when the lead was already used up and no wait took place.
            if (interrupted()) continue;
            l.unlock();
            output.drain();
            output.close();
            l.lock();
            playing = false;
            // Tested again because draining ran without the lock: a pause or stop in that time
            // must not turn into a completion.
            if (e->state == State::Started && e->sourceGeneration == generation) {
                e->state = State::Completed;
                e->post(MEDIA_PLAYBACK_COMPLETE);
            }
            continue;
        }
        e->wake.wait(l);
    }
    // The last close of the source: setDataSource needs Idle, which cannot follow Ended.
    e->closeSource();
    l.unlock();
    output.close();
    decoder.close();
    // Gives up the engine before the count falls, so that the exit waiter is not released while
    // this thread still holds it.
    e.reset();
    LiveThreads& live = liveThreads();
    std::lock_guard<std::mutex> g(live.lock);
    live.count -= 1;
    live.ended.notify_all();
}

MediaPlayer::MediaPlayer() : mEngine(std::make_shared<Engine>()) {
    LiveThreads& live = liveThreads();
    {
        std::lock_guard<std::mutex> g(live.lock);
        // Counted before the thread starts, so an exit right after construction waits for it and
        // the thread's own decrement cannot come first.
        live.count += 1;
    }
    // Detached, with its own reference to the engine, so the player can be destroyed without
    // waiting, even from a listener running on that thread.
    std::thread(&Engine::threadMain, mEngine).detach();
}

MediaPlayer::~MediaPlayer() {
    disconnect();
}

// Accepted only in Idle, so a second source needs a reset first. The region is not compared with
// the file here: an offset past its end shows up later as a MEDIA_ERROR from the prepare.
status_t MediaPlayer::setDataSource(int fd, int64_t offset, int64_t length) {
    if (fd < 0 || offset < 0) return BAD_VALUE;
    std::lock_guard<std::mutex> l(mEngine->lock);
    if (mEngine->state != State::Idle) return INVALID_OPERATION;
    // Duplicated, so the caller may close its descriptor as soon as this returns.
    const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return BAD_VALUE;
    mEngine->fd = own;
    mEngine->offset = offset;
    mEngine->length = length;
    mEngine->state = State::Initialized;
    return OK;
}

// Events still queued go to the new listener, since the thread looks it up at delivery.
status_t MediaPlayer::setListener(const sp<MediaPlayerListener>& listener) {
    sp<MediaPlayerListener> old;
    {
        std::lock_guard<std::mutex> l(mEngine->lock);
        if (mEngine->state == State::Ended) return INVALID_OPERATION;
        old = mEngine->listener;
        mEngine->listener = listener;
    }
    return OK;  // the old listener goes outside the lock
}

status_t MediaPlayer::setLooping(int loop) {
    std::lock_guard<std::mutex> l(mEngine->lock);
    if (mEngine->state == State::Ended) return INVALID_OPERATION;
    mEngine->looping = loop != 0;
    return OK;
}

// Returns at once; the outcome arrives as MEDIA_PREPARED or MEDIA_ERROR. From Stopped it opens the
// same source again, which is why the engine keeps its descriptor after the first prepare.
status_t MediaPlayer::prepareAsync() {
    std::lock_guard<std::mutex> l(mEngine->lock);
    if (mEngine->state != State::Initialized && mEngine->state != State::Stopped) return INVALID_OPERATION;
    const char* env = getenv(kDeviceVariable);
    // An empty variable counts as unset.
    mEngine->device = env && *env ? env : kDefaultDevice;
    mEngine->state = State::Preparing;
    mEngine->prepareRequested = true;
    mEngine->wake.notify_all();
    return OK;
}

status_t MediaPlayer::start() {
    std::lock_guard<std::mutex> l(mEngine->lock);
    switch (mEngine->state) {
        case State::Completed:
            // The decoder stands at the end of the sound, so without this the thread would read
            // nothing and complete again at once.
            mEngine->restartRequested = true;
            [[fallthrough]];
        case State::Prepared:
        case State::Paused:
        case State::Started:
            mEngine->state = State::Started;
            mEngine->wake.notify_all();
            return OK;
        default:
            return INVALID_OPERATION;
    }
}

// The state changes here, but the sound stops on the thread's next pass. Pausing twice succeeds
// without a second event.
status_t MediaPlayer::pause() {
    std::lock_guard<std::mutex> l(mEngine->lock);
    if (mEngine->state == State::Paused) return OK;
    if (mEngine->state != State::Started) return INVALID_OPERATION;
    mEngine->state = State::Paused;
    mEngine->post(MEDIA_PAUSED);
    return OK;
}

// A stopped player must go through prepareAsync before start is accepted again.
status_t MediaPlayer::stop() {
    std::lock_guard<std::mutex> l(mEngine->lock);
    switch (mEngine->state) {
        case State::Stopped:
            return OK;
        case State::Prepared:
        case State::Started:
        case State::Paused:
        case State::Completed:
            mEngine->state = State::Stopped;
            mEngine->rewindRequested = true;
            // A start after completion that the thread has not yet acted on is cancelled.
            mEngine->restartRequested = false;
            mEngine->post(MEDIA_STOPPED);
            return OK;
        default:
            return INVALID_OPERATION;
    }
}

// Works from any state but Ended and does not wait for the thread. The listener and the looping
// setting are kept.
status_t MediaPlayer::reset() {
    std::lock_guard<std::mutex> l(mEngine->lock);
    if (mEngine->state == State::Ended) return INVALID_OPERATION;
    mEngine->state = State::Idle;
    mEngine->closeSource();
    // Tells the thread that its decoder, or an open still in progress, belongs to a source that is
    // gone.
    mEngine->sourceGeneration += 1;
    mEngine->prepareRequested = mEngine->restartRequested = mEngine->rewindRequested = false;
    // Events of the old source must not reach the listener as if they were about the next one.
    mEngine->events.clear();
    mEngine->wake.notify_all();
    return OK;
}

// Ends the player for good; further calls do nothing. The old listener is declared outside the
// block, so its release, perhaps the last, happens after the lock is freed.
void MediaPlayer::disconnect() {
    sp<MediaPlayerListener> old;
    {
        std::lock_guard<std::mutex> l(mEngine->lock);
        if (mEngine->state == State::Ended) return;
        mEngine->state = State::Ended;
        mEngine->events.clear();
        old = mEngine->listener;
        mEngine->listener.clear();
        mEngine->wake.notify_all();
    }
}

// Tells what was requested, not what is heard: true from start() on, even before the device is
// open, and until the completion is recorded.
bool MediaPlayer::isPlaying() {
    std::lock_guard<std::mutex> l(mEngine->lock);
    return mEngine->state == State::Started;
}

// Goes straight to the listener on the calling thread, past the event queue, so it keeps no order
// with queued events.
void MediaPlayer::notify(int msg, int ext1, int ext2, const Parcel* obj) {
    sp<MediaPlayerListener> listener;
    {
        std::lock_guard<std::mutex> l(mEngine->lock);
        listener = mEngine->listener;
    }
    if (listener != nullptr) listener->notify(msg, ext1, ext2, obj);
}

}  // namespace android
