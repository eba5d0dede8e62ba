// Captures of fed frames arrive once and upright (a snapshot at the frame's size, a snap capture at the
// preview size, a supplied picture with its EXIF block and APP4 segment only); recording starts at the
// render thread's next pass, at the recording window's size, and stops with a null surface; the
// recording frame buffer's size is logged without blanks.
#include <cstdio>
#include <string>

#include <vexhost/TestHooks.h>

#include "JpegBuilder.h"
#include "PreviewRig.h"

namespace {

constexpr int kFrameW = 96, kFrameH = 64, kPreviewW = 120, kPreviewH = 80;

bool upright(const vexhost::ScreenFrame& f) {
    return rig::cornerQuadrants(f.rgba, f.width, f.height) == rig::kUpright;
}

// A running processor showing the quadrant frame.
void showing(preview::Running& r, int cameraMode = 0) {
    ASSERT_EQ(r.feedFrame(1, rig::makeNv21(kFrameW, kFrameH), kFrameW, kFrameH), 0);
    const std::vector<int> corners = cameraMode == 0 ? rig::kUpright : rig::kMirrored;
    ASSERT_TRUE(r.showsUntil(
        [&](const vexhost::ScreenFrame& f) { return rig::cornerQuadrants(f.rgba, f.width, f.height) == corners; }));
}

// Waits for count results, then for three more passes, so that a second delivery would show.
std::vector<rig::Result> resultsAfter(preview::Running& r, size_t count) {
    EXPECT_TRUE(r.listener.waitFor(count));
    EXPECT_TRUE(r.nextFrames(3, nullptr));
    return r.listener.results();
}

TEST(CapturesAndRecordingOfFedFrames, SnapshotIsNv21AtTheFrameSize) {
    preview::Running r(kPreviewW, kPreviewH);
    showing(r);
    r.processor->startSnapshot();
    const std::vector<rig::Result> results = resultsAfter(r, 1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].type, VexImagingProcessor::CAPTURE_MODE_SNAPSHOT);
    EXPECT_EQ(results[0].arg, 0);
    ASSERT_EQ(results[0].bytes.size(), static_cast<size_t>(kFrameW * kFrameH * 3 / 2));
    EXPECT_EQ(rig::cornerQuadrants(jpeg::nv21ToRgba(results[0].bytes, kFrameW, kFrameH), kFrameW, kFrameH),
              rig::kUpright);
}

TEST(CapturesAndRecordingOfFedFrames, SnapCaptureIsJpegAtThePreviewSize) {
    preview::Running r(kPreviewW, kPreviewH);
    showing(r);
    r.processor->startSnapCapture();
    const std::vector<rig::Result> results = resultsAfter(r, 1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].type, VexImagingProcessor::CAPTURE_MODE_SNAP_CAPTURE);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(jpeg::decode(results[0].bytes, &rgba, &w, &h));
    EXPECT_EQ(w, kPreviewW);
    EXPECT_EQ(h, kPreviewH);
    EXPECT_EQ(rig::cornerQuadrants(rgba, w, h), rig::kUpright);
}

TEST(CapturesAndRecordingOfFedFrames, PictureKeepsItsExifAndApp4Only) {
    preview::Running r(kPreviewW, kPreviewH);
    showing(r);
    const std::vector<uint8_t> supplied = jpeg::withMetadata(
        jpeg::encode(160, 120), {{JPEG_MARKER_APP4, "app-four-payload"}, {JPEG_MARKER_APP5, "app-five-payload"}});
    r.processor->startPictureCapture(supplied.data(), static_cast<int64_t>(supplied.size()), true);
    const std::vector<rig::Result> results = resultsAfter(r, 1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].type, VexImagingProcessor::CAPTURE_MODE_PICTURE);
    EXPECT_EQ(results[0].arg, 1);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(jpeg::decode(results[0].bytes, &rgba, &w, &h));
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 120);
    EXPECT_EQ(rig::cornerQuadrants(rgba, w, h), rig::kUpright);
    const std::string tags = jpeg::exiftool(results[0].bytes, "-s -Make -ExifByteOrder");
    EXPECT_NE(tags.find("VexTestMaker"), std::string::npos) << tags;
    EXPECT_NE(tags.find("Little-endian"), std::string::npos) << tags;
    const std::string segments = jpeg::exiftool(results[0].bytes, "-v1");
    EXPECT_NE(segments.find("APP4"), std::string::npos) << segments;
    EXPECT_EQ(segments.find("APP5"), std::string::npos) << segments;
    // The preview goes on from the camera texture after the picture.
    EXPECT_TRUE(r.showsUntil(upright));
    std::vector<vexhost::ScreenFrame> later;
    ASSERT_TRUE(r.nextFrames(2, &later));
    for (const vexhost::ScreenFrame& f : later) EXPECT_TRUE(upright(f));
}

