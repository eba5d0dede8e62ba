// Where a downloaded library's dynamic section lets the loader look for more code. Its search paths
// (DT_RPATH, DT_RUNPATH, with $ORIGIN standing for its own folder) may name no download folder and no
// folder that users other than its owner may write, nor a relative or empty entry (the current folder).
// A library it needs that resolves into such a folder (by a path, or through LD_LIBRARY_PATH) is allowed
// only when it has a digest record of its own. Any thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "filter/external/ElfDynamicSection.h"

struct LibrarySearchPolicy {
    /// Folders never to be searched, with everything below them (both their device and resolved forms).
    std::vector<std::string> downloadFolders;
    /// The folder $ORIGIN stands for: where the library lies.
    std::string originFolder;
    /// The LD_LIBRARY_PATH entries the loader searches before DT_RUNPATH.
    std::vector<std::string> libraryPath;
    /// For a needed library that resolves to path inside a refused folder: true when it has a matching
    /// record of its own (and passes these checks itself); else false with error set.
    std::function<bool(const std::string& path, std::string* error)> hasOwnRecord;
};

/// True when the loader, following section, looks only where policy allows; else false with error set.
bool searchPathsAreSafe(const ElfDynamicSection& section, const LibrarySearchPolicy& policy, std::string* error);

/// True when users other than a folder's owner (or root) can put files into it: the folder (or, when it
/// does not exist, its nearest existing parent) is writable by its group or by others, or belongs to another
/// user; or a parent writable by group or others without the sticky bit lets its entry be replaced.
bool othersMayWrite(const std::string& folder);

/// The folder path normalised: "." and empty components dropped, ".." taken back; "" for a relative path.
std::string normalisedFolder(const std::string& path);
