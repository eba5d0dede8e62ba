/*
 * Decides whether the places a library's dynamic section sends the loader to may be used, without
 * loading anything. The main check first expands and vets the RPATH and RUNPATH entries, then
 * follows each needed name to the folder that would supply it. A folder is refused when it is
 * relative, lies in a download folder or can be written by others. A needed library in a refused
 * folder can still pass through the policy's hasOwnRecord callback, whereas a refused search path
 * entry fails the whole check. Folders are judged both as spelled and with symbolic links
 * resolved.
 */
#include "filter/external/LibrarySearchPaths.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

/// entry with $ORIGIN and ${ORIGIN} replaced by origin; false for any other substitution ($LIB, $PLATFORM),
/// which names folders that cannot be told here.
bool expandOrigin(const std::string& entry, const std::string& origin, std::string* out) {
    out->clear();
    for (size_t i = 0; i < entry.size();) {
        if (entry[i] != '$') {
            out->push_back(entry[i++]);
            continue;
        }
        size_t length = 0;
        // With origin "/data/a", "$ORIGIN/../x" becomes "/data/a/../x"; the ".." stays for
        // normalisedFolder to remove.
        if (entry.compare(i, 9, "${ORIGIN}") == 0) {
            length = 9;
        } else if (entry.compare(i, 7, "$ORIGIN") == 0) {
            // The end of the entry counts as '/', so a bare "$ORIGIN" is accepted, while
            // "$ORIGINAL" is a different name and is refused.
            const char next = i + 7 < entry.size() ? entry[i + 7] : '/';
            const bool identifier = next == '_' || (next >= '0' && next <= '9') || (next >= 'a' && next <= 'z') ||
                                    (next >= 'A' && next <= 'Z');
            if (identifier) return false;
            length = 7;
        } else {
            return false;
        }
        out->append(origin);
        i += length;
    }
    return true;
}

