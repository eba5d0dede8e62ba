// Release while two threads feed frames and records, from inside the result callback, before any
// frame, and by deleting a running processor through the exported factory.
#include <vexhost/TestHooks.h>

#include <thread>

#include <veximaging/Processors.h>

#include "PreviewRig.h"

namespace {

TEST(ReleaseWhileFeeding, FeedersRacingTheReleaseAreRefusedAfterIt) {
    std::unique_ptr<preview::Running> r(new preview::Running(96, 64, preview::MarkingFilter::make));
    std::atomic<bool> released{false};
    std::atomic<bool> stop{false};
    std::atomic<int> refusedAfter{0};
    std::atomic<int> acceptedAfter{0};
    auto feeder = [&](bool frames) {
        for (int32_t key = 1; !stop; ++key) {
            const bool after = released;
            const int result = frames ? r->feedKeyFrame(key) : r->feedFace(key, 24 + key % 9);
            if (after) ++(result == 0 ? acceptedAfter : refusedAfter);
        }
    };
    std::thread frames(feeder, true);
    std::thread faces(feeder, false);
    ASSERT_TRUE(r->nextFrames(4, nullptr));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(r->processor->release(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    released = true;
    // Wait until each feeder has been refused a few times since.
    while (refusedAfter < 20) std::this_thread::yield();
    stop = true;
    frames.join();
    faces.join();
    EXPECT_EQ(acceptedAfter, 0);
    r.reset();
}

TEST(ReleaseWhileFeeding, ReleaseFromInsideTheResultCallback) {
    preview::Running r;
    ASSERT_EQ(r.feedKeyFrame(1), 0);
    ASSERT_TRUE(r.showsUntil([](const vexhost::ScreenFrame& f) { return preview::shownIn(f).frame == 1; }));
    std::atomic<bool> released{false};
    r.listener.hook = [&] {
        r.processor->release();
        released = true;
    };
    r.processor->startSnapshot();
    ASSERT_TRUE(r.listener.waitFor(1));
    // The callback's release joins the render thread: the screen gets no frame after it.
    vexhost::ScreenFrame f;
    while (r.preview.nextFrame(500, &f)) {
    }
    EXPECT_TRUE(released);
}

TEST(ReleaseWhileFeeding, ReleaseBeforeAnyFrameReturnsPromptly) {
    preview::Texture texture;
    vexhost::Screen screen(64, 48);
    VexPreviewProcessor processor;
    processor.setPreviewSource(texture.glConsumer, texture.probe);
    processor.setPreviewTarget(screen.surface());
    ASSERT_EQ(processor.startRenderThread(), 0);
    EXPECT_NE(processor.startRenderThread(), 0);  // one thread at a time
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(processor.release(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_EQ(processor.release(), 0);
}

TEST(ReleaseWhileFeeding, DeletingARunningProcessorThroughTheFactoryStopsItsThread) {
    vexhost::LogCapture log;
    {
        preview::Texture texture;
        vexhost::Screen screen(64, 48);
        VexImagingProcessor* processor = VexPreviewProcessor_Create();
        auto* fed = static_cast<VexPreviewProcessor*>(processor);
        fed->setPreviewSource(texture.glConsumer, texture.probe);
        fed->setPreviewTarget(screen.surface());
        ASSERT_EQ(fed->setEffect("preview.test,item,none", nullptr, nullptr), 0);
        ASSERT_EQ(processor->startRenderThread(), 0);
        std::vector<uint8_t> frame = preview::keyFrame(1, 64, 48);
        std::vector<unsigned char> m = preview::meta(1, 64, 48);
        ASSERT_EQ(processor->setEffectParameter(7, frame.data(), static_cast<long>(frame.size()), m.data(), 16), 0);
        vexhost::ScreenFrame f;
        ASSERT_TRUE(screen.nextFrame(5000, &f));
        VexPreviewProcessor_Destroy(processor);
    }
    EXPECT_TRUE(log.contains("EGL: VexPreviewProcessor_Create"));
    EXPECT_TRUE(log.contains("EGL: RenderThread is finally destroyed!"));
    EXPECT_TRUE(log.contains("~VexPreviewProcessor"));
    EXPECT_EQ(VexPreviewProcessor_GetVersion(), 2);
}

}  // namespace
