// Turns a "<package>,<library file>" name into a library path and a texture folder, then passes
// the engine's shader, draw, option and release calls on to the record that the opened library
// created. A rejected name leaves mLibraryPath empty, which makes openExternalFilterLib return
// false; without a record, the later calls stop at their check of mLibrary.wrapper(). The
// capabilities are read once, on opening, and decide in both loadPartialShader and onDrawFrame
// whether the library is used. loadPartialShader has to run before onDrawFrame, as it stores the
// geometry type against which each frame is compared.
#define LOG_TAG "VEXIMAGING"
#include "filter/external/VexFilterExternal.h"

#include <cstdlib>
#include <vector>

#include <log/log.h>

#include "egl/EglProgramManager.h"
#include "filter/FilterIds.h"
#include "egl/CallerGlState.h"
#include "platform/Status.h"
#include "platform/text/StringTokenizer.h"

namespace {

constexpr int kNotInCatalog = -1;

/// The next token of tokenizer, "" when there is none.
std::string nextToken(StringTokenizer& tokenizer) {
    // The tokenizer hands out a heap string, which is copied into result before it is freed.
    char* token = nullptr;
    if (!tokenizer.nextTokenS(&token) || token == nullptr) return std::string();
    std::string result(token);
    std::free(token);
    return result;
}

/// The catalogue's heap string as a std::string ("" for null); the heap string is freed.
std::string takeHeapString(char* s) {
    if (s == nullptr) return std::string();
    std::string result(s);
    std::free(s);
    return result;
}

bool isGeometryType(int type) {
    // The cast turns a negative type into a very large number (-1 becomes 4294967295), so one
    // comparison rejects values below and above the range.
    return static_cast<unsigned>(type) <= EglProgramManager::GEOMETRY_TYPE_MIRROR;
}

}  // namespace

// An early return leaves mLibraryPath empty. For a package outside the catalogue,
// "com.example.pack,libfoo.so" gives the dotted name "com.example.pack.libfoo.so", which is
// appended to the download folder.
VexFilterExternal::VexFilterExternal(const void* name)
    : mCatalog(VexBuiltInFilterCatalog::create(VexBuiltInFilterCatalog::BUILT_IN_FILTER_3RDPARTY)) {
    if (name == nullptr) {
        ALOGE("VexFilterExternal: The argument does not look like a proper library filename");
        return;
    }
    mPkgAndFileName = static_cast<const char*>(name);
    // Set before the name is parsed, so getPkgAndFileName also returns a name that is rejected
    // further down.
    mHasName = true;
    ALOGD("VexFilterExternal: mPkgAndFileName = %s", mPkgAndFileName.c_str());
    android::sp<StringTokenizer> tokenizer = StringTokenizer::create(mPkgAndFileName.c_str(), ",");
    mPkgName = nextToken(*tokenizer);
    mFileName = nextToken(*tokenizer);
    if (mPkgName.empty()) {
        ALOGE("VexFilterExternal: mPkgName is NULL");
        return;
    }
    mDottedName = mPkgName + "." + mFileName;
    // The check covers the dotted name and not just the file part, because the dotted name is what
    // gets appended to the folder: a '/' in the package part matters just as much.
    if (mFileName.empty() || !ExternalFilterLibrary::isPlainFileName(mDottedName)) {
        ALOGE("VexFilterExternal: %s names no library file", mPkgAndFileName.c_str());
        return;
    }

    const bool known = mCatalog->getBuiltInFilterId(mDottedName.c_str()) != kNotInCatalog;
    // A catalogued name takes this branch whatever its package. A provider name that the catalogue
    // does not list ends up with no path and does not fall through to the download folder.
    if (mPkgName == kProviderPackage || known) {
        const int id = mCatalog->getBuiltInFilterId(mDottedName.c_str());
        if (id != kNotInCatalog && id != kFilterNoEffect) {
            char* path = nullptr;
            const bool remapped = mCatalog->remapping_3rdparty(&path, mDottedName.c_str());
            // Taken over before remapped is looked at, so the string is freed in both cases; a
            // null path becomes "".
            mLibraryPath = takeHeapString(path);
            if (remapped) {
                char* package = nullptr;
                if (mCatalog->getTexPkgName(&package, mDottedName.c_str())) mTexturePackage = takeHeapString(package);
            }
            mTextureDirectory = ExternalFilterLibrary::kPreloadedTexDir;
        }
    } else {
        // mTexturePackage stays empty here, so loadPartialShader hands the library mPkgName
        // instead.
        mLibraryPath = std::string(ExternalFilterLibrary::kDownloadedLibDir) + mDottedName;
        mTextureDirectory = ExternalFilterLibrary::kDownloadedTexDir;
    }
    ALOGD("VexFilterExternal: set libraryPath to %s, mPkgName = %s", mLibraryPath.c_str(), mPkgName.c_str());
}

