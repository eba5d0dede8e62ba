// A pipeline whose camera is fed by its owner builds nothing until the feed has a camera, draws at the
// camera size the feed sets (also when the feed changes it) with the transform the feed gives, and lets
// the feed release its camera when the pipeline is released.
#include "PipelineRig.h"

namespace {

using pipeline::Draw;
using pipeline::drawLog;
using Manager = EglProgramManager;

/// A camera of a size and a transform, and no frames: it is ready once the test says so and takes a
/// new size at its next latch. Render thread; ready, resize and the counts on any.
class FakeFeed : public CameraPipeline::CameraFeed {
  public:
    bool prepareCamera() override {
        bool ready;
        {
            std::lock_guard<std::mutex> lock(mLock);
            ++mPrepares;
            ready = mReady && mPipeline != nullptr;
            if (ready) mPipeline->setCameraSize(mWidth, mHeight);
        }
        mChanged.notify_all();
        return ready;
    }
    void takeUpCameraSource() override {}
    bool latchFedFrame(float* transform) override {
        std::lock_guard<std::mutex> lock(mLock);
        if (mResized) {
            mPipeline->setCameraSize(mWidth, mHeight);
            mResized = false;
        }
        std::copy(mTransform, mTransform + 16, transform);
        return true;
    }
    android::sp<SurfaceWrapper> fedCameraWindow() override { return nullptr; }
    void releaseCamera() override { ++mReleases; }

    void attach(CameraPipeline* pipeline) {
        std::lock_guard<std::mutex> lock(mLock);
        mPipeline = pipeline;
    }
    void ready(int width, int height, const std::vector<float>& transform) {
        std::lock_guard<std::mutex> lock(mLock);
        mWidth = width;
        mHeight = height;
        std::copy(transform.begin(), transform.end(), mTransform);
        mReady = true;
    }
    void resize(int width, int height) {
        std::lock_guard<std::mutex> lock(mLock);
        mWidth = width;
        mHeight = height;
        mResized = true;
    }
    bool waitForPrepares(int count) {
        std::unique_lock<std::mutex> lock(mLock);
        return mChanged.wait_for(lock, std::chrono::seconds(10), [&] { return mPrepares >= count; });
    }
    int releases() const { return mReleases.load(); }

  private:
    std::mutex mLock;
    std::condition_variable mChanged;
    CameraPipeline* mPipeline = nullptr;
    bool mReady = false;
    bool mResized = false;
    int mWidth = 0, mHeight = 0;
    float mTransform[16] = {};
    int mPrepares = 0;
    std::atomic<int> mReleases{0};
};

TEST(FedCamera, BuildsOnceTheFeedHasACameraAndDrawsAtTheSizeItSets) {
    constexpr int kPreviewW = 100, kPreviewH = 60;
    // A padded buffer of 128 columns whose picture is the left 96 of them.
    const std::vector<float> transform = pipeline::croppedFrame(128, 64, 0, 0, 96, 64);
    drawLog().clear();
    FakeFeed feed;
    vexhost::Screen preview(kPreviewW, kPreviewH);
    pipeline::Presence presence;
    {
        CameraPipeline pipeline(pipeline::policy(true), &feed);
        feed.attach(&pipeline);
        pipeline.setFinisher(std::make_shared<pipeline::Finisher>(), presence);
        pipeline.setPreviewWindow(preview.surface());
        pipeline.selector().selectById(kFilterNoEffect);
        ASSERT_EQ(pipeline.start(), kOk);

        // Every pass asks again, and nothing is drawn meanwhile.
        ASSERT_TRUE(feed.waitForPrepares(3));
        EXPECT_EQ(drawLog().size(), 0u);

        feed.ready(96, 64, transform);
        int drawn = drawLog().waitForDraw(0, [](const Draw& d) { return d.intoPreview(); });
        ASSERT_GE(drawn, 0);
        Draw first = drawLog().all()[drawn];
        EXPECT_EQ(first.previewWidth, kPreviewW);
        EXPECT_EQ(first.previewHeight, kPreviewH);
        EXPECT_EQ(first.drawType, Manager::DRAW_TYPE_PREVIEW);
        EXPECT_EQ(first.cameraWidth[0], 96);
        EXPECT_EQ(first.cameraHeight[0], 64);
        EXPECT_EQ(first.geometry[0], Manager::GEOMETRY_TYPE_FLIP);
        EXPECT_TRUE(pipeline::sameMatrix(first.transform, transform.data())) << ::testing::PrintToString(first);

        feed.resize(48, 40);
        drawn = drawLog().waitForDraw(0, [](const Draw& d) { return d.cameraWidth[0] == 48; });
        ASSERT_GE(drawn, 0);
        EXPECT_EQ(drawLog().all()[drawn].cameraHeight[0], 40);
        EXPECT_EQ(drawLog().all()[drawn].previewWidth, kPreviewW);

        EXPECT_EQ(feed.releases(), 0);
        pipeline.release();
        EXPECT_EQ(feed.releases(), 1);
        // A second release, and the destructor's, find nothing more to release.
        pipeline.release();
    }
    EXPECT_EQ(feed.releases(), 1);
}

}  // namespace
