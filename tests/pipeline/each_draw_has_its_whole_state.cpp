// Every draw of the pipeline finds the program manager's whole state set for it: the preview at the
// preview size, the front camera turned unless the preview is recorded; a snapshot or snap capture at the
// preview size with its own geometry; a picture at its own size with the camera's crop taken out of its
// transform. The preview drawn right after a capture is drawn exactly as the one before it, and a preview
// window replaced and given back is drawn at the size of each.
#include "JpegBuilder.h"
#include "PipelineRig.h"

namespace {

using pipeline::Draw;
using pipeline::drawLog;
using Manager = EglProgramManager;

constexpr int kCameraW = 96, kCameraH = 64, kPreviewW = 120, kPreviewH = 80;

bool isPreview(const Draw& d) {
    return d.intoPreview() && d.drawType == Manager::DRAW_TYPE_PREVIEW;
}

/// The preview draw as the geometry has it: the camera's frames at the camera size into a preview of
/// width x height.
void expectPreviewState(const Draw& d, int width, int height, Manager::GeometryType first, const float* transform) {
    EXPECT_TRUE(isPreview(d));
    EXPECT_EQ(d.previewWidth, width);
    EXPECT_EQ(d.previewHeight, height);
    EXPECT_EQ(d.viewport[2], width);
    EXPECT_EQ(d.viewport[3], height);
    for (int camera = 0; camera < 2; ++camera) {
        EXPECT_EQ(d.cameraWidth[camera], kCameraW) << "camera " << camera;
        EXPECT_EQ(d.cameraHeight[camera], kCameraH) << "camera " << camera;
    }
    EXPECT_EQ(d.geometry[0], first);
    EXPECT_EQ(d.geometry[1], Manager::GEOMETRY_TYPE_ROTATE_180);
    EXPECT_TRUE(pipeline::sameMatrix(d.transform, transform)) << ::testing::PrintToString(d);
}

/// A capture draw into its own target of width x height, the camera drawn in at that size.
void expectCaptureState(const Draw& d, Manager::DrawType type, int width, int height, Manager::GeometryType first,
                        Manager::GeometryType second, const float* transform) {
    EXPECT_FALSE(d.intoPreview());
    EXPECT_EQ(d.drawType, type);
    EXPECT_EQ(d.previewWidth, width);
    EXPECT_EQ(d.previewHeight, height);
    EXPECT_EQ(d.viewport[2], width);
    EXPECT_EQ(d.viewport[3], height);
    for (int camera = 0; camera < 2; ++camera) {
        EXPECT_EQ(d.cameraWidth[camera], width) << "camera " << camera;
        EXPECT_EQ(d.cameraHeight[camera], height) << "camera " << camera;
    }
    EXPECT_EQ(d.geometry[0], first);
    EXPECT_EQ(d.geometry[1], second);
    EXPECT_TRUE(pipeline::sameMatrix(d.transform, transform)) << ::testing::PrintToString(d);
}

/// The capture draw from the first draw on, and the preview draws on either side of it, which must be
/// alike. False when one of them did not come.
bool captureBetweenPreviews(pipeline::Running& r, size_t from, Draw* capture,
                            const std::function<bool(const Draw&)>& isCapture) {
    const int index = r.pushUntilDraw(from, isCapture);
    if (index < 1) return false;
    if (r.pushUntilDraw(static_cast<size_t>(index) + 1, [](const Draw&) { return true; }) < 0) return false;
    const std::vector<Draw> draws = drawLog().all();
    *capture = draws[index];
    const Draw& before = draws[index - 1];
    const Draw& after = draws[index + 1];
    EXPECT_TRUE(isPreview(before)) << ::testing::PrintToString(before);
    EXPECT_TRUE(after.sameState(before)) << "after the capture " << ::testing::PrintToString(after) << "\nbefore it "
                                         << ::testing::PrintToString(before);
    return true;
}

// --- Previews and preview captures ------------------------------------------------------------------

struct PreviewCase {
    const char* name;
    int cameraMode;
    int surfaceType;
    bool saveAsFlipped;
    int captureMode;  // 2 snapshot, 3 snap capture
    Manager::GeometryType preview;
    Manager::GeometryType capture[2];
};

void PrintTo(const PreviewCase& c, std::ostream* out) {
    *out << c.name;
}

// FLIP and NORMAL show the camera upright in their targets; ROTATE_180 and MIRROR are their mirrors.
bool mirrors(Manager::GeometryType type) {
    return type == Manager::GEOMETRY_TYPE_ROTATE_180 || type == Manager::GEOMETRY_TYPE_MIRROR;
}

const PreviewCase kPreviewCases[] = {
    {"BackSnapshot",
     0,
     0,
     false,
     2,
     Manager::GEOMETRY_TYPE_FLIP,
     {Manager::GEOMETRY_TYPE_NORMAL, Manager::GEOMETRY_TYPE_MIRROR}},
    // Saved as flipped mirrors snap captures only.
    {"FrontSnapshotSavedAsFlipped",
     1,
     0,
     true,
     2,
     Manager::GEOMETRY_TYPE_ROTATE_180,
     {Manager::GEOMETRY_TYPE_NORMAL, Manager::GEOMETRY_TYPE_MIRROR}},
    {"FrontSnapCapture",
     1,
     0,
     false,
     3,
     Manager::GEOMETRY_TYPE_ROTATE_180,
     {Manager::GEOMETRY_TYPE_NORMAL, Manager::GEOMETRY_TYPE_MIRROR}},
    {"FrontSnapCaptureSavedAsFlipped",
     1,
     0,
     true,
     3,
     Manager::GEOMETRY_TYPE_ROTATE_180,
     {Manager::GEOMETRY_TYPE_MIRROR, Manager::GEOMETRY_TYPE_NORMAL}},
    // Only the front camera is saved as flipped.
    {"BackSnapCaptureSavedAsFlipped",
     0,
     0,
     true,
     3,
     Manager::GEOMETRY_TYPE_FLIP,
     {Manager::GEOMETRY_TYPE_NORMAL, Manager::GEOMETRY_TYPE_MIRROR}},
    // A recorded preview draws the front camera as it comes.
    {"FrontRecordedSurfaceSnapCaptureSavedAsFlipped",
     1,
     1,
     true,
     3,
     Manager::GEOMETRY_TYPE_FLIP,
     {Manager::GEOMETRY_TYPE_MIRROR, Manager::GEOMETRY_TYPE_NORMAL}},
};

class PreviewAndCapture : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(PreviewAndCapture, EachDrawHasItsWholeStateAndTheCaptureLeavesNothingBehind) {
    const PreviewCase& c = GetParam();
    pipeline::Setup setup;
    setup.cameraMode = c.cameraMode;
    setup.surfaceType = c.surfaceType;
    setup.saveAsFlipped = c.saveAsFlipped;
    pipeline::Running r(setup);
    const std::vector<int>& shown = mirrors(c.preview) ? rig::kMirrored : rig::kUpright;
    ASSERT_TRUE(r.showsUntil([&](const vexhost::ScreenFrame& f) {
        return f.width == kPreviewW && f.height == kPreviewH &&
               rig::cornerQuadrants(f.rgba, f.width, f.height) == shown;
    }));
    const int preview = r.pushUntilDraw(0, isPreview);
    ASSERT_GE(preview, 0);
    expectPreviewState(drawLog().all()[preview], kPreviewW, kPreviewH, c.preview, pipeline::kWholeFrame);

