// The table of the device's data files: each row is a path under the device's "/" and the function
// that makes the file's bytes. Thread: single (the generator program).
#pragma once
#include <cstdint>
#include <vector>

namespace devicefiles {

using Bytes = std::vector<uint8_t>;

struct DeviceFile {
    /// Absolute device path, e.g. "/system/cameradata/...".
    const char* devicePath;
    /// The file's contents; deterministic, so that every build writes the same bytes.
    Bytes (*make)();
};

/// Every file the generator writes.
const std::vector<DeviceFile>& deviceFiles();

}  // namespace devicefiles
