// The external filter with the real test library: what the library is told, its draw against its formula,
// geometry changes, the capability rule and the release of its textures and strings.
#include <gtest/gtest.h>

#include <string>

#include "EffectTestSupport.h"
#include "ExternalTestSupport.h"
#include "filter/external/VexFilterExternal.h"
#include "test_plugin_probe.h"

namespace {

using effecttest::Picture;
using effecttest::vec2;
using effecttest::vec3;
using effecttest::vec4;

// Fixture that puts a filter made by the factory into a manager and draws with it. A test calls
// loadExternal(), checks the result for null, then calls draw(); unload() ends the filter's life
// early when a test wants to see what the library was told on release.
class ExternalDraw : public effecttest::EffectDraw {
  protected:
    /// Makes filter 2000 of name through the factory over the camera picture.
    VexFilter* loadExternal(const char* name, const Picture& camera) {
        // Lets go of an earlier filter first, so its release is not mixed up with the start of the
        // new one.
        unload();
        mOwned.reset(VexFilter::create(2000, const_cast<char*>(name)));
        // Returns before the manager is made, so a test must stop on null and not go on to draw().
        if (mOwned == nullptr) return nullptr;
        mCameraPicture = camera;
        mCamera = makeCamera(camera);
        mManager = EglProgramManager::create(0);
        mManager->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_NORMAL, 0);
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function
        // returning a pointer cannot do. A failed step is therefore recorded and the set-up goes
        // on.
        EXPECT_EQ(0, mManager->setCameraGeometry(camera.width, camera.height, 0, 0));
        // The preview gets the camera's own size, which is why the tests expect the library to be
        // told that size when drawing.
        EXPECT_EQ(0, mManager->setPreviewGeometry(camera.width, camera.height, EglProgramManager::DRAW_TYPE_PREVIEW));
        mManager->setFilter(mOwned.get());
        EXPECT_EQ(0, mManager->initialize(EglProgramManager::CAMERA_MODE_SINGLE, false));
        return mOwned.get();
    }
};

/// The test library's formula: the camera colour mixed with its own colour (64, 128, 192) by amount.
effecttest::Formula libraryFormula(const Picture& camera, float amount) {
    // Captures by copy, so the formula keeps its own picture and amount and can be used after this
    // function has returned.
    return [=](effecttest::Reference& ref, vec2 uv) {
        const vec4 c = ref.nearest(camera, uv);
        // At amount 0.25 a camera red of 0 becomes 64 * 0.25 = 16 of 255. Alpha is left out of the
        // mix and stays the camera's.
        return vec4(glm::mix(vec3(c), vec3(64.0f, 128.0f, 192.0f) / 255.0f, amount), c.a);
    };
}

TEST_F(ExternalDraw, a_downloaded_library_draws_its_formula_at_each_strength) {
    externaltest::DeviceRoot root("draws");
    root.installDownloaded(VEX_TEST_PLUGIN_FULL, externaltest::kDownloadedFile);
    const Picture camera = effecttest::scene();
    VexFilter* filter = loadExternal(externaltest::kDownloadedName, camera);
    ASSERT_NE(nullptr, filter);
    ASSERT_EQ(2000, filter->getFilterType());
    // The ends matter as much as the middle: 0 must give the camera colour unchanged and 100 the
    // library's colour alone.
    for (int percent : {0, 25, 60, 100}) {
        EXPECT_EQ(1, filter->setOption("amount", percent));
        const Picture out = draw();
        EXPECT_TRUE(effecttest::matchesFormula(out, libraryFormula(camera, percent / 100.0f), 1)) << percent;
    }
    // The same option as text; the library parses it with atoi, so "50" must draw like the number
    // 50.
    EXPECT_EQ(1, filter->setOption("amount", "50"));
    EXPECT_TRUE(effecttest::matchesFormula(draw(), libraryFormula(camera, 0.5f), 1));

    const VexTestPluginProbe* probe = vex_test_plugin_probe();
    // Five draws have been made by now, so 1 shows that the library is initialized once and not
    // for each draw.
    EXPECT_EQ(1, probe->initialized);
    EXPECT_STREQ("/data/DownFilters/Tex/", probe->textureDirectory);
    EXPECT_STREQ("wavepack", probe->packageName);
    EXPECT_EQ(mManager->getProgramID(), probe->program);
    EXPECT_EQ(2, probe->textureUnit) << "the first filter unit";
    EXPECT_EQ(camera.width, probe->cameraSizes[0]);
    EXPECT_EQ(camera.height, probe->cameraSizes[1]);
    // Entries 2 and 3 are the size of camera 1. With a single camera the library is told the first
    // camera's size for it as well.
    EXPECT_EQ(camera.width, probe->cameraSizes[2]);
    EXPECT_EQ(camera.height, probe->cameraSizes[3]);
    EXPECT_EQ(EglProgramManager::GEOMETRY_TYPE_NORMAL, probe->infoGeometry);
    EXPECT_EQ(camera.width, probe->lastWidth);
    EXPECT_EQ(camera.height, probe->lastHeight);
    EXPECT_EQ(1, probe->lastIsPreview);
    // The geometry type came with the info record; as it has not changed since, it must not be
    // sent as an option too.
    EXPECT_EQ(0, probe->geometryOptions);

    const std::string directory = probe->textureDirectory;
    const std::string package = probe->packageName;
    unload();
    EXPECT_EQ(1, probe->releases);
    EXPECT_EQ(1, probe->destroyed);
    // Destroy copies this text through the info pointer it was given at the start, so a match
    // needs both the info record and its strings to be alive at that moment.
    EXPECT_EQ(directory, probe->directoryAtDestroy) << "the strings outlive Destroy";
    EXPECT_EQ(package, probe->packageAtDestroy);
}

