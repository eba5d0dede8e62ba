// Each kind of capture arrives once, upright, at its size: an NV21 snapshot at the camera size, a snap
// capture as JPEG at the preview size, and a supplied JPEG re-rendered with its EXIF and segments.
#include "JpegBuilder.h"

namespace {

// The two sizes differ in width and height but share the 3:2 shape, so a result made at the wrong
// one fails the size checks while its corners would still match.
constexpr int kCameraW = 96, kCameraH = 64, kPreviewW = 120, kPreviewH = 80;

// Keeps frames flowing until the listener has count results, then a few frames more, so that a second
// delivery of the same capture would show.
bool flowUntil(rig::Running& r, size_t count) {
    vexhost::ScreenFrame frame;
    // Captures are served as frames flow, so each pass pushes one camera frame and takes one from
    // the preview. The bound of 100 passes ends the loop even when no result comes; results()
    // copies the list under the listener's lock, so polling it here does not race with the
    // callback.
    for (int i = 0; i < 100 && r.listener.results().size() < count; ++i) {
        r.camera.push();
        r.preview.nextFrame(400, &frame);
    }
    for (int i = 0; i < 5; ++i) {
        r.camera.push();
        r.preview.nextFrame(400, &frame);
    }
    // waitFor() is satisfied by count or more results, so a second delivery does not fail here.
    // Callers must compare the exact number of results afterwards.
    return r.listener.waitFor(count, 5000);
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. Waiting for an upright
// preview first means a capture is asked of a processor that is already drawing, with its
// orientation checked.
void startedAndShowing(rig::Running& r) {
    vexhost::ScreenFrame frame;
    ASSERT_TRUE(rig::showUntil(r.camera, r.preview, &frame, [](const vexhost::ScreenFrame& f) {
        return rig::cornerQuadrants(f.rgba, f.width, f.height) == rig::kUpright;
    }));
}

TEST(CapturesArriveOnceUpright, SnapshotIsNv21AtTheCameraSize) {
    rig::Running r(kCameraW, kCameraH, kPreviewW, kPreviewH);
    startedAndShowing(r);
    // This only places the request; the frames pushed by flowUntil() let it be served.
    r.processor->startSnapshot();
    ASSERT_TRUE(flowUntil(r, 1));
    const std::vector<rig::Result> results = r.listener.results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].type, VexImagingProcessor::CAPTURE_MODE_SNAPSHOT);
    EXPECT_EQ(results[0].arg, 0);
    // NV21 holds a full luma plane and a chroma plane half its size: 96 * 64 = 6144 bytes plus
    // 3072 gives 9216. The 3 / 2 form holds because both sides are even.
    ASSERT_EQ(results[0].bytes.size(), static_cast<size_t>(kCameraW * kCameraH * 3 / 2));
    const std::vector<uint8_t> rgba = jpeg::nv21ToRgba(results[0].bytes, kCameraW, kCameraH);
    // Corners are listed top-left, top-right, bottom-left, bottom-right, so upright is {0, 1, 2,
    // 3}; a picture upside down by a vertical flip would give {2, 3, 0, 1}.
    EXPECT_EQ(rig::cornerQuadrants(rgba, kCameraW, kCameraH), rig::kUpright);
}

TEST(CapturesArriveOnceUpright, SnapCaptureIsJpegAtThePreviewSize) {
    rig::Running r(kCameraW, kCameraH, kPreviewW, kPreviewH);
    startedAndShowing(r);
    r.processor->startSnapCapture();
    ASSERT_TRUE(flowUntil(r, 1));
    const std::vector<rig::Result> results = r.listener.results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].type, VexImagingProcessor::CAPTURE_MODE_SNAP_CAPTURE);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // Width and height come from decoding the JPEG itself, so the next checks measure the
    // delivered picture and not what was asked for.
    ASSERT_TRUE(jpeg::decode(results[0].bytes, &rgba, &w, &h));
    EXPECT_EQ(w, kPreviewW);
    EXPECT_EQ(h, kPreviewH);
    EXPECT_EQ(rig::cornerQuadrants(rgba, w, h), rig::kUpright);
}

// The snapshot served first keeps its NV21 form although a snap capture is asked for before it is
// delivered: each result is finished as its own request says.
TEST(CapturesArriveOnceUpright, EachResultKeepsTheFormOfItsOwnRequest) {
    rig::Running r(kCameraW, kCameraH, kPreviewW, kPreviewH);
    startedAndShowing(r);
    std::mutex gate;
    // Taken before any request is made, so the first callback is sure to block when the hook tries
    // to lock it.
    gate.lock();
    bool first = true;
    // The listener stores the result and notifies before it runs the hook, outside its own lock.
    // The test can therefore see the snapshot while the converter's thread is still held here.
    // After the first call the hook returns at once, so the second result is not held up.
    r.listener.hook = [&] {
        if (!first) return;
        first = false;
        gate.lock();  // holds the converter until the second request was made
        gate.unlock();
    };
    r.processor->startSnapshot();
    vexhost::ScreenFrame frame;
    for (int i = 0; i < 100 && r.listener.results().empty(); ++i) {
        r.camera.push();
        r.preview.nextFrame(400, &frame);
    }
    ASSERT_TRUE(r.listener.waitFor(1));
    // Asked for while the snapshot's callback has not returned yet. If the form were read from the
    // latest request instead of each result's own, one of the type or size checks below would
    // fail.
    r.processor->startSnapCapture();
    gate.unlock();
    // The listener keeps all its results, so the count is a total: 2 means the snapshot already
    // there plus one more.
    ASSERT_TRUE(flowUntil(r, 2));
    const std::vector<rig::Result> results = r.listener.results();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].type, VexImagingProcessor::CAPTURE_MODE_SNAPSHOT);
    EXPECT_EQ(results[0].bytes.size(), static_cast<size_t>(kCameraW * kCameraH * 3 / 2));
    EXPECT_EQ(results[1].type, VexImagingProcessor::CAPTURE_MODE_SNAP_CAPTURE);
}

