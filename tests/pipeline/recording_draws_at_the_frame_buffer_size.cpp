// While recording, the effect is drawn into the recorder's frame buffer at the frame buffer's size (the
// camera's, at most 1080 lines) and the preview still shows the camera upright at its own size; a
// snapshot taken meanwhile is drawn at the preview size and leaves the frame buffer's draws as they were;
// once the recording stops, the preview is drawn exactly as before it began.
#include "PipelineRig.h"

namespace {

using pipeline::Draw;
using pipeline::drawLog;
using Manager = EglProgramManager;

constexpr int kPreviewW = 120, kPreviewH = 80;

bool isPreview(const Draw& d) {
    return d.intoPreview() && d.drawType == Manager::DRAW_TYPE_PREVIEW;
}
bool isFrameBuffer(const Draw& d) {
    return !d.intoPreview() && d.drawType == Manager::DRAW_TYPE_PREVIEW;
}

struct RecordingCase {
    const char* name;
    int cameraW, cameraH;
    int frameBufferW, frameBufferH;
};

void PrintTo(const RecordingCase& c, std::ostream* out) {
    *out << c.name;
}

const RecordingCase kCases[] = {
    {"SmallCamera", 96, 64, 96, 64},
    // Above 1080 lines: 1080 lines, the width in proportion, rounded up.
    {"TallCamera", 1500, 1100, 1473, 1080},
};

class Recording : public ::testing::TestWithParam<RecordingCase> {};

TEST_P(Recording, DrawsIntoTheFrameBufferAtItsSizeAndThePreviewAsBefore) {
    const RecordingCase& c = GetParam();
    pipeline::Setup setup;
    setup.cameraWidth = c.cameraW;
    setup.cameraHeight = c.cameraH;
    pipeline::Running r(setup);
    auto upright = [](const vexhost::ScreenFrame& f) {
        return f.width == kPreviewW && f.height == kPreviewH &&
               rig::cornerQuadrants(f.rgba, f.width, f.height) == rig::kUpright;
    };
    ASSERT_TRUE(r.showsUntil(upright));
    const int previewIndex = r.pushUntilDraw(0, isPreview);
    ASSERT_GE(previewIndex, 0);
    const Draw preview = drawLog().all()[previewIndex];

    vexhost::Screen recording(48, 32);
    ASSERT_EQ(r.pipeline.setRecordingSurface(rig::producerOf(recording)), kOk);
    const int first = r.pushUntilDraw(drawLog().size(), isFrameBuffer);
    ASSERT_GE(first, 0);
    const Draw frameBuffer = drawLog().all()[first];
    EXPECT_EQ(frameBuffer.previewWidth, c.frameBufferW);
    EXPECT_EQ(frameBuffer.previewHeight, c.frameBufferH);
    EXPECT_EQ(frameBuffer.viewport[2], c.frameBufferW);
    EXPECT_EQ(frameBuffer.viewport[3], c.frameBufferH);
    EXPECT_EQ(frameBuffer.cameraWidth[0], c.cameraW);
    EXPECT_EQ(frameBuffer.cameraHeight[0], c.cameraH);
    EXPECT_EQ(frameBuffer.geometry[0], Manager::GEOMETRY_TYPE_FLIP);
    EXPECT_EQ(frameBuffer.geometry[1], Manager::GEOMETRY_TYPE_ROTATE_180);
    EXPECT_TRUE(pipeline::sameMatrix(frameBuffer.transform, pipeline::kWholeFrame));
    // The frame buffer's copy keeps the preview upright at the preview's size.
    EXPECT_TRUE(r.showsUntil(upright));

    // A snapshot while recording: drawn at the preview size; the next draw is the frame buffer's again.
    const size_t from = drawLog().size();
    r.pipeline.captures().requestPreview(2, 0);
    r.pipeline.wake();
    const int snapshot = r.pushUntilDraw(from, [](const Draw& d) { return d.drawType == Manager::DRAW_TYPE_SNAPSHOT; });
    ASSERT_GE(snapshot, 1);
    ASSERT_GE(r.pushUntilDraw(static_cast<size_t>(snapshot) + 1, [](const Draw&) { return true; }), 0);
    {
        const std::vector<Draw> draws = drawLog().all();
        EXPECT_EQ(draws[snapshot].previewWidth, kPreviewW);
        EXPECT_EQ(draws[snapshot].previewHeight, kPreviewH);
        EXPECT_TRUE(draws[snapshot - 1].sameState(frameBuffer)) << ::testing::PrintToString(draws[snapshot - 1]);
        EXPECT_TRUE(draws[snapshot + 1].sameState(frameBuffer)) << ::testing::PrintToString(draws[snapshot + 1]);
    }
    ASSERT_TRUE(r.finisher->waitFor(1));

    ASSERT_EQ(r.pipeline.setRecordingSurface(android::sp<android::IGraphicBufferProducer>()), kOk);
    const int after = r.pushUntilDraw(drawLog().size(), isPreview);
    ASSERT_GE(after, 0);
    const Draw next = drawLog().all()[after];
    EXPECT_TRUE(next.sameState(preview)) << "after the recording " << ::testing::PrintToString(next) << "\nbefore it "
                                         << ::testing::PrintToString(preview);
    EXPECT_TRUE(r.showsUntil(upright));
}

INSTANTIATE_TEST_SUITE_P(CameraSizes, Recording, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RecordingCase>& info) { return info.param.name; });

}  // namespace