VexFilterExternal::~VexFilterExternal() {
    ALOGD("VexFilterExternal: ~VexFilterExternal mThirdPartyWrapper = %p", static_cast<void*>(mLibrary.wrapper()));
    // These checks only choose the log line; close() below runs in every case.
    if (mLibrary.wrapper() != nullptr) {
        if (!mLibrary.hasDestroy()) {
            ALOGE("VexFilterExternal: loadDestroy fail!");
        } else {
            ALOGD("VexFilterExternal: Destroy previous filter (%s)", mLibrary.name());
        }
    }
    mLibrary.close();
}

bool VexFilterExternal::openExternalFilterLib() {
    ALOGE("VexFilterExternal: openExternalFilterLib");
    if (mLibraryPath.empty()) return false;
    if (mLibrary.open(mLibraryPath.c_str()) != ExternalFilterLibrary::kOpened) {
        ALOGE("VexFilterExternal: %s is not opened, %s", mLibraryPath.c_str(), mLibrary.error().c_str());
        return false;
    }
    // The record can only be created from an opened library, so create() follows open().
    if (mLibrary.create() != ExternalFilterLibrary::kOpened) {
        ALOGE("VexFilterExternal: %s dlsym is fail with %s", mFileName.c_str(), mLibrary.error().c_str());
        return false;
    }
    // A library that gave no record still counts as loaded. mCapabilities then stays 0, and
    // drawing and shader loading fail at their own record checks.
    if (mLibrary.wrapper() != nullptr) {
        ALOGD("VexFilterExternal: mThirdPartyWrapper is loaded (%s)", mLibrary.name());
        mCapabilities = mLibrary.capabilities();
    }
    ALOGE("VexFilterExternal: external filter library has been loaded successfully");
    return true;
}

int VexFilterExternal::getFilterType() const {
    return kFilterExternal;
}

const char* VexFilterExternal::getPkgAndFileName() {
    // Null only when the constructor was given null. The pointer belongs to mPkgAndFileName and is
    // valid as long as this filter lives.
    return mHasName ? mPkgAndFileName.c_str() : nullptr;
}

