// The factory's ids and the base behaviours of a filter, and the no-effect filter drawn for real.
#include <memory>

#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "GlTestSupport.h"
#include "filter/FilterIds.h"
#include "filter/VexFilter.h"
#include "factory/VexFilterFactory.h"

namespace {

// Ids that make nothing: gaps of the id ranges and values outside them.
const int kIdsWithoutFilter[] = {-1,  0,   199, 203, 205, 207, 211, 212,  215,  399,  407,  409,  413,  418,  423,
                                 437, 449, 452, 499, 518, 599, 601, 1999, 2001, 5000, 5004, 5010, 5016, 9999, 100000};

TEST(FilterFactory, IdsOutsideTheTableMakeNothing) {
    for (int id : kIdsWithoutFilter) {
        // The unique_ptr frees a filter made by mistake, and the EXPECT below lets the loop go on,
        // so one run reports every wrong id.
        std::unique_ptr<VexFilter> filter(VexFilter::create(id, nullptr));
        EXPECT_EQ(nullptr, filter) << id;
    }
}

TEST(FilterFactory, NoEffectReportsItsIdAndTheBaseAnswers) {
    // Capture has to start before the create call, which is where the checked message is logged.
    vexhost::LogCapture log;
    std::unique_ptr<VexFilter> filter(VexFilter::create(kFilterNoEffect, nullptr));
    ASSERT_NE(nullptr, filter);
    EXPECT_TRUE(log.contains("Trying to instantiate effect 400"));
    EXPECT_EQ(400, filter->getFilterType());
    // Key 257 answers the filter's own type, so the default 7 is ignored; key 256 has no answer
    // here and hands the 7 back.
    EXPECT_EQ(400, filter->getValue(257, 7));
    EXPECT_EQ(7, filter->getValue(256, 7));
    EXPECT_EQ(-3, filter->setValue(257, 1));
    EXPECT_TRUE(filter->openExternalFilterLib());
    EXPECT_EQ(nullptr, filter->getPkgAndFileName());
    EXPECT_EQ(0, filter->setOption("parameter", "level=3"));
    EXPECT_EQ(0, filter->setOption("mute", 1));
    EXPECT_EQ(0, filter->setOption("level", 0.5f));
    const unsigned char bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(0, filter->setOption("faceinfo", bytes, 4, 0));
    EXPECT_EQ(2.5f, filter->getOptionF("level", 2.5f));
    EXPECT_EQ(android::String8("x"), filter->getOptionS("name", android::String8("x")));
    std::unique_ptr<VexFilter> second(VexFilterFactory::create(kFilterNoEffect, nullptr));
    // Both filters are alive at this point, so different addresses prove two objects; a freed
    // first one could have had its address reused.
    EXPECT_NE(filter.get(), second.get()) << "every call makes a new filter";
}

// A filter that leaves everything to the base class.
class BareFilter : public VexFilter {
  public:
    // The type is set per instance so that a test can pass values the factory would not make, such
    // as -1.
    explicit BareFilter(int type) : mType(type) {}
    int getFilterType() const override { return mType; }
    int loadPartialShader(EglProgramManager&) override { return 0; }
    int onDrawFrame(EglProgramManager&) override { return 0; }

  private:
    int mType;
};

// With type -1, key 257 falls back to the caller's default, 9 here, instead of returning -1 as a
// type. The -6 is the base class's releaseGL result, since BareFilter doesn't override it.
TEST(FilterBase, TypeMinusOneAnswersTheDefaultAndReleaseGlIsUnsupported) {
    BareFilter none(-1);
    EXPECT_EQ(9, none.getValue(257, 9));
    android::sp<EglProgramManager> manager = EglProgramManager::create(0);
    EXPECT_EQ(-6, none.releaseGL(*manager));
}

using gltest::GlTest;

TEST_F(GlTest, NoEffectReproducesTheCameraExactly) {
    gltest::Picture camera{8, 8, {}};
    // All three channels change with i and stay within a byte: pixel 63 is 252, 192, 189. No two
    // pixels are equal, so a flipped, shifted or blended draw fails the exact comparison below.
    for (int i = 0; i < 64; ++i)
        camera.pixels.push_back(gltest::Rgba{uint8_t(i * 4), uint8_t(255 - i), uint8_t(i * 3), 255});
    makeCamera(camera);
    std::unique_ptr<VexFilter> filter(VexFilter::create(kFilterNoEffect, nullptr));
    android::sp<EglProgramManager> manager = EglProgramManager::create(0);
    manager->setFilter(filter.get());
    ASSERT_EQ(0, manager->initialize(10, false));
    manager->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_NORMAL, 0);
    manager->setPreviewGeometry(8, 8, EglProgramManager::DRAW_TYPE_PREVIEW);
    vexhost::LogCapture log;
    const gltest::Picture out = drawFrame(*manager);
    EXPECT_FALSE(log.contains("Loading default")) << "the filter's own shader was not used";
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) EXPECT_EQ(camera.at(x, y), out.at(x, y)) << x << "," << y;
    }
    // Unlike the bare filter's -6, this filter supports the release and answers 0. It runs while
    // the manager is still there to be passed in.
    EXPECT_EQ(0, filter->releaseGL(*manager));
    // The manager was given a raw pointer and the unique_ptr keeps ownership, so the filter is
    // detached before either goes away.
    manager->setFilter(nullptr);
}

TEST_F(GlTest, NoEffectFallsBackToTheDefaultShaderWithTwoCameras) {
    vexhost::LogCapture log;
    std::unique_ptr<VexFilter> filter(VexFilter::create(kFilterNoEffect, nullptr));
    android::sp<EglProgramManager> manager = EglProgramManager::create(0);
    manager->setFilter(filter.get());
    // Initialization still succeeds when the filter's shader can't be loaded for mode 20, because
    // the default shader takes its place. Nothing is drawn in this test, so both messages must
    // already be logged when this call returns.
    ASSERT_EQ(0, manager->initialize(20, false));
    EXPECT_TRUE(log.contains("SingleEffect: could not load this shader"));
    EXPECT_TRUE(log.contains("Loading default fragment shader."));
    manager->setFilter(nullptr);
}

}  // namespace