    const Manager::DrawType type = c.captureMode == 2 ? Manager::DRAW_TYPE_SNAPSHOT : Manager::DRAW_TYPE_SNAP_CAPTURE;
    const size_t from = drawLog().size();
    r.pipeline.captures().requestPreview(c.captureMode, 0);
    r.pipeline.wake();
    Draw capture;
    ASSERT_TRUE(captureBetweenPreviews(r, from, &capture, [&](const Draw& d) { return d.drawType == type; }));
    // The preview as drawn is drawn again: the camera at the preview size.
    expectCaptureState(capture, type, kPreviewW, kPreviewH, c.capture[0], c.capture[1], pipeline::kWholeFrame);

    ASSERT_TRUE(r.finisher->waitFor(1));
    const pipeline::Capture result = r.finisher->captures()[0];
    EXPECT_EQ(result.mode, c.captureMode);
    ASSERT_EQ(result.width, kPreviewW);
    ASSERT_EQ(result.height, kPreviewH);
    // A snapshot is delivered at the camera's size, a snap capture at the preview's.
    EXPECT_EQ(result.resultWidth, c.captureMode == 2 ? kCameraW : kPreviewW);
    EXPECT_EQ(result.resultHeight, c.captureMode == 2 ? kCameraH : kPreviewH);
    EXPECT_EQ(rig::cornerQuadrants(result.rgba, result.width, result.height),
              mirrors(c.capture[0]) ? rig::kMirrored : rig::kUpright);
}

INSTANTIATE_TEST_SUITE_P(EveryCamera, PreviewAndCapture, ::testing::ValuesIn(kPreviewCases),
                         [](const ::testing::TestParamInfo<PreviewCase>& info) { return info.param.name; });

// --- Windows given again ---------------------------------------------------------------------------

// A preview window replaced by one of another size, then given back, as an application does when its
// view is remade: the draws follow each window's size, and a snapshot is drawn at the size of the window
// drawn into then.
TEST(PreviewWindow, ReplacedAndGivenBackDrawsAtTheSizeOfEach) {
    constexpr int kOtherW = 64, kOtherH = 48;
    pipeline::Running r;
    auto upright = [](int width, int height) {
        return [width, height](const vexhost::ScreenFrame& f) {
            return f.width == width && f.height == height &&
                   rig::cornerQuadrants(f.rgba, f.width, f.height) == rig::kUpright;
        };
    };
    ASSERT_TRUE(r.showsUntil(upright(kPreviewW, kPreviewH)));
    struct Step {
        vexhost::Screen* screen;
        int width, height;
    };
    vexhost::Screen other(kOtherW, kOtherH);
    const Step steps[] = {{&other, kOtherW, kOtherH}, {&r.preview, kPreviewW, kPreviewH}};
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << "window of " << step.width << "x" << step.height);
        // Frames the window showed before it was replaced do not count.
        vexhost::ScreenFrame stale;
        while (step.screen->nextFrame(0, &stale)) {
        }
        r.pipeline.setPreviewWindow(step.screen->surface());
        const int preview = r.pushUntilDraw(
            drawLog().size(), [&](const Draw& d) { return isPreview(d) && d.previewWidth == step.width; });
        ASSERT_GE(preview, 0);
        expectPreviewState(drawLog().all()[preview], step.width, step.height, Manager::GEOMETRY_TYPE_FLIP,
                           pipeline::kWholeFrame);
        vexhost::ScreenFrame frame;
        EXPECT_TRUE(rig::showUntil(r.camera, *step.screen, &frame, upright(step.width, step.height)));

