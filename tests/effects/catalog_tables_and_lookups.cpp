// The built-in filter catalogue: the rows of each flavour, the look-up-table names, the library remap and
// texture-package maps (filled in every flavour), null names, and the first-row / last-row rules.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "filter/catalog/VexBuiltInFilterCatalog.h"
#include "filter/catalog/VexBuiltInFilterCatalogImpl.h"

namespace {

using Catalog = VexBuiltInFilterCatalog;

const std::string kProvider = "com.vexlo.android.provider.filterprovider";

struct Row {
    const char* file;
    int id;
};

const Row kEffectRows[] = {
    {"libnoeffect.so", 400}, {"libfilm.so", 501},        {"libdeep.so", 502},      {"libcalm.so", 503},
    {"libretro.so", 504},    {"libpastel.so", 505},      {"libgrayscale.so", 506}, {"libevergreen.so", 507},
    {"libdawn.so", 508},     {"libsmartfilter.so", 509}, {"libclassic.so", 510},   {"libforest.so", 511},
    {"libcreamy.so", 512},   {"libcozy.so", 513},        {"libbreeze.so", 514},    {"libblossom.so", 515},
    {"libsunshine.so", 516}, {"libautumn.so", 517},
};

const Row kLibraryRows[] = {
    {"libriddle.so", 1},    {"libdelicious.so", 2},     {"libgold.so", 3},     {"libsweet.so", 4},
    {"libnostalgia.so", 5}, {"librose.so", 6},          {"libmonogram.so", 7}, {"libeveryday.so", 8},
    {"libsunrise.so", 9},   {"libcookiencream.so", 10}, {"libmemory.so", 11},  {"libmaple.so", 12},
};

const Row kTableRows[] = {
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

std::string comma(const char* file) {
    return kProvider + "," + file;
}
std::string dot(const char* file) {
    return kProvider + "." + file;
}

TEST(FilterCatalog, EffectNamesUseACommaInFlavourZeroAndADotInFlavourOne) {
    android::sp<Catalog> live = Catalog::create(Catalog::BUILT_IN_FILTER_VEXLO);
    android::sp<Catalog> thumbnails = Catalog::create(Catalog::BUILT_IN_FILTER_VEXLO_THUMBNAIL);
    for (const Row& row : kEffectRows) {
        EXPECT_EQ(row.id, live->getBuiltInFilterId(comma(row.file).c_str())) << row.file;
        EXPECT_EQ(-1, live->getBuiltInFilterId(dot(row.file).c_str())) << row.file;
        EXPECT_EQ(row.id, thumbnails->getBuiltInFilterId(dot(row.file).c_str())) << row.file;
        EXPECT_EQ(-1, thumbnails->getBuiltInFilterId(comma(row.file).c_str())) << row.file;
    }
}

TEST(FilterCatalog, EachFlavourHoldsOnlyItsOwnRows) {
    android::sp<Catalog> live = Catalog::create(Catalog::BUILT_IN_FILTER_VEXLO);
    android::sp<Catalog> libraries = Catalog::create(Catalog::BUILT_IN_FILTER_3RDPARTY);
    android::sp<Catalog> tables = Catalog::create(Catalog::BUILT_IN_FILTER_LUT_PRELOAD);
    for (const Row& row : kLibraryRows) {
        EXPECT_EQ(row.id, libraries->getBuiltInFilterId(dot(row.file).c_str())) << row.file;
        EXPECT_EQ(-1, live->getBuiltInFilterId(dot(row.file).c_str())) << row.file;
        EXPECT_EQ(-1, libraries->getBuiltInFilterId(comma(row.file).c_str())) << row.file;
    }
    for (const Row& row : kEffectRows) EXPECT_EQ(-1, libraries->getBuiltInFilterId(dot(row.file).c_str()));
    for (const Row& row : kTableRows) {
        const std::string file = std::string(row.file) + ".vfl";
        EXPECT_EQ(row.id, tables->getBuiltInLUTFilterId(dot(file.c_str()).c_str())) << file;
        EXPECT_EQ(row.id, tables->getBuiltInLUTFilterId(comma(file.c_str()).c_str())) << file;
        EXPECT_EQ(-1, tables->getBuiltInFilterId(dot(file.c_str()).c_str())) << "tables are not effect rows";
        EXPECT_EQ(-1, live->getBuiltInLUTFilterId(dot(file.c_str()).c_str())) << file;
    }
}

TEST(FilterCatalog, NamesCompareExactly) {
    android::sp<Catalog> live = Catalog::create(Catalog::BUILT_IN_FILTER_VEXLO);
    const char* misses[] = {"",
                            "libfilm.so",
                            "com.vexlo.android.provider.filterprovider,LIBFILM.so",
                            "com.vexlo.android.provider.filterprovider,libfilm.so ",
                            "com.vexlo.android.provider.filterprovider,libfilm",
                            "Com.vexlo.android.provider.filterprovider,libfilm.so"};
    for (const char* name : misses) EXPECT_EQ(-1, live->getBuiltInFilterId(name)) << '"' << name << '"';
    EXPECT_EQ(-1, live->getBuiltInFilterId(nullptr));
}

TEST(FilterCatalog, LookUpTableNamesHaveOnlyTheirFirstCommaReplaced) {
    vexhost::LogCapture log;
    android::sp<Catalog> tables = Catalog::create(Catalog::BUILT_IN_FILTER_LUT_PRELOAD);
    const std::string classic = comma("classic.vfl");
    EXPECT_EQ(607, tables->getBuiltInLUTFilterId(classic.c_str()));
    EXPECT_TRUE(log.contains("VexBuiltInFilterCatalog::getBuiltInLUTFilterId, PkgAndFileName >> " + classic));
    EXPECT_EQ(400, tables->getBuiltInLUTFilterId(nullptr));
    EXPECT_EQ(-1, tables->getBuiltInLUTFilterId(comma("classic,vfl").c_str())) << "the second comma stays";
    EXPECT_EQ(-1, tables->getBuiltInLUTFilterId(dot("nothere.vfl").c_str()));

    VexBuiltInFilterCatalogImpl built(99);
    EXPECT_TRUE(built.addBuiltInLUTFilter("a.b,c", 5));
    EXPECT_EQ(5, built.getBuiltInLUTFilterId("a,b,c"));
    EXPECT_EQ(-1, built.getBuiltInLUTFilterId("a,b.c"));
}

TEST(FilterCatalog, FirstEffectRowOfANameWinsLastTableRowWins) {
    VexBuiltInFilterCatalogImpl built(99);
    EXPECT_TRUE(built.addBuiltInFilter("b", 2));
    EXPECT_TRUE(built.addBuiltInFilter("a", 1));
    EXPECT_TRUE(built.addBuiltInFilter("c", 3));
    EXPECT_FALSE(built.addBuiltInFilter("b", 20));
    EXPECT_FALSE(built.addBuiltInFilter(nullptr, 4));
    EXPECT_EQ(1, built.getBuiltInFilterId("a"));
    EXPECT_EQ(2, built.getBuiltInFilterId("b"));
    EXPECT_EQ(3, built.getBuiltInFilterId("c"));

    EXPECT_TRUE(built.addBuiltInLUTFilter("t", 7));
    EXPECT_TRUE(built.addBuiltInLUTFilter("t", 8));
    EXPECT_EQ(8, built.getBuiltInLUTFilterId("t"));
    EXPECT_EQ(-1, built.getBuiltInFilterId("t")) << "the two tables are apart";
}

// The library maps are the same in every flavour, also in one outside 0 to 3, which has no rows.
TEST(FilterCatalog, LibraryRemapAndTexturePackagesInEveryFlavour) {
    struct Remap {
        const char* library;
        const char* installed;
    };
    const Remap remaps[] = {
        {"libcookiencream.so", "libcookiencream.filter.candycamera.so"},
        {"libeveryday.so", "libeveryday.filter.candycamera.so"},
        {"libriddle.so", "libriddle.filter.linecorp.so"},
        {"libmemory.so", "libmemory.filter.pinguo.so"},
        {"libmaple.so", "libmaple.filter.thundersoft.so"},
        {"libnostalgia.so", "libnostalgia.filter.thundersoft.so"},
    };
    for (int flavour : {0, 1, 2, 3, 7}) {
        SCOPED_TRACE(flavour);
        android::sp<Catalog> catalog = Catalog::create(static_cast<Catalog::BuiltInFitlerType>(flavour));
        for (const Remap& r : remaps) {
            char* path = nullptr;
            EXPECT_TRUE(catalog->remapping_3rdparty(&path, dot(r.library).c_str())) << r.library;
            ASSERT_NE(nullptr, path);
            EXPECT_EQ(std::string("/system/lib/") + r.installed, path);
            free(path);
        }
        for (const char* other : {"librose.so", "libgold.so"}) {
            char* path = nullptr;
            EXPECT_FALSE(catalog->remapping_3rdparty(&path, dot(other).c_str()));
            ASSERT_NE(nullptr, path);
            EXPECT_EQ("/system/lib/" + dot(other), path) << "the whole name given";
            free(path);
        }
        char* path = nullptr;
        EXPECT_FALSE(catalog->remapping_3rdparty(&path, comma("libmemory.so").c_str())) << "keys use the dot";
        free(path);

        vexhost::LogCapture log;
        for (const char* library : {"libmaple.so", "libnostalgia.so"}) {
            char* package = nullptr;
            EXPECT_TRUE(catalog->getTexPkgName(&package, dot(library).c_str())) << library;
            ASSERT_NE(nullptr, package);
            EXPECT_STREQ("com.thundersoft.ucamera.filter", package);
            free(package);
        }
        EXPECT_TRUE(log.contains("VexBuiltInFilterCatalog::getTexPkgName >> com.thundersoft.ucamera.filter"));
        char* untouched = const_cast<char*>("untouched");
        EXPECT_FALSE(catalog->getTexPkgName(&untouched, dot("libmemory.so").c_str()));
        EXPECT_STREQ("untouched", untouched);
        EXPECT_TRUE(log.contains("VexBuiltInFilterCatalog::getTexPkgName is nullptr"));
    }
}

// Null names and out-pointers are refused without touching memory.
TEST(FilterCatalog, NullArgumentsAreRefused) {
    android::sp<Catalog> catalog = Catalog::create(Catalog::BUILT_IN_FILTER_3RDPARTY);
    char* path = const_cast<char*>("stale");
    EXPECT_FALSE(catalog->remapping_3rdparty(&path, nullptr));
    EXPECT_EQ(nullptr, path) << "no stale pointer for the caller to free";
    EXPECT_FALSE(catalog->remapping_3rdparty(nullptr, dot("libmemory.so").c_str()));
    char* package = const_cast<char*>("untouched");
    EXPECT_FALSE(catalog->getTexPkgName(&package, nullptr));
    EXPECT_STREQ("untouched", package);
    EXPECT_FALSE(catalog->getTexPkgName(nullptr, dot("libmaple.so").c_str()));
}

}  // namespace
