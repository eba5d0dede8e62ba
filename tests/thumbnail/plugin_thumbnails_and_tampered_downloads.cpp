// A real filter library drawn as a thumbnail: preinstalled, downloaded with its digest recorded, and
// downloaded but altered after the digest was recorded (never runs).
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include <vexhost/TestHooks.h>

#include "ThumbnailTestSupport.h"
#include "test_plugin_probe.h"

using android::sp;
using namespace thumbtest;
using Kind = ThumbnailEffectImpl::ThumbnailEffectKind;

namespace {

constexpr const char* kProvider = "com.vexlo.android.provider.filterprovider";
constexpr const char* kRose = "com.vexlo.android.provider.filterprovider.librose.so";
constexpr const char* kWave = "wavepack.libwave.so";

// Opening the target truncates it, so a copy over an altered library restores the original bytes.
// A source that cannot be opened fails the first check. An empty one fails the second, because
// streaming no characters sets the output's fail bit.
void copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    ASSERT_TRUE(in.good() || in.eof()) << from;
    ASSERT_TRUE(out.good()) << to;
}

// sha256sum prints 64 hex digits, then the file name, and only the digits are kept. A pipe that
// fails to open or prints nothing gives an empty string instead of a test failure.
std::string sha256Of(const std::string& path) {
    const std::string command = "sha256sum '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    char line[256] = {};
    if (pipe == nullptr) return "";
    if (fgets(line, sizeof(line), pipe) == nullptr) line[0] = '\0';
    pclose(pipe);
    return std::string(line).substr(0, 64);
}

// Each test gets its own device tree under mRoot, and effects are then initialized by bare library
// name while the override is in force.
class PluginThumbnails : public ThumbnailGl {
  protected:
    void SetUp() override {
        ThumbnailGl::SetUp();
        mRoot = effecttest::newFolder("thumbnail_plugins");
        for (const char* dir : {"/system/lib", "/data/DownFilters/Lib", "/data/system/vexlo/filterdigests"}) {
            ASSERT_EQ(0, std::system(("mkdir -p '" + mRoot + dir + "'").c_str()));
        }
        mOverride = std::make_unique<effecttest::DeviceRootOverride>(mRoot);
        // The probe's counts outlast a single effect, so they start from zero here for the exact
        // counts below to hold.
        vex_test_plugin_probe_reset();
    }
    void TearDown() override {
        mOverride.reset();
        ThumbnailGl::TearDown();
    }
    std::string downloaded(const char* name) const { return mRoot + "/data/DownFilters/Lib/" + name; }
    // The suffix follows the whole library name, extension included: wavepack.libwave.so gives
    // wavepack.libwave.so.sha256.
    std::string digestRecord(const char* name) const {
        return mRoot + "/data/system/vexlo/filterdigests/" + name + ".sha256";
    }

    std::string mRoot;
    std::unique_ptr<effecttest::DeviceRootOverride> mOverride;
};

