// Where the filter looks for its table, and what its "parameter" option changes.
#include <gtest/gtest.h>

#include <string>

#include "filter/lut/lutEffects.h"

namespace {

// Builds lutEffects objects without a manager or any drawing and checks the path derived from the
// name and the values kept from options. Each path case gets a filter of its own, while the option
// cases share one and depend on their order. The paths are only compared as text, so no table file
// has to exist.
constexpr const char* kPreload = "/system/cameradata/preloadfilters/Vfl/";
constexpr const char* kDownload = "/data/DownFilters/";

struct PathCase {
    const char* name;
    std::string expected;  // "" = no file
};

TEST(table_paths, first_comma_becomes_a_dot_and_the_catalogue_picks_the_folder) {
    // Only the first comma is replaced, so "wavepack,mine,two.vfl" keeps its second one. The name
    // ".," turns into ".." by that replacement, so the check for bad names has to hold for the
    // result, not just for the name as given.
    const PathCase cases[] = {
        {"com.vexlo.android.provider.filterprovider,classic.vfl",
         std::string(kPreload) + "com.vexlo.android.provider.filterprovider.classic.vfl"},
        {"com.vexlo.android.provider.filterprovider,lolli.vfl",
         std::string(kPreload) + "com.vexlo.android.provider.filterprovider.lolli.vfl"},
        {"wavepack,mine.vfl", std::string(kDownload) + "wavepack.mine.vfl"},
        {"wavepack,mine,two.vfl", std::string(kDownload) + "wavepack.mine,two.vfl"},
        {"plain.vfl", std::string(kDownload) + "plain.vfl"},
        // Names that would leave the folder, or name none, load nothing.
        {"wavepack,../../system/x.vfl", ""},
        {"../x.vfl", ""},
        {"a/b.vfl", ""},
        {".,", ""},
        {"..", ""},
        {"", ""},
    };
    for (const PathCase& c : cases) {
        lutEffects filter(600, c.name);
        EXPECT_EQ(c.expected, filter.tablePath()) << c.name;
        EXPECT_STREQ(c.name, filter.getPkgAndFileName()) << "the name is kept as given";
        EXPECT_EQ(600, filter.getFilterType());
    }
    // A null name must be accepted by the constructor and, like an empty one, gives no path.
    lutEffects unnamed(600, nullptr);
    EXPECT_EQ("", unnamed.tablePath());
}

TEST(table_options, parameter_sets_strength_and_vignette_without_clamping) {
    struct OptionCase {
        const char* key;
        const char* value;
        // Expected return value: 1 whenever the key is "parameter", even if the value is null or
        // changes nothing, and 0 for other keys.
        int handled;
        float level;
        float vignette;
    };
    // Applied one after the other to one filter: a missing key or -1 keeps the earlier value.
    const OptionCase cases[] = {
        {"parameter", "intensity=50,vignette=10", 1, 0.5f, 1.0f},
        {"parameter", "intensity=250", 1, 2.5f, 1.0f},
        {"parameter", "intensity=-1,vignette=3", 1, 2.5f, 0.3f},
        {"parameter", "vignette=abc", 1, 2.5f, 0.3f},
        {"parameter", "intensity=0", 1, 0.0f, 0.3f},
        {"parameter", nullptr, 1, 0.0f, 0.3f},
        {"strength", "intensity=80", 0, 0.0f, 0.3f},
        {nullptr, "intensity=80", 0, 0.0f, 0.3f},
    };
    lutEffects filter(600, "wavepack,mine.vfl");
    // The starting values, full strength and no vignette, apply until the first option arrives.
    EXPECT_FLOAT_EQ(1.0f, filter.level());
    EXPECT_FLOAT_EQ(0.0f, filter.vignetteAmount());
    for (const OptionCase& c : cases) {
        EXPECT_EQ(c.handled, filter.setOption(c.key, c.value)) << (c.value ? c.value : "null");
        EXPECT_FLOAT_EQ(c.level, filter.level()) << (c.value ? c.value : "null");
        EXPECT_FLOAT_EQ(c.vignette, filter.vignetteAmount()) << (c.value ? c.value : "null");
    }
    EXPECT_EQ(0, filter.setOption("parameter", 5)) << "integer options are not the filter's";
}

}  // namespace
