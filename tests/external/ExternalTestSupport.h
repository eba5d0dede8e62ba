// What the external-library tests share: a device root of their own into which the test filter library
// is installed as a downloaded or a preinstalled library, with or without its digest record.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "filter/VexFilter.h"
#include "filter/external/ExternalFilterLibrary.h"
#include "test_plugin_probe.h"

namespace externaltest {

/// The downloaded name of the tests and the file it resolves to.
constexpr const char* kDownloadedName = "wavepack,libwave.so";
constexpr const char* kDownloadedFile = "wavepack.libwave.so";

inline std::vector<char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// A new device root (made the current one while the object lives) with the folders of filter libraries.
class DeviceRoot {
  public:
    explicit DeviceRoot(const std::string& name) : mFolder(effecttest::newFolder(name)) {
        const std::string command = "mkdir -p '" + mFolder + "/data/DownFilters/Lib' '" + mFolder +
                                    "/data/DownFilters/Tex' '" + mFolder + "/system/lib' '" + mFolder +
                                    std::string(ExternalFilterLibrary::kDigestDir) + "'";
        EXPECT_EQ(0, std::system(command.c_str()));
        mOverride = std::make_unique<effecttest::DeviceRootOverride>(mFolder);
        vex_test_plugin_probe_reset();
    }

    std::string path(const std::string& devicePath) const { return mFolder + devicePath; }

    /// Copies the library to the download folder as fileName and, with record, records its digest the way
    /// the installer does (sha256sum's output).
    void installDownloaded(const char* library, const std::string& fileName, bool record = true) const {
        const std::string target = path(ExternalFilterLibrary::kDownloadedLibDir) + fileName;
        writeFile(target, readFile(library));
        if (!record) return;
        const std::string recordPath = path(ExternalFilterLibrary::digestRecordPath(fileName));
        const std::string command = "sha256sum '" + target + "' > '" + recordPath + "'";
        ASSERT_EQ(0, std::system(command.c_str()));
    }

    void installPreloaded(const char* library, const std::string& fileName) const {
        writeFile(path(ExternalFilterLibrary::kSystemLibDir) + fileName, readFile(library));
    }

  private:
    std::string mFolder;
    std::unique_ptr<effecttest::DeviceRootOverride> mOverride;
};

/// Through the filter factory, the external filter (id 2000) of a library that is refused gives the
/// plain camera.
inline void expectPlainCamera(const char* name) {
    std::unique_ptr<VexFilter> filter(VexFilter::create(2000, const_cast<char*>(name)));
    ASSERT_NE(nullptr, filter);
    EXPECT_EQ(400, filter->getFilterType());
}

}  // namespace externaltest
