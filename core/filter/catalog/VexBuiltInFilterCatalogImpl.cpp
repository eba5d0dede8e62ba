// The catalogue logs without a tag.
#include "filter/catalog/VexBuiltInFilterCatalogImpl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <log/log.h>

namespace {

// Prefix of every key in the two tables and both maps. A lookup needs this package, the separator
// and the file name together; a bare "libmaple.so" matches no row.
constexpr const char* kProviderPackage = "com.vexlo.android.provider.filterprovider";
constexpr const char* kSystemLibraryFolder = "/system/lib/";
constexpr int kNoRow = -1;
// Same id as the "libnoeffect.so" row, so a null table name is answered with that effect's id,
// while an unknown name gives kNoRow.
constexpr int kNoEffectId = 400;

// One source row for both sorted tables. The file name is stored without package or separator, so
// the same array can serve the ',' and the '.' form.
struct NameRow {
    const char* file;
    int id;
};

struct RemapRow {
    const char* library;
    const char* installedFile;
};

// The built-in effects, in the order they are added (flavours 0 and 1).
constexpr NameRow kBuiltInEffects[] = {
    {"libnoeffect.so", 400}, {"libfilm.so", 501},        {"libdeep.so", 502},      {"libcalm.so", 503},
    {"libretro.so", 504},    {"libpastel.so", 505},      {"libgrayscale.so", 506}, {"libevergreen.so", 507},
    {"libdawn.so", 508},     {"libsmartfilter.so", 509}, {"libclassic.so", 510},   {"libforest.so", 511},
    {"libcreamy.so", 512},   {"libcozy.so", 513},        {"libbreeze.so", 514},    {"libblossom.so", 515},
    {"libsunshine.so", 516}, {"libautumn.so", 517},
};

// The preinstalled external filter libraries (flavour 2); the ids only mark rows.
constexpr NameRow kPreinstalledLibraries[] = {
    {"libriddle.so", 1},    {"libdelicious.so", 2},     {"libgold.so", 3},     {"libsweet.so", 4},
    {"libnostalgia.so", 5}, {"librose.so", 6},          {"libmonogram.so", 7}, {"libeveryday.so", 8},
    {"libsunrise.so", 9},   {"libcookiencream.so", 10}, {"libmemory.so", 11},  {"libmaple.so", 12},
};

// The preinstalled look-up-table files (flavour 3), without the ".vfl" ending.
constexpr NameRow kPreloadedTables[] = {
    {"pale_mirel", 601},
    {"softtone_warm_mini", 602},
    {"softtone_white_mini", 603},
    {"vivid_cool", 604},
    {"vivid_warm", 605},
    {"blossom", 606},
    {"classic", 607},
    {"greyscale", 608},
    {"fc03", 1},
    {"kissme", 2},
    {"c360wb", 3},
    {"lolli", 4},
};

// Libraries installed under another file name (every flavour).
constexpr RemapRow kLibraryRemap[] = {
    {"libcookiencream.so", "libcookiencream.filter.candycamera.so"},
    {"libeveryday.so", "libeveryday.filter.candycamera.so"},
    {"libriddle.so", "libriddle.filter.linecorp.so"},
    {"libmemory.so", "libmemory.filter.pinguo.so"},
    {"libmaple.so", "libmaple.filter.thundersoft.so"},
    {"libnostalgia.so", "libnostalgia.filter.thundersoft.so"},
};

// Libraries whose textures come from another package (every flavour).
constexpr const char* kThirdPartyTexturePackage = "com.thundersoft.ucamera.filter";
constexpr const char* kLibrariesWithTexturePackage[] = {"libmaple.so", "libnostalgia.so"};

// Joins package, separator, file and ending. With '.', "pale_mirel" and ".vfl" the key is
// "com.vexlo.android.provider.filterprovider.pale_mirel.vfl". The result is a temporary, so
// callers pass its c_str() only within the same expression.
std::string qualified(char separator, const char* file, const char* ending = "") {
    std::string name(kProviderPackage);
    name += separator;
    name += file;
    name += ending;
    return name;
}

// The first row of a table sorted by name whose name is not less than key (bisection).
template <typename Table>
auto lowerBound(Table& table, const std::string& key) {
    // The comparison must stay the byte order of std::string, because the insert positions come
    // from this search too; another order here or an unsorted insert would make later lookups miss
    // rows.
    return std::lower_bound(table.begin(), table.end(), key,
                            [](const auto& row, const std::string& k) { return row.first < k; });
}

// The row named key, or the table's end.
template <typename Table>
auto findRow(Table& table, const std::string& key) {
    auto it = lowerBound(table, key);
    // The end test has to come first: a key greater than every stored name, or an empty table,
    // yields end(), which must not be dereferenced.
    return (it != table.end() && it->first == key) ? it : table.end();
}

}  // namespace

android::sp<VexBuiltInFilterCatalog> VexBuiltInFilterCatalog::create(BuiltInFitlerType flavour) {
    return android::sp<VexBuiltInFilterCatalog>(new VexBuiltInFilterCatalogImpl(flavour));
}

