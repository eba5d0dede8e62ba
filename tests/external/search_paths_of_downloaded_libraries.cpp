// A downloaded library whose digest matches still never runs when its dynamic section would make the
// loader fetch code that nobody recorded: a search path into the download folder (also through $ORIGIN)
// or into a folder others may write, a relative one, or a needed library in the download folder without
// a record of its own. The libraries are built here with the compiler, as a vendor would build them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "ExternalTestSupport.h"
#include "filter/external/ExternalFilterLibrary.h"
#include "test_plugin_probe.h"

namespace {

using externaltest::DeviceRoot;

std::string folderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

/// Builds a filter library whose constructor counts in the probe and whose "Create" gives no record; it
/// finds the probe in the build folder. link: further linker arguments (search paths, needed libraries).
void buildLibrary(const std::string& output, const std::string& link) {
    const std::string source = output + ".c";
    externaltest::writeFile(source, [] {
        const std::string text =
            "#include \"test_plugin_probe.h\"\n"
            "int vex_test_helper(void) __attribute__((weak));\n"
            "__attribute__((constructor)) static void loaded(void) {\n"
            "    vex_test_plugin_probe()->loaded += vex_test_helper ? 1 + vex_test_helper() : 1;\n"
            "}\n"
            "void* Create(void) { vex_test_plugin_probe()->created++; return 0; }\n";
        return std::vector<char>(text.begin(), text.end());
    }());
    const std::string command = std::string(VEX_TEST_CC) + " -shared -fPIC -o '" + output + "' '" + source + "' -I'" +
                                VEX_TEST_PLUGIN_INCLUDE + "' '" + VEX_TEST_PROBE_LIBRARY + "' -Wl,-rpath,'" +
                                folderOf(VEX_TEST_PROBE_LIBRARY) + "' " + link;
    ASSERT_EQ(0, std::system(command.c_str())) << command;
}

/// A helper library without a soname (so that a library linked against it by path needs it by that path).
void buildHelper(const std::string& output) {
    const std::string source = output + ".c";
    const std::string text = "int vex_test_helper(void) { return 10; }\n";
    externaltest::writeFile(source, std::vector<char>(text.begin(), text.end()));
    const std::string command = std::string(VEX_TEST_CC) + " -shared -fPIC -o '" + output + "' '" + source + "'";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
}

std::string downloaded(const std::string& file) {
    return std::string(ExternalFilterLibrary::kDownloadedLibDir) + file;
}

/// Opens the downloaded file and creates its record; the open's result.
int openAndCreate(const std::string& file, std::string* error) {
    ExternalFilterLibrary library;
    const int result = library.open(downloaded(file).c_str());
    *error = library.error();
    if (result == ExternalFilterLibrary::kOpened) library.create();
    return result;
}

}  // namespace

