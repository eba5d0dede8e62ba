// A downloaded library runs only when the file is the one whose digest the installer recorded; nothing of
// a tampered, unrecorded or misplaced library runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ExternalTestSupport.h"
#include "filter/external/ExternalFilterLibrary.h"
#include "test_plugin_probe.h"

namespace {

using externaltest::DeviceRoot;
using externaltest::kDownloadedFile;

std::string downloadedPath(const std::string& file) {
    return std::string(ExternalFilterLibrary::kDownloadedLibDir) + file;
}

TEST(downloaded_library, a_recorded_library_opens_creates_and_is_destroyed_once) {
    DeviceRoot root("verified");
    root.installDownloaded(VEX_TEST_PLUGIN_FULL, kDownloadedFile);
    {
        ExternalFilterLibrary library;
        ASSERT_EQ(ExternalFilterLibrary::kOpened, library.open(downloadedPath(kDownloadedFile).c_str()))
            << library.error();
        EXPECT_EQ(1, vex_test_plugin_probe()->loaded);
        ASSERT_EQ(ExternalFilterLibrary::kOpened, library.create());
        ASSERT_NE(nullptr, library.wrapper());
        EXPECT_STREQ("test filter", library.name());
        EXPECT_EQ(VEXLO_FILTER_CAPABILITY_GL, library.capabilities());
        EXPECT_TRUE(library.hasDestroy());
    }
    EXPECT_EQ(1, vex_test_plugin_probe()->created);
    EXPECT_EQ(1, vex_test_plugin_probe()->destroyed);
}

TEST(downloaded_library, tampered_unrecorded_or_misnamed_libraries_never_run) {
    DeviceRoot root("tampered");
    // Recorded, then one byte changed after the record was written.
    root.installDownloaded(VEX_TEST_PLUGIN_FULL, "wavepack.libtampered.so");
    const std::string tampered = root.path(downloadedPath("wavepack.libtampered.so"));
    std::vector<char> bytes = externaltest::readFile(tampered);
    ASSERT_GT(bytes.size(), 4096u);
    bytes[bytes.size() / 2] ^= 0x40;
    externaltest::writeFile(tampered, bytes);
    // Never recorded.
    root.installDownloaded(VEX_TEST_PLUGIN_FULL, "wavepack.libunrecorded.so", false);
    // A record that is no digest.
    root.installDownloaded(VEX_TEST_PLUGIN_FULL, "wavepack.libbadrecord.so", false);
    externaltest::writeFile(root.path(ExternalFilterLibrary::digestRecordPath("wavepack.libbadrecord.so")),
                            std::vector<char>(64, 'z'));
    // A record of another library's digest.
    root.installDownloaded(VEX_TEST_PLUGIN_NOGL, "wavepack.libother.so");
    root.installDownloaded(VEX_TEST_PLUGIN_FULL, "wavepack.libswapped.so", false);
    externaltest::writeFile(
        root.path(ExternalFilterLibrary::digestRecordPath("wavepack.libswapped.so")),
        externaltest::readFile(root.path(ExternalFilterLibrary::digestRecordPath("wavepack.libother.so"))));

    const char* const refused[] = {"wavepack.libtampered.so",
                                   "wavepack.libunrecorded.so",
                                   "wavepack.libbadrecord.so",
                                   "wavepack.libswapped.so",
                                   "../DownFilters/Lib/wavepack.libtampered.so",
                                   ""};
    for (const char* file : refused) {
        ExternalFilterLibrary library;
        EXPECT_EQ(ExternalFilterLibrary::kNotVerified, library.open(downloadedPath(file).c_str())) << file;
        EXPECT_FALSE(library.isOpen());
        EXPECT_NE("", library.error());
    }
    EXPECT_EQ(0, vex_test_plugin_probe()->loaded) << "no code of a refused library ran";

    // The same refusals through the filter factory give the plain camera.
    VexFilter* filter = VexFilter::create(2000, const_cast<char*>("wavepack,libtampered.so"));
    ASSERT_NE(nullptr, filter);
    EXPECT_EQ(400, filter->getFilterType());
    delete filter;
    EXPECT_EQ(0, vex_test_plugin_probe()->loaded);
}

TEST(downloaded_library, copies_open_side_by_side_and_a_missing_file_or_create_is_reported) {
    DeviceRoot root("side_by_side");
    root.installDownloaded(VEX_TEST_PLUGIN_FULL, "wavepack.liba.so");
    root.installDownloaded(VEX_TEST_PLUGIN_FULL, "wavepack.libb.so");
    root.installDownloaded(VEX_TEST_PLUGIN_NOCREATE, "wavepack.libnocreate.so");
    {
        ExternalFilterLibrary a;
        ExternalFilterLibrary b;
        ASSERT_EQ(ExternalFilterLibrary::kOpened, a.open(downloadedPath("wavepack.liba.so").c_str())) << a.error();
        ASSERT_EQ(ExternalFilterLibrary::kOpened, b.open(downloadedPath("wavepack.libb.so").c_str())) << b.error();
        ASSERT_EQ(ExternalFilterLibrary::kOpened, a.create());
        ASSERT_EQ(ExternalFilterLibrary::kOpened, b.create());
        EXPECT_NE(a.wrapper(), b.wrapper());
        EXPECT_EQ(2, vex_test_plugin_probe()->created);
        // Closed and opened again: a fresh copy, never an earlier one under a reused name.
        a.close();
        ASSERT_EQ(ExternalFilterLibrary::kOpened, a.open(downloadedPath("wavepack.liba.so").c_str()));
        ASSERT_EQ(ExternalFilterLibrary::kOpened, a.create());
        EXPECT_EQ(3, vex_test_plugin_probe()->created);

        ExternalFilterLibrary noCreate;
        ASSERT_EQ(ExternalFilterLibrary::kOpened, noCreate.open(downloadedPath("wavepack.libnocreate.so").c_str()));
        EXPECT_EQ(ExternalFilterLibrary::kNoCreate, noCreate.create());
        EXPECT_EQ(nullptr, noCreate.wrapper());

        ExternalFilterLibrary missing;
        EXPECT_EQ(ExternalFilterLibrary::kNotVerified, missing.open(downloadedPath("wavepack.libnone.so").c_str()));
        EXPECT_EQ(ExternalFilterLibrary::kNotOpened, missing.open(nullptr));
        EXPECT_EQ(ExternalFilterLibrary::kNotOpened, missing.open("/system/lib/libnone.so"));
        EXPECT_EQ(ExternalFilterLibrary::kNotOpened,
                  missing.open("/system/lib/../../data/DownFilters/Lib/wavepack.liba.so"));
        EXPECT_EQ(ExternalFilterLibrary::kNotOpened, missing.create());
    }
    EXPECT_EQ(3, vex_test_plugin_probe()->destroyed);
}

TEST(downloaded_library, a_record_without_destroy_keeps_its_library) {
    DeviceRoot root("no_destroy");
    root.installDownloaded(VEX_TEST_PLUGIN_NODESTROY, kDownloadedFile);
    ExternalFilterWrapper* wrapper = nullptr;
    {
        ExternalFilterLibrary library;
        ASSERT_EQ(ExternalFilterLibrary::kOpened, library.open(downloadedPath(kDownloadedFile).c_str()));
        ASSERT_EQ(ExternalFilterLibrary::kOpened, library.create());
        EXPECT_FALSE(library.hasDestroy());
        wrapper = library.wrapper();
    }
    // The record could not be freed, so its code is still mapped and callable.
    ASSERT_NE(nullptr, wrapper);
    EXPECT_STREQ("test filter", wrapper->getName(wrapper));
    EXPECT_EQ(0, vex_test_plugin_probe()->destroyed);
    std::free(wrapper);  // the test library allocates its record with calloc; nobody else can free it
}

}  // namespace
