// Filter 2000: a filter that lives in a library of another vendor (vexlo_filter_plugin.h). The name is
// "<package>,<library file>"; construction resolves where the library and its textures live, the factory
// then opens it, and shader loading, drawing, options and the release of GL objects go to the library's
// filter record.
// Thread: construction, openExternalFilterLib, options, releaseGL and deletion on callers' threads;
// loadPartialShader and onDrawFrame on the render thread.
#pragma once
#include <string>

#include <utils/StrongPointer.h>

#include "filter/VexFilter.h"
#include "filter/catalog/VexBuiltInFilterCatalog.h"
#include "filter/external/ExternalFilterLibrary.h"

class VexFilterExternal : public VexFilter {
  public:
    /// The package of the preinstalled filter provider.
    static constexpr const char* kProviderPackage = "com.vexlo.android.provider.filterprovider";
    /// The integer option that passes camera 0's geometry type to the library.
    static constexpr const char* kGeometryTypeOption = VEXLO_FILTER_OPTION_CAMERA0_GEOMETRY_TYPE;

    /// name: "<package>,<library file>" (further ','-separated parts are ignored). Resolves the paths;
    /// loads nothing. A null name, a name without package or file part, or one whose file would lie
    /// outside its directory ('/', "..") resolves no path, so nothing can be opened.
    explicit VexFilterExternal(const void* name);
    /// Calls the library's "Destroy" and closes it (a record without "Destroy" keeps the library mapped).
    ~VexFilterExternal() override;

    /// Opens the library (downloaded ones only after their digest matched) and creates its filter
    /// record. False when there is no path, the library cannot be opened or verified, or lacks "Create";
    /// true also when "Create" gave no record. Called once, by the factory.
    bool openExternalFilterLib() override;
    int getFilterType() const override;
    const char* getPkgAndFileName() override;
    /// 0; -1 without a record, without the GL capability, or when the shader fails to compile or link.
    int loadPartialShader(EglProgramManager& manager) override;
    /// 0; -1 without a record; -6 without the GL capability.
    int onDrawFrame(EglProgramManager& manager) override;
    /// Hands the library's textures to the manager. 0; the library's non-zero result; -2 for a count
    /// without an array.
    int releaseGL(EglProgramManager& manager) override;
    /// Forwarded to the library; 1.
    int setOption(const char* key, int value) override;
    int setOption(const char* key, float value) override { return VexFilter::setOption(key, value); }
    int setOption(const char* key, const char* value) override;
    int setOption(const char* key, const unsigned char* data, int size, int extra) override {
        return VexFilter::setOption(key, data, size, extra);
    }

    /// The resolved fixed device paths ("" when none) and the package name handed to the library.
    const std::string& libraryPath() const { return mLibraryPath; }
    const std::string& textureDirectory() const { return mTextureDirectory; }
    const std::string& texturePackage() const { return mTexturePackage; }
    const std::string& packageName() const { return mPkgName; }

  private:
    int mCapabilities = 0;
    int mCamera0GeometryType = 0;
    std::string mTexturePackage;
    std::string mPkgName;
    std::string mFileName;
    std::string mDottedName;
    std::string mPkgAndFileName;
    bool mHasName = false;
    std::string mLibraryPath;
    std::string mTextureDirectory;
    ExternalFilterLibrary mLibrary;
    android::sp<VexBuiltInFilterCatalog> mCatalog;
};
