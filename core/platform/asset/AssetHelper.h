// The process-wide registry of packages (package name -> the asset manager its files are read through)
// and the loader of their pictures, JSON documents and data files; it also plays one looping sound.
//
// A package registered with a null manager is a folder on disk: its files are read from
// "<package>/assets/<file>". File names are relative to the package: a name with a ".." component is
// refused (the package itself may be any folder, absolute ones included). Every load reports failure as
// false and leaves its output untouched; nothing throws.
//
// Thread: any thread. The registry and the sound state have locks of their own, held only while they are
// touched, never during file reads or decoding. The singleton is made and released under mLock.
#pragma once

#include <veximaging/Export.h>
#include <cstddef>
#include <map>
#include <mutex>

#include <picojson.h>

#include <android/asset_manager.h>
#include <media/mediaplayer.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>
#include <utils/String8.h>
#include <utils/StrongPointer.h>

class PxImage;

class AssetHelper : public virtual android::RefBase {
  public:
    static android::sp<AssetHelper> getInstance();
    static bool hasInstance();
    /// Clears the singleton's registry, stops its sound and drops it (holders keep their object).
    static void releaseInstance();

    AssetHelper();
    ~AssetHelper() override;

    /// Clears the registry and stops the sound.
    void release();
    /// Registers pkg (replacing another manager); always true. False only for a null pkg.
    bool putAssetManager(const char* pkg, AAssetManager* mgr);
    /// True with *out := the manager (null for a disk package) when pkg is registered; false, *out null.
    bool getAssetManager(const char* pkg, AAssetManager** out);

    /// A picture by path: files named *.png (any case) through the PNG decoder, others through the image
    /// core in the record's fourcc, which the caller sets.
    bool loadImageFile(const char* path, PxImage& image);
    bool loadImageFile(const char* pkg, const char* file, PxImage& image);
    bool loadJSONFile(const char* path, picojson::value& out);
    bool loadJSONFile(const char* pkg, const char* file, picojson::value& out);
    /// *out := a new buffer of the whole file plus a terminating 0, freed by the caller with free();
    /// *length (when given) := the file's byte count, without the terminator.
    bool loadDataFile(const char* path, char** out);
    bool loadDataFile(const char* pkg, const char* file, char** out);
    bool loadDataFile(const char* path, char** out, size_t* length);
    bool loadDataFile(const char* pkg, const char* file, char** out, size_t* length);

    /// Starts the sound looping: false when it is already the current sound (it goes on, not restarted),
    /// or when it cannot be found or opened. Playback begins once the player is prepared.
    bool playSoundFile(const char* pkg, const char* file);
    bool playSoundFile(const char* path);
    /// Stops and drops the current sound; always true.
    bool stopSoundFile();
    /// Logs every file name of the folder dir of a package with a manager.
    void getFilesNameByPath(const char* pkg, const char* dir);

    static android::sp<AssetHelper> sAssetHelper;
    static android::Mutex mLock;

  private:
    friend class ImagingMediaPlayerListener;

    // A file of a registered package: its disk path, or the asset opened through the package's manager.
    struct PackageFile;
    // Resolves file of pkg into found; false for an unknown package, a name leaving the package, or an
    // asset the manager cannot open.
    bool openPackageFile(const char* pkg, const char* file, PackageFile& found);
    bool loadData(const char* path, char** out, size_t* length);
    // Starts a player on the descriptor (closed here) under key; the sound lock is held.
    bool startSoundLocked(const android::String8& key, int fd, int64_t offset, int64_t length);
    void stopSoundLocked();
    // Called by the player's listener: the sound of key ended, so it may be requested again.
    void onSoundEnded(const android::String8& key);

    std::mutex mRegistryLock;
    std::map<android::String8, AAssetManager*> mRegistry;
    android::String8 mCurrentSoundKey;  // empty: no sound; guarded by the sound lock with mImagingMediaPlayer
};

/// The player of the current sound; null when none. Guarded by the asset helpers' sound lock.
extern VEX_EXPORT android::sp<android::MediaPlayer> mImagingMediaPlayer;

/// Starts the player once it is prepared and lets the helper forget the sound once it ends (completed,
/// paused, stopped, failed). Called on the player's thread. It holds its helper weakly: a helper that
/// is gone is not called.
class ImagingMediaPlayerListener : public android::MediaPlayerListener {
  public:
    ImagingMediaPlayerListener(AssetHelper* helper, const android::sp<android::MediaPlayer>& player,
                               const android::String8& key = android::String8());
    void notify(int msg, int ext1, int ext2, const android::Parcel* obj) override;
    ~ImagingMediaPlayerListener() override;

  private:
    android::wp<android::MediaPlayer> mPlayer;  // weak: the player holds its listener
    android::wp<AssetHelper> mHelper;
    const android::String8 mKey;  // the sound this player plays
};
