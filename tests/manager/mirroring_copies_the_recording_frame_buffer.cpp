// onDrawFrameMirroring, called on the render thread, copies the recording frame buffer into what is
// bound: at the recording's size and mirror geometry, or at the preview size as drawn. Off the render
// thread it draws nothing. The copy is made inside a preview swap, so it shows in that preview frame.
#include <atomic>

#include <vexhost/TestHooks.h>

#include "ManagerRig.h"

namespace {

constexpr int kW = 96, kH = 64;        // camera and preview
constexpr int kRecW = 48, kRecH = 32;  // recording: the preview's lower-left quarter

// The quadrant of the camera picture that pixel (x, y) of a preview frame (row 0 at the top) shows.
int quadrantAt(const vexhost::ScreenFrame& f, int x, int y) {
    const rig::Rgb seen = rig::pixelAt(f.rgba, f.width, x, y);
    for (int k = 0; k < 4; ++k) {
        if (rig::near(seen, rig::expected(rig::kQuadrants, k))) return k;
    }
    return -1;
}

// A manager that has recorded a few frames into a 48 x 32 screen and stopped again, so that its recording
// frame buffer holds the upright camera picture and no recording swap follows.
struct RecordedOnce {
    RecordedOnce() : r(10, kW, kH, kW, kH), recording(kRecW, kRecH) {}
    bool prepare() {
        if (!r.showsUpright()) return false;
        if (r.manager->setRecordingSurface(rig::producerOf(recording)) != 0) return false;
        vexhost::ScreenFrame frame;
        if (!r.passes(2) || !recording.nextFrame(3000, &frame)) return false;
        if (r.manager->setRecordingSurface(android::sp<android::IGraphicBufferProducer>()) != 0) return false;
        return r.passes(3);
    }

    mgr::Rig r;
    vexhost::Screen recording;
};

TEST(MirroringCopiesTheRecordingFrameBuffer, ToRecordingDrawsAtTheRecordingSize) {
    RecordedOnce m;
    ASSERT_TRUE(m.prepare());
    vexhost::ScreenFrame frame;
    int result = -100;
    std::atomic<bool> ran{false};
    vexhost::runAtNextSwap([&] {
        result = m.r.manager->onDrawFrameMirroring(true);
        ran = true;
    });
    // The frames that follow the task, at most 60 (the render thread draws one per pass).
    bool seen = false;
    for (int i = 0; i < 60 && !seen; ++i) {
        m.r.push();
        if (!m.r.preview.nextFrame(1000, &frame)) continue;
        // Drawn as usual, (36, 40) shows the camera's lower-left quadrant. The whole picture at 48 x 32 in
        // the lower-left quarter: (36, 40) is 3/4 across and 1/4 down in it, the camera's upper-right
        // quadrant.
        if (ran && quadrantAt(frame, 36, 40) == 1) seen = true;
    }
    ASSERT_TRUE(ran);
    EXPECT_EQ(0, result);
    EXPECT_TRUE(seen) << "no preview frame shows the copy";
    // Outside the viewport the frame is the preview as drawn.
    EXPECT_EQ(1, quadrantAt(frame, 80, 8));
    EXPECT_EQ(3, quadrantAt(frame, 80, 56));

    // The next frames are drawn as usual again.
    EXPECT_TRUE(m.r.showsUpright());
}

TEST(MirroringCopiesTheRecordingFrameBuffer, ToPreviewDrawsThePreviewAsDrawnAndOffTheThreadNothing) {
    RecordedOnce m;
    ASSERT_TRUE(m.prepare());
    int result = -100;
    std::atomic<bool> ran{false};
    vexhost::runAtNextSwap([&] {
        result = m.r.manager->onDrawFrameMirroring(false);
        ran = true;
    });
    for (int i = 0; i < 40 && !ran; ++i) m.r.passes(1);
    ASSERT_TRUE(ran);
    EXPECT_EQ(0, result);
    EXPECT_TRUE(m.r.showsUpright());
    // From the caller's thread: refused, nothing drawn.
    EXPECT_NE(0, m.r.manager->onDrawFrameMirroring(true));
    EXPECT_TRUE(m.r.showsUpright());
}

}  // namespace