        const size_t from = drawLog().size();
        r.pipeline.captures().requestPreview(2, 0);
        r.pipeline.wake();
        Draw capture;
        ASSERT_TRUE(captureBetweenPreviews(r, from, &capture,
                                           [](const Draw& d) { return d.drawType == Manager::DRAW_TYPE_SNAPSHOT; }));
        expectCaptureState(capture, Manager::DRAW_TYPE_SNAPSHOT, step.width, step.height, Manager::GEOMETRY_TYPE_NORMAL,
                           Manager::GEOMETRY_TYPE_MIRROR, pipeline::kWholeFrame);
    }
    ASSERT_TRUE(r.finisher->waitFor(2));
    const std::vector<pipeline::Capture> results = r.finisher->captures();
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(results[i].width, steps[i].width);
        EXPECT_EQ(results[i].height, steps[i].height);
        EXPECT_EQ(rig::cornerQuadrants(results[i].rgba, results[i].width, results[i].height), rig::kUpright);
    }
}

// --- Pictures ---------------------------------------------------------------------------------------

/// Stands between the camera and its queue and queues every frame with one crop, as a vendor that pads
/// the camera's rows does. Any thread.
class CroppingProducer : public android::IGraphicBufferProducer {
  public:
    CroppingProducer(const android::sp<android::IGraphicBufferProducer>& inner, const android_native_rect_t& crop)
        : mInner(inner), mCrop(crop) {}
    android::status_t requestBuffer(int slot, android::sp<android::GraphicBuffer>* buffer) override {
        return mInner->requestBuffer(slot, buffer);
    }
    android::status_t setMaxDequeuedBufferCount(int count) override { return mInner->setMaxDequeuedBufferCount(count); }
    android::status_t dequeueBuffer(int* slot, uint32_t width, uint32_t height, android::PixelFormat format,
                                    uint64_t usage) override {
        return mInner->dequeueBuffer(slot, width, height, format, usage);
    }
    android::status_t queueBuffer(int slot, const QueueBufferInput& input, QueueBufferOutput* output) override {
        QueueBufferInput cropped = input;
        cropped.crop = mCrop;
        return mInner->queueBuffer(slot, cropped, output);
    }
    android::status_t cancelBuffer(int slot) override { return mInner->cancelBuffer(slot); }
    int query(int what, int* value) override { return mInner->query(what, value); }
    android::status_t connect(int api, QueueBufferOutput* output) override { return mInner->connect(api, output); }
    android::status_t disconnect(int api) override { return mInner->disconnect(api); }

