// Reads from a shared library's bytes what the dynamic loader takes from its dynamic section: the search
// paths (DT_RPATH, DT_RUNPATH) and the libraries it loads with it (DT_NEEDED and the filter entries DT_FILTER
// and DT_AUXILIARY). The file is outside input: it is read as the loader maps it (the dynamic section and its
// strings at their virtual addresses, through the loadable segments, pages and zero fill included), every
// offset and size is checked, and a file whose layout the loader could read differently is refused.
// Both ELF classes and byte orders are read. Pure function: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ElfDynamicSection {
    /// The entries of each DT_RPATH and DT_RUNPATH string, split at ':', in file order (an empty entry is
    /// kept: the loader reads it as the current folder).
    std::vector<std::string> rpath;
    std::vector<std::string> runpath;
    bool hasRpath = false;
    bool hasRunpath = false;
    /// DT_NEEDED, DT_FILTER and DT_AUXILIARY names in file order.
    std::vector<std::string> needed;
};

/// Limits of what is read: beyond them a file is refused.
constexpr size_t kElfMaxProgramHeaders = 256;
constexpr size_t kElfMaxDynamicEntries = 4096;
constexpr size_t kElfMaxStringLength = 4096;

/// Reads the dynamic section of the ELF shared object in bytes[0, size) as a loader with pages of pageSize
/// bytes maps it. True with section filled (all empty for an object without a dynamic section); false with
/// error set for anything else: not ELF, not a shared object, truncated or inconsistent headers, addresses
/// outside what is mapped, strings without an end, more than the limits above.
bool readElfDynamicSection(const uint8_t* bytes, size_t size, ElfDynamicSection* section, std::string* error,
                           uint64_t pageSize = 4096);
