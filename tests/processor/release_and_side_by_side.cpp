// Release before the first frame, from inside the result callback, and by deletion; two processors
// side by side, one released while the other goes on with its packages.
#include <vexhost/TestHooks.h>

#include "ProcessorRig.h"
#include "platform/asset/AssetHelper.h"

namespace {

bool showsUpright(rig::Running& r) {
    vexhost::ScreenFrame frame;
    return rig::showUntil(r.camera, r.preview, &frame, [](const vexhost::ScreenFrame& f) {
        return rig::cornerQuadrants(f.rgba, f.width, f.height) == rig::kUpright;
    });
}

TEST(ReleaseAndSideBySide, ReleaseBeforeTheFirstFrameReturnsPromptly) {
    rig::Camera camera(64, 48);
    vexhost::Screen preview(64, 48);
    VexEffectProcessor processor;
    // The camera never pushes a frame in this test, so release() has to end a render thread that
    // has had nothing to draw.
    processor.setPreviewSource(camera.glConsumer, camera.producer);
    processor.setPreviewTarget(preview.surface());
    ASSERT_EQ(processor.startRenderThread(), 0);
    // steady_clock does not jump when the system time is changed, so the limit of 1500 ms measures
    // only the release.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(processor.release(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_EQ(processor.release(), 0);  // a second release finds nothing to free
}

TEST(ReleaseAndSideBySide, StartWithoutInputIdlesAndTakesUpALaterOne) {
    rig::Camera camera(64, 48);
    vexhost::Screen preview(64, 48);
    VexEffectProcessor processor;
    // Started before it has a source or a target: the thread must stay alive without them and take
    // up both once they are given.
    ASSERT_EQ(processor.startRenderThread(), 0);
    processor.setPreviewTarget(preview.surface());
    processor.setPreviewSource(camera.glConsumer, camera.producer);
    vexhost::ScreenFrame frame;
    EXPECT_TRUE(rig::showUntil(camera, preview, &frame, [](const vexhost::ScreenFrame& f) {
        return rig::cornerQuadrants(f.rgba, f.width, f.height) == rig::kUpright;
    }));
    EXPECT_EQ(processor.release(), 0);
}

TEST(ReleaseAndSideBySide, CameraGivenAgainOrSwappedBackKeepsShowing) {
    rig::Running r(64, 48, 64, 48);
    // The helper's own ASSERT_TRUE returns only from the helper; this wrapper makes such a failure
    // end the test as well.
    ASSERT_NO_FATAL_FAILURE(
        rig::expectCameraGivenAgainOrSwappedBackShows(*r.processor, r.camera, r.preview, rig::showUntil));
    EXPECT_EQ(r.processor->release(), 0);
}

TEST(ReleaseAndSideBySide, ReleaseFromInsideTheResultCallback) {
    rig::Running r(64, 48, 64, 48);
    ASSERT_TRUE(showsUpright(r));
    // Atomic because the hook sets it on the converter's thread while the test thread reads it.
    std::atomic<bool> released{false};
    // release() runs here on the very thread that delivers the result, so a release that waited
    // for that thread to end would never return.
    r.listener.hook = [&] {
        r.processor->release();
        released = true;
    };
    r.processor->startSnapshot();
    vexhost::ScreenFrame frame;
    for (int i = 0; i < 100 && !released; ++i) {
        r.camera.push();
        r.preview.nextFrame(200, &frame);
    }
    ASSERT_TRUE(r.listener.waitFor(1));
    // The result is stored before the hook runs, so waitFor() can succeed while release() is still
    // at work. This loop gives it time to finish, using nextFrame() only as a short wait and
    // pushing no more camera frames.
    for (int i = 0; i < 100 && !released; ++i) r.preview.nextFrame(50, &frame);
    EXPECT_TRUE(released);
}

TEST(ReleaseAndSideBySide, DeletingARunningProcessorStopsItsThread) {
    // Declared outside the inner block so that it is still capturing when the processor is
    // destroyed and can be searched afterwards.
    vexhost::LogCapture log;
    {
        rig::Camera camera(64, 48);
        vexhost::Screen preview(64, 48);
        std::unique_ptr<VexImagingProcessor> processor(VexEffectProcessor_Create());
        // A static_cast checks nothing at run time, so this relies on VexEffectProcessor_Create()
        // making a VexEffectProcessor.
        auto* effect = static_cast<VexEffectProcessor*>(processor.get());
        effect->setPreviewSource(camera.glConsumer, camera.producer);
        effect->setPreviewTarget(preview.surface());
        ASSERT_EQ(processor->startRenderThread(), 0);
        vexhost::ScreenFrame frame;
        // Any frame will do: it proves that the render thread is running when the processor is
        // deleted.
        ASSERT_TRUE(rig::showUntil(camera, preview, &frame, [](const vexhost::ScreenFrame&) { return true; }));
        // This is the release() of unique_ptr, not the processor's: it gives up ownership so that
        // the object is destroyed once. The processor's own release() is not called here, which
        // leaves stopping the thread to the deletion.
        VexEffectProcessor_Destroy(processor.release());
    }
    EXPECT_TRUE(log.contains("EGL: RenderThread is finally destroyed!"));
    EXPECT_EQ(VexEffectProcessor_GetVersion(), 2);
}

TEST(ReleaseAndSideBySide, OneReleasedWhileTheOtherGoesOn) {
    // Held by pointer so that the first rig can be destroyed in the middle of the test while the
    // second stays in scope.
    std::unique_ptr<rig::Running> first(new rig::Running(64, 48, 64, 48));
    rig::Running second(96, 64, 96, 64);
    ASSERT_TRUE(showsUpright(*first));
    ASSERT_TRUE(showsUpright(second));
    // The second processor's package stays registered when the first one goes.
    ASSERT_EQ(second.processor->setEffect("sidebyside.package,item,stamp", nullptr, nullptr), 0);
    // Runs the rig's destructor, which clears the listener, then releases and deletes the first
    // processor.
    first.reset();
    AAssetManager* manager = nullptr;
    // The asset helper is one instance shared by both processors, so cleaning up after the first
    // could take away the second's package; the lookup shows that it did not.
    EXPECT_TRUE(AssetHelper::getInstance()->getAssetManager("sidebyside.package", &manager));
    EXPECT_TRUE(showsUpright(second));
    // A capture exercises the result path of the second processor as well, beyond its preview.
    second.processor->startSnapCapture();
    vexhost::ScreenFrame frame;
    for (int i = 0; i < 100 && second.listener.results().empty(); ++i) {
        second.camera.push();
        second.preview.nextFrame(200, &frame);
    }
    EXPECT_TRUE(second.listener.waitFor(1));
}

}  // namespace
