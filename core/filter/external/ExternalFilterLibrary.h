// The one loader of filter libraries of other vendors (vexlo_filter_plugin.h): opens a library, creates
// its filter record, calls the record's slots with safe defaults, and destroys and closes it again. Used
// by the external filter (2000) and by the thumbnail effects.
//
// Downloaded libraries (under kDownloadedLibDir) are verified before any of their code runs: the
// installer records the SHA-256 digest of each library in kDigestDir (see digestRecordPath), outside the
// download folder. The file is opened once, copied into a sealed anonymous memory file while it is hashed,
// and the loader maps exactly that copy ("/proc/self/fd/N" of the sealed file), so the bytes that were
// hashed are the bytes that run. Without a record, with a malformed one or on a mismatch the library is
// not opened. Nor is it when the copy's dynamic section lets the loader fetch code from where nobody
// recorded it (LibrarySearchPaths.h): a search path into the download folder or into a folder others may
// write, or a needed library there without a digest record of its own. Preinstalled libraries
// (kSystemLibDir) are opened as they are.
//
// A downloaded library whose record cannot be destroyed (no "Destroy") stays mapped; opening the same
// library again reuses that mapping, so that such libraries cost one mapping and one descriptor each,
// however often they are opened.
//
// Thread: one thread at a time; the record's slots follow the threads named in vexlo_filter_plugin.h.
#pragma once
#include <GLES2/gl2.h>

#include <array>
#include <string>
#include <vector>

#include "filter/external/plugin/vexlo_filter_plugin.h"
#include "platform/Status.h"

class ExternalFilterLibrary {
  public:
    /// Results of open and create.
    enum Status : int {
        kOpened = kOk,
        kNotOpened = kErrorGL,             // missing file, unreadable, not a loadable library (error() says why)
        kNotVerified = kErrorBadArgument,  // a downloaded library without a matching digest record
        kNoCreate = kErrorInvalidSize,     // the library exports no "Create"
    };

    /// Fixed device paths (resolved through DevicePath when opened).
    static constexpr const char* kSystemLibDir = "/system/lib/";
    static constexpr const char* kDownloadedLibDir = "/data/DownFilters/Lib/";
    static constexpr const char* kDownloadedTexDir = "/data/DownFilters/Tex/";
    static constexpr const char* kPreloadedTexDir = "/system/cameradata/preloadfilters/Tex/";
    static constexpr const char* kDigestDir = "/data/system/vexlo/filterdigests/";

    /// True when name can stand as one file inside a directory: not empty, no '/', not "." or "..".
    static bool isPlainFileName(const std::string& name);
    /// The device path of the digest record of a downloaded library file name: kDigestDir + name +
    /// ".sha256". The record holds the digest as 64 hexadecimal digits (what sha256sum prints); anything
    /// after them is ignored.
    static std::string digestRecordPath(const std::string& libraryFileName);

    ExternalFilterLibrary() = default;
    /// close().
    ~ExternalFilterLibrary();
    ExternalFilterLibrary(const ExternalFilterLibrary&) = delete;
    ExternalFilterLibrary& operator=(const ExternalFilterLibrary&) = delete;

    /// Opens the library at the fixed device path devicePath (a library already open is closed first).
    /// kOpened; kNotVerified for a downloaded library that fails verification (also a path below
    /// kDownloadedLibDir that names no plain file in it, and a library whose search paths or needed
    /// libraries are refused); kNotOpened otherwise (null path included, and
    /// any path with a ".." component).
    /// error() says why. Nothing of the library runs unless it is kOpened.
    int open(const char* devicePath);
    /// Looks up "Create" and calls it once; the record it returns (possibly null) is kept. kOpened;
    /// kNoCreate (library stays open); kNotOpened before a successful open.
    int create();
    /// The reason of the last failure ("" after success).
    const std::string& error() const { return mError; }
    bool isOpen() const { return mHandle != nullptr; }
    /// The record from "Create"; null before create() or when "Create" gave none.
    ExternalFilterWrapper* wrapper() const { return mWrapper; }
    /// True when the open library exports "Destroy".
    bool hasDestroy() const;

    // The record's slots. Without a record or with a null slot each answers the default of
    // vexlo_filter_plugin.h (or does nothing).
    const char* name() const;
    int capabilities() const;
    bool usePrimaryProgram() const;
    int loadFragmentShader() const;
    /// Keeps copies of both strings (null as "") and the info record itself until after "Destroy", then
    /// calls initialize with them.
    void initialize(const char* textureDirectory, const char* packageName, GLuint program, int textureUnit,
                    const int cameraSizes[4], int camera0GeometryType);
    void drawFrame(int width, int height, int isPreview) const;
    void setOption(const char* key, int value) const;
    void setOption(const char* key, const char* value) const;
    /// The record's releaseGL: its texture names are appended to textures. The record's own non-zero
    /// result unchanged; kErrorBadArgument for a count above 0 without an array, or a negative count; 0 otherwise
    /// (also without a record). rawNames and rawCount, when given, receive what the record answered.
    int releaseGL(std::vector<GLuint>* textures, const void** rawNames = nullptr, int* rawCount = nullptr) const;

    /// Calls "Destroy" with the record and closes the library. When the record exists but "Destroy" is
    /// missing, the library stays mapped for good (the record cannot be freed) and is only forgotten; a
    /// downloaded one is kept for the next open of the same library. Calling it again does nothing.
    void close();

  private:
    void* mHandle = nullptr;
    int mMemoryFile = -1;
    std::array<unsigned char, 32> mDigest{};  // of a downloaded library
    bool mKept = false;                       // the mapping of a library that stays loaded, shared
    ExternalFilterWrapper* mWrapper = nullptr;
    std::string mError;
    std::string mTextureDirectory;
    std::string mPackageName;
    ExternalFilterInfo mInfo{};
};
