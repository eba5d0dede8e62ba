// What a caller may rely on while the render thread runs or ends by itself: a filter handle may go as
// soon as setFilter has returned, even while the thread releases its programs after the preview surface
// closed.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <vexhost/TestHooks.h>

#include "ManagerRig.h"

namespace {

constexpr int kW = 96, kH = 64;
constexpr int kBeauty = 446;  // a filter whose GL release writes its own members

int contexts() {
    return vexhost::liveEglObjects().contexts;
}

/// Waits until count() is at most atMost; the count at the end.
int fallenTo(int (*count)(), int atMost, int timeoutMs = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int value = count();
    while (value > atMost && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        value = count();
    }
    return value;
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

}  // namespace
