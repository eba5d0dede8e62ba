// The render passes of the stream processor: a pass without a new camera frame draws the previous
// one again; a change of the camera's buffer transform reaches the preview window once; a stopped
// preview is no longer swapped while captures go on; the recording arrives at its own size, mirrored
// only for a front camera saved as flipped, and needs a preview window and a running render thread.
#include "StreamRig.h"

#include <cstdarg>
#include <cstring>

#include <hardware/gralloc.h>
#include <vexhost/TestHooks.h>

namespace {

// A window that forwards to another and records the sticky transforms it is given. Its reference
// count is left to the test, which keeps it alive beyond every user.
class CountingWindow : public ANativeWindow {
  public:
    explicit CountingWindow(const android::sp<ANativeWindow>& inner) : mInner(inner) {
        ANativeWindow* self = this;
        memset(static_cast<void*>(self), 0, sizeof(ANativeWindow));
        common.magic = static_cast<int>(ANDROID_NATIVE_WINDOW_MAGIC);
        common.version = sizeof(ANativeWindow);
        common.incRef = [](android_native_base_t*) {};
        common.decRef = [](android_native_base_t*) {};
        setSwapInterval = [](ANativeWindow* w, int i) { return in(w)->setSwapInterval(in(w), i); };
        dequeueBuffer = [](ANativeWindow* w, ANativeWindowBuffer** b, int* f) {
            return in(w)->dequeueBuffer(in(w), b, f);
        };
        queueBuffer = [](ANativeWindow* w, ANativeWindowBuffer* b, int f) { return in(w)->queueBuffer(in(w), b, f); };
        cancelBuffer = [](ANativeWindow* w, ANativeWindowBuffer* b, int f) { return in(w)->cancelBuffer(in(w), b, f); };
        query = [](const ANativeWindow* w, int what, int* v) {
            ANativeWindow* inner = static_cast<const CountingWindow*>(w)->mInner.get();
            return inner->query(inner, what, v);
        };
        perform = &CountingWindow::forward;
    }
    std::vector<int> stickyTransforms() {
        std::lock_guard<std::mutex> lock(mLock);
        return mSticky;
    }

  private:
    static ANativeWindow* in(ANativeWindow* w) { return static_cast<CountingWindow*>(w)->mInner.get(); }

    static int forward(ANativeWindow* w, int operation, ...) {
        CountingWindow* self = static_cast<CountingWindow*>(w);
        ANativeWindow* inner = self->mInner.get();
        va_list args;
        va_start(args, operation);
        int result;
        switch (operation) {
            case NATIVE_WINDOW_SET_BUFFERS_STICKY_TRANSFORM: {
                const int transform = va_arg(args, int);
                {
                    std::lock_guard<std::mutex> lock(self->mLock);
                    self->mSticky.push_back(transform);
                }
                result = inner->perform(inner, operation, transform);
                break;
            }
            case NATIVE_WINDOW_SET_USAGE64:
                result = inner->perform(inner, operation, va_arg(args, uint64_t));
                break;
            case NATIVE_WINDOW_SET_BUFFER_COUNT:
                result = inner->perform(inner, operation, va_arg(args, size_t));
                break;
            case NATIVE_WINDOW_SET_BUFFERS_TIMESTAMP:
                result = inner->perform(inner, operation, va_arg(args, int64_t));
                break;
            case NATIVE_WINDOW_SET_CROP:
                result = inner->perform(inner, operation, va_arg(args, const android_native_rect_t*));
                break;
            case NATIVE_WINDOW_SET_BUFFERS_DIMENSIONS:
            case NATIVE_WINDOW_SET_BUFFERS_USER_DIMENSIONS: {
                const int width = va_arg(args, int);
                const int height = va_arg(args, int);
                result = inner->perform(inner, operation, width, height);
                break;
            }
            case NATIVE_WINDOW_SET_BUFFERS_GEOMETRY: {
                const int width = va_arg(args, int);
                const int height = va_arg(args, int);
                const int format = va_arg(args, int);
                result = inner->perform(inner, operation, width, height, format);
                break;
            }
            default:
                result = inner->perform(inner, operation, va_arg(args, int));
                break;
        }
        va_end(args);
        return result;
    }

