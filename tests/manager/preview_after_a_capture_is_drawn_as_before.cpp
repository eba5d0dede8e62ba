// A capture draws with a state of its own (its target's size, its draw type, camera 0 upright), and the
// preview draw that follows sets the preview's state whole again: after a snapshot, a screenshot or a
// picture of another size, every preview frame shows the camera where the geometry puts it.
#include "support/RgbaPng.h"

#include "ManagerRig.h"

namespace {

constexpr int kW = 96, kH = 64, kPreviewW = 120, kPreviewH = 80;
constexpr int kPictureW = 161, kPictureH = 121;  // neither the preview's size nor its shape
const rig::Quadrants kPicture = {{{20, 180, 200}, {200, 100, 20}, {120, 20, 160}, {250, 250, 250}}};
constexpr int kGrid = 8;  // sample points per row and column, at the centres of the cells

void savePng(const vexhost::ScreenFrame& f, const std::string& name) {
    support::writeRgbaPng(f.rgba.data(), f.width, f.height, ::testing::TempDir() + name + ".png");
}

// The camera picture fills the preview; the back camera (and the first of two) is shown upright, the
// front camera mirrored. The points of the grid at which the frame shows another quadrant of the camera
// than that.
int misplaced(const vexhost::ScreenFrame& f, bool mirrored) {
    int wrong = 0;
    for (int row = 0; row < kGrid; ++row) {
        for (int column = 0; column < kGrid; ++column) {
            const int x = (2 * column + 1) * f.width / (2 * kGrid);
            const int y = (2 * row + 1) * f.height / (2 * kGrid);
            const int quadrant = rig::quadrantOf(mirrored ? f.width - 1 - x : x, y, f.width, f.height);
            wrong += !rig::near(rig::pixelAt(f.rgba, f.width, x, y), rig::expected(rig::kQuadrants, quadrant));
        }
    }
    return wrong;
}

TEST(PreviewAfterACaptureIsDrawnAsBefore, InEveryCameraModeAfterEveryKindOfCapture) {
    struct Case {
        const char* name;
        int mode;
        OpenGLManager::CaptureMode capture;
    };
    const Case cases[] = {
        {"back camera, snapshot", 10, OpenGLManager::CAPTURE_MODE_SNAPSHOT},
        {"back camera, screenshot", 10, OpenGLManager::CAPTURE_MODE_SCREENSHOT},
        {"back camera, picture", 10, OpenGLManager::CAPTURE_MODE_PICTURE},
        {"front camera, snapshot", 11, OpenGLManager::CAPTURE_MODE_SNAPSHOT},
        {"front camera, picture", 11, OpenGLManager::CAPTURE_MODE_PICTURE},
        {"two cameras, screenshot", 20, OpenGLManager::CAPTURE_MODE_SCREENSHOT},
        {"two cameras, picture", 20, OpenGLManager::CAPTURE_MODE_PICTURE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool mirrored = c.mode == 11;
        mgr::Rig r(c.mode, kW, kH, kPreviewW, kPreviewH);
        ASSERT_TRUE(r.showUntil([&](const vexhost::ScreenFrame& f) { return misplaced(f, mirrored) == 0; }));
        if (c.capture == OpenGLManager::CAPTURE_MODE_PICTURE) {
            const std::vector<uint8_t> nv21 = rig::makeNv21(kPictureW, kPictureH, kPicture);
            PxImage* pip = c.mode == 20 ? mgr::nv21Picture(kPictureW, kPictureH, nv21) : nullptr;
            ASSERT_EQ(r.manager->applyToPicture(mgr::nv21Picture(kPictureW, kPictureH, nv21), pip), 0);
        }
        r.manager->onTakePicture(c.capture);
        ASSERT_TRUE(r.showUntil([&](const vexhost::ScreenFrame&) { return !r.listener.pictures().empty(); }));
        ASSERT_TRUE(r.listener.waitForPictures(1));
        EXPECT_TRUE(r.listener.errors().empty());
        // The frames drawn from the next pass on.
        vexhost::ScreenFrame frame;
        while (r.preview.nextFrame(0, &frame)) {
        }
        for (int pass = 0; pass < 3; ++pass) {
            r.push();
            ASSERT_TRUE(r.preview.nextFrame(3000, &frame));
            savePng(frame, std::string("preview-after-capture-") + std::to_string(c.mode) + "-" +
                               std::to_string(c.capture) + "-" + std::to_string(pass));
            EXPECT_EQ(misplaced(frame, mirrored), 0) << "pass " << pass;
        }
    }
}

}  // namespace