// Compares whole components: "/a/bc" is not inside "/a/b". The folder must come without a trailing
// slash, as normalisedFolder returns it.
bool startsWithFolder(const std::string& path, const std::string& folder) {
    if (folder.empty()) return false;
    if (folder == "/") return true;
    return path == folder || (path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/');
}

/// The path with its longest existing prefix resolved through symbolic links (the rest appended as it is).
std::string canonical(const std::string& normalised) {
    // Moves components from the end of existing to the front of rest until realpath succeeds. If
    // only "/a" exists and links to "/x", "/a/b/c" leaves "b/c" in rest and gives "/x/b/c".
    std::string existing = normalised;
    std::string rest;
    while (!existing.empty()) {
        char resolved[PATH_MAX];
        if (realpath(existing.c_str(), resolved) != nullptr) {
            std::string result(resolved);
            if (!rest.empty()) result += (result == "/" ? "" : "/") + rest;
            return result;
        }
        const size_t slash = existing.rfind('/');
        if (slash == std::string::npos) break;
        const std::string last = existing.substr(slash + 1);
        if (!rest.empty()) rest.insert(0, "/");
        rest.insert(0, last);
        // "/a" steps up to "/", and "/" to the empty string, which ends the loop.
        existing = slash == 0 ? (existing == "/" ? "" : "/") : existing.substr(0, slash);
    }
    return normalised;
}

/// Why the loader may not search folder, or "" when it may.
std::string refusal(const std::string& folder, const LibrarySearchPolicy& policy) {
    const std::string normalised = normalisedFolder(folder);
    if (normalised.empty()) return "the relative folder \"" + folder + "\"";
    const std::string real = canonical(normalised);
    for (const std::string& download : policy.downloadFolders) {
        const std::string own = normalisedFolder(download);
        // The spelled path catches a link inside the download folder that points out of it; the
        // resolved path catches a link elsewhere that points into it.
        if (startsWithFolder(normalised, own) || startsWithFolder(real, canonical(own))) {
            return "the download folder " + normalised;
        }
    }
    // othersMayWrite climbs the parents as they are spelled, so the parents of a link's target are
    // examined only through the resolved path.
    if (othersMayWrite(normalised) || othersMayWrite(real)) return "the writable folder " + normalised;
    return std::string();
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// Works on the text alone: "/a/./b/../c/" gives "/a/c", and ".." at the root is dropped. An empty
// result means the path was empty or relative, which callers treat as a refusal.
std::string normalisedFolder(const std::string& path) {
    if (path.empty() || path[0] != '/') return std::string();
    std::vector<std::string> parts;
    size_t start = 1;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& part : parts) result += "/" + part;
    return result.empty() ? "/" : result;
}

bool othersMayWrite(const std::string& folder) {
    std::string path = normalisedFolder(folder);
    if (path.empty()) return true;
    const uid_t self = geteuid();
    bool nearest = true;  // the folder itself, or the first parent of it that exists
    for (;;) {
        struct stat info {};
        // A folder that does not exist is passed over with nearest still true, because whoever may
        // write its closest existing parent could create it.
        if (stat(path.c_str(), &info) == 0) {
            const bool shared = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
            // An owner other than root or this process can change the mode at will, so the
            // permission bits do not matter then.
            const bool foreign = info.st_uid != 0 && info.st_uid != self;
            // Anyone who may write the folder can add files to it; in a parent, a sticky bit keeps others from
            // replacing an entry they do not own.
            if (foreign || (shared && (nearest || (info.st_mode & S_ISVTX) == 0))) return true;
            nearest = false;
        }
        if (path == "/") return false;
        const size_t slash = path.rfind('/');
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
}

bool searchPathsAreSafe(const ElfDynamicSection& section, const LibrarySearchPolicy& policy, std::string* error) {
    // Every search path entry, as the loader would expand it.
    std::vector<std::string> rpath;
    std::vector<std::string> runpath;
    const auto vet = [&](const std::vector<std::string>& entries, const char* kind, std::vector<std::string>* out) {
        for (const std::string& entry : entries) {
            std::string folder;
            if (!expandOrigin(entry, policy.originFolder, &folder)) {
                *error = std::string(kind) + " entry \"" + entry + "\" cannot be resolved";
                return false;
            }
            const std::string why = refusal(folder, policy);
            if (!why.empty()) {
                *error = std::string(kind) + " names " + why;
                return false;
            }
            out->push_back(folder);
        }
        return true;
    };
    // Both lists are vetted in full, even RPATH entries that the search below leaves out when
    // there is a RUNPATH.
    if (!vet(section.rpath, "RPATH", &rpath) || !vet(section.runpath, "RUNPATH", &runpath)) return false;

    const auto needs = [&](const std::string& name, const std::string& path, const std::string& why) {
        error->clear();
        // The callback puts its reason into error, which is then wrapped in the longer message; an
        // unset callback counts as no record.
        if (policy.hasOwnRecord && policy.hasOwnRecord(path, error)) return true;
        const std::string reason = *error;
        *error = "needs " + name + ", which resolves to " + why + " without a record of its own" +
                 (reason.empty() ? "" : " (" + reason + ")");
        return false;
    };
    for (const std::string& name : section.needed) {
        std::string expanded;
        if (!expandOrigin(name, policy.originFolder, &expanded)) {
            *error = "needed library \"" + name + "\" cannot be resolved";
            return false;
        }
        if (expanded.find('/') != std::string::npos) {
            const std::string path = normalisedFolder(expanded);
            if (path.empty()) {
                *error = "needed library \"" + name + "\" is relative to the current folder";
                return false;
            }
            // For "/x.so" the last slash is at 0, so the maximum with 1 keeps "/" as the folder
            // instead of an empty string.
            const std::string why = refusal(path.substr(0, std::max<size_t>(path.rfind('/'), 1)), policy);
            if (!why.empty() && !needs(name, path, why)) return false;
            continue;
        }
        // A bare name: the first folder of the loader's search that holds it. RPATH and RUNPATH were vetted
        // above; LD_LIBRARY_PATH comes between them.
        std::vector<std::string> search = section.hasRunpath ? std::vector<std::string>() : rpath;
        search.insert(search.end(), policy.libraryPath.begin(), policy.libraryPath.end());
        search.insert(search.end(), runpath.begin(), runpath.end());
        for (const std::string& folder : search) {
            // An empty LD_LIBRARY_PATH entry means the current folder; refusal then rejects it as
            // relative if the library is found there.
            const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
            if (!isRegularFile(candidate)) continue;
            const std::string why = refusal(folder, policy);
            if (!why.empty() && !needs(name, normalisedFolder(candidate), why)) return false;
            // Later folders do not matter once one holds the name. A name found in none of them is
            // not refused here.
            break;
        }
    }
    return true;
}
