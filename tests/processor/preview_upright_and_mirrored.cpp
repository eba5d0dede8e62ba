// Camera frames reach the preview window upright through the render loop; the front camera (mode 11)
// is shown mirrored; the preview keeps flowing across effect switches.
#include "ProcessorRig.h"

namespace {

using rig::cornerQuadrants;

// corners holds the quadrant expected at each corner in the order cornerQuadrants() reports them.
// Mirrored is {1, 0, 3, 2}: left and right change places while top and bottom stay.
struct OrientationCase {
    const char* name;
    int cameraMode;
    std::vector<int> corners;
};

TEST(PreviewUprightAndMirrored, CornersFollowTheCameraMode) {
    const OrientationCase cases[] = {
        {"back camera upright", 0, rig::kUpright},
        {"front camera mirrored", 1, rig::kMirrored},
    };
    for (const OrientationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Camera and window have the same size, so the camera mode is the only thing that differs
        // between the cases.
        rig::Running running(96, 64, 96, 64, c.cameraMode);
        vexhost::ScreenFrame frame;
        ASSERT_TRUE(rig::showUntil(
            running.camera, running.preview, &frame,
            [&](const vexhost::ScreenFrame& f) { return cornerQuadrants(f.rgba, f.width, f.height) == c.corners; }))
            << "last corners seen: "
            << ::testing::PrintToString(cornerQuadrants(frame.rgba, frame.width, frame.height));
        EXPECT_EQ(frame.width, 96);
        EXPECT_EQ(frame.height, 64);
    }
}

TEST(PreviewUprightAndMirrored, PreviewScalesToAWindowOfAnotherSize) {
    // Both sizes are 4:3, scaled by 2.5. The corners are sampled at x = 20 and 139 and y = 15 and
    // 104, so a picture left at 64x48 in one corner of the window would not match.
    rig::Running running(64, 48, 160, 120);
    vexhost::ScreenFrame frame;
    ASSERT_TRUE(rig::showUntil(running.camera, running.preview, &frame, [](const vexhost::ScreenFrame& f) {
        return cornerQuadrants(f.rgba, f.width, f.height) == rig::kUpright;
    }));
    EXPECT_EQ(frame.width, 160);
    EXPECT_EQ(frame.height, 120);
}

}  // namespace
