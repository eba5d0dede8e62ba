// What the fuzz targets share: a scratch disk package that a target writes one file into per input, so
// that the engine reads it through its own asset path, exactly as it reads a package on a device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "egl/EglEnvironment.h"
#include "egl/EglSurface.h"
#include "platform/asset/AssetHelper.h"

namespace fuzz {

/// A disk package in a fresh temporary folder; its name is that folder.
class ScratchPackage {
  public:
    ScratchPackage() {
        char pattern[] = "/tmp/vexlo-fuzz-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        mName = pattern;
        std::filesystem::create_directories(mName + "/assets");
        AssetHelper::getInstance()->putAssetManager(mName.c_str(), nullptr);
    }

    /// Writes bytes as the package file relative, making its folders.
    void write(const std::string& relative, const uint8_t* data, size_t size) const {
        const std::filesystem::path path = mName + "/assets/" + relative;
        std::filesystem::create_directories(path.parent_path());
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) std::abort();
        if (size != 0 && std::fwrite(data, 1, size, f) != size) std::abort();
        std::fclose(f);
    }
    const char* name() const { return mName.c_str(); }

  private:
    std::string mName;
};

/// A current GL context on a small pixel buffer for the whole run, as the render thread has one.
class GlContext {
  public:
    GlContext() : mEnv(EglEnvironment::create()) {
        if (mEnv->initialize() != 0) std::abort();
        mSurface = EglSurface::create(mEnv);
        if (mSurface->initialize() != 0 || mSurface->bindSurface() != 0) std::abort();
    }

  private:
    android::sp<EglEnvironment> mEnv;
    android::sp<EglSurface> mSurface;
};

}  // namespace fuzz