TEST(downloaded_search_paths, libraries_that_would_search_unrecorded_places_never_run) {
    DeviceRoot root("search_paths");
    const std::string build = root.path("/build");
    const std::string open = root.path("/open");          // others may write it
    const std::string shared = root.path("/shared");      // others may write it, sticky, with a missing folder
    const std::string vendor = root.path("/vendor/lib");  // only its owner writes it
    ASSERT_EQ(0, std::system(("mkdir -p '" + build + "' '" + open + "' '" + shared + "' '" + vendor + "'").c_str()));
    ASSERT_EQ(0, chmod(open.c_str(), 0777));
    ASSERT_EQ(0, chmod(shared.c_str(), 01777));
    const std::string downloads = root.path(ExternalFilterLibrary::kDownloadedLibDir);
    const std::string textures = root.path(ExternalFilterLibrary::kDownloadedTexDir);

    struct Row {
        const char* file;
        std::string link;
    };
    const Row refused[] = {
        {"wavepack.librunpath.so", "-Wl,--enable-new-dtags -Wl,-rpath,'" + downloads + "'"},
        {"wavepack.liborigin.so", "-Wl,--enable-new-dtags -Wl,-rpath,'$ORIGIN'"},
        {"wavepack.librpath.so", "-Wl,--disable-new-dtags -Wl,-rpath,'$ORIGIN/../Tex'"},
        {"wavepack.libtextures.so", "-Wl,--enable-new-dtags -Wl,-rpath,'" + textures + "/./'"},
        {"wavepack.libopen.so", "-Wl,--enable-new-dtags -Wl,-rpath,'" + open + "'"},
        {"wavepack.libmissing.so", "-Wl,--enable-new-dtags -Wl,-rpath,'" + shared + "/later'"},
        {"wavepack.librelative.so", "-Wl,--enable-new-dtags -Wl,-rpath,'lib'"},
        {"wavepack.libempty.so", "-Wl,--enable-new-dtags -Wl,-rpath,'" + vendor + "::'"},
        {"wavepack.liblib.so", "-Wl,--enable-new-dtags -Wl,-rpath,'$LIB'"},
    };
    for (const Row& row : refused) {
        const std::string built = build + "/" + row.file;
        buildLibrary(built, row.link);
        root.installDownloaded(built.c_str(), row.file);
        std::string error;
        EXPECT_EQ(ExternalFilterLibrary::kNotVerified, openAndCreate(row.file, &error)) << row.file;
        EXPECT_NE(std::string::npos, error.find("PATH")) << row.file << ": " << error;
    }
    EXPECT_EQ(0, vex_test_plugin_probe()->loaded) << "no code of a refused library ran";

    // A search path that only its owner can write is fine.
    const std::string safe = build + "/wavepack.libvendor.so";
    buildLibrary(safe, "-Wl,--enable-new-dtags -Wl,-rpath,'" + vendor + "'");
    root.installDownloaded(safe.c_str(), "wavepack.libvendor.so");
    std::string error;
    EXPECT_EQ(ExternalFilterLibrary::kOpened, openAndCreate("wavepack.libvendor.so", &error)) << error;
    EXPECT_EQ(1, vex_test_plugin_probe()->loaded);
    EXPECT_EQ(1, vex_test_plugin_probe()->created);

    // Through the filter factory a refused library gives the plain camera.
    ASSERT_NO_FATAL_FAILURE(externaltest::expectPlainCamera("wavepack,liborigin.so"));
    EXPECT_EQ(1, vex_test_plugin_probe()->loaded);
}

TEST(downloaded_search_paths, a_needed_library_in_the_download_folder_needs_a_record_of_its_own) {
    DeviceRoot root("needed");
    const std::string build = root.path("/build");
    ASSERT_EQ(0, std::system(("mkdir -p '" + build + "'").c_str()));
    const std::string helperFile = "wavepack.libhelper.so";
    const std::string helper = root.path(downloaded(helperFile));
    buildHelper(helper);
    const std::string main = build + "/wavepack.libmain.so";
    buildLibrary(main, "-Wl,--no-as-needed '" + helper + "'");  // needed by its path in the download folder
    root.installDownloaded(main.c_str(), "wavepack.libmain.so");

    std::string error;
    EXPECT_EQ(ExternalFilterLibrary::kNotVerified, openAndCreate("wavepack.libmain.so", &error));
    EXPECT_NE(std::string::npos, error.find("without a record of its own")) << error;
    EXPECT_EQ(0, vex_test_plugin_probe()->loaded);

    // A record that is not the helper's digest does not do either.
    externaltest::writeFile(
        root.path(ExternalFilterLibrary::digestRecordPath(helperFile)),
        externaltest::readFile(root.path(ExternalFilterLibrary::digestRecordPath("wavepack.libmain.so"))));
    EXPECT_EQ(ExternalFilterLibrary::kNotVerified, openAndCreate("wavepack.libmain.so", &error));
    EXPECT_EQ(0, vex_test_plugin_probe()->loaded);

    // Recorded by the installer like the library itself: both load, and the helper's code runs.
    const std::string command =
        "sha256sum '" + helper + "' > '" + root.path(ExternalFilterLibrary::digestRecordPath(helperFile)) + "'";
    ASSERT_EQ(0, std::system(command.c_str()));
    EXPECT_EQ(ExternalFilterLibrary::kOpened, openAndCreate("wavepack.libmain.so", &error)) << error;
    EXPECT_EQ(11, vex_test_plugin_probe()->loaded);
    EXPECT_EQ(1, vex_test_plugin_probe()->created);
}
