// Recording frames arrive in the recording window at that window's size; the front camera's recording
// shows the camera as it is while its preview is mirrored; a second recording uses its own size.
#include "ProcessorRig.h"

namespace {

// Succeeds at the first recording frame with both the wanted size and the wanted corners. Others
// are skipped, so frames drawn before a change of settings do not fail the check.
bool records(rig::Running& r, vexhost::Screen& recording, const std::vector<int>& corners, int w, int h) {
    vexhost::ScreenFrame preview;
    vexhost::ScreenFrame frame;
    for (int i = 0; i < 80; ++i) {
        r.camera.push();
        // Takes the preview frame too, so that the preview window does not fill up while only the
        // recording is of interest.
        r.preview.nextFrame(300, &preview);
        // Drains what the recording window has before the next push. The first pass waits longer,
        // as no recording frame may have been drawn yet.
        while (recording.nextFrame(i == 0 ? 300 : 50, &frame)) {
            if (frame.width == w && frame.height == h &&
                rig::cornerQuadrants(frame.rgba, frame.width, frame.height) == corners) {
                return true;
            }
        }
    }
    return false;
}

TEST(RecordingAtItsOwnSize, FramesArriveAtTheRecordingSize) {
    rig::Running r(96, 64, 96, 64);
    vexhost::Screen recording(48, 32);
    ASSERT_EQ(r.processor->setRecordingSurface(rig::producerOf(recording)), 0);
    EXPECT_TRUE(records(r, recording, rig::kUpright, 48, 32));
    // The preview goes on upright while recording.
    vexhost::ScreenFrame frame;
    EXPECT_TRUE(rig::showUntil(r.camera, r.preview, &frame, [](const vexhost::ScreenFrame& f) {
        return rig::cornerQuadrants(f.rgba, f.width, f.height) == rig::kUpright;
    }));

    // A second recording replaces the first and is measured on its own.
    vexhost::Screen second(80, 40);
    // 80x40 differs from 48x32 in size and in shape, so frames still drawn for the first recording
    // cannot pass for the second.
    ASSERT_EQ(r.processor->setRecordingSurface(rig::producerOf(second)), 0);
    EXPECT_TRUE(records(r, second, rig::kUpright, 80, 40));
    // An empty producer is accepted with 0 while a recording is set.
    EXPECT_EQ(r.processor->setRecordingSurface(android::sp<android::IGraphicBufferProducer>()), 0);
}

TEST(RecordingAtItsOwnSize, FrontCameraRecordingIsTheMirrorOfItsPreview) {
    rig::Running r(96, 64, 96, 64, 1);
    vexhost::Screen recording(96, 64);
    ASSERT_EQ(r.processor->setRecordingSurface(rig::producerOf(recording)), 0);
    // The same camera frames must come out as {0, 1, 2, 3} here and as {1, 0, 3, 2} in the preview
    // below, so the mirroring has to be applied for each target separately.
    EXPECT_TRUE(records(r, recording, rig::kUpright, 96, 64));
    vexhost::ScreenFrame frame;
    EXPECT_TRUE(rig::showUntil(r.camera, r.preview, &frame, [](const vexhost::ScreenFrame& f) {
        return rig::cornerQuadrants(f.rgba, f.width, f.height) == rig::kMirrored;
    }));
    // Set on the running recording, without giving the surface again. records() passes over
    // upright frames until a mirrored one arrives.
    r.processor->setSaveAsFlipped(true);
    EXPECT_TRUE(records(r, recording, rig::kMirrored, 96, 64));
}

TEST(RecordingAtItsOwnSize, RecordingNeedsAPreviewWindowAndSurvivesItsConsumer) {
    // This processor has no preview target, so the recording surface is refused with -7; release()
    // must still succeed afterwards.
    VexEffectProcessor idle;
    vexhost::Screen early(32, 32);
    EXPECT_EQ(idle.setRecordingSurface(rig::producerOf(early)), -7);
    EXPECT_EQ(idle.release(), 0);

    rig::Running r(64, 48, 64, 48);
    auto recording = std::make_unique<vexhost::Screen>(32, 24);
    ASSERT_EQ(r.processor->setRecordingSurface(rig::producerOf(*recording)), 0);
    ASSERT_TRUE(records(r, *recording, rig::kUpright, 32, 24));
    // Closes the receiving side while the processor still has the producer. The preview has to
    // keep flowing although recording frames no longer have a taker.
    recording->close();
    vexhost::ScreenFrame frame;
    EXPECT_TRUE(rig::showUntil(r.camera, r.preview, &frame, [](const vexhost::ScreenFrame& f) {
        return rig::cornerQuadrants(f.rgba, f.width, f.height) == rig::kUpright;
    }));
}

}  // namespace