    android::sp<ANativeWindow> mInner;
    std::mutex mLock;
    std::vector<int> mSticky;
};

// Queues one NV21 frame whose buffer carries transform.
void pushWithTransform(rig::Camera& camera, uint32_t transform) {
    int slot = -1;
    ASSERT_GE(camera.producer->dequeueBuffer(&slot, camera.width, camera.height, HAL_PIXEL_FORMAT_YCrCb_420_SP,
                                             GRALLOC_USAGE_SW_WRITE_OFTEN),
              0);
    android::sp<android::GraphicBuffer> buffer;
    ASSERT_EQ(camera.producer->requestBuffer(slot, &buffer), android::OK);
    android_ycbcr planes;
    ASSERT_EQ(buffer->lockYCbCr(GRALLOC_USAGE_SW_WRITE_OFTEN, &planes), android::OK);
    const size_t luma = static_cast<size_t>(camera.width) * camera.height;
    const size_t chromaRow = static_cast<size_t>((camera.width + 1) / 2) * 2;
    for (int row = 0; row < camera.height; ++row) {
        memcpy(static_cast<uint8_t*>(planes.y) + row * planes.ystride, camera.frame.data() + row * camera.width,
               camera.width);
    }
    for (int row = 0; row < (camera.height + 1) / 2; ++row) {
        memcpy(static_cast<uint8_t*>(planes.cr) + row * planes.cstride, camera.frame.data() + luma + row * chromaRow,
               chromaRow);
    }
    buffer->unlock();
    android::IGraphicBufferProducer::QueueBufferInput input;
    input.timestamp = ++camera.timestamp * 33000000LL;
    input.isAutoTimestamp = false;
    input.transform = transform;
    ASSERT_EQ(camera.producer->queueBuffer(slot, input, nullptr), android::OK);
}

TEST(PreviewPassesAndRecording, PassWithoutNewFrameDrawsThePreviousOne) {
    stream::Running r(96, 64, 96, 64);
    ASSERT_TRUE(r.shows(rig::kUpright));
    // No frame is pushed from here on, yet paced passes keep swapping the last frame.
    vexhost::ScreenFrame frame;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(r.preview.nextFrame(3000, &frame)) << "pass " << i;
        EXPECT_EQ(rig::cornerQuadrants(frame.rgba, frame.width, frame.height), rig::kUpright);
    }
}

TEST(PreviewPassesAndRecording, TransformChangeReachesThePreviewOnce) {
    rig::Camera camera(64, 48);
    vexhost::Screen screen(64, 48);
    CountingWindow window(screen.surface());
    KelFilterStreamProcessorImpl* processor = new KelFilterStreamProcessorImpl();
    processor->setPreviewSource(camera.glConsumer, camera.producer);
    processor->setPreviewTarget(android::sp<ANativeWindow>(&window));
    processor->setCameraMode(0);  // surface type 1: the transform is passed on whatever the type
    processor->setEffect(400);
    ASSERT_EQ(processor->startRenderThread(), 0);

    // Frames are shown one by one, so that each transform is latched.
    vexhost::ScreenFrame frame;
    const uint32_t transforms[] = {0, 0, 4, 4, 4, 3, 3, 0, 0};
    for (uint32_t t : transforms) {
        pushWithTransform(camera, t);
        ASSERT_TRUE(screen.nextFrame(5000, &frame));
        // The frames in between carry no new transform.
        while (screen.nextFrame(0, &frame)) {
        }
    }
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(screen.nextFrame(3000, &frame));
    processor->release();
    StreamProcessor_Destroy(processor);
    EXPECT_EQ(window.stickyTransforms(), (std::vector<int>{4, 3, 0}));
}

TEST(PreviewPassesAndRecording, StoppedPreviewKeepsServingCaptures) {
    stream::Running r(64, 48, 64, 48);
    ASSERT_TRUE(r.shows(rig::kUpright));
    r.processor->stopPreview();
    vexhost::ScreenFrame frame;
    // Frames swapped before the stop may still wait on the screen unread; after them, at most the pass
    // in progress still swaps.
    while (r.preview.nextFrame(0, &frame)) {
    }
    int swapped = 0;
    for (int i = 0; i < 6; ++i) {
        r.camera.push();
        if (r.preview.nextFrame(400, &frame)) ++swapped;
    }
    EXPECT_LE(swapped, 1);
    r.processor->startSnapshot();
    ASSERT_TRUE(r.listener.waitFor(1));
    EXPECT_EQ(stream::cornersOf(r.listener.results()[0].bytes), rig::kUpright);
}

bool records(stream::Running& r, vexhost::Screen& recording, const std::vector<int>& corners, int w, int h) {
    vexhost::ScreenFrame preview;
    vexhost::ScreenFrame frame;
    for (int i = 0; i < 80; ++i) {
        r.camera.push();
        r.preview.nextFrame(300, &preview);
        // Every pass records a frame, so the frames waiting now are read without a wait.
        if (!recording.nextFrame(300, &frame)) continue;
        do {
            if (frame.width == w && frame.height == h &&
                rig::cornerQuadrants(frame.rgba, frame.width, frame.height) == corners) {
                return true;
            }
        } while (recording.nextFrame(0, &frame));
    }
    return false;
}

struct RecordingCase {
    const char* name;
    int cameraMode;  // -1: setCameraMode is not called
    bool saveAsFlipped;
    const std::vector<int>& recorded;
};

