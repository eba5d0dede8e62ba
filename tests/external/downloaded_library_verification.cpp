// A downloaded library runs only when the file is the one whose digest the installer recorded; nothing of
// a tampered, unrecorded or misplaced library runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ExternalTestSupport.h"
#include "filter/external/ExternalFilterLibrary.h"
#include "test_plugin_probe.h"

namespace {

using externaltest::DeviceRoot;
using externaltest::kDownloadedFile;

// Joins folder and file as they stand, with no separator and no check, so a file holding "../"
// reaches open() unaltered; the refusal test below depends on that.
std::string downloadedPath(const std::string& file) {
    return std::string(ExternalFilterLibrary::kDownloadedLibDir) + file;
}

TEST(downloaded_library, a_recorded_library_opens_creates_and_is_destroyed_once) {
    DeviceRoot root("verified");
    root.installDownloaded(VEX_TEST_PLUGIN_FULL, kDownloadedFile);
    {
        // The inner scope ends the library's life before the probe is read again: its destructor
        // runs at the closing brace.
        ExternalFilterLibrary library;
        ASSERT_EQ(ExternalFilterLibrary::kOpened, library.open(downloadedPath(kDownloadedFile).c_str()))
            << library.error();
        // The plugin counts this in a constructor function that the loader runs, so it is already
        // 1 after open() and before create(). That makes it the counter to watch for code run by
        // merely loading a file.
        EXPECT_EQ(1, vex_test_plugin_probe()->loaded);
        ASSERT_EQ(ExternalFilterLibrary::kOpened, library.create());
        ASSERT_NE(nullptr, library.wrapper());
        EXPECT_STREQ("test filter", library.name());
        EXPECT_EQ(VEXLO_FILTER_CAPABILITY_GL, library.capabilities());
        EXPECT_TRUE(library.hasDestroy());
    }
    // The probe is a library of its own that the plugin links to, so its counters can still be
    // read once the plugin is gone. They are compared as absolute numbers, which holds only if
    // they start at zero in each test.
    EXPECT_EQ(1, vex_test_plugin_probe()->created);
    EXPECT_EQ(1, vex_test_plugin_probe()->destroyed);
}

TEST(downloaded_library, tampered_unrecorded_or_misnamed_libraries_never_run) {
    DeviceRoot root("tampered");
    // Recorded, then one byte changed after the record was written.
    root.installDownloaded(VEX_TEST_PLUGIN_FULL, "wavepack.libtampered.so");
    // root.path() gives the place where the test can write the file; open() is given the device
    // path without it.
    const std::string tampered = root.path(downloadedPath("wavepack.libtampered.so"));
    std::vector<char> bytes = externaltest::readFile(tampered);
    // Guards the index below: with an empty file, size() / 2 would be 0 and the access out of
    // bounds.
    ASSERT_GT(bytes.size(), 4096u);
    // Exclusive-or with a non-zero mask changes the byte whatever it held, where a fixed value
    // could equal the old one. The size stays the same, so only the contents differ from what was
    // recorded.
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
    // The two names need different builds. Were both made from the same one, the digest copied
    // below would fit libswapped as well and there would be nothing to refuse.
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
        // A new object for each name, so that the state and the error text cannot be left over
        // from the name before.
        ExternalFilterLibrary library;
        EXPECT_EQ(ExternalFilterLibrary::kNotVerified, library.open(downloadedPath(file).c_str())) << file;
        EXPECT_FALSE(library.isOpen());
        EXPECT_NE("", library.error());
    }
    // The counter adds up over the whole loop, so one check after it covers each refused name.
    EXPECT_EQ(0, vex_test_plugin_probe()->loaded) << "no code of a refused library ran";

    // The same refusals through the filter factory give the plain camera.
    ASSERT_NO_FATAL_FAILURE(externaltest::expectPlainCamera("wavepack,libtampered.so"));
    // The factory takes the name with a comma, which becomes the dot in wavepack.libtampered.so,
    // so this was the file changed above, reached by the other route.
    EXPECT_EQ(0, vex_test_plugin_probe()->loaded);
}

