// A folder of its own for one test, removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexlo-platform-XXXXXX").string();
        mPath = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder() {
        std::error_code ec;
        if (!mPath.empty()) std::filesystem::remove_all(mPath, ec);
    }
    const std::string& path() const { return mPath; }
    // path/relative, with the folders on the way made.
    std::string file(const std::string& relative) const {
        const std::filesystem::path p = std::filesystem::path(mPath) / relative;
        std::filesystem::create_directories(p.parent_path());
        return p.string();
    }

  private:
    std::string mPath;
};
