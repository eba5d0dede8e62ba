// Downloaded filter libraries as outsiders build them: the dynamic section read as the loader maps it,
// with the pages of this machine and of a device with larger pages.
#include <cstdint>
#include <string>

#include "filter/external/ElfDynamicSection.h"
#include "filter/external/LibrarySearchPaths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (uint64_t page : {uint64_t{4096}, uint64_t{16384}}) {
        ElfDynamicSection section;
        std::string error;
        if (!readElfDynamicSection(data, size, &section, &error, page)) continue;
        for (const std::string& entry : section.runpath) normalisedFolder(entry);
        for (const std::string& entry : section.rpath) normalisedFolder(entry);
        for (const std::string& name : section.needed) normalisedFolder(name);
    }
    return 0;
}