bool records(preview::Running& r, vexhost::Screen& recording, const std::vector<int>& corners, int w, int h) {
    vexhost::ScreenFrame frame;
    for (int i = 0; i < 40; ++i) {
        if (!recording.nextFrame(2000, &frame)) return false;
        if (frame.width == w && frame.height == h &&
            rig::cornerQuadrants(frame.rgba, frame.width, frame.height) == corners) {
            return true;
        }
    }
    return false;
}

TEST(CapturesAndRecordingOfFedFrames, RecordingStartsAtTheNextPassAndStopsWithNull) {
    vexhost::LogCapture log;
    preview::Running r(kPreviewW, kPreviewH);
    vexhost::Screen recording(48, 32);
    // Asked for before the first frame: taken up once the programs exist.
    ASSERT_EQ(r.processor->setRecordingSurface(rig::producerOf(recording)), 0);
    showing(r);
    EXPECT_TRUE(records(r, recording, rig::kUpright, 48, 32));
    EXPECT_TRUE(r.showsUntil(upright));

    ASSERT_EQ(r.processor->setRecordingSurface(android::sp<android::IGraphicBufferProducer>()), 0);
    ASSERT_TRUE(r.nextFrames(2, nullptr));
    EXPECT_TRUE(log.contains("EGL: Stopping recording now. Releasing recording surface and stuff."));
    vexhost::ScreenFrame frame;
    while (recording.nextFrame(0, &frame)) {
    }
    ASSERT_TRUE(r.nextFrames(3, nullptr));
    EXPECT_FALSE(recording.nextFrame(0, &frame));
    EXPECT_TRUE(r.showsUntil(upright));
}

// The preview processor writes its recording frame buffer's size without blanks ("%dx%d").
TEST(CapturesAndRecordingOfFedFrames, RecordingFrameBufferSizeIsLoggedCompact) {
    vexhost::LogCapture log;
    preview::Running r(kPreviewW, kPreviewH);
    vexhost::Screen recording(48, 32);
    ASSERT_EQ(r.processor->setRecordingSurface(rig::producerOf(recording)), 0);
    showing(r);
    EXPECT_TRUE(records(r, recording, rig::kUpright, 48, 32));
    int lines = 0;
    for (const vexhost::LogEntry& e : log.entries()) {
        if (e.text.rfind("initializeRecordingFBO : ", 0) != 0) continue;
        ++lines;
        const std::string size = e.text.substr(std::string("initializeRecordingFBO : ").size());
        int w = -1, h = -1;
        char rest = 0;
        EXPECT_EQ(2, std::sscanf(size.c_str(), "%dx%d%c", &w, &h, &rest)) << e.text;
        EXPECT_EQ(std::string::npos, size.find(' ')) << e.text;
    }
    EXPECT_GE(lines, 1);
}

TEST(CapturesAndRecordingOfFedFrames, FrontCameraRecordingIsTheMirrorOfItsPreview) {
    preview::Running r(kFrameW, kFrameH, nullptr, 0, 1);
    vexhost::Screen recording(kFrameW, kFrameH);
    ASSERT_EQ(r.processor->setRecordingSurface(rig::producerOf(recording)), 0);
    showing(r, 1);
    EXPECT_TRUE(records(r, recording, rig::kUpright, kFrameW, kFrameH));
    r.processor->setSaveAsFlipped(true);
    EXPECT_TRUE(records(r, recording, rig::kMirrored, kFrameW, kFrameH));
}

}  // namespace