TEST(downloaded_library, copies_open_side_by_side_and_a_missing_file_or_create_is_reported) {
    DeviceRoot root("side_by_side");
    // Both names hold the same build, so the two libraries differ in file name only; that is the
    // case where one load could be mistaken for the other.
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
        // Each create() allocates a record and both are alive here, so equal addresses would mean
        // that one record is shared.
        EXPECT_NE(a.wrapper(), b.wrapper());
        // Both copies report to the one probe, so its counters are sums over the copies.
        EXPECT_EQ(2, vex_test_plugin_probe()->created);
        // Closed and opened again: a fresh copy, never an earlier one under a reused name.
        a.close();
        ASSERT_EQ(ExternalFilterLibrary::kOpened, a.open(downloadedPath("wavepack.liba.so").c_str()));
        ASSERT_EQ(ExternalFilterLibrary::kOpened, a.create());
        EXPECT_EQ(3, vex_test_plugin_probe()->created);

        ExternalFilterLibrary noCreate;
        // A library without "Create" still opens; the lack shows only when create() is called,
        // with a result of its own.
        ASSERT_EQ(ExternalFilterLibrary::kOpened, noCreate.open(downloadedPath("wavepack.libnocreate.so").c_str()));
        EXPECT_EQ(ExternalFilterLibrary::kNoCreate, noCreate.create());
        EXPECT_EQ(nullptr, noCreate.wrapper());

        ExternalFilterLibrary missing;
        // Inside the download folder an absent file counts as not verified; the null and
        // /system/lib paths that follow give kNotOpened instead.
        EXPECT_EQ(ExternalFilterLibrary::kNotVerified, missing.open(downloadedPath("wavepack.libnone.so").c_str()));
        EXPECT_EQ(ExternalFilterLibrary::kNotOpened, missing.open(nullptr));
        EXPECT_EQ(ExternalFilterLibrary::kNotOpened, missing.open("/system/lib/libnone.so"));
        // The path begins with /system/lib/ but climbs out of it: the two ".." lead to the root
        // and on to /data/DownFilters/Lib/wavepack.liba.so, a file that exists and is recorded. It
        // must be refused all the same.
        EXPECT_EQ(ExternalFilterLibrary::kNotOpened,
                  missing.open("/system/lib/../../data/DownFilters/Lib/wavepack.liba.so"));
        // With nothing open, create() says so rather than reporting a missing maker.
        EXPECT_EQ(ExternalFilterLibrary::kNotOpened, missing.create());
    }
    // Three records were made and three destroyed: the first of a in close(), the second of a and
    // the one of b at the end of the scope. noCreate and missing never had one.
    EXPECT_EQ(3, vex_test_plugin_probe()->destroyed);
}

TEST(downloaded_library, a_record_without_destroy_keeps_its_library) {
    DeviceRoot root("no_destroy");
    root.installDownloaded(VEX_TEST_PLUGIN_NODESTROY, kDownloadedFile);
    // Declared outside the scope so that the record can be used after its library object is gone.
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
    // Both the function and the text it returns lie inside the library, so this call would fault
    // if the library had been unmapped.
    EXPECT_STREQ("test filter", wrapper->getName(wrapper));
    EXPECT_EQ(0, vex_test_plugin_probe()->destroyed);
    std::free(wrapper);  // the test library allocates its record with calloc; nobody else can free it
}

/// Open descriptors of the process, and its mappings of memory files of filter libraries.
struct Resources {
    int descriptors = 0;
    int mappings = 0;
    bool operator==(const Resources& o) const { return descriptors == o.descriptors && mappings == o.mappings; }
};

Resources resources() {
    Resources r;
    // The open directory is itself a descriptor and is listed too. It adds the same one to each
    // call, so comparing two results stays exact.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++r.descriptors;
    }
    std::ifstream maps("/proc/self/maps");
    // Each line is one mapped range, and a loaded library usually has several, so the count is of
    // ranges, not of libraries. Only a comparison of two counts is meaningful.
    for (std::string line; std::getline(maps, line);) {
        if (line.find("vexlo-filter-library") != std::string::npos) ++r.mappings;
    }
    return r;
}

TEST(downloaded_library, a_library_without_destroy_costs_one_mapping_however_often_it_is_opened) {
    DeviceRoot root("no_destroy_again");
    root.installDownloaded(VEX_TEST_PLUGIN_NODESTROY, kDownloadedFile);
    root.installDownloaded(VEX_TEST_PLUGIN_FULL, "wavepack.libfull.so");
    std::vector<ExternalFilterWrapper*> records;  // nobody but the test can free them
    // A failed ASSERT leaves only this lambda, not the test; the counts at the end then show the
    // missing round.
    const auto cycle = [&](const std::string& file) {
        ExternalFilterLibrary library;
        ASSERT_EQ(ExternalFilterLibrary::kOpened, library.open(downloadedPath(file).c_str())) << library.error();
        ASSERT_EQ(ExternalFilterLibrary::kOpened, library.create());
        ASSERT_NE(nullptr, library.wrapper());
        // The pointer is saved before the library object is destroyed. It stays usable only
        // because a library without Destroy is kept mapped.
        if (!library.hasDestroy()) records.push_back(library.wrapper());
    };
    // One round of each library comes before the measurement, so that the mapping that is kept for
    // good is already part of the baseline.
    cycle(kDownloadedFile);
    cycle("wavepack.libfull.so");
    const Resources settled = resources();
    EXPECT_GE(settled.mappings, 1);
    for (int i = 0; i < 10; ++i) {
        cycle(kDownloadedFile);
        cycle("wavepack.libfull.so");
    }
    EXPECT_TRUE(resources() == settled) << "descriptors " << settled.descriptors << " -> " << resources().descriptors
                                        << ", mappings " << settled.mappings << " -> " << resources().mappings;
    // Each open still made a record of its own, and the kept library still answers.
    EXPECT_EQ(22, vex_test_plugin_probe()->created);
    // One round before the baseline and ten in the loop make 11 for each library: 22 records
    // created, 11 destroyed by the full build and 11 left in records.
    EXPECT_EQ(11, vex_test_plugin_probe()->destroyed);
    ASSERT_EQ(11u, records.size());
    EXPECT_STREQ("test filter", records.back()->getName(records.back()));
    for (ExternalFilterWrapper* record : records) std::free(record);
}

}  // namespace