TEST_F(PluginThumbnails, PreinstalledLibraryDrawsWithItsOwnProgramAndIsReleasedOnce) {
    copyFile(VEX_TEST_PLUGIN, mRoot + "/system/lib/" + kRose);
    const Picture camera = effecttest::scene();
    sp<ThumbnailEffectImpl> effect = new ThumbnailEffectImpl();
    effect->initialize(kRose, kProvider);
    ASSERT_TRUE(effect->isInitialized());
    EXPECT_EQ(Kind::EXTERNAL_3RDPARTY, effect->kind());
    EXPECT_EQ(6, effect->filterId());
    VexTestPluginProbe* probe = vex_test_plugin_probe();
    EXPECT_EQ(1, probe->initialized);
    EXPECT_STREQ("/system/cameradata/preloadfilters/Tex/", probe->textureDirectory);
    EXPECT_STREQ(kProvider, probe->packageName);
    EXPECT_EQ(1, probe->textureUnit);
    EXPECT_NE(0u, probe->program);
    for (int size : probe->cameraSizes) EXPECT_EQ(0, size);

    bindTarget(camera.width, camera.height);
    drawWhole(*effect, camera);
    EXPECT_EQ(1, probe->draws);
    EXPECT_EQ(camera.width, probe->lastWidth);
    EXPECT_EQ(0, probe->lastIsPreview);
    // The library's amount is 0 (no options reach a thumbnail): its shader shows the camera.
    EXPECT_TRUE(effecttest::matchesFormula(
        readTarget(), [&](effecttest::Reference& r, vec2 uv) { return r.nearest(camera, uv); }, 1));

    // Read before the release, since the name is needed afterwards to ask GL whether the texture
    // is gone.
    const GLuint libraryTexture = probe->texture;
    // Capturing starts just before the two releases, so the counts cover only their messages.
    vexhost::LogCapture log;
    effect->release();
    // The second release must not reach the library again: it only logs that the effect is already
    // closed, and the probe's counts stay at 1.
    effect->release();
    EXPECT_EQ(1, probe->releases);
    EXPECT_EQ(1, probe->destroyed);
    EXPECT_FALSE(glIsTexture(libraryTexture));
    // The strings the library was given were still valid inside its Destroy.
    EXPECT_STREQ("/system/cameradata/preloadfilters/Tex/", probe->directoryAtDestroy);
    EXPECT_STREQ(kProvider, probe->packageAtDestroy);
    EXPECT_EQ(1, log.count("release an external effect library"));
    EXPECT_EQ(1, log.count("fail to release external effect : already closed."));
}

// The four cases share one library path and one record path, so each pass rebuilds both files and
// the probe before it loads anything.
TEST_F(PluginThumbnails, DownloadedLibraryRunsOnlyWithAMatchingDigest) {
    enum Tamper { kRecorded, kNoRecord, kAlteredAfterRecording, kBadRecord };
    for (Tamper tamper : {kRecorded, kNoRecord, kAlteredAfterRecording, kBadRecord}) {
        SCOPED_TRACE(tamper);
        vex_test_plugin_probe_reset();
        const std::string library = downloaded(kWave);
        // Without this, kNoRecord would find the record left by kRecorded, which matches the same
        // freshly copied library, and the effect would run.
        std::remove(digestRecord(kWave).c_str());
        copyFile(VEX_TEST_PLUGIN, library);
        if (tamper != kNoRecord) {
            std::ofstream record(digestRecord(kWave));
            // The digest is taken before the extra byte is appended below, which is what makes it
            // stale for kAlteredAfterRecording. The stream closes with this block, so the record
            // is on disk before initialize reads it.
            record << (tamper == kBadRecord ? std::string(64, '0') : sha256Of(library)) << "  " << kWave << "\n";
        }
        if (tamper == kAlteredAfterRecording) {
            std::ofstream append(library, std::ios::binary | std::ios::app);
            // One trailing byte changes the digest but leaves the library's own contents as they
            // were, so the refusal comes from the digest and not from a broken file.
            append << '\0';
        }
        sp<ThumbnailEffectImpl> effect = new ThumbnailEffectImpl();
        effect->initialize(kWave, "wavepack");
        // Kind and filter id are expected in all four cases, so a refused library is still
        // classified; only isInitialized tells the outcomes apart.
        EXPECT_EQ(Kind::EXTERNAL, effect->kind());
        EXPECT_EQ(2000, effect->filterId());
        const bool runs = tamper == kRecorded;
        EXPECT_EQ(runs, effect->isInitialized());
        EXPECT_EQ(runs ? 1 : 0, vex_test_plugin_probe()->loaded) << "none of a rejected library's code runs";
        EXPECT_EQ(runs ? 1 : 0, vex_test_plugin_probe()->created);
        if (runs) {
            EXPECT_STREQ("/data/DownFilters/Tex/", vex_test_plugin_probe()->textureDirectory);
            EXPECT_STREQ("wavepack", vex_test_plugin_probe()->packageName);
        }
        effect->release();
        // Releasing a refused effect must not call into the library, so destroyed matches created:
        // 1 and 1 for kRecorded, 0 and 0 otherwise.
        EXPECT_EQ(runs ? 1 : 0, vex_test_plugin_probe()->destroyed);
    }
}

}  // namespace
