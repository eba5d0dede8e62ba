// A sticker package on disk for one test: "<temp>/assets/<folder>/<file>", registered with the asset
// helper under the temp folder's path, and removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/asset/AssetHelper.h"

class PackageFolder {
  public:
    PackageFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexlo-sticker-XXXXXX").string();
        mRoot = mkdtemp(pattern.data()) ? pattern : std::string();
        AssetHelper::getInstance()->putAssetManager(mRoot.c_str(), nullptr);
    }
    ~PackageFolder() {
        std::error_code ec;
        if (!mRoot.empty()) std::filesystem::remove_all(mRoot, ec);
    }
    /// The package name to pass to StickerInfo::initialize.
    const char* package() const { return mRoot.c_str(); }
    /// Writes text as assets/<relative>.
    void write(const std::string& relative, const std::string& text) const {
        const std::filesystem::path p = std::filesystem::path(mRoot) / "assets" / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

  private:
    std::string mRoot;
};
