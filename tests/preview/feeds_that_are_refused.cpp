// Feeds the processor cannot use are refused and change nothing: the refused frame is never shown, the
// size it states is never taken up, and a refused record never pairs. Operations the processor does
// not offer answer -6.
#include <vexhost/TestHooks.h>

#include "PreviewRig.h"

namespace {

constexpr int kW = 96, kH = 64;

struct Refusal {
    const char* name;
    std::function<int(preview::Running&)> feed;
};

int feedRaw(preview::Running& r, int type, const std::vector<uint8_t>& nv21, long capacity,
            const std::vector<unsigned char>& m) {
    return r.processor->setEffectParameter(type, const_cast<uint8_t*>(nv21.data()), capacity,
                                           const_cast<unsigned char*>(m.data()), static_cast<unsigned int>(m.size()));
}

int feedFaceRaw(preview::Running& r, int type, const std::vector<unsigned char>& record) {
    return r.processor->setEffectParameter(type, const_cast<unsigned char*>(record.data()),
                                           static_cast<unsigned int>(record.size()));
}

TEST(FeedsThatAreRefused, MalformedFeedsChangeNothing) {
    const std::vector<uint8_t> frame = preview::keyFrame(2, kW, kH);
    const long whole = static_cast<long>(frame.size());
    const Refusal cases[] = {
        {"metadata shorter than 16 bytes",
         [&](preview::Running& r) { return feedRaw(r, 7, frame, whole, preview::meta(2, kW, kH, 15)); }},
        {"a frame one byte short of its size",
         [&](preview::Running& r) { return feedRaw(r, 7, frame, whole - 1, preview::meta(2, kW, kH)); }},
        {"a frame bigger than its bytes",
         [&](preview::Running& r) { return feedRaw(r, 7, frame, whole, preview::meta(2, kW + 2, kH)); }},
        {"a frame of no width",
         [&](preview::Running& r) { return feedRaw(r, 7, frame, whole, preview::meta(2, 0, kH)); }},
        {"a frame of negative height",
         [&](preview::Running& r) { return feedRaw(r, 7, frame, whole, preview::meta(2, kW, -kH)); }},
        {"a frame of a size no texture has",
         [&](preview::Running& r) { return feedRaw(r, 7, frame, whole, preview::meta(2, 1, 1 << 20)); }},
        {"a frame of another type",
         [&](preview::Running& r) { return feedRaw(r, 8, frame, whole, preview::meta(2, kW, kH)); }},
        {"a face record shorter than 24 bytes",
         [&](preview::Running& r) { return feedFaceRaw(r, 1, preview::faceRecord(2, 23)); }},
        {"a face record of another type",
         [&](preview::Running& r) { return feedFaceRaw(r, 5, preview::faceRecord(2)); }},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        preview::Running r(kW, kH, preview::MarkingFilter::make);
        EXPECT_EQ(c.feed(r), -2);
        // A good frame of key 1 is shown alone: no refused record stands in the way.
        ASSERT_EQ(r.feedKeyFrame(1), 0);
        auto shows = [&](int frame, int mark) {
            return r.showsUntil([&](const vexhost::ScreenFrame& f) {
                const preview::Shown s = preview::shownIn(f);
                return s.frame == frame && s.mark == mark;
            });
        };
        EXPECT_TRUE(shows(1, preview::kNoMark));
        // A record of key 2 pairs with nothing: the refused frame 2 is not held.
        ASSERT_EQ(r.feedFace(2), 0);
        r.processor->startSnapshot();
        std::vector<vexhost::ScreenFrame> later;
        ASSERT_TRUE(r.nextFrames(3, &later));
        for (const vexhost::ScreenFrame& f : later) EXPECT_EQ(preview::shownIn(f).frame, 1);
        ASSERT_EQ(r.feedFace(1), 0);
        r.processor->startSnapshot();
        EXPECT_TRUE(shows(1, 1));
        EXPECT_EQ(preview::faceLog().all().size(), 1u);
    }
}

TEST(FeedsThatAreRefused, FeedsWithoutAFilterAreRefused) {
    vexhost::LogCapture log;
    preview::Texture texture;
    vexhost::Screen screen(kW, kH);
    VexPreviewProcessor processor;
    processor.setPreviewSource(texture.glConsumer, texture.probe);
    processor.setPreviewTarget(screen.surface());
    ASSERT_EQ(processor.startRenderThread(), 0);
    std::vector<uint8_t> frame = preview::keyFrame(1, kW, kH);
    std::vector<unsigned char> m = preview::meta(1, kW, kH);
    EXPECT_EQ(processor.setEffectParameter(7, frame.data(), static_cast<long>(frame.size()), m.data(), 16), -2);
    std::vector<unsigned char> record = preview::faceRecord(1);
    EXPECT_EQ(processor.setEffectParameter(1, record.data(), static_cast<unsigned int>(record.size())), -2);
    EXPECT_TRUE(log.contains("setEffectParameter, mPreviewFilter is null or not supported option"));
    EXPECT_TRUE(log.contains("setEffectParameter : mPreviewFilter is null or not supported option"));
    // Once a filter is chosen the same frame is taken.
    ASSERT_EQ(processor.setEffect("preview.test,item,none", nullptr, nullptr), 0);
    EXPECT_EQ(processor.setEffectParameter(7, frame.data(), static_cast<long>(frame.size()), m.data(), 16), 0);
    vexhost::ScreenFrame f;
    bool shown = false;
    for (int i = 0; i < 40 && !shown && screen.nextFrame(3000, &f); ++i) shown = preview::shownIn(f).frame == 1;
    EXPECT_TRUE(shown);
    EXPECT_EQ(processor.release(), 0);
}

TEST(FeedsThatAreRefused, FramesAfterStopPreviewAreNotPaired) {
    vexhost::LogCapture log;
    preview::Running r;
    ASSERT_EQ(r.feedKeyFrame(1), 0);
    ASSERT_TRUE(r.showsUntil([](const vexhost::ScreenFrame& f) { return preview::shownIn(f).frame == 1; }));
    r.processor->stopPreview();
    EXPECT_EQ(r.feedKeyFrame(2), -7);
    EXPECT_TRUE(log.contains("Ignore preview data, Processor has been released."));
    EXPECT_EQ(r.processor->release(), 0);
    EXPECT_EQ(r.feedKeyFrame(3), -2);  // released: no filter any more
}

TEST(FeedsThatAreRefused, WithoutAFrameTheThreadWaitsAndBuildsNothing) {
    vexhost::LogCapture log;
    preview::Running r;
    // A capture request wakes the thread: each wake-up is a pass that finds nothing to build.
    for (int i = 0; i < 3; ++i) r.processor->startSnapshot();
    vexhost::ScreenFrame f;
    EXPECT_FALSE(r.preview.nextFrame(400, &f));
    EXPECT_FALSE(log.contains("EGL: render() - initialize"));
    EXPECT_EQ(r.texture.probe->seen().queued, 0);
}

// A consumer with a default size of its own hands out buffers of that size: a larger frame is not
// written into them, and each buffer goes back to the queue.
TEST(FeedsThatAreRefused, ABufferSmallerThanTheFrameGoesBackToItsQueue) {
    preview::Running r;
    r.texture.glConsumer->setDefaultBufferSize(32, 32);
    ASSERT_EQ(r.feedKeyFrame(1), 0);
    ASSERT_TRUE(r.nextFrames(3, nullptr));
    const preview::QueueProbe::Seen seen = r.texture.probe->seen();
    EXPECT_EQ(seen.queued, 0);
    EXPECT_GE(seen.cancelled, 1);
}

TEST(FeedsThatAreRefused, SelectionByIdOrNameBitmapsAndProcessorParametersAreUnsupported) {
    vexhost::LogCapture log;
    VexPreviewProcessor processor;
    std::vector<unsigned char> pixels(16 * 16 * 4, 0x80);
    EXPECT_EQ(processor.setEffect(401), -6);
    EXPECT_EQ(processor.setEffect("Sepia"), -6);
    EXPECT_EQ(processor.setEffectParameter(2, pixels.data(), 16, 16), -6);
    EXPECT_EQ(processor.setProcessorParameter("clipmovie,clipping=1"), -6);
    EXPECT_EQ(processor.setEffectParameter("parameter=1"), 0);
    // A package of any kind but "arbeauty" is the no-effect filter.
    EXPECT_EQ(processor.setEffect("preview.test,item,sticker", nullptr, nullptr), 0);
    EXPECT_TRUE(log.contains("setEffect : newFitlerId = 400"));
    EXPECT_EQ(processor.setEffect("preview.test,item,arbeauty", nullptr, nullptr), 0);
    EXPECT_TRUE(log.contains("setEffect : newFitlerId = 5015"));
    EXPECT_EQ(processor.setEffect("preview.test", nullptr, nullptr), -7);
    EXPECT_EQ(processor.release(), 0);
}

}  // namespace
