// Writes every device data file under the folder given as the only argument (the device's "/").
// Exit status 0 when all were written, 1 otherwise.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "DeviceFiles.h"

namespace {

// Writes bytes to path through a temporary file, so that a reader never sees half a file.
bool writeFile(const std::filesystem::path& path, const devicefiles::Bytes& bytes) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) return false;
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    std::filesystem::rename(temporary, path, error);
    return !error;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DEVICE_ROOT\n", argv[0]);
        return 1;
    }
    const std::filesystem::path root(argv[1]);
    int failures = 0;
    for (const devicefiles::DeviceFile& file : devicefiles::deviceFiles()) {
        const std::filesystem::path path = root / std::filesystem::path(file.devicePath).relative_path();
        const devicefiles::Bytes bytes = file.make();
        if (bytes.empty() || !writeFile(path, bytes)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
