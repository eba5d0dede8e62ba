// The filter drawn for real: each strength and vignette against the lookup formula, tables that cannot be
// used, reloading, and the device's preloaded tables.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "EffectTestSupport.h"
#include "LutTestSupport.h"
#include "filter/lut/lutEffects.h"
#include "platform/device/DevicePath.h"

namespace {

using effecttest::Picture;
using effecttest::Rgba;

// Writes a lookup table into a temporary device root, draws lutEffects through a real
// EglProgramManager and checks the pixels against a reference. installTable runs first so that the
// table is in place, then adopt builds camera and manager around a new filter, and draw() gives
// the frame. Options may change between draws, but another table needs a new filter or a fresh
// setFilter. The comma in this name becomes a dot in the path, so the file on disk is
// wavepack.mine.vfl.
constexpr const char* kName = "wavepack,mine.vfl";
constexpr int kTolerance = 3;

class LookupDraw : public effecttest::EffectDraw {
  protected:
    /// Sets filter (owned by the fixture) over the camera picture, as EffectDraw::load does for an id.
    lutEffects* adopt(lutEffects* filter, const Picture& camera) {
        // Has to come before mOwned.reset, which destroys the filter of an earlier adopt call;
        // tests that loop over tables come through here several times.
        unload();
        mOwned.reset(filter);
        mCameraPicture = camera;
        mCamera = makeCamera(camera);
        mManager = EglProgramManager::create(0);
        mManager->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_NORMAL, 0);
        // EXPECT rather than ASSERT, because ASSERT leaves the function with a plain return, which
        // does not compile where a pointer is returned.
        EXPECT_EQ(0, mManager->setCameraGeometry(camera.width, camera.height, 0, 0));
        EXPECT_EQ(0, mManager->setPreviewGeometry(camera.width, camera.height, EglProgramManager::DRAW_TYPE_PREVIEW));
        mManager->setFilter(filter);
        EXPECT_EQ(0, mManager->initialize(EglProgramManager::CAMERA_MODE_SINGLE, false));
        return filter;
    }

    /// A device root whose download folder holds table as wavepack.mine.vfl (nothing when table is empty).
    void installTable(const Picture& table) {
        mRoot.reset();  // the earlier override restores the test's own root first
        // The mkdir calls below fail on a directory that already exists, so each call needs a
        // folder without "data" in it, also when one test installs several tables in turn.
        mFolder = effecttest::newFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_EQ(0, ::mkdir((mFolder + "/data").c_str(), 0755));
        ASSERT_EQ(0, ::mkdir((mFolder + "/data/DownFilters").c_str(), 0755));
        if (table.width > 0) {
            ASSERT_TRUE(effecttest::writePng(table, mFolder + "/data/DownFilters/wavepack.mine.vfl"));
        }
        // Comes last, so the folder is complete by the time device paths lead to it.
        mRoot = std::make_unique<effecttest::DeviceRootOverride>(mFolder);
    }

    // Kept so that a test can replace the table file after installTable has returned.
    std::string mFolder;
    std::unique_ptr<effecttest::DeviceRootOverride> mRoot;
};

TEST_F(LookupDraw, each_strength_and_vignette_matches_the_lookup_formula) {
    const Picture table = luttest::tableOf(luttest::testEntry);
    installTable(table);
    struct StrengthCase {
        const char* parameter;
        float level;
        float vignette;
    };
    // Intensity is divided by 100 and vignette by 10: "intensity=60,vignette=5" gives 0.6 and 0.5.
    // The 250 case expects 2.5, so a strength above 1 must reach the drawing unclamped.
    const StrengthCase cases[] = {
        {"intensity=100,vignette=0", 1.0f, 0.0f},  {"intensity=0,vignette=0", 0.0f, 0.0f},
        {"intensity=50,vignette=0", 0.5f, 0.0f},   {"intensity=250,vignette=0", 2.5f, 0.0f},
        {"intensity=100,vignette=10", 1.0f, 1.0f}, {"intensity=60,vignette=5", 0.6f, 0.5f},
    };
    const Picture camera = effecttest::scene();
    lutEffects* filter = adopt(new lutEffects(600, kName), camera);
    for (const StrengthCase& c : cases) {
        ASSERT_EQ(1, filter->setOption("parameter", c.parameter));
        const Picture out = draw();
        // A filter without a table passes the camera through, which at strength 0 could look like
        // a correct result; this check tells the two apart.
        ASSERT_TRUE(filter->hasTable());
        EXPECT_TRUE(
            effecttest::matchesFormula(out, luttest::lookupFormula(camera, table, c.level, c.vignette), kTolerance))
            << c.parameter;
        effecttest::saveForViewing(out, std::string("lut_") + c.parameter + ".png");
    }
}