TEST(PreviewPassesAndRecording, RecordingAtItsSizeMirroredOnlyForAFlippedFrontCamera) {
    const RecordingCase cases[] = {
        {"camera mode never set", -1, false, rig::kUpright},
        {"back camera saved as flipped", 0, true, rig::kUpright},
        {"front camera", 1, false, rig::kUpright},
        {"front camera saved as flipped", 1, true, rig::kMirrored},
    };
    for (const RecordingCase& c : cases) {
        SCOPED_TRACE(c.name);
        stream::Running r(96, 64, 80, 60, c.cameraMode);
        r.processor->setSaveAsFlipped(c.saveAsFlipped);
        ASSERT_TRUE(r.shows(rig::kUpright));
        vexhost::Screen recording(48, 32);
        ASSERT_EQ(r.processor->setRecordingSurface(rig::producerOf(recording)), 0);
        EXPECT_TRUE(records(r, recording, c.recorded, 48, 32));
        // The preview goes on upright while recording.
        EXPECT_TRUE(r.shows(rig::kUpright));
        EXPECT_EQ(r.processor->setRecordingSurface(android::sp<android::IGraphicBufferProducer>()), 0);
    }
}

// The recording is drawn through a frame buffer of the preview size: one-pixel stripes of a camera
// twice the preview's size average to grey there (each preview pixel samples between a black and a
// white column), and stay grey when the frame buffer is copied up to a recording of the camera's size.
TEST(PreviewPassesAndRecording, RecordingFrameBufferHasThePreviewSize) {
    constexpr int kCameraW = 96, kCameraH = 64;
    stream::Running r(kCameraW, kCameraH, kCameraW / 2, kCameraH / 2);
    std::vector<uint8_t> stripes(r.camera.frame.size(), 128);  // neutral chroma
    for (int y = 0; y < kCameraH; ++y) {
        for (int x = 0; x < kCameraW; ++x) stripes[static_cast<size_t>(y) * kCameraW + x] = x % 2 == 0 ? 0 : 255;
    }
    r.camera.frame = stripes;
    vexhost::ScreenFrame frame;
    ASSERT_TRUE(stream::showNewestUntil(r.camera, r.preview, &frame, [](const vexhost::ScreenFrame&) { return true; }));
    vexhost::Screen recording(kCameraW, kCameraH);
    ASSERT_EQ(r.processor->setRecordingSurface(rig::producerOf(recording)), 0);
    // Grey across a row in the middle of the recording: the stripes did not survive.
    auto grey = [](const vexhost::ScreenFrame& f) {
        for (int x = f.width / 4; x < f.width * 3 / 4; ++x) {
            const rig::Rgb p = rig::pixelAt(f.rgba, f.width, x, f.height / 2);
            if (std::abs(p.g - 128) > 24) return false;
        }
        return true;
    };
    bool seen = false;
    for (int i = 0; i < 40 && !seen; ++i) {
        r.camera.push();
        r.preview.nextFrame(300, &frame);
        if (!recording.nextFrame(300, &frame)) continue;
        do {
            seen = frame.width == kCameraW && grey(frame);
        } while (!seen && recording.nextFrame(0, &frame));
    }
    EXPECT_TRUE(seen);
}

TEST(PreviewPassesAndRecording, RecordingNeedsAPreviewWindowAndTheProgram) {
    vexhost::LogCapture log;
    vexhost::Screen early(32, 32);
    vexhost::Screen preview(32, 32);
    KelFilterStreamProcessorImpl idle;
    EXPECT_EQ(idle.setRecordingSurface(rig::producerOf(early)), KelFilterStreamProcessorImpl::kStopped);
    // A preview window alone is not enough before the render thread has built its program.
    idle.setPreviewTarget(preview.surface());
    EXPECT_EQ(idle.setRecordingSurface(rig::producerOf(early)), KelFilterStreamProcessorImpl::kStopped);
    EXPECT_EQ(log.count("EGL: Can't start recording now: preview window is"), 2);
    EXPECT_EQ(idle.setRecordingSurface(nullptr, nullptr), 0);
    EXPECT_EQ(idle.release(), 0);
}

TEST(PreviewPassesAndRecording, SecondStartStartsNothing) {
    vexhost::LogCapture log;
    stream::Running r(64, 48, 64, 48);
    ASSERT_TRUE(r.shows(rig::kUpright));
    EXPECT_NE(r.processor->startRenderThread(), 0);
    EXPECT_TRUE(log.contains("EGL Error: Render thread is running!! startRenderThread:1364"));
    EXPECT_TRUE(log.contains("Creating new OpenGL thread: "));
    EXPECT_TRUE(r.shows(rig::kUpright));
}

}  // namespace

TEST(PreviewPassesAndRecording, CameraSourceGivenAgainOrBackAfterAnotherKeepsShowing) {
    // The camera input is connected as a CPU producer: a source given again while frames flow is taken
    // up in place of the one before, whose connection it inherits.
    stream::Running r(64, 48, 64, 48);
    rig::expectCameraGivenAgainOrSwappedBackShows(*r.processor, r.camera, r.preview, stream::showNewestUntil);
}
