// Where the external filter looks for its library and its textures, by the effect name.
#include <gtest/gtest.h>

#include <string>

#include "filter/external/VexFilterExternal.h"

namespace {

// One effect name with the paths it must resolve to. The library path also decides whether the
// test tries to open the filter.
struct PathCase {
    const char* name;
    std::string library;  // "" = nothing can be opened
    std::string textures;
    std::string texturePackage;
};

const std::string kSystemLib = "/system/lib/";
const std::string kPreloadTex = "/system/cameradata/preloadfilters/Tex/";
const std::string kProvider = "com.vexlo.android.provider.filterprovider";

TEST(library_paths, names_resolve_to_preinstalled_or_downloaded_libraries) {
    // In general the comma turns into a dot: "wavepack,libwave.so" becomes wavepack.libwave.so,
    // and a third part is dropped. Under the provider's name, libmemory.so and libmaple.so have
    // file names of their own instead, while librose.so follows the general rule.
    const PathCase cases[] = {
        {"com.vexlo.android.provider.filterprovider,libmemory.so", kSystemLib + "libmemory.filter.pinguo.so",
         kPreloadTex, ""},
        {"com.vexlo.android.provider.filterprovider,libmaple.so", kSystemLib + "libmaple.filter.thundersoft.so",
         kPreloadTex, "com.thundersoft.ucamera.filter"},
        {"com.vexlo.android.provider.filterprovider,librose.so", kSystemLib + kProvider + ".librose.so", kPreloadTex,
         ""},
        {"com.vexlo.android.provider.filterprovider,libnoeffect.so", "", "", ""},
        {"wavepack,libwave.so", "/data/DownFilters/Lib/wavepack.libwave.so", "/data/DownFilters/Tex/", ""},
        {"wavepack,libwave.so,extra", "/data/DownFilters/Lib/wavepack.libwave.so", "/data/DownFilters/Tex/", ""},
        // No file part, or a file that would lie outside the folder: nothing to open.
        {"wavepack", "", "", ""},
        {"wavepack,", "", "", ""},
        {",libwave.so", "", "", ""},
        {"wavepack,../../../system/bin/x.so", "", "", ""},
        {"wavepack,sub/x.so", "", "", ""},
        {"..,libwave.so/..", "", "", ""},
    };
    for (const PathCase& c : cases) {
        VexFilterExternal filter(c.name);
        EXPECT_EQ(c.library, filter.libraryPath()) << c.name;
        EXPECT_EQ(c.textures, filter.textureDirectory()) << c.name;
        EXPECT_EQ(c.texturePackage, filter.texturePackage()) << c.name;
        // The name comes back whole, including parts that took no share in the path.
        EXPECT_STREQ(c.name, filter.getPkgAndFileName());
        EXPECT_EQ(2000, filter.getFilterType());
        // Opening is tried only where there is no path; for the other rows the result would depend
        // on the files of the machine.
        if (c.library.empty()) {
            EXPECT_FALSE(filter.openExternalFilterLib()) << c.name;
        }
    }
    // A null name must be kept as null and not be read as text.
    VexFilterExternal unnamed(nullptr);
    EXPECT_EQ(nullptr, unnamed.getPkgAndFileName());
    EXPECT_FALSE(unnamed.openExternalFilterLib());
}

TEST(library_paths, a_filter_without_library_answers_its_options_and_draws_nothing) {
    // The name is well formed and gives a path, so it is the opening that fails here, not the
    // parsing.
    VexFilterExternal filter("wavepack,libmissing.so");
    EXPECT_FALSE(filter.openExternalFilterLib());
    EXPECT_EQ(1, filter.setOption("amount", 5));
    EXPECT_EQ(1, filter.setOption("amount", "5"));
    // The f suffix makes this a float argument. Integers and text are answered with 1, floats with
    // 0, even when no library is there to take them.
    EXPECT_EQ(0, filter.setOption("amount", 0.5f));
}

}  // namespace