TEST_F(LookupDraw, blue_extremes_are_clamped_into_the_outer_tiles) {
    // Every tile a flat colour of its own: blue 0 must read tile 0 mixed with tile 1 by 0.63, blue 1 tile
    // 62 mixed with tile 63 by 0.37.
    const Picture table = luttest::tableOf([](int, int, int b) {
        // With b from 0 to 63 red runs from 0 to 252 and green from 255 down to 3, so both fit a
        // byte and red alone names the tile.
        return Rgba{static_cast<uint8_t>(b * 4), static_cast<uint8_t>(255 - b * 4), 0, 255};
    });
    installTable(table);
    Picture camera = effecttest::solid(8, 8, Rgba{0, 0, 0, 255});
    // Columns 0 to 3 stay black (blue 0) and columns 4 to 7 become full blue, so one draw covers
    // both ends.
    for (int x = 4; x < 8; ++x)
        for (int y = 0; y < 8; ++y) camera.pixels[static_cast<size_t>(y) * 8 + x] = Rgba{0, 0, 255, 255};
    // No parameter is set: the filter starts at strength 1 and vignette 0, so the output is the
    // table colour itself.
    adopt(new lutEffects(600, kName), camera);
    const Picture out = draw();
    // Expected red for a mix of two neighbouring tiles: tileMix(0, 0.63) is about 2.5 of 255, and
    // tileMix(62, 0.37) is 0.63 * 248 + 0.37 * 252, about 249.5. Reading the outer tiles alone
    // would give 0 and 252.
    const auto tileMix = [](int lower, float fraction) {
        return effecttest::byteOf(((1.0f - fraction) * lower * 4 + fraction * (lower + 1) * 4) / 255.0f);
    };
    // Columns 1 and 6 lie inside their halves, away from the black and blue border at column 4.
    EXPECT_NEAR(tileMix(0, 0.63f), out.at(1, 4).r, 2);
    EXPECT_NEAR(tileMix(62, 0.37f), out.at(6, 4).r, 2);
}

