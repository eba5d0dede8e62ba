#include "filter/external/ExternalFilterLibrary.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <linux/memfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>

#include <openssl/evp.h>

#include "platform/device/DevicePath.h"

namespace {

constexpr size_t kDigestBytes = 32;
constexpr size_t kDigestHexDigits = 2 * kDigestBytes;
constexpr const char* kDigestSuffix = ".sha256";
constexpr size_t kCopyChunk = size_t{64} * 1024;
constexpr const char* kUnnamed = "(unnamed)";

using Digest = std::array<unsigned char, kDigestBytes>;

/// Closes a descriptor when it goes out of scope.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : mFd(fd) {}
    ~FileDescriptor() {
        if (mFd >= 0) ::close(mFd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return mFd; }
    int take() {
        const int fd = mFd;
        mFd = -1;
        return fd;
    }

  private:
    int mFd;
};

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// The digest the installer recorded for the library file name; false when there is no well-formed record.
bool readRecordedDigest(const std::string& libraryFileName, Digest* out, std::string* error) {
    const std::string recordPath =
        DevicePath::resolve(ExternalFilterLibrary::digestRecordPath(libraryFileName).c_str());
    FileDescriptor fd(::open(recordPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        *error = "no digest record " + recordPath;
        return false;
    }
    char text[kDigestHexDigits];
    size_t got = 0;
    while (got < sizeof(text)) {
        const ssize_t n = ::read(fd.get(), text + got, sizeof(text) - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    if (got < sizeof(text)) {
        *error = "digest record too short " + recordPath;
        return false;
    }
    for (size_t i = 0; i < kDigestBytes; ++i) {
        const int high = hexValue(text[2 * i]);
        const int low = hexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            *error = "malformed digest record " + recordPath;
            return false;
        }
        (*out)[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return true;
}

/// Copies the regular file behind source into a new sealed memory file while hashing it. The memory
/// file's descriptor, or -1 with error set.
int copyAndHash(int source, Digest* digest, std::string* error) {
    struct stat info {};
    if (::fstat(source, &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = "not a regular file";
        return -1;
    }
    FileDescriptor copy(
        static_cast<int>(::syscall(__NR_memfd_create, "vexlo-filter-library", MFD_CLOEXEC | MFD_ALLOW_SEALING)));
    if (copy.get() < 0) {
        *error = std::string("cannot make a memory file: ") + std::strerror(errno);
        return -1;
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (context == nullptr || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        *error = "no SHA-256";
        return -1;
    }
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kCopyChunk]);
    for (;;) {
        const ssize_t n = ::read(source, buffer.get(), kCopyChunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = std::string("cannot read: ") + std::strerror(errno);
            return -1;
        }
        if (n == 0) break;
        if (EVP_DigestUpdate(context.get(), buffer.get(), static_cast<size_t>(n)) != 1) {
            *error = "SHA-256 failed";
            return -1;
        }
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = ::write(copy.get(), buffer.get() + written, static_cast<size_t>(n - written));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                *error = std::string("cannot copy: ") + std::strerror(errno);
                return -1;
            }
            written += w;
        }
    }
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest->data(), &length) != 1 || length != kDigestBytes) {
        *error = "SHA-256 failed";
        return -1;
    }
    // From here on nobody can change the copy: what was hashed is what will be mapped.
    if (::fcntl(copy.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        *error = std::string("cannot seal the copy: ") + std::strerror(errno);
        return -1;
    }
    return copy.take();
}

/// True when an object of that exact name is loaded (the loader would hand it out again for the name).
bool isLoadedName(const std::string& name) {
    struct Search {
        const std::string* name;
        bool found;
    } search{&name, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            Search* s = static_cast<Search*>(data);
            if (info->dlpi_name != nullptr && *s->name == info->dlpi_name) s->found = true;
            return s->found ? 1 : 0;
        },
        &search);
    return search.found;
}

/// True when a component of path is "..".
bool hasParentStep(const std::string& path) {
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

std::string procPathOf(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

bool ExternalFilterLibrary::isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::string ExternalFilterLibrary::digestRecordPath(const std::string& libraryFileName) {
    return std::string(kDigestDir) + libraryFileName + kDigestSuffix;
}

ExternalFilterLibrary::~ExternalFilterLibrary() {
    close();
}

int ExternalFilterLibrary::open(const char* devicePath) {
    close();
    mError.clear();
    if (devicePath == nullptr) {
        mError = "no library path";
        return kNotOpened;
    }
    const std::string path(devicePath);
    if (hasParentStep(path)) {
        mError = "a library path may not step out of its folder: " + path;
        return startsWith(path, kDownloadedLibDir) ? kNotVerified : kNotOpened;
    }
    const std::string resolved = DevicePath::resolve(devicePath);
    if (!startsWith(path, kDownloadedLibDir)) {
        mHandle = dlopen(resolved.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (mHandle == nullptr) {
            const char* reason = dlerror();
            mError = reason != nullptr ? reason : "dlopen failed";
            return kNotOpened;
        }
        return kOpened;
    }

    const std::string fileName = path.substr(std::strlen(kDownloadedLibDir));
    if (!isPlainFileName(fileName)) {
        mError = "not a file of the download folder: " + path;
        return kNotVerified;
    }
    Digest recorded{};
    if (!readRecordedDigest(fileName, &recorded, &mError)) return kNotVerified;
    FileDescriptor source(::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (source.get() < 0) {
        mError = resolved + ": " + std::strerror(errno);
        return kNotOpened;
    }
    Digest actual{};
    FileDescriptor copy(copyAndHash(source.get(), &actual, &mError));
    if (copy.get() < 0) return kNotOpened;
    if (actual != recorded) {
        mError = "digest mismatch for " + resolved;
        return kNotVerified;
    }
    // The loader hands out an object already loaded under the same name, so the name of the copy must be
    // new: move the descriptor to a number that no loaded object is named after.
    int fd = copy.take();
    while (isLoadedName(procPathOf(fd))) {
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, fd + 1);
        ::close(fd);
        if (moved < 0) {
            mError = std::string("no descriptor for the copy: ") + std::strerror(errno);
            return kNotOpened;
        }
        fd = moved;
    }
    mHandle = dlopen(procPathOf(fd).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (mHandle == nullptr) {
        const char* reason = dlerror();
        mError = reason != nullptr ? reason : "dlopen failed";
        ::close(fd);
        return kNotOpened;
    }
    // Kept open while the library is mapped, so that no other copy can take its name.
    mMemoryFile = fd;
    return kOpened;
}

int ExternalFilterLibrary::create() {
    mError.clear();
    if (mHandle == nullptr) {
        mError = "not opened";
        return kNotOpened;
    }
    dlerror();
    void* symbol = dlsym(mHandle, "Create");
    if (symbol == nullptr) {
        const char* reason = dlerror();
        mError = reason != nullptr ? reason : "no Create";
        return kNoCreate;
    }
    mWrapper = reinterpret_cast<ExternalFilterCreateFunction>(symbol)();
    return kOpened;
}

bool ExternalFilterLibrary::hasDestroy() const {
    return mHandle != nullptr && dlsym(mHandle, "Destroy") != nullptr;
}

const char* ExternalFilterLibrary::name() const {
    const char* result = mWrapper != nullptr && mWrapper->getName != nullptr ? mWrapper->getName(mWrapper) : nullptr;
    return result != nullptr ? result : kUnnamed;
}

int ExternalFilterLibrary::capabilities() const {
    return mWrapper != nullptr && mWrapper->getCapabilities != nullptr ? mWrapper->getCapabilities(mWrapper) : 0;
}

bool ExternalFilterLibrary::usePrimaryProgram() const {
    return mWrapper != nullptr && mWrapper->usePrimaryProgram != nullptr && mWrapper->usePrimaryProgram(mWrapper) != 0;
}

int ExternalFilterLibrary::loadFragmentShader() const {
    return mWrapper != nullptr && mWrapper->loadFragmentShader != nullptr ? mWrapper->loadFragmentShader(mWrapper, 0)
                                                                          : -1;
}

void ExternalFilterLibrary::initialize(const char* textureDirectory, const char* packageName, GLuint program,
                                       int textureUnit, const int cameraSizes[4], int camera0GeometryType) {
    if (mWrapper == nullptr) return;
    mTextureDirectory = textureDirectory != nullptr ? textureDirectory : "";
    mPackageName = packageName != nullptr ? packageName : "";
    mInfo = ExternalFilterInfo{};
    mInfo.textureDirectory = mTextureDirectory.c_str();
    mInfo.packageName = mPackageName.c_str();
    mInfo.program = program;
    mInfo.textureUnit = textureUnit;
    mInfo.camera0Width = cameraSizes[0];
    mInfo.camera0Height = cameraSizes[1];
    mInfo.camera1Width = cameraSizes[2];
    mInfo.camera1Height = cameraSizes[3];
    mInfo.mCamera0GeometryType = camera0GeometryType;
    if (mWrapper->initialize != nullptr) mWrapper->initialize(mWrapper, &mInfo);
}

void ExternalFilterLibrary::drawFrame(int width, int height, int isPreview) const {
    if (mWrapper != nullptr && mWrapper->onDrawFrame != nullptr)
        mWrapper->onDrawFrame(mWrapper, width, height, isPreview);
}

void ExternalFilterLibrary::setOption(const char* key, int value) const {
    if (mWrapper != nullptr && mWrapper->setOptionInt != nullptr) mWrapper->setOptionInt(mWrapper, key, value);
}

void ExternalFilterLibrary::setOption(const char* key, const char* value) const {
    if (mWrapper != nullptr && mWrapper->setOptionString != nullptr) mWrapper->setOptionString(mWrapper, key, value);
}

int ExternalFilterLibrary::releaseGL(std::vector<GLuint>* textures, const void** rawNames, int* rawCount) const {
    if (mWrapper == nullptr || mWrapper->releaseGL == nullptr) return 0;
    unsigned int* names = nullptr;
    int count = 0;
    const int result = mWrapper->releaseGL(mWrapper, &names, &count);
    if (rawNames != nullptr) *rawNames = names;
    if (rawCount != nullptr) *rawCount = count;
    if (result != 0) return result;
    if (count == 0) return 0;
    if (count < 0 || names == nullptr) return -2;
    if (textures != nullptr) textures->insert(textures->end(), names, names + count);
    return 0;
}

void ExternalFilterLibrary::close() {
    if (mHandle == nullptr) return;
    bool unload = true;
    if (mWrapper != nullptr) {
        void* destroy = dlsym(mHandle, "Destroy");
        if (destroy != nullptr) {
            reinterpret_cast<ExternalFilterDestroyFunction>(destroy)(mWrapper);
        } else {
            unload = false;  // the record cannot be freed: its code must stay mapped
        }
    }
    if (unload) {
        dlclose(mHandle);
        if (mMemoryFile >= 0) ::close(mMemoryFile);
    }
    // A library that stays mapped keeps its memory file's descriptor too, so that its name stays unique.
    mHandle = nullptr;
    mMemoryFile = -1;
    mWrapper = nullptr;
    mTextureDirectory.clear();
    mPackageName.clear();
    mInfo = ExternalFilterInfo{};
}
