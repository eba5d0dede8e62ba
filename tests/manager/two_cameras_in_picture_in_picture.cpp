// Two cameras drawn by a picture-in-picture handle: the first fills the preview upright, the second shows in
// the inset; a two-picture still draws the base and PIP pictures the same way; a dual shot puts a still
// picture in one camera's place until it is turned back to live input, and one that cannot be made backs
// off instead of spinning.
#include <vexhost/TestHooks.h>

#include "ManagerRig.h"

namespace {

constexpr int kW = 96, kH = 64, kPreviewW = 160, kPreviewH = 120;
constexpr int kNormalPip = 200;
// The inset in preview pixels: columns 60-99, rows 40-79; the corner probes lie outside it.
constexpr const char* kInset = "x1=60,y1=40,x2=100,y2=80,surfaceWidth=160,surfaceHeight=120";
constexpr int kInsetX = 80, kInsetY = 60;
const rig::Rgb kSecondCamera = {200, 60, 200};
const rig::Rgb kPipPicture = {60, 200, 200};
const rig::Quadrants kBasePicture = {{{20, 180, 200}, {200, 100, 20}, {120, 20, 160}, {250, 250, 250}}};

struct PipRig {
    PipRig()
        : handle(VexImaging::create(kNormalPip, nullptr)),
          r(20, kW, kH, kPreviewW, kPreviewH, configured(handle.get()), {}, mgr::solidNv21(kW, kH, kSecondCamera)) {}
    ~PipRig() { r.manager->setFilter(nullptr); }
    static const VexImaging* configured(VexImaging* h) {
        EXPECT_NE(h, nullptr);
        if (h != nullptr) {
            EXPECT_EQ(h->setOption("coordinates", kInset), 1);
        }
        return h;
    }
    // The preview shows corners of palette q (upright) and the inset colour.
    bool shows(const rig::Quadrants& q, const rig::Rgb& inset) {
        return r.showUntil([&](const vexhost::ScreenFrame& f) {
            return rig::cornerQuadrants(f.rgba, f.width, f.height, q) == rig::kUpright &&
                   mgr::near(mgr::at(f.rgba, f.width, kInsetX, kInsetY), mgr::shown(inset));
        });
    }
    mgr::NoDeviceFiles noMasks;
    std::unique_ptr<VexImaging> handle;
    mgr::Rig r;
};

TEST(TwoCamerasInPictureInPicture, EachCameraShowsInItsPlace) {
    PipRig p;
    EXPECT_TRUE(p.shows(rig::kQuadrants, kSecondCamera));
}

TEST(TwoCamerasInPictureInPicture, TwoPictureStillDrawsBaseAndPipPictures) {
    PipRig p;
    ASSERT_TRUE(p.shows(rig::kQuadrants, kSecondCamera));
    ASSERT_EQ(p.r.manager->applyToPicture(
                  mgr::nv21Picture(kPreviewW, kPreviewH, rig::makeNv21(kPreviewW, kPreviewH, kBasePicture)),
                  mgr::nv21Picture(kPreviewW, kPreviewH, mgr::solidNv21(kPreviewW, kPreviewH, kPipPicture))),
              0);
    p.r.manager->onTakePicture(OpenGLManager::CAPTURE_MODE_PICTURE);
    ASSERT_TRUE(p.r.showUntil([&](const vexhost::ScreenFrame&) { return !p.r.listener.pictures().empty(); }));
    const mgr::Picture still = p.r.listener.pictures()[0];
    ASSERT_EQ(still.width, kPreviewW);
    ASSERT_EQ(still.height, kPreviewH);
    EXPECT_EQ(rig::cornerQuadrants(still.bytes, kPreviewW, kPreviewH, kBasePicture), rig::kUpright);
    const rig::Rgb inset = mgr::at(still.bytes, kPreviewW, kInsetX, kInsetY);
    EXPECT_TRUE(mgr::near(inset, mgr::shown(kPipPicture))) << inset.r << "," << inset.g << "," << inset.b;
    EXPECT_TRUE(p.r.listener.errors().empty());
    // Live again afterwards.
    EXPECT_TRUE(p.shows(rig::kQuadrants, kSecondCamera));
}

TEST(TwoCamerasInPictureInPicture, DualShotReplacesOneCameraUntilLiveAgain) {
    PipRig p;
    ASSERT_TRUE(p.shows(rig::kQuadrants, kSecondCamera));
    ASSERT_EQ(p.r.manager->applyToPicture(
                  mgr::nv21Picture(kPreviewW, kPreviewH, rig::makeNv21(kPreviewW, kPreviewH, kBasePicture)),
                  mgr::nv21Picture(kW, kH, mgr::solidNv21(kW, kH, kPipPicture))),
              0);
    p.r.manager->setDualShotAsyncCapture(OpenGLManager::DUAL_SHOT_FIRST_CAMERA);
    EXPECT_TRUE(p.shows(kBasePicture, kSecondCamera));
    // From the first camera's still straight to the second's: the still is made anew for it.
    p.r.manager->setDualShotAsyncCapture(OpenGLManager::DUAL_SHOT_SECOND_CAMERA);
    EXPECT_TRUE(p.shows(rig::kQuadrants, kPipPicture));
    p.r.manager->setDualShotAsyncCapture(OpenGLManager::DUAL_SHOT_LIVE);
    EXPECT_TRUE(p.shows(rig::kQuadrants, kSecondCamera));
    // Live input dropped the pictures: a picture request now waits for new ones.
    p.r.manager->onTakePicture(OpenGLManager::CAPTURE_MODE_PICTURE);
    ASSERT_TRUE(p.r.passes(4));
    EXPECT_TRUE(p.r.listener.pictures().empty());
    EXPECT_TRUE(p.r.listener.errors().empty());
}

TEST(TwoCamerasInPictureInPicture, SecondCameraKeptStillIsACopyOfItsFrame) {
    PipRig p;
    ASSERT_TRUE(p.shows(rig::kQuadrants, kSecondCamera));
    // A base picture is needed; without a PIP picture the second camera's current frame is kept still.
    ASSERT_EQ(p.r.manager->applyToPicture(
                  mgr::nv21Picture(kPreviewW, kPreviewH, rig::makeNv21(kPreviewW, kPreviewH, kBasePicture)), nullptr),
              0);
    p.r.manager->setDualShotAsyncCapture(OpenGLManager::DUAL_SHOT_SECOND_CAMERA);
    ASSERT_TRUE(p.r.passes(3));
    // The camera moves on to another colour; the inset keeps the frame it had.
    p.r.streams[1]->frame = mgr::solidNv21(kW, kH, kPipPicture);
    ASSERT_TRUE(p.r.passes(6));
    EXPECT_TRUE(p.shows(rig::kQuadrants, kSecondCamera));
    // The kept frame is the PIP picture of a still taken now, long after the camera's buffer was reused.
    p.r.manager->onTakePicture(OpenGLManager::CAPTURE_MODE_PICTURE);
    ASSERT_TRUE(p.r.showUntil([&](const vexhost::ScreenFrame&) { return !p.r.listener.pictures().empty(); }));
    const mgr::Picture still = p.r.listener.pictures()[0];
    ASSERT_EQ(still.width, kPreviewW);
    EXPECT_EQ(rig::cornerQuadrants(still.bytes, kPreviewW, kPreviewH, kBasePicture), rig::kUpright);
    EXPECT_TRUE(mgr::near(mgr::at(still.bytes, kPreviewW, kInsetX, kInsetY), mgr::shown(kSecondCamera)));
    p.r.manager->setDualShotAsyncCapture(OpenGLManager::DUAL_SHOT_LIVE);
    EXPECT_TRUE(p.shows(rig::kQuadrants, kPipPicture));
}

TEST(TwoCamerasInPictureInPicture, DualShotWithoutPictureBacksOffUntilOneArrives) {
    PipRig p;
    ASSERT_TRUE(p.shows(rig::kQuadrants, kSecondCamera));
    vexhost::LogCapture log;
    p.r.manager->setDualShotAsyncCapture(OpenGLManager::DUAL_SHOT_FIRST_CAMERA);
    // Nothing can be drawn: no new preview frame, and the still image is tried about once a paced pass.
    vexhost::ScreenFrame frame;
    while (p.r.preview.nextFrame(300, &frame)) {
    }
    log.clear();
    p.r.push();
    EXPECT_FALSE(p.r.preview.nextFrame(660, &frame));
    EXPECT_LE(log.count("EGL: initializeStillImageDualAsync()"), 20);
    EXPECT_GE(log.count("EGL: initializeStillImageDualAsync()"), 1);
    ASSERT_EQ(p.r.manager->applyToPicture(
                  mgr::nv21Picture(kPreviewW, kPreviewH, rig::makeNv21(kPreviewW, kPreviewH, kBasePicture)), nullptr),
              0);
    EXPECT_TRUE(p.shows(kBasePicture, kSecondCamera));
}

}  // namespace

namespace {

TEST(TwoCamerasInPictureInPicture, SnapshotAndScreenshotShowBothCamerasUpright) {
    const OpenGLManager::CaptureMode kinds[] = {OpenGLManager::CAPTURE_MODE_SNAPSHOT,
                                                OpenGLManager::CAPTURE_MODE_SCREENSHOT};
    PipRig p;
    ASSERT_TRUE(p.shows(rig::kQuadrants, kSecondCamera));
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(kinds[k]);
        p.r.manager->onTakePicture(kinds[k]);
        ASSERT_TRUE(p.r.showUntil([&](const vexhost::ScreenFrame&) { return p.r.listener.pictures().size() > k; }));
        const mgr::Picture shot = p.r.listener.pictures()[k];
        ASSERT_EQ(shot.width, kPreviewW);
        ASSERT_EQ(shot.height, kPreviewH);
        EXPECT_EQ(rig::cornerQuadrants(shot.bytes, kPreviewW, kPreviewH), rig::kUpright);
        EXPECT_TRUE(mgr::near(mgr::at(shot.bytes, kPreviewW, kInsetX, kInsetY), mgr::shown(kSecondCamera)));
    }
}

}  // namespace
