// What the manager checks without drawing (options, the recording counters, the output file of multi-track
// mode) and the filter handle's forwarding, with and without a filter.
#include <fcntl.h>
#include <unistd.h>

#include "ManagerRig.h"

namespace {

// One manager serves all rows, and 1 means accepted, 0 refused. The location limits are inclusive:
// latitude 90 with longitude -180 passes, while 90.001 or 180.001 fails. An unknown name is
// refused whatever its value.
TEST(OptionsAndFilterHandle, SetOptionChecksAndStoresNothing) {
    struct Case {
        const char* name;
        const char* value;
        int expected;
    };
    const Case cases[] = {
        {"location", "latitude=90,longitude=-180", 1},
        {"location", "latitude=-90,longitude=180", 1},
        {"location", "latitude=90.001,longitude=0", 0},
        {"location", "latitude=0,longitude=180.001", 0},
        {"location", "longitude=-180.001", 0},
        {"location", "", 1},  // missing keys count as 0
        {"location", "latitude=1e30", 0},
        {"orientation", "orientation=90", 1},
        {"layerorder", "nonsense", 1},
        {"maxfilesize", "maxfilesizeh=1,maxfilesizel=2", 1},
        {"maxfilesize", "", 1},
        {"unknown", "latitude=0", 0},
    };
    android::sp<OpenGLManager> manager = new OpenGLManager();
    for (const Case& c : cases) {
        EXPECT_EQ(manager->setOption(c.name, c.value), c.expected) << c.name << " " << c.value;
    }
    // A missing name is refused, but a missing location value gives the same 1 as the empty string
    // in the table.
    EXPECT_EQ(manager->setOption(nullptr, "x"), 0);
    EXPECT_EQ(manager->setOption("location", nullptr), 1);
}

// The calls build on each other, so their order matters: 1 gives 1, then 7 gives 2 rather than 8,
// 0 brings the result back to 0, and the next 1 starts again at 1.
TEST(OptionsAndFilterHandle, MotionCountsFramesOwed) {
    android::sp<OpenGLManager> manager = new OpenGLManager();
    EXPECT_EQ(manager->setRecordingMotion(1), 1);
    EXPECT_EQ(manager->setRecordingMotion(7), 2);
    EXPECT_EQ(manager->setRecordingMotion(0), 0);
    EXPECT_EQ(manager->setRecordingMotion(1), 1);
}

TEST(OptionsAndFilterHandle, OutputFileIsClosedOutsideMultiTrackMode) {
    android::sp<OpenGLManager> manager = new OpenGLManager();
    int pipes[2];
    ASSERT_EQ(pipe(pipes), 0);
    // setOutputFile returns 0 in both modes, so only the fcntl probe tells them apart: F_GETFD
    // gives -1 once a descriptor is closed.
    EXPECT_EQ(manager->setOutputFile(pipes[0]), 0);
    EXPECT_EQ(fcntl(pipes[0], F_GETFD), -1);
    manager->setMultiTrackMode(true);
    EXPECT_EQ(manager->setOutputFile(pipes[1]), 0);
    // Kept, never written or closed by the manager.
    EXPECT_NE(fcntl(pipes[1], F_GETFD), -1);
    manager->release();
    EXPECT_NE(fcntl(pipes[1], F_GETFD), -1);
    // The test still owns this end. The other end was closed by setOutputFile and must not be
    // closed again, since its number may be reused.
    close(pipes[1]);
}

// startRenderThread is never called here, so each draw or setup call comes from a thread that is
// not the render thread. release still returns 0, also when repeated.
TEST(OptionsAndFilterHandle, RenderThreadOperationsRefuseOtherThreads) {
    android::sp<OpenGLManager> manager = new OpenGLManager();
    EXPECT_EQ(manager->setCameraSource(0), OpenGLManager::kNotRunning);
    EXPECT_EQ(manager->updateCameraSource(0, false), OpenGLManager::kNotRunning);
    EXPECT_EQ(manager->onDrawFrame(), OpenGLManager::kNotRunning);
    EXPECT_EQ(manager->onDrawFrame_TakePicture(), OpenGLManager::kNotRunning);
    EXPECT_EQ(manager->initializeStillImageDualAsync(), OpenGLManager::kNotRunning);
    EXPECT_FALSE(manager->initializeGL());
    EXPECT_EQ(manager->release(), 0);
    EXPECT_EQ(manager->release(), 0);
}

TEST(OptionsAndFilterHandle, HandleForwardsToItsFilter) {
    EXPECT_EQ(VexImaging::create(1, nullptr), nullptr);
    std::unique_ptr<VexImaging> plain(VexImaging::create(400, nullptr));
    ASSERT_NE(plain, nullptr);
    // Key 257 reads back the id given to create; -1 is the fallback that would show if the filter
    // did not answer.
    EXPECT_EQ(plain->getValue(257, -1), 400);
    EXPECT_EQ(plain->setValue(1, 2), -3);
    EXPECT_EQ(plain->setOption("anything", 1.5f), 0);
    EXPECT_EQ(plain->release(), 0);

    // A picture-in-picture layout takes its rectangle as a string option and its layer order as an int.
    std::unique_ptr<VexImaging> pip(VexImaging::create(200, nullptr));
    ASSERT_NE(pip, nullptr);
    EXPECT_EQ(pip->getValue(257, -1), 200);
    EXPECT_EQ(pip->setOption("coordinates", "x1=1,y1=2,x2=3,y2=4"), 1);
    // y2 is missing, and the whole rectangle is refused; a location option, in contrast, accepts
    // missing keys.
    EXPECT_EQ(pip->setOption("coordinates", "x1=1,y1=2,x2=3"), 0);
    EXPECT_EQ(pip->setOption("layerorder", 1), 1);
    EXPECT_EQ(pip->setOption("mute", 1), 0);
}

TEST(OptionsAndFilterHandle, HandleWithoutFilterAnswersItsDefaults) {
    VexImaging empty(nullptr, nullptr);
    EXPECT_EQ(empty.setValue(1, 2), -3);
    EXPECT_EQ(empty.getValue(257, 42), 42);
    EXPECT_EQ(empty.release(), -3);
    EXPECT_EQ(empty.getPkgAndFileName(), nullptr);
    // The literal's type picks the overload, so int, float and string are each tried.
    EXPECT_EQ(empty.setOption("k", 1), 0);
    EXPECT_EQ(empty.setOption("k", 1.0f), 0);
    EXPECT_EQ(empty.setOption("k", "v"), 0);
    // A manager drawing no filter accepts it.
    android::sp<OpenGLManager> manager = new OpenGLManager();
    // The manager is declared after the handle and so is destroyed before it; the handle outlives
    // its use here.
    EXPECT_EQ(manager->setFilter(&empty), 0);
    EXPECT_EQ(manager->setFilter(nullptr), 0);
}

}  // namespace