TEST_F(ExternalDraw, a_geometry_change_is_sent_once_and_a_still_draw_is_not_a_preview) {
    externaltest::DeviceRoot root("geometry");
    root.installDownloaded(VEX_TEST_PLUGIN_FULL, externaltest::kDownloadedFile);
    const Picture camera = effecttest::solid(8, 8, effecttest::Rgba{10, 20, 30, 255});
    ASSERT_NE(nullptr, loadExternal(externaltest::kDownloadedName, camera));
    // This draw settles the normal geometry, so that the change below is the only one there is to
    // send.
    draw();
    mManager->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_MIRROR, 0);
    draw();
    draw();
    const VexTestPluginProbe* probe = vex_test_plugin_probe();
    // Two draws followed the change, yet the option arrived once: the first sent it and the second
    // had nothing new.
    EXPECT_EQ(1, probe->geometryOptions);
    EXPECT_EQ(EglProgramManager::GEOMETRY_TYPE_MIRROR, probe->lastGeometry);
    // The size stays 8 by 8 and only the draw type changes, so the flag below can come from
    // nothing else.
    ASSERT_EQ(0, mManager->setPreviewGeometry(8, 8, EglProgramManager::DRAW_TYPE_PICTURE));
    draw();
    EXPECT_EQ(0, probe->lastIsPreview);
}

TEST_F(ExternalDraw, a_preinstalled_library_needs_no_record_and_one_without_gl_never_draws) {
    externaltest::DeviceRoot root("preinstalled");
    root.installPreloaded(VEX_TEST_PLUGIN_NOGL, "com.vexlo.android.provider.filterprovider.librose.so");
    const Picture camera = effecttest::scene();
    VexFilter* filter = loadExternal("com.vexlo.android.provider.filterprovider,librose.so", camera);
    ASSERT_NE(nullptr, filter);
    // The filter keeps its own type although it will not draw; it is not replaced as in the test
    // below.
    EXPECT_EQ(2000, filter->getFilterType());
    const Picture out = draw();
    // The manager's plain draw: the camera colour, opaque.
    EXPECT_TRUE(effecttest::matchesFormula(
        out, [&](effecttest::Reference& ref, vec2 uv) { return vec4(vec3(ref.nearest(camera, uv)), 1.0f); }, 1));
    // Neither drawn nor initialized: a library that does not report the GL capability gets no GL
    // call at all, though its record was made and is destroyed below.
    EXPECT_EQ(0, vex_test_plugin_probe()->draws);
    EXPECT_EQ(0, vex_test_plugin_probe()->initialized);
    unload();
    EXPECT_EQ(1, vex_test_plugin_probe()->destroyed);
}

TEST_F(ExternalDraw, libraries_that_cannot_be_made_give_no_effect) {
    externaltest::DeviceRoot root("no_effect");
    root.installDownloaded(VEX_TEST_PLUGIN_NOCREATE, externaltest::kDownloadedFile);
    // Four ways to fail: a library without a maker, a file that is absent, a provider name that
    // resolves to no path, and a name with no file part.
    const char* const names[] = {externaltest::kDownloadedName, "wavepack,libmissing.so",
                                 "com.vexlo.android.provider.filterprovider,libnoeffect.so", "wavepack"};
    for (const char* name : names) {
        std::unique_ptr<VexFilter> filter(VexFilter::create(2000, const_cast<char*>(name)));
        // Failure is not reported by null: the factory still returns a filter, of type 400 instead
        // of 2000, so a caller must look at the type.
        ASSERT_NE(nullptr, filter) << name;
        EXPECT_EQ(400, filter->getFilterType()) << name;
    }
}

}  // namespace
