#include "platform/device/DevicePath.h"

#include <cutils/properties.h>

namespace {
constexpr const char* kDeviceRootProperty = "vexlo.device.root";
}  // namespace

std::string DevicePath::resolve(const char* absolutePath) {
    if (!absolutePath) return std::string();
    char root[PROPERTY_VALUE_MAX];
    property_get(kDeviceRootProperty, root, "");
    std::string resolved(root);
    // A root given as "dir/" must not double the path's own leading slash.
    while (!resolved.empty() && resolved.back() == '/' && absolutePath[0] == '/') resolved.pop_back();
    resolved += absolutePath;
    return resolved;
}
