// Filter 448 with a correction library placed at its device path: options, shader snippets, uniforms,
// draw arguments, reported textures and destruction reach it; without the library 448 draws as 447.
#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "DistortionDraw.h"
#include "HalocastProbe.h"

namespace {

using distortiontest::DistortionDraw;
using effecttest::Picture;

// The edges are symmetric, so the centre is (0, 0) and gives no tilt, while RI and TO both reach
// 334 and the corner rule sets level 0.7. PP=1 makes the level apply at once instead of easing by
// 0.07 per frame, so a single draw already shows the full correction.
constexpr const char* kFace = "FA=1,PP=1,LE=-500,TO=400,RI=500,BO=-400";

// Places the test library under a device root of its own and keeps it loaded, so that its probe lives
// across the filters of one test.
class LibraryDraw : public DistortionDraw {
  protected:
    void SetUp() override {
        DistortionDraw::SetUp();
        const std::string root = effecttest::newFolder("halocast");
        const std::string folder = root + "/system/lib";
        ASSERT_EQ(0, std::system(("mkdir -p '" + folder + "' && cp '" HALOCAST_TEST_LIBRARY "' '" + folder +
                                  "/libHalocast.camera.vexlo.so'")
                                     .c_str()));
        // Set before any filter is loaded, since filter 448 looks for its library under this root.
        mRoot = std::make_unique<effecttest::DeviceRootOverride>(root);
        // Opening the same path again yields the same loaded library, so the probe read here is
        // the one the filter's calls update.
        mHandle = dlopen((folder + "/libHalocast.camera.vexlo.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, mHandle) << dlerror();
        const auto probe = reinterpret_cast<HalocastProbeFunction>(dlsym(mHandle, "HalocastTest_probe"));
        ASSERT_NE(nullptr, probe);
        mProbe = probe();
        // The counters belong to the library, not to one filter, so the tests compare against this
        // copy rather than against zero.
        mStart = *mProbe;
    }
    // The order matters: the base class destroys the filter, which still calls into the library,
    // before the handle is closed. The null check covers a SetUp that failed before dlopen
    // succeeded.
    void TearDown() override {
        DistortionDraw::TearDown();
        if (mHandle != nullptr) dlclose(mHandle);
        mRoot.reset();
    }

    std::unique_ptr<effecttest::DeviceRootOverride> mRoot;
    void* mHandle = nullptr;
    // Points into the library's own static data, so it is valid only while mHandle is open.
    HalocastProbe* mProbe = nullptr;
    HalocastProbe mStart{};
};

TEST_F(LibraryDraw, EveryCallReachesTheLibraryInItsPlace) {
    // The same face through 447 first: the library's body halves its colours.
    load(447, effecttest::scene()).setOption("parameter", kFace);
    const Picture own = draw();

    DistortionCorrection& filter = load(448, effecttest::scene());
    ASSERT_TRUE(filter.hasCorrectionLibrary());
    // load() alone has caused both calls; nothing has been drawn yet.
    EXPECT_EQ(mStart.creates + 1, mProbe->creates);
    EXPECT_EQ(mStart.initializes + 1, mProbe->initializes);

    // The library is told of a key even when the filter answers 0 for it.
    EXPECT_EQ(0, filter.setOption("other", "x"));
    EXPECT_STREQ("other", mProbe->lastKey);
    EXPECT_EQ(1, filter.setOption("parameter", kFace));
    EXPECT_STREQ("parameter", mProbe->lastKey);
    EXPECT_EQ(mStart.options + 2, mProbe->options);

    const Picture out = draw();
    EXPECT_EQ(mStart.draws + 1, mProbe->draws);
    EXPECT_GE(mProbe->lastUnit, 1) << "unit 0 holds the camera";
    EXPECT_EQ(mCamera.width, mProbe->lastWidth);
    EXPECT_EQ(mCamera.height, mProbe->lastHeight);
    EXPECT_EQ(0, mProbe->lastNotPreview);
    EXPECT_EQ(0, mProbe->lastSaveAsFlipped);
    ASSERT_EQ(own.pixels.size(), out.pixels.size());
    int differing = 0;
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        const effecttest::Rgba a = own.pixels[i];
        const effecttest::Rgba b = out.pixels[i];
        // Rounding may fall either way at a half: 201 x 0.5 = 100.5 gives 101 here and perhaps 100
        // on the GPU, hence the tolerance of 1. Alpha is left out because the body scales only
        // rgb.
        const auto half = [](uint8_t v) { return static_cast<int>(std::lround(v * kHalocastGain)); };
        if (std::abs(half(a.r) - b.r) > 1 || std::abs(half(a.g) - b.g) > 1 || std::abs(half(a.b) - b.b) > 1) {
            ++differing;
        }
    }
    EXPECT_EQ(0, differing) << "the spliced body multiplies by the gain the library set";

    // Non-zero only after a draw, as the library makes its texture in its first one.
    const unsigned texture = mProbe->texture;
    ASSERT_NE(0u, texture);
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_EQ(0, filter.releaseGL(*mManager));
    EXPECT_EQ(mStart.releases + 1, mProbe->releases);
    EXPECT_TRUE(glIsTexture(texture)) << "handed over, deleted by the manager at its next draw";
    draw();
    EXPECT_FALSE(glIsTexture(texture));

    // The count stays readable after the filter is gone because mHandle keeps the library loaded.
    unload();
    EXPECT_EQ(mStart.destroys + 1, mProbe->destroys);
}

TEST_F(DistortionDraw, WithoutTheLibrary448DrawsAs447) {
    const std::string root = effecttest::newFolder("no_halocast");
    // An empty root, so the lookup finds no library.
    effecttest::DeviceRootOverride override(root);
    load(447, effecttest::scene()).setOption("parameter", kFace);
    const Picture own = draw();
    DistortionCorrection& filter = load(448, effecttest::scene());
    EXPECT_FALSE(filter.hasCorrectionLibrary());
    EXPECT_EQ(1, filter.setOption("parameter", kFace));
    // Compared byte for byte, with no tolerance.
    EXPECT_EQ(own.pixels, draw().pixels);
    EXPECT_EQ(0, filter.releaseGL(*mManager));
}

}  // namespace
