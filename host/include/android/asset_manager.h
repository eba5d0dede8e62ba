// Read-only access to an application's packaged files (its assets). An asset manager is opened from Java
// (android/asset_manager_jni.h); assets and folders opened from it are used by one thread at a time.
// File names are relative to the asset root, '/'-separated; names that climb out of it ("..") or are
// absolute are not found.
#pragma once
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

struct AAssetManager;
typedef struct AAssetManager AAssetManager;
struct AAsset;
typedef struct AAsset AAsset;
struct AAssetDir;
typedef struct AAssetDir AAssetDir;

enum {
    AASSET_MODE_UNKNOWN = 0,
    AASSET_MODE_RANDOM = 1,
    AASSET_MODE_STREAMING = 2,
    AASSET_MODE_BUFFER = 3,
};

/// The asset named filename, or null when there is none.
AAsset* AAssetManager_open(AAssetManager* mgr, const char* filename, int mode);
/// The folder dirName ("" for the root): its files, without sub-folders. Null when mgr or dirName is null.
AAssetDir* AAssetManager_openDir(AAssetManager* mgr, const char* dirName);
/// The next file name of the folder (no path), null after the last.
const char* AAssetDir_getNextFileName(AAssetDir* assetDir);
void AAssetDir_rewind(AAssetDir* assetDir);
void AAssetDir_close(AAssetDir* assetDir);

/// Up to count bytes from the current position: the number read, 0 at the end, negative on error.
int AAsset_read(AAsset* asset, void* buf, size_t count);
/// Moves the position (whence SEEK_SET, SEEK_CUR or SEEK_END); the new position, or -1 (position unchanged).
off_t AAsset_seek(AAsset* asset, off_t offset, int whence);
off64_t AAsset_seek64(AAsset* asset, off64_t offset, int whence);
void AAsset_close(AAsset* asset);
/// The whole asset in memory, valid until AAsset_close; null on failure.
const void* AAsset_getBuffer(AAsset* asset);
off_t AAsset_getLength(AAsset* asset);
off64_t AAsset_getLength64(AAsset* asset);
off_t AAsset_getRemainingLength(AAsset* asset);
off64_t AAsset_getRemainingLength64(AAsset* asset);
/// A new read-only descriptor that the caller closes; the asset's bytes lie at *outStart for *outLength
/// bytes. Negative when the asset has no file of its own.
int AAsset_openFileDescriptor(AAsset* asset, off_t* outStart, off_t* outLength);
int AAsset_openFileDescriptor64(AAsset* asset, off64_t* outStart, off64_t* outLength);
int AAsset_isAllocated(AAsset* asset);

#ifdef __cplusplus
}
#endif