// Flavours 0 to 2 fill only mNames and flavour 3 fills only mLutNames, so the lookup on the other
// table finds no row. The virtual lookup reached through addBuiltInFilter runs this class's own
// version during construction.
VexBuiltInFilterCatalogImpl::VexBuiltInFilterCatalogImpl(int flavour) : mFlavour(flavour) {
    switch (flavour) {
        case BUILT_IN_FILTER_VEXLO:
            initialize_vexlo();
            break;
        case BUILT_IN_FILTER_VEXLO_THUMBNAIL:
            initialize_vexlo_thumbnail();
            break;
        case BUILT_IN_FILTER_3RDPARTY:
            initialize_3rdparty();
            break;
        case BUILT_IN_FILTER_LUT_PRELOAD:
            initialize_lut_preload();
            break;
        default:
            break;
    }
    initializeLibraryMaps();
}

void VexBuiltInFilterCatalogImpl::initialize_vexlo() {
    for (const NameRow& row : kBuiltInEffects) addBuiltInFilter(qualified(',', row.file).c_str(), row.id);
}

void VexBuiltInFilterCatalogImpl::initialize_vexlo_thumbnail() {
    for (const NameRow& row : kBuiltInEffects) addBuiltInFilter(qualified('.', row.file).c_str(), row.id);
}

void VexBuiltInFilterCatalogImpl::initialize_3rdparty() {
    for (const NameRow& row : kPreinstalledLibraries) addBuiltInFilter(qualified('.', row.file).c_str(), row.id);
}

void VexBuiltInFilterCatalogImpl::initialize_lut_preload() {
    // The ending becomes part of the key, so callers must pass the name with ".vfl"; without it
    // the lookup returns -1.
    for (const NameRow& row : kPreloadedTables) addBuiltInLUTFilter(qualified('.', row.file, ".vfl").c_str(), row.id);
}

void VexBuiltInFilterCatalogImpl::initializeLibraryMaps() {
    mLibraryRemap.max_load_factor(1.0f);
    mTexturePackages.max_load_factor(1.0f);
    for (const RemapRow& row : kLibraryRemap) mLibraryRemap.emplace(qualified('.', row.library), row.installedFile);
    for (const char* library : kLibrariesWithTexturePackage) {
        mTexturePackages.emplace(qualified('.', library), kThirdPartyTexturePackage);
    }
}

bool VexBuiltInFilterCatalogImpl::addBuiltInFilter(const char* name, int id) {
    if (name == nullptr || getBuiltInFilterId(name) != kNoRow) return false;
    const std::string key(name);
    // The duplicate check above guarantees that no equal name exists, so inserting at the lower
    // bound keeps the table sorted and unique.
    mNames.insert(lowerBound(mNames, key), {key, id});
    return true;
}

bool VexBuiltInFilterCatalogImpl::addBuiltInLUTFilter(const char* name, int id) {
    if (name == nullptr) return false;
    const std::string key(name);
    auto it = lowerBound(mLutNames, key);
    if (it != mLutNames.end() && it->first == key) {
        // Overwriting the id in place leaves the name, and with it the sort order, unchanged.
        it->second = id;
    } else {
        mLutNames.insert(it, {key, id});
    }
    return true;
}

int VexBuiltInFilterCatalogImpl::getBuiltInFilterId(const char* name) {
    // The null test must precede findRow, whose std::string parameter cannot be built from a null
    // pointer.
    if (name == nullptr) return kNoRow;
    auto it = findRow(mNames, name);
    return it == mNames.end() ? kNoRow : it->second;
}

int VexBuiltInFilterCatalogImpl::getBuiltInLUTFilterId(const char* name) {
    ALOGD("VexBuiltInFilterCatalog::%s, PkgAndFileName >> %s", "getBuiltInLUTFilterId", name ? name : "(null)");
    if (name == nullptr) return kNoEffectId;
    std::string key(name);
    const size_t comma = key.find(',');
    // Only the first comma changes: "a,b,c" is searched as "a.b,c". A name already written with
    // '.' is searched as it is, so both forms of a table name reach the same row.
    if (comma != std::string::npos) key[comma] = '.';
    auto it = findRow(mLutNames, key);
    return it == mLutNames.end() ? kNoRow : it->second;
}

bool VexBuiltInFilterCatalogImpl::remapping_3rdparty(char** path, const char* name) {
    if (path == nullptr) return false;
    *path = nullptr;
    if (name == nullptr) return false;
    auto it = mLibraryRemap.find(name);
    const bool remapped = it != mLibraryRemap.end();
    char* built = nullptr;
    // An unmapped "libfoo.so" gives "/system/lib/libfoo.so" and false. False is also returned when
    // the allocation fails, but then *path stays null, so callers tell the two apart by the path
    // and not by the result.
    if (asprintf(&built, "%s%s", kSystemLibraryFolder, remapped ? it->second.c_str() : name) < 0) return false;
    *path = built;
    return remapped;
}

bool VexBuiltInFilterCatalogImpl::getTexPkgName(char** package, const char* name) {
    // A null argument is turned into end() before find can build a string from it, so it takes the
    // same exit as an unknown name.
    auto it = (package != nullptr && name != nullptr) ? mTexturePackages.find(name) : mTexturePackages.end();
    if (it == mTexturePackages.end()) {
        ALOGD("VexBuiltInFilterCatalog::getTexPkgName is nullptr");
        return false;
    }
    char* copy = strdup(it->second.c_str());
    // *package is assigned only after the copy has succeeded, so every false return leaves the
    // caller's pointer as it was.
    if (copy == nullptr) return false;
    *package = copy;
    ALOGD("VexBuiltInFilterCatalog::getTexPkgName >> %s", copy);
    return true;
}
