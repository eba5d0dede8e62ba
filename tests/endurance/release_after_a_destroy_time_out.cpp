// A release whose wait for the render thread's GL release times out (the thread is held inside a swap
// for longer than the wait) still ends with that GL release on the render thread: once release returns,
// the EGL context, the window surfaces and the images the processor made are gone, and the GL objects
// its context held (programs, frame buffer, camera texture) went with them.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <vexhost/TestHooks.h>

#include "Subjects.h"

namespace {

using endurance::drawsAFrame;
using endurance::Subject;

// Holds the render thread inside its next swap until the release has given up waiting for it and
// joins it; the GL objects of its context are counted on the way in.
class HeldSwap {
  public:
    explicit HeldSwap(vexhost::LogCapture& log) : mShared(std::make_shared<Shared>()) {
        std::shared_ptr<Shared> shared = mShared;
        vexhost::runAtNextSwap([shared, &log] {
            const endurance::GlObjects objects = endurance::countGlObjectsHere();
            std::unique_lock<std::mutex> l(shared->lock);
            shared->objects = objects;
            shared->held = true;
            shared->changed.notify_all();
            // The wait gave up: the caller joins now, and the thread ends after this pass.
            const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!log.contains("EGL: RenderThread is finally destroyed!") &&
                   std::chrono::steady_clock::now() < bound) {
                shared->changed.wait_for(l, std::chrono::milliseconds(10));
            }
        });
    }
    ~HeldSwap() { vexhost::runAtNextSwap({}); }
    /// Feeds frames until the render thread is held; false when it never swapped.
    bool waitHeld(Subject& subject) {
        for (int i = 0; i < 100; ++i) {
            subject.push();
            subject.nextPreviewFrame(50);
            std::unique_lock<std::mutex> l(mShared->lock);
            if (mShared->changed.wait_for(l, std::chrono::milliseconds(50), [&] { return mShared->held; })) {
                return true;
            }
        }
        return false;
    }
    endurance::GlObjects objects() {
        std::lock_guard<std::mutex> l(mShared->lock);
        return mShared->objects;
    }

  private:
    struct Shared {
        std::mutex lock;
        std::condition_variable changed;
        bool held = false;
        endurance::GlObjects objects;
    };
    std::shared_ptr<Shared> mShared;
};

TEST(ReleaseAfterADestroyTimeOut, TheRenderThreadStillFreesItsGlAndEglObjects) {
    std::unique_ptr<Subject> subjects[] = {
        std::make_unique<endurance::EffectSubject>(), std::make_unique<endurance::PreviewSubject>(),
        std::make_unique<endurance::StreamSubject>(), std::make_unique<endurance::ManagerSubject>()};
    for (auto& subject : subjects) {
        SCOPED_TRACE(subject->name());
        // A first processor makes the process-wide objects that stay.
        subject->start();
        ASSERT_TRUE(drawsAFrame(*subject));
        subject->destroy();
        const vexhost::EglObjectCounts before = vexhost::liveEglObjects();

        subject->start();
        ASSERT_TRUE(drawsAFrame(*subject));
        vexhost::LogCapture log;
        HeldSwap swap(log);
        ASSERT_TRUE(swap.waitHeld(*subject)) << "the render thread never swapped";
        const endurance::GlObjects held = swap.objects();
        EXPECT_GT(held.programs, 0) << held;
        EXPECT_GT(held.textures, 0) << held;
        EXPECT_GT(held.frameBuffers, 0) << held;

        subject->destroy();
        EXPECT_TRUE(log.contains("EGL: Timed out while waiting for destroy."));
        EXPECT_TRUE(log.contains("In RenderThread::destroy")) << "the render thread ended without its GL release";
        const vexhost::EglObjectCounts after = vexhost::liveEglObjects();
        EXPECT_EQ(before.contexts, after.contexts) << "EGL contexts";
        EXPECT_EQ(before.windowSurfaces, after.windowSurfaces) << "window surfaces";
        EXPECT_EQ(before.images, after.images) << "EGL images";
    }
}

}  // namespace
