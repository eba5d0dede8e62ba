// The render thread makes the camera windows and hands them out through the handshake: one in mode 10,
// two in mode 20; invalid ids and calls before the start give no window; an early notification does not
// stand in for the real one.
#include <vexhost/TestHooks.h>

#include "ManagerRig.h"

namespace {

constexpr int kW = 96, kH = 64;

TEST(Handshake, OneCameraModeHandsOutOneWindowAndShowsItsFrames) {
    vexhost::LogCapture log;
    vexhost::Screen preview(kW, kH);
    android::sp<OpenGLManager> manager = new OpenGLManager();
    manager->setPreviewWindow(preview.surface(), 10);
    manager->setCameraSize(kW, kH, 0, 0);
    // Before the start nothing is waited for.
    EXPECT_EQ(manager->getNewPreviewWindowForOpenGL(0), nullptr);
    manager->startRenderThread();

    android::sp<ANativeWindow> window = manager->getNewPreviewWindowForOpenGL(0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ANativeWindow_getWidth(window.get()), kW);
    EXPECT_EQ(ANativeWindow_getHeight(window.get()), kH);
    EXPECT_EQ(manager->getNewPreviewWindowForOpenGL(1), nullptr);
    EXPECT_EQ(manager->getNewPreviewWindowForOpenGL(2), nullptr);
    EXPECT_TRUE(log.contains("getNewPreviewWindowForOpenGL: invalid id 2"));
    // A second request returns the same window at once.
    EXPECT_EQ(manager->getNewPreviewWindowForOpenGL(0), window);

    mgr::CameraStream camera(window, rig::makeNv21(kW, kH));
    manager->notifyGLSurfaceConnectionComplete();
    vexhost::ScreenFrame frame;
    bool upright = false;
    for (int i = 0; i < 60 && !upright; ++i) {
        ASSERT_EQ(camera.push(), android::OK);
        while (!upright && preview.nextFrame(i == 0 ? 5000 : 300, &frame)) {
            upright = rig::cornerQuadrants(frame.rgba, frame.width, frame.height) == rig::kUpright;
        }
    }
    EXPECT_TRUE(upright);
    EXPECT_EQ(manager->release(), 0);
    EXPECT_TRUE(log.contains("Creating new OpenGL thread: "));
    EXPECT_TRUE(log.contains("In RenderThread::destroy current thread "));
}

TEST(Handshake, TwoCameraModeHandsOutTwoWindowsOfTheirOwnSizes) {
    vexhost::Screen preview(kW, kH);
    android::sp<OpenGLManager> manager = new OpenGLManager();
    manager->setPreviewWindow(preview.surface(), 20);
    manager->setCameraSize(kW, kH, 48, 32);
    manager->startRenderThread();
    android::sp<ANativeWindow> first = manager->getNewPreviewWindowForOpenGL(0);
    android::sp<ANativeWindow> second = manager->getNewPreviewWindowForOpenGL(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(ANativeWindow_getWidth(second.get()), 48);
    EXPECT_EQ(ANativeWindow_getHeight(second.get()), 32);
    mgr::CameraStream camera0(first, rig::makeNv21(kW, kH));
    mgr::CameraStream camera1(second, mgr::solidNv21(48, 32, {200, 200, 200}));
    manager->notifyGLSurfaceConnectionComplete();
    // Without a filter the first camera fills the preview.
    vexhost::ScreenFrame frame;
    bool upright = false;
    for (int i = 0; i < 60 && !upright; ++i) {
        camera0.push();
        camera1.push();
        while (!upright && preview.nextFrame(i == 0 ? 5000 : 300, &frame)) {
            upright = rig::cornerQuadrants(frame.rgba, frame.width, frame.height) == rig::kUpright;
        }
    }
    EXPECT_TRUE(upright);
    EXPECT_EQ(manager->release(), 0);
}

TEST(Handshake, NotifyingBeforeTheStartDoesNotReplaceTheRealNotification) {
    vexhost::Screen preview(kW, kH);
    android::sp<OpenGLManager> manager = new OpenGLManager();
    manager->setPreviewWindow(preview.surface(), 10);
    manager->setCameraSize(kW, kH, 0, 0);
    manager->notifyGLSurfaceConnectionComplete();
    manager->startRenderThread();
    android::sp<ANativeWindow> window = manager->getNewPreviewWindowForOpenGL(0);
    ASSERT_NE(window, nullptr);
    mgr::CameraStream camera(window, rig::makeNv21(kW, kH));
    camera.push();
    // The render thread still waits in the handshake: nothing is drawn.
    vexhost::ScreenFrame frame;
    EXPECT_FALSE(preview.nextFrame(400, &frame));
    manager->notifyGLSurfaceConnectionComplete();
    camera.push();
    EXPECT_TRUE(preview.nextFrame(5000, &frame));
    EXPECT_EQ(manager->release(), 0);
}

}  // namespace
