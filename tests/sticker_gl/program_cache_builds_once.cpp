// The program cache and the draw context: one GL program per type, no program for other values, and
// release through the manager's deferred release (freed at its next draw, each program once).
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "StickerGlSupport.h"
#include "sticker/draw/ComponentDrawInfo.h"
#include "model/program/AssetProgram.h"
#include "vexhost/TestHooks.h"

namespace {

using android::sp;

constexpr AssetProgram::ProgramType kBuilt[] = {
    AssetProgram::PROGRAM_TYPE_CAMERA,        AssetProgram::PROGRAM_TYPE_CAMERA_STICKER,
    AssetProgram::PROGRAM_TYPE_DEBUG_POINTS,  AssetProgram::PROGRAM_TYPE_TEXTURED_QUAD,
    AssetProgram::PROGRAM_TYPE_OBJ,           AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION,
    AssetProgram::PROGRAM_TYPE_OBJ_NORMAL,    AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION_NORMAL,
    AssetProgram::PROGRAM_TYPE_SKINNED_MODEL, AssetProgram::PROGRAM_TYPE_SKY_BOX,
    AssetProgram::PROGRAM_TYPE_AVATAR_PBR};

class ProgramCache : public stickergl::StickerDraw {
  protected:
    void SetUp() override {
        StickerDraw::SetUp();
        prepare(8, 8);
    }
};

TEST_F(ProgramCache, EachTypeIsBuiltOnceAndOtherValuesGiveNothing) {
    vexhost::LogCapture log;
    const sp<AssetProgram>& cache = mInfo.mAssetProgram;
    for (AssetProgram::ProgramType type : kBuilt) {
        SCOPED_TRACE(type);
        const sp<EglProgram> first = cache->getProgram(type);
        ASSERT_NE(nullptr, first.get());
        EXPECT_TRUE(glIsProgram(first->getProgramID()));
        EXPECT_EQ(first.get(), cache->getProgram(type).get());
        EXPECT_EQ(1, log.count("addProgram : " + std::to_string(type)));  // the second came from the cache
    }
    // Outside 101..111 nothing is built, every time.
    for (int type : {0, 100, 112}) {
        SCOPED_TRACE(type);
        const auto asked = static_cast<AssetProgram::ProgramType>(type);
        EXPECT_EQ(nullptr, cache->getProgram(asked).get());
        EXPECT_EQ(nullptr, cache->getProgram(asked).get());
        EXPECT_EQ(2, log.count("addProgram : " + std::to_string(type)));  // tried again, nothing kept
    }
    for (const vexhost::LogEntry& entry : log.entries()) {
        if (entry.text.find("addProgram") != std::string::npos) {
            EXPECT_EQ("VEXIMAGING", entry.tag);
            EXPECT_EQ(3, entry.priority);  // debug
        }
    }
}

TEST_F(ProgramCache, ReleaseOnAnotherThreadQueuesEveryProgramOnceForTheNextDraw) {
    std::vector<GLuint> names;
    for (AssetProgram::ProgramType type : kBuilt) {
        names.push_back(mInfo.mAssetProgram->getProgram(type)->getProgramID());
    }
    const sp<AssetProgram> cache = mInfo.mAssetProgram;

    // The thread that replaces a filter has no GL context: release only queues.
    std::thread replacing([&] {
        mInfo.release(*mManager);
        mInfo.release(*mManager);   // no cache any more: nothing
        cache->release(*mManager);  // not initialized any more: nothing
    });
    replacing.join();
    EXPECT_EQ(nullptr, mInfo.mAssetProgram.get());
    for (GLuint name : names) EXPECT_TRUE(glIsProgram(name)) << "freed before the render thread's draw";
    flush();
    for (GLuint name : names) EXPECT_FALSE(glIsProgram(name)) << "left after the render thread's draw";
}

TEST_F(ProgramCache, UninitializedCacheKeepsItsProgramsAndANewContextBuildsAgain) {
    sp<AssetProgram> cache = new AssetProgram();  // never initialized
    const sp<EglProgram> quad = cache->getProgram(AssetProgram::PROGRAM_TYPE_TEXTURED_QUAD);
    ASSERT_NE(nullptr, quad.get());
    cache->release(*mManager);
    EXPECT_EQ(quad.get(), cache->getProgram(AssetProgram::PROGRAM_TYPE_TEXTURED_QUAD).get());
    quad->release();

    const sp<EglProgram> before = mInfo.mAssetProgram->getProgram(AssetProgram::PROGRAM_TYPE_TEXTURED_QUAD);
    mInfo.release(*mManager);
    mInfo.initialize();  // fresh, empty cache
    const sp<EglProgram> after = mInfo.mAssetProgram->getProgram(AssetProgram::PROGRAM_TYPE_TEXTURED_QUAD);
    ASSERT_NE(nullptr, after.get());
    EXPECT_NE(before.get(), after.get());
}

}  // namespace
