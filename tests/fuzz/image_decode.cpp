// Pictures as outsiders send them: JPEG and PNG streams, told apart by their first bytes, decoded into
// RGBA and into NV21 as the offline and capture paths do, and PNG files as packages carry them.
#include <cstdint>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <PxImage.h>

#include "platform/asset/PngHelper.h"

namespace {

// The package reader decodes "*.png" files with its own PNG reader, from a file.
const std::string& scratchFile() {
    static const std::string path = [] {
        char pattern[] = "/tmp/vexlo-fuzz-png-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd < 0) std::abort();
        close(fd);
        return std::string(pattern);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 24)) return 0;
    const auto n = static_cast<int32_t>(size);
    {
        PxImage rgba(kPxFourccRGBA);
        PxImage_decodeFromMemory(&rgba, data, n);
    }
    {
        PxImage nv21(kPxFourccNV21);
        PxImage_decodeFromJpeg(&nv21, data, n);
    }
    {
        FILE* f = std::fopen(scratchFile().c_str(), "wb");
        if (f == nullptr) std::abort();
        if (size != 0 && std::fwrite(data, 1, size, f) != size) std::abort();
        std::fclose(f);
        PxImage png(kPxFourccRGBA);
        PngHelper::loadFromPath(scratchFile().c_str(), png);
    }
    return 0;
}