  private:
    const android::sp<android::IGraphicBufferProducer> mInner;
    const android_native_rect_t mCrop;
};

TEST(Picture, IsDrawnWholeAtItsOwnSizeAndTheNextPreviewAsBefore) {
    constexpr int kPictureW = 80, kPictureH = 60;
    // The picture sits in the middle of the camera's buffer, so the preview still shows it upright.
    constexpr android_native_rect_t kCrop = {8, 4, 88, 60};  // left, top, right, bottom
    pipeline::Running r;
    r.camera.feeder.reset(new vexhost::CameraFeeder(new CroppingProducer(r.camera.producer, kCrop)));
    const std::vector<float> cropped =
        pipeline::croppedFrame(kCameraW, kCameraH, kCrop.left, kCrop.top, kCrop.right, kCrop.bottom);
    ASSERT_TRUE(r.showsUntil([](const vexhost::ScreenFrame& f) {
        return rig::cornerQuadrants(f.rgba, f.width, f.height) == rig::kUpright;
    }));
    const int preview = r.pushUntilDraw(0, isPreview);
    ASSERT_GE(preview, 0);
    expectPreviewState(drawLog().all()[preview], kPreviewW, kPreviewH, Manager::GEOMETRY_TYPE_FLIP, cropped.data());

    const std::vector<uint8_t> jpeg = jpeg::encode(kPictureW, kPictureH);
    std::unique_ptr<CaptureOrder> order;
    ASSERT_EQ(r.pipeline.captures().preparePicture(jpeg.data(), static_cast<int64_t>(jpeg.size()), 0, &order), kOk);
    const size_t from = drawLog().size();
    r.pipeline.captures().requestPicture(std::move(order));
    r.pipeline.wake();
    Draw picture;
    ASSERT_TRUE(captureBetweenPreviews(r, from, &picture,
                                       [](const Draw& d) { return d.drawType == Manager::DRAW_TYPE_PICTURE; }));
    expectCaptureState(picture, Manager::DRAW_TYPE_PICTURE, kPictureW, kPictureH, Manager::GEOMETRY_TYPE_NORMAL,
                       Manager::GEOMETRY_TYPE_MIRROR, pipeline::kWholeFrame);

    ASSERT_TRUE(r.finisher->waitFor(1));
    const pipeline::Capture result = r.finisher->captures()[0];
    EXPECT_EQ(result.mode, 1);
    ASSERT_EQ(result.width, kPictureW);
    ASSERT_EQ(result.height, kPictureH);
    EXPECT_EQ(result.resultWidth, kPictureW);
    EXPECT_EQ(result.resultHeight, kPictureH);
    EXPECT_TRUE(pipeline::writePng(result.rgba, result.width, result.height, "pipeline_picture.png"));
    EXPECT_EQ(rig::cornerQuadrants(result.rgba, result.width, result.height), rig::kUpright);
}

}  // namespace
