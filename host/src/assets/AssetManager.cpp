// Asset managers over a folder: an asset is a whole file read into memory when it is opened.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <android/asset_manager.h>
#include <android/asset_manager_jni.h>
#include "vexhost/Assets.h"

struct AAssetManager {
    std::string folder;
};

// position stays between 0 and bytes.size(): reads and seeks both keep it there, and the
// remaining-length arithmetic depends on it. path is kept so that a descriptor can be opened
// later.
struct AAsset {
    std::string path;
    std::vector<unsigned char> bytes;
    off64_t position = 0;
};

// A listing taken once, at open; files that appear afterwards do not show up. next is the index of
// the name to hand out.
struct AAssetDir {
    std::vector<std::string> names;
    size_t next = 0;
};

namespace {

// A name inside the asset root: relative, and no component climbs out of it.
bool isInsideRoot(const char* name) {
    if (!name || name[0] == '/') return false;
    const std::string n(name);
    size_t begin = 0;
    // The bound includes n.size(), so "a/" gets a last pass over an empty component, which is
    // accepted. "a/../b" fails on its second component, while "a..b" passes because only a whole
    // component equal to ".." counts. An empty name passes too: openDir uses it for the root
    // itself.
    while (begin <= n.size()) {
        size_t end = n.find('/', begin);
        if (end == std::string::npos) end = n.size();
        if (n.compare(begin, end - begin, "..") == 0 && end - begin == 2) return false;
        begin = end + 1;
    }
    return true;
}

std::string join(const std::string& folder, const char* name) {
    // An empty name yields the folder unchanged. Otherwise exactly one slash is supplied if the
    // folder lacks it: "assets" and "assets/" with "a.png" both give "assets/a.png".
    if (folder.empty() || !*name) return folder + name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The whole regular file at path; false for anything else.
bool readWholeFile(const std::string& path, std::vector<unsigned char>& out) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // Opening a directory read-only succeeds, so this check is what turns directories away. It
    // asks the descriptor, not the path, so it describes the very file that is read below.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        out.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = read(fd, out.data() + done, out.size() - done);
            // A signal that interrupts the read is not an error; the same range is tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        out.resize(done);  // a file that shrank while being read is what could be read
    }
    close(fd);
    return ok;
}

}  // namespace

namespace vexhost {

AAssetManager* createAssetManager(const char* folder) {
    if (!folder) return nullptr;
    return new AAssetManager{folder};
}

void destroyAssetManager(AAssetManager* manager) {
    delete manager;
}

}  // namespace vexhost

