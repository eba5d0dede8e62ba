// What the fuzz targets share: a scratch disk package that a target writes one file into per input, so
// that the engine reads it through its own asset path, exactly as it reads a package on a device.
#pragma once

#include <algorithm>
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
    /// Writes the bytes up to the first zero byte as the file first and those after it as second (an
    /// empty file when there is no zero byte).
    void writeSplit(const std::string& first, const std::string& second, const uint8_t* data, size_t size) const {
        const uint8_t* split = std::find(data, data + size, uint8_t{0});
        write(first, data, static_cast<size_t>(split - data));
        const uint8_t* rest = split == data + size ? split : split + 1;
        write(second, rest, static_cast<size_t>(data + size - rest));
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
