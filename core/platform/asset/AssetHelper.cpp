// Finds files by package and name or by plain path, and turns them into images, JSON values, byte
// copies or the one looping sound. Package requests go through openPackageFile(), which consults
// the registry filled by putAssetManager() and yields either an open asset or a path on disk; with
// a path, the package overloads continue in their path versions. Three locks divide the state:
// mLock guards the singleton, mRegistryLock the registry, and soundLock() the player with its key.
// releaseInstance() takes the other two, one after the other, while holding mLock, so code holding
// either of them must not call getInstance().
#define LOG_TAG "VEXIMAGING"
#include "platform/asset/AssetHelper.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include <log/log.h>

#include "PxImage.h"
#include "platform/asset/PngHelper.h"

using android::MediaPlayer;
using android::Mutex;
using android::sp;
using android::String8;

sp<AssetHelper> AssetHelper::sAssetHelper;
Mutex AssetHelper::mLock;
// The player of the current sound, read and replaced only under soundLock(). It can outlast
// mCurrentSoundKey, because onSoundEnded() clears the key alone.
sp<MediaPlayer> mImagingMediaPlayer;

namespace {

// A package without a manager is a directory, and its name is the path: "/sdcard/fx" and "a/b.png"
// give "/sdcard/fx/assets/a/b.png".
constexpr const char* kDiskPathFormat = "%s/assets/%s";
constexpr const char* kPackageSoundKeyFormat = "%s,%s";
// Path sounds get a fixed prefix in place of a package. A package on disk ends up with this form
// too, since its sound is started through the path overload.
constexpr const char* kPathSoundKeyFormat = "internal,%s";
constexpr int kLoopForever = 1;

// The process has one sound player, so every helper shares one lock for it.
std::mutex& soundLock() {
    static std::mutex* lock = new std::mutex();  // usable by static destructors too
    return *lock;
}

// A file name that stays inside its package: no component is "..".
bool staysInPackage(const char* file) {
    if (!file) return false;
    const char* p = file;
    while (*p) {
        const char* end = strchr(p, '/');
        const size_t len = end ? static_cast<size_t>(end - p) : strlen(p);
        if (len == 2 && p[0] == '.' && p[1] == '.') return false;
        if (!end) break;
        p = end + 1;
    }
    return true;
}

// The text after the last '.' is "png", in any case.
bool isPng(const char* name) {
    const char* dot = name ? strrchr(name, '.') : nullptr;
    return dot && strcasecmp(dot + 1, "png") == 0;
}

// Parses bytes into out; false (out untouched) on a syntax error or a value the parser refuses.
bool parseJson(const char* begin, const char* end, picojson::value& out) {
    try {
        // Parsing goes into a local value, so a document that breaks off halfway leaves nothing of
        // itself in out.
        picojson::value parsed;
        const std::string error = picojson::parse(parsed, begin, end);
        if (error.empty()) {
            out = std::move(parsed);
            return true;
        }
    } catch (const std::exception&) {
        // e.g. a number beyond the range of double
    }
    ALOGD("AssetHelper: Failed to parse configuration\n");
    return false;
}

// The whole file; false when it cannot be opened or is empty (logs as loadJSONFile reports them).
enum class FileRead { kOk, kNoFile, kEmpty, kNoMemory };

FileRead readWholeFile(const char* path, std::vector<char>& bytes) {
    FILE* file = path ? fopen(path, "rb") : nullptr;
    if (!file) return FileRead::kNoFile;
    // Stays -1 when the seek fails, so a file that cannot be measured is reported as kEmpty, like
    // one of length 0.
    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
    if (size < 1 || fseek(file, 0, SEEK_SET) != 0) {
        fclose(file);
        return FileRead::kEmpty;
    }
    try {
        bytes.assign(static_cast<size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        fclose(file);
        return FileRead::kNoMemory;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        // fread may deliver less than asked, so the loop goes on from done until the buffer is
        // full or a read brings nothing.
        const size_t n = fread(bytes.data() + done, 1, bytes.size() - done, file);
        if (n == 0) break;
        done += n;
    }
    bytes.resize(done);  // a file that shrank meanwhile gives what it still held
    fclose(file);
    return done > 0 ? FileRead::kOk : FileRead::kEmpty;
}

// *out := a zero-filled copy of bytes with one terminating 0 more, for the caller to free(); *length (when
// given) := size. False, outputs untouched, when the copy cannot be made.
bool handOverCopy(const void* bytes, size_t size, char** out, size_t* length) {
    // The extra byte lets callers treat the copy as a C string, yet it is not part of the reported
    // length: 5 bytes give a block of 6 and a length of 5.
    char* copy = static_cast<char*>(calloc(size + 1, 1));
    if (!copy) return false;
    if (size) memcpy(copy, bytes, size);
    *out = copy;
    if (length) *length = size;
    return true;
}

}  // namespace

// Creates the helper on first use. The test and the creation share one lock, so threads that
// arrive together get the same object.
sp<AssetHelper> AssetHelper::getInstance() {
    Mutex::Autolock lock(mLock);
    if (sAssetHelper == nullptr) sAssetHelper = new AssetHelper();
    return sAssetHelper;
}

bool AssetHelper::hasInstance() {
    Mutex::Autolock lock(mLock);
    return sAssetHelper != nullptr;
}

void AssetHelper::releaseInstance() {
    // Declared outside the locked block so that, if this is the last reference, the helper is
    // destroyed after mLock has been released. Other holders keep their object, but its registry
    // is empty and its sound stopped.
    sp<AssetHelper> dropped;
    {
        Mutex::Autolock lock(mLock);
        if (sAssetHelper == nullptr) return;
        sAssetHelper->release();
        dropped = sAssetHelper;
        sAssetHelper.clear();
    }
}

AssetHelper::AssetHelper() {}

AssetHelper::~AssetHelper() {}

void AssetHelper::release() {
    {
        std::lock_guard<std::mutex> l(mRegistryLock);
        mRegistry.clear();
    }
    stopSoundFile();
}

// A null manager is a valid entry and marks the package as a directory on disk. A second call for
// the same package replaces the first. The bare pointer is stored, so the manager must stay valid
// while it is registered.
bool AssetHelper::putAssetManager(const char* pkg, AAssetManager* mgr) {
    if (!pkg) return false;
    std::lock_guard<std::mutex> l(mRegistryLock);
    mRegistry[String8(pkg)] = mgr;
    return true;
}

// The result tells whether the package is registered, not whether it has a manager: a disk package
// gives true with *out null. For an unknown package *out is set to null as well.
bool AssetHelper::getAssetManager(const char* pkg, AAssetManager** out) {
    AAssetManager* found = nullptr;
    bool registered = false;
    if (pkg) {
        std::lock_guard<std::mutex> l(mRegistryLock);
        auto it = mRegistry.find(String8(pkg));
        registered = it != mRegistry.end();
        if (registered) found = it->second;
    }
    if (out) *out = found;
    return registered;
}

// The result of openPackageFile(): on success a null asset means that path is to be used. Copying
// is disabled because two copies would close the same asset twice.
struct AssetHelper::PackageFile {
    String8 path;             // a package without a manager: "<pkg>/assets/<file>"
    AAsset* asset = nullptr;  // a package with one: the open asset, closed with this object