extern "C" {

AAsset* AAssetManager_open(AAssetManager* mgr, const char* filename, int mode) {
    // The empty name is refused here separately, since isInsideRoot lets it through and it would
    // name the folder. mode changes nothing: the whole file is read in any case.
    if (!mgr || !isInsideRoot(filename) || !*filename) return nullptr;
    AAsset* asset = new AAsset();
    asset->path = join(mgr->folder, filename);
    if (!readWholeFile(asset->path, asset->bytes)) {
        delete asset;
        return nullptr;
    }
    return asset;
}

AAssetDir* AAssetManager_openDir(AAssetManager* mgr, const char* dirName) {
    if (!mgr || !dirName || !isInsideRoot(dirName)) return nullptr;
    AAssetDir* dir = new AAssetDir();
    const std::string path = join(mgr->folder, dirName);
    // A folder that cannot be opened gives an empty listing, not null; null is kept for bad
    // arguments and names outside the root.
    if (DIR* d = opendir(path.c_str())) {
        while (struct dirent* e = readdir(d)) {
            // stat follows links, so a link to a regular file is listed. Subfolders, "." and ".."
            // fail the S_ISREG test.
            struct stat st;
            const std::string child = path + "/" + e->d_name;
            if (stat(child.c_str(), &st) == 0 && S_ISREG(st.st_mode)) dir->names.push_back(e->d_name);
        }
        closedir(d);
    }
    // readdir promises no order; sorting makes the listing the same on every run.
    std::sort(dir->names.begin(), dir->names.end());
    return dir;
}

// The returned text belongs to the listing and lasts until AAssetDir_close; a rewind does not
// disturb it.
const char* AAssetDir_getNextFileName(AAssetDir* assetDir) {
    if (!assetDir || assetDir->next >= assetDir->names.size()) return nullptr;
    return assetDir->names[assetDir->next++].c_str();
}

void AAssetDir_rewind(AAssetDir* assetDir) {
    if (assetDir) assetDir->next = 0;
}

void AAssetDir_close(AAssetDir* assetDir) {
    delete assetDir;
}

int AAsset_read(AAsset* asset, void* buf, size_t count) {
    if (!asset || (!buf && count)) return -1;
    // With 10 bytes, position 8 and a count of 5, left is 2: two bytes are copied, position
    // becomes 10, and the next read returns 0 for the end. The last bound keeps n within the int
    // result.
    const off64_t left = static_cast<off64_t>(asset->bytes.size()) - asset->position;
    const size_t n = std::min<size_t>(std::min<size_t>(count, static_cast<size_t>(left)), 0x7fffffff);
    std::copy_n(asset->bytes.data() + asset->position, n, static_cast<unsigned char*>(buf));
    asset->position += static_cast<off64_t>(n);
    return static_cast<int>(n);
}

off64_t AAsset_seek64(AAsset* asset, off64_t offset, int whence) {
    if (!asset) return -1;
    off64_t base;
    switch (whence) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = asset->position;
            break;
        case SEEK_END:
            base = static_cast<off64_t>(asset->bytes.size());
            break;
        default:
            return -1;
    }
    const off64_t target = base + offset;
    // The end itself is a valid target: with 10 bytes, SEEK_END and -3 gives 7, and 0 gives 10. A
    // target outside the range returns -1 and leaves position where it was.
    if (target < 0 || target > static_cast<off64_t>(asset->bytes.size())) return -1;
    asset->position = target;
    return target;
}

off_t AAsset_seek(AAsset* asset, off_t offset, int whence) {
    return static_cast<off_t>(AAsset_seek64(asset, offset, whence));
}

void AAsset_close(AAsset* asset) {
    delete asset;
}

const void* AAsset_getBuffer(AAsset* asset) {
    if (!asset) return nullptr;
    // An empty vector may return a null data(), which a caller would take for failure, so an empty
    // asset points at this static byte instead. Its length is still 0.
    static const unsigned char kEmpty = 0;
    return asset->bytes.empty() ? &kEmpty : asset->bytes.data();
}

off64_t AAsset_getLength64(AAsset* asset) {
    return asset ? static_cast<off64_t>(asset->bytes.size()) : 0;
}

off_t AAsset_getLength(AAsset* asset) {
    return static_cast<off_t>(AAsset_getLength64(asset));
}

off64_t AAsset_getRemainingLength64(AAsset* asset) {
    return asset ? static_cast<off64_t>(asset->bytes.size()) - asset->position : 0;
}

off_t AAsset_getRemainingLength(AAsset* asset) {
    return static_cast<off_t>(AAsset_getRemainingLength64(asset));
}

int AAsset_openFileDescriptor64(AAsset* asset, off64_t* outStart, off64_t* outLength) {
    if (!asset || !outStart || !outLength) return -1;
    // Opens the file afresh, so the descriptor has its own offset, independent of position, and
    // the caller must close it. The length reported is that of the bytes read when the asset was
    // opened.
    const int fd = open(asset->path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    *outStart = 0;
    *outLength = static_cast<off64_t>(asset->bytes.size());
    return fd;
}

int AAsset_openFileDescriptor(AAsset* asset, off_t* outStart, off_t* outLength) {
    // Locals bridge the two widths, as off_t may be narrower than off64_t. The caller's variables
    // are written only on success and when both are given.
    off64_t start = 0, length = 0;
    const int fd = AAsset_openFileDescriptor64(asset, &start, &length);
    if (fd >= 0 && outStart && outLength) {
        *outStart = static_cast<off_t>(start);
        *outLength = static_cast<off_t>(length);
    }
    return fd;
}

int AAsset_isAllocated(AAsset* asset) {
    return asset ? 1 : 0;
}

}  // extern "C"
