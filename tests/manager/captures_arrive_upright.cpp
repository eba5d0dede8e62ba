// Snapshots and screenshots reach the caller's listener once, upright, at the preview size, in the
// listener's format; a picture capture draws the supplied picture at its own size; pictures that do not
// fit the camera mode are reported to the listener, and requests wait for what they need.
#include "ManagerRig.h"

namespace {

constexpr int kW = 96, kH = 64, kPreviewW = 120, kPreviewH = 80;
// A palette of its own, so that a picture is told apart from the camera.
const rig::Quadrants kPicture = {{{20, 180, 200}, {200, 100, 20}, {120, 20, 160}, {250, 250, 250}}};

// Pushes frames until count pictures arrived, then a few more, so that a second delivery would show.
bool flowUntil(mgr::Rig& r, size_t count) {
    r.showUntil([&](const vexhost::ScreenFrame&) { return r.listener.pictures().size() >= count; });
    r.passes(4);
    return r.listener.waitForPictures(count, 5000);
}

TEST(CapturesArriveUpright, SnapshotAndScreenshotInEveryOneCameraMode) {
    struct Case {
        const char* name;
        int mode;
        bool saveAsFlipped;
        OpenGLManager::CaptureMode capture;
    };
    const Case cases[] = {
        {"snapshot, back camera", 10, false, OpenGLManager::CAPTURE_MODE_SNAPSHOT},
        {"screenshot, back camera", 10, false, OpenGLManager::CAPTURE_MODE_SCREENSHOT},
        {"snapshot, front camera", 11, false, OpenGLManager::CAPTURE_MODE_SNAPSHOT},
        // The flag rules the recording only.
        {"screenshot, front camera saved as flipped", 11, true, OpenGLManager::CAPTURE_MODE_SCREENSHOT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mgr::Rig r(c.mode, kW, kH, kPreviewW, kPreviewH);
        r.manager->setSaveAsFlipped(c.saveAsFlipped);
        ASSERT_TRUE(r.showUntil(
            [](const vexhost::ScreenFrame& f) { return rig::cornerQuadrants(f.rgba, f.width, f.height)[0] != -1; }));
        r.manager->onTakePicture(c.capture);
        ASSERT_TRUE(flowUntil(r, 1));
        const std::vector<mgr::Picture> pictures = r.listener.pictures();
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures[0].fourcc, kPxFourccRGBA);
        ASSERT_EQ(pictures[0].width, kPreviewW);
        ASSERT_EQ(pictures[0].height, kPreviewH);
        EXPECT_EQ(rig::cornerQuadrants(pictures[0].bytes, kPreviewW, kPreviewH), rig::kUpright);
    }
}

TEST(CapturesArriveUpright, PictureIsDrawnAtItsOwnSizeOnceItArrives) {
    mgr::Rig r(10, kW, kH, kPreviewW, kPreviewH);
    ASSERT_TRUE(r.showsUpright());
    // The request waits for its picture.
    r.manager->onTakePicture(OpenGLManager::CAPTURE_MODE_PICTURE);
    ASSERT_TRUE(r.passes(3));
    EXPECT_TRUE(r.listener.pictures().empty());
    const int w = 161, h = 121;
    ASSERT_EQ(r.manager->applyToPicture(mgr::nv21Picture(w, h, rig::makeNv21(w, h, kPicture)), nullptr), 0);
    ASSERT_TRUE(flowUntil(r, 1));
    const std::vector<mgr::Picture> pictures = r.listener.pictures();
    ASSERT_EQ(pictures.size(), 1u);
    ASSERT_EQ(pictures[0].width, w);
    ASSERT_EQ(pictures[0].height, h);
    EXPECT_EQ(rig::cornerQuadrants(pictures[0].bytes, w, h, kPicture), rig::kUpright);
    EXPECT_TRUE(r.listener.errors().empty());
    // The preview shows the camera again.
    EXPECT_TRUE(r.showsUpright());
}

TEST(CapturesArriveUpright, PicturesThatDoNotFitTheModeAreReportedToTheListener) {
    // Two cameras need both pictures: the base alone is refused with -3, and nothing is delivered.
    mgr::Rig r(20, kW, kH, kPreviewW, kPreviewH);
    ASSERT_TRUE(r.showsUpright());
    ASSERT_EQ(r.manager->applyToPicture(mgr::nv21Picture(kW, kH, rig::makeNv21(kW, kH, kPicture)), nullptr), 0);
    r.manager->onTakePicture(OpenGLManager::CAPTURE_MODE_PICTURE);
    ASSERT_TRUE(r.showUntil([&](const vexhost::ScreenFrame&) { return !r.listener.errors().empty(); }));
    const std::vector<mgr::Error> errors = r.listener.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, OpenGLManager::kBadState);
    EXPECT_EQ(errors[0].message, "Failed to setup picture program and buffers");
    ASSERT_TRUE(r.passes(4));
    EXPECT_TRUE(r.listener.pictures().empty());
    // The request was served: a new picture alone does not bring another error.
    EXPECT_TRUE(r.showsUpright());
}