TEST_F(LookupDraw, unusable_tables_leave_the_picture_unchanged) {
    struct TableCase {
        const char* what;
        Picture table;
    };
    // Only 512x512 is accepted: the second table has the wrong size both ways, the third the right
    // width but half the height. The third is plain red, so using it by mistake would be obvious.
    const TableCase cases[] = {
        {"missing", Picture{}},
        {"256x256", luttest::tableOf(luttest::testEntry, 256)},
        {"512x256", effecttest::solid(512, 256, Rgba{255, 0, 0, 255})},
    };
    const Picture camera = effecttest::scene();
    for (const TableCase& c : cases) {
        installTable(c.table);
        lutEffects* filter = adopt(new lutEffects(600, kName), camera);
        // Full strength and full vignette, so the comparison below also shows that the vignette is
        // left out when there is no table.
        ASSERT_EQ(1, filter->setOption("parameter", "intensity=100,vignette=10"));
        const Picture out = draw();
        EXPECT_FALSE(filter->hasTable()) << c.what;
        EXPECT_TRUE(effecttest::matchesFormula(
            out, [&](effecttest::Reference& ref, effecttest::vec2 uv) { return ref.nearest(camera, uv); }, 1))
            << c.what;
    }
    // Bytes that are no picture at all.
    installTable(Picture{});
    // installTable with an empty picture has made the folders but no file, so this text becomes
    // the only content at the table's path.
    FILE* f = std::fopen((mFolder + "/data/DownFilters/wavepack.mine.vfl").c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fputs("not a picture", f);
    std::fclose(f);
    lutEffects* filter = adopt(new lutEffects(600, kName), camera);
    const Picture out = draw();
    EXPECT_FALSE(filter->hasTable());
    EXPECT_TRUE(effecttest::matchesFormula(
        out, [&](effecttest::Reference& ref, effecttest::vec2 uv) { return ref.nearest(camera, uv); }, 1));
}

TEST_F(LookupDraw, reload_reads_the_file_again_and_release_hands_everything_over) {
    // A table of one colour turns every camera colour into that colour, so the output tells which
    // file was read.
    installTable(effecttest::solid(512, 512, Rgba{255, 0, 0, 255}));
    const Picture camera = effecttest::solid(16, 16, Rgba{10, 200, 30, 255});
    lutEffects* filter = adopt(new lutEffects(600, kName), camera);
    EXPECT_EQ((Rgba{255, 0, 0, 255}), draw().at(8, 8));
    // A new file and a new load: the filter reads it again.
    ASSERT_TRUE(effecttest::writePng(effecttest::solid(512, 512, Rgba{0, 0, 255, 255}),
                                     mFolder + "/data/DownFilters/wavepack.mine.vfl"));
    // The filter object survives this, since the fixture owns it; only its table is given up.
    // hasTable must be false at once, before another frame is drawn.
    mManager->setFilter(nullptr);
    EXPECT_FALSE(filter->hasTable()) << "releaseGL hands the table to the manager";
    mManager->setFilter(filter);
    EXPECT_EQ((Rgba{0, 0, 255, 255}), draw().at(8, 8));
}

TEST_F(LookupDraw, every_preloaded_table_is_a_full_table_of_its_own) {
    // The build's device folder (the test's default root) holds the twelve preloaded tables.
    const char* const names[] = {"pale_mirel",
                                 "softtone_warm_mini",
                                 "softtone_white_mini",
                                 "vivid_cool",
                                 "vivid_warm",
                                 "blossom",
                                 "classic",
                                 "greyscale",
                                 "fc03",
                                 "kissme",
                                 "c360wb",
                                 "lolli"};
    const Picture camera = effecttest::scene();
    // Earlier outputs are kept so that each new one is compared with all before it; two names
    // leading to the same table would give equal pixels.
    std::vector<Picture> outputs;
    for (const char* name : names) {
        const std::string effect = std::string("com.vexlo.android.provider.filterprovider,") + name + ".vfl";
        lutEffects* filter = adopt(new lutEffects(600, effect.c_str()), camera);
        const std::string path = filter->tablePath();
        // tablePath gives the path as the device sees it; DevicePath::resolve below turns it into
        // the file under the test's root.
        ASSERT_EQ(0u, path.find("/system/cameradata/preloadfilters/Vfl/")) << name;
        const Picture table = effecttest::readPicture(DevicePath::resolve(path.c_str()));
        ASSERT_EQ(512, table.width) << name;
        ASSERT_EQ(512, table.height) << name;
        const Picture out = draw();
        EXPECT_TRUE(filter->hasTable()) << name;
        EXPECT_TRUE(effecttest::matchesFormula(out, luttest::lookupFormula(camera, table, 1.0f, 0.0f), kTolerance))
            << name;
        effecttest::saveForViewing(out, std::string("lut_preloaded_") + name + ".png");
        // Camera and settings are the same for all names, so a difference between outputs can only
        // come from the tables.
        for (const Picture& earlier : outputs) EXPECT_NE(earlier.pixels, out.pixels) << name << " is a look of its own";
        outputs.push_back(out);
    }
}

}  // namespace
