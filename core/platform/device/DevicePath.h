// The one seam for the engine's fixed device paths ("/system/cameradata/...", "/system/lib/...",
// "/data/DownFilters/..."): they are prefixed with the system property "vexlo.device.root" when it is set
// (a folder that stands for the device's "/"); on a device it is unset and a path stays as it is. Never
// applied to a path that a caller gives. Any thread.
#pragma once

#include <string>

class DevicePath {
  public:
    /// absolutePath prefixed with the device root; null gives "".
    static std::string resolve(const char* absolutePath);
};
