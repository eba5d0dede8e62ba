// Recording through the shared recorder: every frame by default, at most one frame per interval of the
// manager's clock, only the frames owed in motion mode; the recording frame buffer is the preview's size
// limited to 1080 lines; multi-track mode records nothing.
#include <vexhost/TestHooks.h>

#include <utils/SystemClock.h>

#include "ManagerRig.h"

namespace {

constexpr int kW = 96, kH = 64;

// A recording screen and the number of frames that reached it.
struct Recording {
    Recording() : screen(kW, kH) {}
    int total() {
        vexhost::ScreenFrame frame;
        while (screen.nextFrame(0, &frame)) ++read;
        return read + screen.droppedFrames();
    }
    // Runs passes until count frames arrived in all (true), or many passes went by.
    bool reaches(mgr::Rig& r, int count) {
        for (int i = 0; i < 60 && total() < count; ++i) r.passes(1);
        return total() >= count;
    }
    vexhost::Screen screen;
    int read = 0;
};

struct ManualClock {
    ManualClock() { vexhost::setManualClock(true); }
    ~ManualClock() { vexhost::setManualClock(false); }
};

TEST(RecordingByIntervalAndMotion, DefaultRecordsEveryFrameUpright) {
    mgr::Rig r(10, kW, kH, kW, kH);
    ASSERT_TRUE(r.showsUpright());
    Recording recording;
    ASSERT_EQ(r.manager->setRecordingSurface(rig::producerOf(recording.screen)), 0);
    vexhost::ScreenFrame frame;
    ASSERT_TRUE(r.passes(2));
    ASSERT_TRUE(recording.screen.nextFrame(3000, &frame));
    EXPECT_EQ(rig::cornerQuadrants(frame.rgba, frame.width, frame.height), rig::kUpright);
    const int first = recording.total();
    EXPECT_TRUE(recording.reaches(r, first + 5));
    EXPECT_EQ(r.manager->setRecordingSurface(android::sp<android::IGraphicBufferProducer>()), 0);
}

TEST(RecordingByIntervalAndMotion, IntervalRecordsOneFramePerIntervalOfTheClock) {
    ManualClock clock;
    const int64_t start = android::uptimeMillis();
    vexhost::advanceClock(250 * 1000000LL);
    ASSERT_EQ(android::uptimeMillis(), start + 250);

    mgr::Rig r(10, kW, kH, kW, kH);
    ASSERT_TRUE(r.showsUpright());
    vexhost::LogCapture log;
    r.manager->setRecordingInterval(1000);
    Recording recording;
    ASSERT_EQ(r.manager->setRecordingSurface(rig::producerOf(recording.screen)), 0);
    // The clock stands: the interval since the recording began never passes.
    ASSERT_TRUE(r.passes(6));
    EXPECT_EQ(recording.total(), 0);

    struct Step {
        int64_t advanceMs;
        int expectedTotal;
    };
    // 1001 ms: one frame; 600 ms: none yet; 401 ms more (1001 since the last one): the next.
    const Step steps[] = {{1001, 1}, {600, 1}, {401, 2}, {1000, 2}, {5000, 3}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.advanceMs);
        vexhost::advanceClock(s.advanceMs * 1000000LL);
        EXPECT_TRUE(recording.reaches(r, s.expectedTotal));
        ASSERT_TRUE(r.passes(5));
        EXPECT_EQ(recording.total(), s.expectedTotal);
    }
    EXPECT_EQ(log.count("EGL: interval recording"), 3);
}

TEST(RecordingByIntervalAndMotion, MotionRecordsOnlyTheFramesOwed) {
    mgr::Rig r(10, kW, kH, kW, kH);
    ASSERT_TRUE(r.showsUpright());
    EXPECT_EQ(r.manager->setRecordingMotion(1), 1);
    EXPECT_EQ(r.manager->setRecordingMotion(1), 2);
    EXPECT_EQ(r.manager->setRecordingMotion(1), 3);
    Recording recording;
    ASSERT_EQ(r.manager->setRecordingSurface(rig::producerOf(recording.screen)), 0);
    EXPECT_TRUE(recording.reaches(r, 3));
    ASSERT_TRUE(r.passes(8));
    EXPECT_EQ(recording.total(), 3);
    EXPECT_EQ(r.manager->setRecordingMotion(1), 1);
    EXPECT_TRUE(recording.reaches(r, 4));
    // Nothing owed: with the interval left at 0 nothing more is recorded.
    EXPECT_EQ(r.manager->setRecordingMotion(0), 0);
    ASSERT_TRUE(r.passes(8));
    EXPECT_EQ(recording.total(), 4);
}

TEST(RecordingByIntervalAndMotion, FrameBufferIsThePreviewLimitedTo1080Lines) {
    struct Case {
        int previewW, previewH;
        const char* line;
    };
    const Case cases[] = {
        {1920, 1440, "initializeRecordingFBO : 1440 x 1080"},
        {1080, 1920, "initializeRecordingFBO : 608 x 1080"},
        {1280, 720, "initializeRecordingFBO : 1280 x 720"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        vexhost::LogCapture log;
        mgr::Rig r(10, kW, kH, c.previewW, c.previewH);
        ASSERT_TRUE(r.passes(1));
        EXPECT_TRUE(log.contains(c.line));
    }
}

TEST(RecordingByIntervalAndMotion, MultiTrackModeRecordsNothing) {
    mgr::Rig r(10, kW, kH, kW, kH);
    ASSERT_TRUE(r.showsUpright());
    r.manager->setMultiTrackMode(true);
    Recording recording;
    EXPECT_EQ(r.manager->setRecordingSurface(rig::producerOf(recording.screen)), 0);
    vexhost::LogCapture log;
    r.manager->setVexRecordingMode(0, kW, kH);
    ASSERT_TRUE(r.passes(6));
    EXPECT_EQ(recording.total(), 0);
    EXPECT_TRUE(log.contains("initializing MultiTrack"));
    r.manager->setVexRecordingMode(1, 0, 0);
    EXPECT_TRUE(r.showsUpright());
}

TEST(RecordingByIntervalAndMotion, RecordingNeedsAPreviewWindowAndAProgram) {
    android::sp<OpenGLManager> idle = new OpenGLManager();
    vexhost::Screen recording(kW, kH);
    EXPECT_EQ(idle->setRecordingSurface(rig::producerOf(recording)), OpenGLManager::kNotRunning);
    vexhost::Screen preview(kW, kH);
    idle->setPreviewWindow(preview.surface(), 10);
    // No render thread has made the program yet.
    EXPECT_EQ(idle->setRecordingSurface(rig::producerOf(recording)), OpenGLManager::kNotRunning);
    EXPECT_EQ(idle->setRecordingSurface(android::sp<android::IGraphicBufferProducer>()), 0);
}

}  // namespace
