// What a caller may rely on while the render thread runs or ends by itself: a filter handle may go as
// soon as setFilter has returned, even while the thread releases its programs after the preview
// surface closed; a listener may drop the last reference to the manager from inside its error report,
// and the manager then goes when the thread has ended, threads and all.
#include <chrono>
#include <fstream>

#include <vexhost/TestHooks.h>

#include "ManagerRig.h"
#include "support/Threads.h"

namespace {

constexpr int kW = 96, kH = 64;
constexpr int kBeauty = 446;  // a filter whose GL release writes its own members

int contexts() {
    return vexhost::liveEglObjects().contexts;
}

int threads() {
    return support::threadsNamed([](const std::string&) { return true; });
}

/// Waits until count() is at most atMost; the count at the end.
int fallenTo(int (*count)(), int atMost) {
    return support::fallenTo(count, atMost, 10000);
}

std::string currentThreadName() {
    std::ifstream comm("/proc/thread-self/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

TEST(LifetimesAroundTheRenderThread, HandleMayGoOnceSetFilterReturnedWhileTheThreadStopsByItself) {
    // The preview surface closes: the swap fails and the thread stops and releases its programs by itself.
    // The caller detaches the drawn handle just as that release begins, and deletes it at once.
    const int contextsBefore = contexts();
    std::unique_ptr<VexImaging> drawn(VexImaging::create(kBeauty, nullptr));
    ASSERT_NE(drawn, nullptr);
    mgr::Rig r(10, kW, kH, kW, kH, drawn.get());
    ASSERT_TRUE(r.passes(3));  // the filter has drawn and holds GL objects
    ASSERT_GT(contexts(), contextsBefore);
    std::unique_ptr<VexImaging> next(VexImaging::create(kBeauty, nullptr));
    vexhost::LogCapture log;
    r.preview.close();
    r.push();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!log.contains("OpenGLManager::releaseFromGL") && std::chrono::steady_clock::now() < deadline) {
    }
    ASSERT_EQ(r.manager->setFilter(next.get()), 0);
    drawn.reset();
    EXPECT_EQ(fallenTo(contexts, contextsBefore), contextsBefore)
        << "the render thread did not stop after its preview surface closed";
    // Nothing is drawn or released any more: the last handle goes as well.
    EXPECT_EQ(r.manager->setFilter(nullptr), 0);
    next.reset();
    EXPECT_EQ(r.manager->release(), 0);
}

TEST(LifetimesAroundTheRenderThread, LastReferenceDroppedFromAnErrorReportOnTheRenderThread) {
    // The error report of a picture that does not fit the mode comes on the render thread, in the middle
    // of serving the picture. The listener drops the caller's only reference there (after a release of
    // its own, or without one): the thread must not wait for itself, must finish its pass on a manager
    // that still exists, and the manager must then go with the thread, taking its converter's worker.
    {
        // Warm-up: the process-wide threads of the GL exist before the counts.
        mgr::Rig warm(20, kW, kH, kW, kH);
        ASSERT_TRUE(warm.showsUpright());
    }
    for (bool releaseFirst : {false, true}) {
        SCOPED_TRACE(releaseFirst ? "release, then drop" : "drop without release");
        const int threadsBefore = threads();
        const int contextsBefore = contexts();
        {
            std::unique_ptr<mgr::Rig> r(new mgr::Rig(20, kW, kH, kW, kH));
            ASSERT_TRUE(r->showsUpright());
            // A snapshot first, so that the converter's worker runs and a manager left behind would show.
            r->manager->onTakePicture(OpenGLManager::CAPTURE_MODE_SNAPSHOT);
            ASSERT_TRUE(r->showUntil([&](const vexhost::ScreenFrame&) { return !r->listener.pictures().empty(); }));
            ASSERT_TRUE(r->listener.waitForPictures(1));

            android::sp<OpenGLManager> only = r->manager;
            r->manager.clear();
            std::mutex lock;
            std::condition_variable changed;
            bool dropped = false;
            bool onRenderThread = false;
            r->listener.errorHook = [&] {
                onRenderThread = currentThreadName().rfind("OpenGLManager", 0) == 0;
                if (releaseFirst) only->release();
                only.clear();
                std::lock_guard<std::mutex> l(lock);
                dropped = true;
                changed.notify_all();
            };
            // The base picture alone does not fit two cameras: reported as an error while it is served.
            ASSERT_EQ(only->applyToPicture(mgr::nv21Picture(kW, kH, rig::makeNv21(kW, kH)), nullptr), 0);
            only->onTakePicture(OpenGLManager::CAPTURE_MODE_PICTURE);
            {
                std::unique_lock<std::mutex> l(lock);
                for (int i = 0; i < 100 && !dropped; ++i) {
                    r->push();
                    changed.wait_for(l, std::chrono::milliseconds(100), [&] { return dropped; });
                }
                ASSERT_TRUE(dropped);
            }
            EXPECT_TRUE(onRenderThread);
            EXPECT_EQ(fallenTo(contexts, contextsBefore), contextsBefore) << "the render thread did not end";
            r->push();
            r.reset();
        }
        // The manager went with its thread: its converter's worker is gone too.
        EXPECT_LE(fallenTo(threads, threadsBefore), threadsBefore);
    }
}

}  // namespace
