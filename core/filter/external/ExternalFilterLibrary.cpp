#include "filter/external/ExternalFilterLibrary.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <linux/memfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include <openssl/evp.h>

#include "filter/external/ElfDynamicSection.h"
#include "filter/external/LibrarySearchPaths.h"
#include "platform/device/DevicePath.h"

namespace {

constexpr size_t kDigestBytes = 32;
constexpr size_t kDigestHexDigits = 2 * kDigestBytes;
constexpr const char* kDigestSuffix = ".sha256";
constexpr size_t kCopyChunk = size_t{64} * 1024;
constexpr const char* kUnnamed = "(unnamed)";
// The root of everything downloaded, which no library may search.
constexpr const char* kDownloadRoot = "/data/DownFilters/";
// Needed libraries of needed libraries are followed this deep; a needed library is read up to this size.
constexpr int kMaxDependencyDepth = 8;
constexpr off_t kMaxDependencyBytes = off_t{256} << 20;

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

Digest digestOf(const std::vector<uint8_t>& bytes) {
    Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != kDigestBytes) {
        digest.fill(0);
    }
    return digest;
}

/// The whole regular file at path (never a FIFO or a link); false with error set.
bool readDependency(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxDependencyBytes) {
        *error = "cannot read " + path;
        return false;
    }
    bytes->resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < bytes->size()) {
        const ssize_t n = ::read(fd.get(), bytes->data() + got, bytes->size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *error = "cannot read " + path;
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

/// Checks what the loader would do with the dynamic section of a library in the download folder
/// (LibrarySearchPaths.h): a needed library there is allowed when it is a plain file of the download
/// folder whose digest matches its own record, and passes the same checks. seen holds the files being
/// checked, so that libraries that need each other end.
bool dependenciesAreSafe(const uint8_t* bytes, size_t size, int depth, std::set<std::string>* seen,
                         std::string* error) {
    ElfDynamicSection section;
    std::string why;
    if (!readElfDynamicSection(bytes, size, &section, &why)) {
        *error = "not a library that can be checked: " + why;
        return false;
    }
    const std::string libraryFolder = normalisedFolder(DevicePath::resolve(ExternalFilterLibrary::kDownloadedLibDir));
    LibrarySearchPolicy policy;
    policy.downloadFolders = {DevicePath::resolve(kDownloadRoot), kDownloadRoot};
    policy.originFolder = libraryFolder;
    if (const char* path = std::getenv("LD_LIBRARY_PATH")) {
        std::string entry;
        for (const char* c = path;; ++c) {
            if (*c == ':' || *c == ';' || *c == '\0') {
                policy.libraryPath.push_back(entry);
                entry.clear();
                if (*c == '\0') break;
            } else {
                entry.push_back(*c);
            }
        }
    }
    policy.hasOwnRecord = [&](const std::string& path, std::string* reason) {
        const size_t slash = path.rfind('/');
        const std::string name = path.substr(slash + 1);
        if (path.substr(0, slash) != libraryFolder || !ExternalFilterLibrary::isPlainFileName(name)) {
            *reason = "not a file of the download folder";
            return false;
        }
        if (depth >= kMaxDependencyDepth) {
            *reason = "needed libraries nested too deep";
            return false;
        }
        if (!seen->insert(name).second) return true;
        Digest recorded{};
        std::vector<uint8_t> dependency;
        if (!readRecordedDigest(name, &recorded, reason) || !readDependency(path, &dependency, reason)) return false;
        if (digestOf(dependency) != recorded) {
            *reason = "digest mismatch for " + path;
            return false;
        }
        return dependenciesAreSafe(dependency.data(), dependency.size(), depth + 1, seen, reason);
    };
    return searchPathsAreSafe(section, policy, error);
}

/// dependenciesAreSafe on the sealed copy behind fd.
bool sealedCopyIsSafe(int fd, const std::string& fileName, std::string* error) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size <= 0) {
        *error = "an empty library";
        return false;
    }
    const size_t size = static_cast<size_t>(info.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) {
        *error = std::string("cannot map the copy: ") + std::strerror(errno);
        return false;
    }
    std::set<std::string> seen{fileName};
    const bool safe = dependenciesAreSafe(static_cast<const uint8_t*>(mapped), size, 0, &seen, error);
    ::munmap(mapped, size);
    return safe;
}

/// Downloaded libraries that stay mapped because a record of theirs could not be destroyed, by digest: the
/// same library opened again reuses its mapping (and the descriptor that keeps its name) instead of adding
/// another one each time.
struct KeptLibrary {
    void* handle;
    int memoryFile;
};
std::mutex sKeptLock;
std::map<Digest, KeptLibrary>& keptLibraries() {
    static std::map<Digest, KeptLibrary> kept;
    return kept;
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
    // The digest proves only this file: where its dynamic section sends the loader for more code must be
    // as trustworthy.
    if (!sealedCopyIsSafe(copy.get(), fileName, &mError)) {
        mError = resolved + ": " + mError;
        return kNotVerified;
    }
    {
        std::lock_guard<std::mutex> lock(sKeptLock);
        const auto kept = keptLibraries().find(actual);
        if (kept != keptLibraries().end()) {
            mHandle = kept->second.handle;
            mDigest = actual;
            mKept = true;
            return kOpened;
        }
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
    mDigest = actual;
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
    if (mWrapper == nullptr || mWrapper->releaseGL == nullptr) return kOk;
    unsigned int* names = nullptr;
    int count = 0;
    const int result = mWrapper->releaseGL(mWrapper, &names, &count);
    if (rawNames != nullptr) *rawNames = names;
    if (rawCount != nullptr) *rawCount = count;
    if (result != 0) return result;
    if (count == 0) return kOk;
    if (count < 0 || names == nullptr) return kErrorBadArgument;
    if (textures != nullptr) textures->insert(textures->end(), names, names + count);
    return kOk;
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
    if (mKept) {
        // Shared with records that could not be destroyed: it stays mapped whatever this one did.
    } else if (unload) {
        dlclose(mHandle);
        if (mMemoryFile >= 0) ::close(mMemoryFile);
    } else if (mMemoryFile >= 0) {
        // A downloaded library that stays mapped keeps its memory file's descriptor too, so that its name
        // stays unique; the next open of the same library takes this mapping again.
        std::lock_guard<std::mutex> lock(sKeptLock);
        keptLibraries().emplace(mDigest, KeptLibrary{mHandle, mMemoryFile});
    }
    mHandle = nullptr;
    mMemoryFile = -1;
    mKept = false;
    mDigest.fill(0);
    mWrapper = nullptr;
    mTextureDirectory.clear();
    mPackageName.clear();
    mInfo = ExternalFilterInfo{};
}