TEST(CapturesArriveUpright, PicturesAreRefusedWithoutListenerOrRenderThread) {
    OpenGLManager* idle = new OpenGLManager();
    android::sp<OpenGLManager> keep = idle;
    PxImage* picture = mgr::nv21Picture(8, 8, rig::makeNv21(8, 8));
    EXPECT_EQ(keep->applyToPicture(picture, nullptr), OpenGLManager::kNotRunning);

    mgr::Rig r(10, kW, kH, kPreviewW, kPreviewH);
    r.manager->setOnPictureListener(nullptr);
    EXPECT_EQ(r.manager->applyToPicture(picture, nullptr), OpenGLManager::kNotRunning);
    // Refused pictures stay the caller's.
    PxImage_destroy(picture);
    // A screenshot waits for a listener.
    r.manager->onTakePicture(OpenGLManager::CAPTURE_MODE_SCREENSHOT);
    ASSERT_TRUE(r.showsUpright());
    r.manager->setOnPictureListener(&r.listener);
    ASSERT_TRUE(flowUntil(r, 1));
    EXPECT_EQ(r.listener.pictures().size(), 1u);
}

}  // namespace

namespace {

TEST(CapturesArriveUpright, ListenerMayReleaseTheManagerFromItsCallback) {
    mgr::Rig r(10, kW, kH, kPreviewW, kPreviewH);
    ASSERT_TRUE(r.showsUpright());
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
    r.listener.hook = [&] {
        r.manager->release();
        std::lock_guard<std::mutex> l(lock);
        released = true;
        changed.notify_all();
    };
    r.manager->onTakePicture(OpenGLManager::CAPTURE_MODE_SNAPSHOT);
    std::unique_lock<std::mutex> l(lock);
    for (int i = 0; i < 100 && !released; ++i) {
        r.push();
        changed.wait_for(l, std::chrono::milliseconds(100), [&] { return released; });
    }
    EXPECT_TRUE(released);
    EXPECT_EQ(r.listener.pictures().size(), 1u);
    // Released: further requests find no render thread.
    EXPECT_EQ(r.manager->applyToPicture(nullptr, nullptr), OpenGLManager::kNotRunning);
}

}  // namespace

namespace {

TEST(CapturesArriveUpright, ListenerMayReleaseTheManagerFromAnErrorReport) {
    // Errors are reported on the render thread, which cannot wait for itself: the release returns at once,
    // the thread stops after its pass, and the next release joins it.
    mgr::Rig r(20, kW, kH, kPreviewW, kPreviewH);
    ASSERT_TRUE(r.showsUpright());
    std::mutex lock;
    std::condition_variable changed;
    int released = -1;
    r.listener.errorHook = [&] {
        const int result = r.manager->release();
        std::lock_guard<std::mutex> l(lock);
        released = result;
        changed.notify_all();
    };
    ASSERT_EQ(r.manager->applyToPicture(mgr::nv21Picture(kW, kH, rig::makeNv21(kW, kH)), nullptr), 0);
    r.manager->onTakePicture(OpenGLManager::CAPTURE_MODE_PICTURE);
    r.push();
    {
        std::unique_lock<std::mutex> l(lock);
        EXPECT_TRUE(changed.wait_for(l, std::chrono::seconds(10), [&] { return released != -1; }));
        EXPECT_EQ(released, 0);
    }
    vexhost::ScreenFrame frame;
    while (r.preview.nextFrame(500, &frame)) {
    }
    r.push();
    EXPECT_FALSE(r.preview.nextFrame(300, &frame));
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(r.manager->release(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(1500));
}

}  // namespace
