// Every capture arrives once as a JPEG whose EXIF Orientation follows the "exif,orientation=" degrees,
// the camera and save-as-flipped as they were when it was requested; snapshots and snap captures come
// at the preview size, pictures at their own, upright (a snap capture of a front camera saved as
// flipped is mirrored).
#include "StreamRig.h"

namespace {

constexpr int kCameraW = 96, kCameraH = 64, kPreviewW = 120, kPreviewH = 80;
constexpr int kPictureW = 64, kPictureH = 48;

using Mode = KelFilterStreamProcessorImpl::CaptureMode;

// Asks for one capture of mode and waits for its result.
stream::Result captureOne(stream::Running& r, Mode mode) {
    const size_t before = r.listener.results().size();
    if (mode == KelFilterStreamProcessorImpl::CAPTURE_MODE_PICTURE) {
        const std::vector<uint8_t> jpeg = jpeg::encode(kPictureW, kPictureH);
        EXPECT_EQ(r.processor->startPictureCapture(jpeg.data(), static_cast<int64_t>(jpeg.size())), 0);
    } else if (mode == KelFilterStreamProcessorImpl::CAPTURE_MODE_SNAPSHOT) {
        r.processor->startSnapshot();
    } else {
        r.processor->startSnapCapture();
    }
    EXPECT_TRUE(r.flowUntil(before + 1));
    const std::vector<stream::Result> results = r.listener.results();
    EXPECT_EQ(results.size(), before + 1) << "a capture was delivered more than once";
    return results.empty() ? stream::Result() : results.back();
}

struct OrientationCase {
    const char* parameter;  // processor parameter given before the requests
    int snapshot, snapCapture, picture;
};

struct CameraSetting {
    const char* name;
    int cameraMode;
    bool saveAsFlipped;
    std::vector<OrientationCase> cases;
};

TEST(CapturesCarryTheirOrientation, TableForEveryKindOfCapture) {
    const CameraSetting settings[] = {
        {"back camera",
         0,
         false,
         {
             {"exif,orientation=90", 6, 6, 6},
             {"exif,orientation=180", 3, 3, 3},
             {"exif,orientation=270", 8, 8, 8},
             {"exif,orientation=45", 1, 1, 1},
             {"exif,orientation=0", 1, 1, 1},
             {"exif,", 1, 1, 1},  // no orientation pair: 0
         }},
        {"back camera saved as flipped: only the front camera mirrors", 0, true, {{"exif,orientation=90", 6, 6, 6}}},
        {"front camera", 1, false, {{"exif,orientation=90", 6, 6, 6}, {"exif,orientation=270", 8, 8, 8}}},
        {"front camera saved as flipped",
         1,
         true,
         {
             {"exif,orientation=90", 8, 8, 6},
             {"exif,orientation=180", 3, 3, 3},
             {"exif,orientation=270", 6, 6, 8},
         }},
    };
    for (const CameraSetting& s : settings) {
        SCOPED_TRACE(s.name);
        stream::Running r(kCameraW, kCameraH, kPreviewW, kPreviewH, s.cameraMode);
        r.processor->setSaveAsFlipped(s.saveAsFlipped);
        ASSERT_TRUE(r.shows(rig::kUpright));
        // A snap capture of a front camera saved as flipped is drawn mirrored; everything else upright.
        const bool mirrorsSnapCapture = s.cameraMode == 1 && s.saveAsFlipped;
        for (const OrientationCase& c : s.cases) {
            SCOPED_TRACE(c.parameter);
            EXPECT_EQ(r.processor->setProcessorParameter(c.parameter), 0);
            const struct {
                Mode mode;
                int expected;
                int width, height;
                const std::vector<int>& corners;
            } kinds[] = {
                {KelFilterStreamProcessorImpl::CAPTURE_MODE_SNAPSHOT, c.snapshot, kPreviewW, kPreviewH, rig::kUpright},
                {KelFilterStreamProcessorImpl::CAPTURE_MODE_SNAP_CAPTURE, c.snapCapture, kPreviewW, kPreviewH,
                 mirrorsSnapCapture ? rig::kMirrored : rig::kUpright},
                {KelFilterStreamProcessorImpl::CAPTURE_MODE_PICTURE, c.picture, kPictureW, kPictureH, rig::kUpright},
            };
            for (const auto& k : kinds) {
                SCOPED_TRACE(::testing::Message() << "capture mode " << k.mode);
                const stream::Result result = captureOne(r, k.mode);
                EXPECT_EQ(stream::orientationOf(result.bytes), k.expected);
                int w = 0, h = 0;
                EXPECT_EQ(stream::cornersOf(result.bytes, &w, &h), k.corners);
                EXPECT_EQ(w, k.width);
                EXPECT_EQ(h, k.height);
            }
        }
    }
}

TEST(CapturesCarryTheirOrientation, OrientationPairOutsideTheExifParameterIsIgnored) {
    stream::Running r(kCameraW, kCameraH, kPreviewW, kPreviewH, 0);
    ASSERT_TRUE(r.shows(rig::kUpright));
    r.processor->setProcessorParameter("exif,orientation=180");
    r.processor->setProcessorParameter("orientation=90");
    r.processor->setProcessorParameter("sticker,orientation=270,mute=1");
    EXPECT_EQ(stream::orientationOf(captureOne(r, KelFilterStreamProcessorImpl::CAPTURE_MODE_SNAPSHOT).bytes), 3);
}

// Two requests in flight: the first is already drawn and queued behind a slow delivery when the
// settings change for the second. Each result keeps the Orientation of its own request.
TEST(CapturesCarryTheirOrientation, EachResultKeepsTheSettingsOfItsOwnRequest) {
    stream::Running r(kCameraW, kCameraH, kPreviewW, kPreviewH, 1);
    ASSERT_TRUE(r.shows(rig::kUpright));
    std::mutex gate;
    gate.lock();
    bool first = true;
    r.listener.hook = [&] {
        if (!first) return;
        first = false;
        gate.lock();  // holds the converter until both later requests were made
        gate.unlock();
    };
    r.processor->setProcessorParameter("exif,orientation=0");
    r.processor->startSnapshot();  // held in its delivery
    ASSERT_TRUE(r.served());

    r.processor->setProcessorParameter("exif,orientation=90");
    r.processor->startSnapCapture();  // 6 as requested
    ASSERT_TRUE(r.served());

    r.processor->setProcessorParameter("exif,orientation=90");
    r.processor->setSaveAsFlipped(true);
    r.processor->startSnapshot();  // 8: front camera saved as flipped
    ASSERT_TRUE(r.served());
    r.processor->setSaveAsFlipped(false);
    r.processor->setProcessorParameter("exif,orientation=180");
    gate.unlock();

    ASSERT_TRUE(r.flowUntil(3));
    const std::vector<stream::Result> results = r.listener.results();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(stream::orientationOf(results[0].bytes), 1);
    EXPECT_EQ(stream::orientationOf(results[1].bytes), 6);
    EXPECT_EQ(stream::orientationOf(results[2].bytes), 8);
}

// A listener that returns 1 owns the buffer: it stays valid after the processor is gone and the
// listener frees it once (ASan reports a leak or a second free).
TEST(CapturesCarryTheirOrientation, ListenerThatKeepsTheBufferFreesItItself) {
    std::vector<stream::Result> results;
    {
        stream::Running r(kCameraW, kCameraH, kPreviewW, kPreviewH);
        ASSERT_TRUE(r.shows(rig::kUpright));
        r.listener.keep = true;
        r.processor->startSnapCapture();
        ASSERT_TRUE(r.flowUntil(1));
        r.processor->startSnapshot();
        ASSERT_TRUE(r.flowUntil(2));
        results = r.listener.results();
    }
    ASSERT_EQ(results.size(), 2u);
    for (const stream::Result& result : results) {
        ASSERT_NE(result.kept, nullptr);
        const std::vector<uint8_t> kept(result.kept, result.kept + result.bytes.size());
        EXPECT_EQ(kept, result.bytes);
        EXPECT_EQ(stream::cornersOf(kept), rig::kUpright);
        free(result.kept);
    }
}

TEST(CapturesCarryTheirOrientation, RequestWithoutListenerWaitsForOne) {
    stream::Running r(kCameraW, kCameraH, kPreviewW, kPreviewH);
    ASSERT_TRUE(r.shows(rig::kUpright));
    r.processor->setListener(nullptr);
    r.processor->startSnapshot();
    // Frames pass; the request stays pending while no listener is set.
    vexhost::ScreenFrame frame;
    for (int i = 0; i < 5; ++i) {
        r.camera.push();
        ASSERT_TRUE(r.preview.nextFrame(2000, &frame));
    }
    EXPECT_TRUE(StreamProcessorProbe::capturePending(*r.processor));
    r.processor->setListener(&r.listener);
    ASSERT_TRUE(r.flowUntil(1));
    EXPECT_EQ(r.listener.results().size(), 1u);
}

}  // namespace