// metadata decides both whether the supplied JPEG gets its extra segments and which tag checks
// run. fromDirectBuffer is handed to the processor and must come back as the result's arg, 1 or 0.
struct PictureCase {
    const char* name;
    int width, height;
    bool metadata;
    bool fromDirectBuffer;
};

TEST(CapturesArriveOnceUpright, PictureKeepsItsSizeExifAndSegments) {
    // The 161x121 case guards against rounding to even sizes: a picture re-rendered at 160x120 or
    // 162x122 would fail the width and height checks.
    const PictureCase cases[] = {
        {"even picture with metadata, byte array", 160, 120, true, false},
        {"odd picture with metadata, direct buffer", 161, 121, true, true},
        {"picture without metadata", 64, 48, false, false},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case starts with an empty listener, so the expected count is 1 every
        // time and no result carries over from the case before.
        rig::Running r(kCameraW, kCameraH, kPreviewW, kPreviewH);
        startedAndShowing(r);
        const std::vector<uint8_t> plain = jpeg::encode(c.width, c.height);
        const std::vector<uint8_t> supplied =
            c.metadata ? jpeg::withMetadata(
                             plain, {{JPEG_MARKER_APP4, "app-four-payload"}, {JPEG_MARKER_APP5, "app-five-payload"}})
                       : plain;
        // supplied lives until the end of this pass, beyond the wait for the result, so the test
        // does not depend on whether the call copies the bytes.
        r.processor->startPictureCapture(supplied.data(), static_cast<int64_t>(supplied.size()), c.fromDirectBuffer);
        ASSERT_TRUE(flowUntil(r, 1));
        const std::vector<rig::Result> results = r.listener.results();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].type, VexImagingProcessor::CAPTURE_MODE_PICTURE);
        EXPECT_EQ(results[0].arg, c.fromDirectBuffer ? 1 : 0);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(jpeg::decode(results[0].bytes, &rgba, &w, &h));
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(rig::cornerQuadrants(rgba, w, h), rig::kUpright);

        // exiftool leaves out a requested tag that the picture lacks, so a missing name in this
        // text means the tag is absent. The second run is verbose and lists the segments in file
        // order, which the order checks rely on.
        const std::string tags = jpeg::exiftool(results[0].bytes, "-s -Make -Model -ExifByteOrder -ThumbnailLength");
        const std::string segments = jpeg::exiftool(results[0].bytes, "-v1");
        if (c.metadata) {
            EXPECT_NE(tags.find("VexTestMaker"), std::string::npos) << tags;
            EXPECT_NE(tags.find("QuadrantCam"), std::string::npos) << tags;
            EXPECT_NE(tags.find("Little-endian"), std::string::npos) << tags;
            EXPECT_EQ(tags.find("ThumbnailLength"), std::string::npos) << tags;
            const size_t app1 = segments.find("APP1");
            const size_t app5 = segments.find("APP5");
            const size_t app4 = segments.find("APP4");
            // These must come before the order checks: npos is the largest size_t, so a missing
            // APP5 would otherwise pass as coming after APP1.
            ASSERT_NE(app1, std::string::npos) << segments;
            ASSERT_NE(app4, std::string::npos) << segments;
            ASSERT_NE(app5, std::string::npos) << segments;
            // Each copy goes right after APP1, so the later one (APP5) comes first.
            EXPECT_LT(app1, app5);
            EXPECT_LT(app5, app4);
        } else {
            EXPECT_EQ(tags.find("VexTestMaker"), std::string::npos) << tags;
            EXPECT_EQ(segments.find("APP4"), std::string::npos) << segments;
        }
    }
}

TEST(CapturesArriveOnceUpright, PictureRequestsThatCannotBeServedAreRefused) {
    rig::Running r(kCameraW, kCameraH, kPreviewW, kPreviewH);
    startedAndShowing(r);
    // A JPEG starts with the bytes FF D8, which this filler does not, so its content alone is the
    // reason for refusal.
    const std::vector<uint8_t> notJpeg(200, 0x5a);
    r.processor->startPictureCapture(notJpeg.data(), static_cast<int64_t>(notJpeg.size()), false);
    r.processor->startPictureCapture(nullptr, 100, false);
    const std::vector<uint8_t> good = jpeg::encode(32, 24);
    // From here the data is a real JPEG, so each refusal can only come from the size or, further
    // down, from the absent listener.
    r.processor->startPictureCapture(good.data(), -1, false);
    r.processor->startPictureCapture(good.data(), int64_t(1) << 33, false);  // beyond what a JPEG can be
    // With no listener set, even a valid picture is refused. The listener is put back straight
    // afterwards, so a picture kept in spite of this would still be delivered to it and counted.
    r.processor->setListener(nullptr);
    r.processor->startPictureCapture(good.data(), static_cast<int64_t>(good.size()), false);
    r.processor->setListener(&r.listener);
    // A snapshot asked for now is served within these frames: nothing else may come before it.
    r.processor->startSnapshot();
    ASSERT_TRUE(flowUntil(r, 1));
    const std::vector<rig::Result> results = r.listener.results();
    // One wrongly accepted request would show either as an extra result or as a first result of
    // the picture type.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].type, VexImagingProcessor::CAPTURE_MODE_SNAPSHOT);
}

}  // namespace