    PackageFile() = default;
    PackageFile(const PackageFile&) = delete;
    PackageFile& operator=(const PackageFile&) = delete;
    ~PackageFile() {
        if (asset) AAsset_close(asset);
    }
};

bool AssetHelper::openPackageFile(const char* pkg, const char* file, PackageFile& found) {
    if (!pkg || !staysInPackage(file)) return false;
    AAssetManager* manager = nullptr;
    if (!getAssetManager(pkg, &manager)) return false;
    if (!manager) {
        found.path = String8::format(kDiskPathFormat, pkg, file);
        return true;
    }
    // The buffer mode suits the loaders, which mostly fetch the whole content with
    // AAsset_getBuffer().
    found.asset = AAssetManager_open(manager, file, AASSET_MODE_BUFFER);
    return found.asset != nullptr;
}

bool AssetHelper::loadImageFile(const char* path, PxImage& image) {
    if (!path) return false;
    if (isPng(path)) return PngHelper::loadFromPath(path, image) == 0;
    return PxImage_loadFromFile(&image, path) == 0;
}

bool AssetHelper::loadImageFile(const char* pkg, const char* file, PxImage& image) {
    PackageFile found;
    if (!openPackageFile(pkg, file, found)) return false;
    if (!found.asset) return loadImageFile(found.path.c_str(), image);
    if (isPng(file)) return PngHelper::loadFromAsset(found.asset, image) == 0;
    // The buffer belongs to the asset and goes away with it, so decoding has to finish before
    // found leaves scope.
    const void* buffer = AAsset_getBuffer(found.asset);
    const off64_t length = AAsset_getLength64(found.asset);
    // The decoder takes a 32-bit length; anything above 2147483647 is refused before the cast
    // could change the number. In an asset, every name that is not PNG is decoded as JPEG.
    return buffer && length <= INT32_MAX &&
           PxImage_decodeFromJpeg(&image, static_cast<const uint8_t*>(buffer), static_cast<int32_t>(length)) == 0;
}

bool AssetHelper::loadJSONFile(const char* path, picojson::value& out) {
    std::vector<char> bytes;
    switch (readWholeFile(path, bytes)) {
        case FileRead::kNoFile:
            ALOGD("AssetHelper loadJSONFile file is null\n");
            return false;
        case FileRead::kEmpty:
            ALOGD("AssetHelper loadJSONFile file_size is negative\n");
            return false;
        case FileRead::kNoMemory:
            ALOGD("AssetHelper loadJSONFile json_data is null\n");
            return false;
        case FileRead::kOk:
            break;
    }
    ALOGD("AssetHelper: file json_data = [%p] [%ld]\n", bytes.data(), static_cast<long>(bytes.size()));
    return parseJson(bytes.data(), bytes.data() + bytes.size(), out);
}

bool AssetHelper::loadJSONFile(const char* pkg, const char* file, picojson::value& out) {
    PackageFile found;
    if (!openPackageFile(pkg, file, found)) return false;
    if (!found.asset) return loadJSONFile(found.path.c_str(), out);
    const char* buffer = static_cast<const char*>(AAsset_getBuffer(found.asset));
    const long length = static_cast<long>(AAsset_getLength64(found.asset));
    if (!buffer) {
        ALOGD("AssetHelper: json_data == NULL\n");
        return false;
    }
    ALOGD("AssetHelper: asset json_data = [%p], [%ld]\n", buffer, length);
    // The end is passed explicitly because an asset buffer carries no terminating 0.
    return parseJson(buffer, buffer + length, out);
}

// On success the caller owns the block in *out and releases it with free(). An unreadable or empty
// file gives false and leaves both outputs as they were.
bool AssetHelper::loadData(const char* path, char** out, size_t* length) {
    if (!out) return false;
    std::vector<char> bytes;
    if (readWholeFile(path, bytes) != FileRead::kOk) return false;
    return handOverCopy(bytes.data(), bytes.size(), out, length);
}

bool AssetHelper::loadDataFile(const char* path, char** out) {
    return loadData(path, out, nullptr);
}

bool AssetHelper::loadDataFile(const char* path, char** out, size_t* length) {
    return loadData(path, out, length);
}

bool AssetHelper::loadDataFile(const char* pkg, const char* file, char** out) {
    return loadDataFile(pkg, file, out, nullptr);
}

bool AssetHelper::loadDataFile(const char* pkg, const char* file, char** out, size_t* length) {
    if (!out) return false;
    PackageFile found;
    if (!openPackageFile(pkg, file, found)) return false;
    if (!found.asset) return loadData(found.path.c_str(), out, length);
    const void* buffer = AAsset_getBuffer(found.asset);
    const size_t size = static_cast<size_t>(AAsset_getLength64(found.asset));
    return buffer && handOverCopy(buffer, size, out, length);
}

// Returns false when this sound is already the current one, so repeated requests do not restart
// it. The key is checked, the file is opened without the lock, and the key is checked again, which
// keeps file access from blocking other sound calls.
bool AssetHelper::playSoundFile(const char* pkg, const char* file) {
    if (!pkg || !file) return false;
    const String8 key = String8::format(kPackageSoundKeyFormat, pkg, file);
    {
        std::lock_guard<std::mutex> l(soundLock());
        if (key == mCurrentSoundKey) return false;
    }
    off64_t start = 0, length = 0;
    int fd = -1;
    {
        PackageFile found;
        if (!openPackageFile(pkg, file, found)) return false;
        if (!found.asset) return playSoundFile(found.path.c_str());
        // The descriptor refers to the file containing the asset, so start and length mark the
        // part to play. A compressed asset has no such range and gives a negative descriptor.
        fd = AAsset_openFileDescriptor64(found.asset, &start, &length);
    }  // the asset is closed here; the descriptor stays open
    if (fd < 0) return false;
    std::lock_guard<std::mutex> l(soundLock());
    if (key == mCurrentSoundKey) {  // another thread started it meanwhile
        close(fd);
        return false;
    }
    // From here on the descriptor belongs to startSoundLocked(), which closes it on success and on
    // failure.
    return startSoundLocked(key, fd, start, length);
}

bool AssetHelper::playSoundFile(const char* path) {
    if (!path) return false;
    const String8 key = String8::format(kPathSoundKeyFormat, path);
    {
        std::lock_guard<std::mutex> l(soundLock());
        if (key == mCurrentSoundKey) return false;
    }
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const off_t size = lseek(fd, 0, SEEK_END);
    // An empty file and a failed seek, which returns -1, are both turned away before the current
    // sound is touched.
    if (size <= 0 || lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return false;
    }
    std::lock_guard<std::mutex> l(soundLock());
    if (key == mCurrentSoundKey) {
        close(fd);
        return false;
    }
    return startSoundLocked(key, fd, 0, size);
}

// Call with soundLock() held. The previous sound is stopped first, so it does not resume if the
// new one fails. True means that preparation was requested; playback begins later, in the
// listener.
bool AssetHelper::startSoundLocked(const String8& key, int fd, int64_t offset, int64_t length) {
    stopSoundLocked();
    sp<MediaPlayer> player = new MediaPlayer();
    // Attached before prepareAsync() so that the prepared event finds its listener. The listener
    // refers to the player weakly, because the player holds the listener and two strong references
    // would keep both alive.
    player->setListener(new ImagingMediaPlayerListener(this, player, key));
    const android::status_t status = player->setDataSource(fd, offset, length);
    close(fd);  // the player keeps its own descriptor
    if (status != android::OK) {
        ALOGW("AssetHelper: sound %s cannot be played: %d", key.c_str(), status);
        player->setListener(nullptr);
        player->disconnect();
        return false;
    }
    player->setLooping(kLoopForever);
    player->prepareAsync();
    // Recorded only after the source was accepted, so a sound that failed can be requested again.
    mCurrentSoundKey = key;
    mImagingMediaPlayer = player;
    return true;
}

void AssetHelper::stopSoundLocked() {
    mCurrentSoundKey.clear();
    // The local pointer keeps the player alive for the calls below after the shared one is
    // cleared. The listener is removed before disconnecting, and calling this with no player does
    // nothing more than clear the key.
    sp<MediaPlayer> player = mImagingMediaPlayer;
    mImagingMediaPlayer.clear();
    if (player != nullptr) {
        player->setListener(nullptr);
        player->disconnect();
    }
}

bool AssetHelper::stopSoundFile() {
    std::lock_guard<std::mutex> l(soundLock());
    stopSoundLocked();
    return true;
}

void AssetHelper::onSoundEnded(const String8& key) {
    std::lock_guard<std::mutex> l(soundLock());
    // A late event from an earlier sound must not erase the key of its successor: if A ends after
    // B was started, the keys differ and B stays current. An empty key clears whatever is set.
    if (key.isEmpty() || key == mCurrentSoundKey) mCurrentSoundKey.clear();
}

// Only writes the names to the log and returns nothing. Packages on disk have no manager to list
// with and are skipped.
void AssetHelper::getFilesNameByPath(const char* pkg, const char* dir) {
    AAssetManager* manager = nullptr;
    if (!pkg || !dir || !staysInPackage(dir) || !getAssetManager(pkg, &manager) || !manager) return;
    AAssetDir* folder = AAssetManager_openDir(manager, dir);
    if (!folder) return;
    while (const char* name = AAssetDir_getNextFileName(folder)) ALOGD("filename : %s", name);
    AAssetDir_close(folder);
}

ImagingMediaPlayerListener::ImagingMediaPlayerListener(AssetHelper* helper, const sp<MediaPlayer>& player,
                                                       const String8& key)
    : mPlayer(player), mHelper(helper), mKey(key) {}

ImagingMediaPlayerListener::~ImagingMediaPlayerListener() {}

void ImagingMediaPlayerListener::notify(int msg, int ext1, int ext2, const android::Parcel* obj) {
    switch (msg) {
        case android::MEDIA_PREPARED: {
            // The player may already have been dropped by a stop or a newer sound; promotion then
            // gives null and nothing starts.
            sp<MediaPlayer> player = mPlayer.promote();
            if (player != nullptr) player->start();
            break;
        }
        case android::MEDIA_PLAYBACK_COMPLETE:
        case android::MEDIA_PAUSED:
        case android::MEDIA_STOPPED:
        // All four events free the key, so the same file can be requested again. If the helper is
        // gone, there is no key left to clear.
        case android::MEDIA_ERROR: {
            sp<AssetHelper> helper = mHelper.promote();
            if (helper != nullptr) helper->onSoundEnded(mKey);
            break;
        }
        default:
            break;
    }
}
