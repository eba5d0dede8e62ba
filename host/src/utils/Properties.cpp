/*
 * Keeps a process-wide property table in memory, filled from build.prop at the first get or set
 * and changed afterwards by property_set, which writes nothing back to disk. Loading, reading and
 * setting share one lock. The trace check reads its tag mask from the same table, while the begin
 * and end calls record nothing.
 */
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include <cutils/properties.h>
#include <cutils/trace.h>
#include "vexhost/TestHooks.h"

namespace {

struct Properties {
    std::mutex lock;
    std::map<std::string, std::string> values;
    bool loaded = false;
};

Properties& props() {
    static Properties* p = new Properties();
    return *p;
}

// Reads system/build.prop under the device root once: lines key=value, '#' starts a comment.
// "vexlo.device.root" names the device root; on a device it is unset and paths stay as they are.
void loadLocked(Properties& p) {
    if (p.loaded) return;
    // Set before the file is opened, so a missing file is not tried again and simply adds no
    // entries.
    p.loaded = true;
    std::ifstream in(vexhost::deviceRoot() + "/system/build.prop");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // The split is at the first '=', untrimmed: a=b=c gives key a and value b=c. emplace keeps
        // the first value of a repeated key, so a root named in the file also wins over the one
        // added below.
        p.values.emplace(line.substr(0, eq), line.substr(eq + 1));
    }
    // The one seam for fixed device paths: the engine prefixes them with this folder.
    p.values.emplace("vexlo.device.root", vexhost::deviceRoot());
}

}  // namespace

extern "C" int property_get(const char* key, char* value, const char* default_value) {
    if (!key || !value) return 0;
    Properties& p = props();
    std::string result;
    {
        std::lock_guard<std::mutex> l(p.lock);
        loadLocked(p);
        auto it = p.values.find(key);
        if (it != p.values.end()) {
            result = it->second;
        } else if (default_value) {
            result = default_value;
        }
    }
    // Longer values are cut to leave room for the zero; the caller's buffer must hold
    // PROPERTY_VALUE_MAX bytes.
    const size_t n = std::min(result.size(), static_cast<size_t>(PROPERTY_VALUE_MAX - 1));
    memcpy(value, result.data(), n);
    value[n] = '\0';
    return static_cast<int>(n);
}

extern "C" int property_set(const char* key, const char* value) {
    if (!key) return -1;
    Properties& p = props();
    std::lock_guard<std::mutex> l(p.lock);
    loadLocked(p);
    // An empty value removes the entry, so later reads give the caller's default.
    if (!value || !*value) {
        p.values.erase(key);
    } else {
        p.values[key] = value;
    }
    return 0;
}

extern "C" int atrace_is_tag_enabled(uint64_t tag) {
    char value[PROPERTY_VALUE_MAX];
    if (property_get("debug.atrace.tags.enableflags", value, "0") == 0) return 0;
    return (strtoull(value, nullptr, 0) & tag) != 0;
}

extern "C" void atrace_begin(uint64_t, const char*) {}
extern "C" void atrace_end(uint64_t) {}

namespace vexhost {

std::string deviceRoot() {
    const char* env = getenv("VEXLO_DEVICE_ROOT");
    if (env && *env) return env;
    Dl_info info;
    // The fallback root lies beside the binary that contains this function: /opt/lib/libx.so gives
    // /opt/lib/device.
    if (dladdr(reinterpret_cast<void*>(&deviceRoot), &info) && info.dli_fname) {
        std::string self = info.dli_fname;
        const size_t slash = self.rfind('/');
        return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/device";
    }
    return "device";
}

}  // namespace vexhost
