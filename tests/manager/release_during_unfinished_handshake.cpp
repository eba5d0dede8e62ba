// A release ends an unfinished handshake on both sides at once (no wait for the destroy time-out), and a
// manager started again after a release makes new camera windows and can capture.
#include <vexhost/TestHooks.h>

#include "ManagerRig.h"

namespace {

constexpr int kW = 96, kH = 64;
// Well below the 2.5 s the destroy wait would give up after.
constexpr auto kPrompt = std::chrono::milliseconds(1500);

struct Unconnected {
    Unconnected() : preview(kW, kH), manager(new OpenGLManager()) {
        manager->setPreviewWindow(preview.surface(), 20);
        manager->setCameraSize(kW, kH, kW, kH);
        manager->startRenderThread();
    }
    vexhost::Screen preview;
    android::sp<OpenGLManager> manager;
};

TEST(ReleaseDuringUnfinishedHandshake, EndsTheRenderThreadAtOnce) {
    struct Case {
        const char* name;
        int windowsTaken;  // windows handed out before the release; no notification
    };
    const Case cases[] = {{"no window taken", 0}, {"one of two windows taken", 1}, {"both windows taken", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vexhost::LogCapture log;
        Unconnected u;
        for (int id = 0; id < c.windowsTaken; ++id) EXPECT_NE(u.manager->getNewPreviewWindowForOpenGL(id), nullptr);
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_EQ(u.manager->release(), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - begin, kPrompt);
        EXPECT_FALSE(log.contains("EGL: Timed out while waiting for destroy."));
        EXPECT_TRUE(log.contains("EGL: RenderThread is finally destroyed!"));
        // The caller's side is ended too: no window is handed out any more.
        EXPECT_EQ(u.manager->getNewPreviewWindowForOpenGL(0), nullptr);
        // A late notification is harmless.
        u.manager->notifyGLSurfaceConnectionComplete();
    }
}

TEST(ReleaseDuringUnfinishedHandshake, AManagerStartedAgainAfterReleaseCanCapture) {
    mgr::Rig r(10, kW, kH, kW, kH);
    ASSERT_TRUE(r.showsUpright());
    r.manager->onTakePicture(OpenGLManager::CAPTURE_MODE_SNAPSHOT);
    ASSERT_TRUE(r.showUntil([&](const vexhost::ScreenFrame&) { return !r.listener.pictures().empty(); }));
    EXPECT_EQ(r.manager->release(), 0);

    // The release dropped the windows, the converter and the preview window: a new start makes them anew.
    std::unique_ptr<mgr::CameraStream> old = std::move(r.streams[0]);
    EXPECT_NE(old->push(), android::OK);  // the old window's consumer is gone
    r.start();
    ASSERT_NE(r.streams[0], nullptr);
    ASSERT_TRUE(r.showsUpright());
    r.manager->onTakePicture(OpenGLManager::CAPTURE_MODE_SCREENSHOT);
    ASSERT_TRUE(r.showUntil([&](const vexhost::ScreenFrame&) { return r.listener.pictures().size() >= 2; }));
    const mgr::Picture p = r.listener.pictures()[1];
    ASSERT_EQ(p.width, kW);
    ASSERT_EQ(p.height, kH);
    EXPECT_EQ(rig::cornerQuadrants(p.bytes, p.width, p.height), rig::kUpright);
}

}  // namespace