int VexFilterExternal::loadPartialShader(EglProgramManager& manager) {
    ALOGD("VexFilterExternal: loadPartialShader mThirdPartyWrapper = %p", static_cast<void*>(mLibrary.wrapper()));
    // A filter without a record leaves the manager on its primary program; otherwise the library's
    // own answer replaces this a few lines down.
    manager.setUsePrimaryProgram(true);
    if (mLibrary.wrapper() == nullptr) {
        ALOGE("VexFilterExternal: mExtWrapper is null");
        return kErrorGL;
    }
    manager.setUsePrimaryProgram(mLibrary.usePrimaryProgram());
    // The library gets the first filter unit whatever an earlier filter left taken.
    manager.resetAvailableTextures();
    const GLuint program = manager.getProgramID();
    const int unit = manager.getNextAvailableTexture();
    const int cameraSizes[4] = {manager.getCameraWidth(0), manager.getCameraHeight(0), manager.getCameraWidth(1),
                                manager.getCameraHeight(1)};
    const int reported = manager.getCameraGeometryType(0);
    // The field keeps the raw value while the library gets a valid one. If the manager reports -1,
    // the field holds -1 and the library is told 0, and a following frame that reports -1 again
    // counts as no change.
    mCamera0GeometryType = reported;
    const int geometryType = isGeometryType(reported) ? reported : 0;
    ALOGD("VexFilterExternal: info.mCamera0GeometryType = %d", geometryType);
    if ((mCapabilities & VEXLO_FILTER_CAPABILITY_GL) == 0) return kErrorGL;

    const int shader = mLibrary.loadFragmentShader();
    if (shader <= 0) {
        // A negative value is no shader name: nothing is handed to the manager.
        ALOGE("VexFilterExternal: compile fragment shader failed");
        return kErrorGL;
    }
    // The shader has to be linked into the program before initialize, which by the plugin
    // interface runs after linking and receives that program.
    if (manager.bindFragmentShader(static_cast<GLuint>(shader)) != kOk) return kErrorGL;
    const char* package = mTexturePackage.empty() ? mPkgName.c_str() : mTexturePackage.c_str();
    mLibrary.initialize(mTextureDirectory.c_str(), package, program, unit, cameraSizes, geometryType);
    return kOk;
}

int VexFilterExternal::onDrawFrame(EglProgramManager& manager) {
    const CallerGlState caller;
    if (mLibrary.wrapper() == nullptr) {
        ALOGE("VexFilterExternal: mThirdPartyWrapper is null");
        return kErrorGL;
    }
    if ((mCapabilities & VEXLO_FILTER_CAPABILITY_GL) == 0) return kErrorUnsupported;
    const int type = manager.getCameraGeometryType(0);
    if (type != mCamera0GeometryType) {
        ALOGD("VexFilterExternal: Change GeometryType from %d to %d, draw type = %d", mCamera0GeometryType, type,
              manager.getDrawType());
        // A type outside the range is not stored; the option then repeats the last stored value.
        if (isGeometryType(type)) mCamera0GeometryType = type;
        setOption(kGeometryTypeOption, mCamera0GeometryType);
    }
    // The plugin interface knows only 1 for the live preview and 0 for everything else, so the
    // other draw types are folded into 0.
    const int isPreview = manager.getDrawType() == EglProgramManager::DRAW_TYPE_PREVIEW ? 1 : 0;
    mLibrary.drawFrame(manager.getPreviewWidth(), manager.getPreviewHeight(), isPreview);
    return kOk;
}

int VexFilterExternal::releaseGL(EglProgramManager& manager) {
    ALOGD("VexFilterExternal: releaseGL");
    if (mLibrary.wrapper() == nullptr) return kOk;
    std::vector<GLuint> textures;
    const void* names = nullptr;
    int count = 0;
    const int result = mLibrary.releaseGL(&textures, &names, &count);
    ALOGD("VexFilterExternal: releaseGL ret = %d, &textures = %p, n = %d", result, names, count);
    // The names go to the manager and are not deleted here, since this may run on a thread without
    // the GL context. This happens whatever result says; names and count serve only the log line.
    for (GLuint texture : textures) manager.releaseTexture(texture);
    return result;
}

int VexFilterExternal::setOption(const char* key, int value) {
    if (mLibrary.wrapper() == nullptr) {
        ALOGE("VexFilterExternal: external filter is already released.");
        // The same 1 as for a forwarded option, so the caller cannot tell from the result that the
        // option was dropped.
        return 1;
    }
    mLibrary.setOption(key, value);
    return 1;
}

int VexFilterExternal::setOption(const char* key, const char* value) {
    if (mLibrary.wrapper() == nullptr) {
        ALOGE("VexFilterExternal: external filter is already released.");
        return 1;
    }
    mLibrary.setOption(key, value);
    return 1;
}
