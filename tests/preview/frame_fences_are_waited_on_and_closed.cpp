// The render thread waits for the fence of each camera buffer it dequeues before it copies a frame in,
// and closes it: frames and swaps leave no descriptor open.
#include <future>
#include <memory>
#include <mutex>
#include <utility>

#include <system/graphics.h>
#include <vexhost/TestHooks.h>

#include "PreviewRig.h"
#include "support/Fences.h"

namespace {

using Counts = std::pair<int, int>;  // open fences, open descriptors

// The counts at a quiet moment of the render thread: inside its next swap, after the pass's upload and
// before the swap's own dequeue. {-1, -1} when no swap comes.
Counts countsAtNextSwap() {
    auto counted = std::make_shared<std::promise<Counts>>();
    std::future<Counts> counts = counted->get_future();
    vexhost::runAtNextSwap([counted] { counted->set_value({support::openFences(), support::openDescriptors()}); });
    if (counts.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        vexhost::runAtNextSwap({});
        return {-1, -1};
    }
    return counts.get();
}

bool shows(preview::Running& r, int32_t key) {
    return r.showsUntil([key](const vexhost::ScreenFrame& f) { return preview::shownIn(f).frame == key % 8; });
}

TEST(FrameFences, FramesAndSwapsLeaveNoDescriptorOpen) {
    preview::Running r;
    ASSERT_EQ(r.feedKeyFrame(1), 0);
    ASSERT_TRUE(shows(r, 1));
    const Counts before = countsAtNextSwap();
    ASSERT_NE(-1, before.first);
    for (int32_t key = 2; key <= 21; ++key) {
        ASSERT_EQ(r.feedKeyFrame(key), 0);
        ASSERT_TRUE(shows(r, key)) << key;
    }
    const Counts after = countsAtNextSwap();
    EXPECT_EQ(before.first, after.first) << "fences of dequeued buffers stay open";
    EXPECT_EQ(before.second, after.second);
}

TEST(FrameFences, AFrameIsCopiedOnlyOnceItsBufferFenceSignals) {
    constexpr int kW = 96, kH = 64;
    preview::Running r(kW, kH);
    ASSERT_EQ(r.feedKeyFrame(1), 0);
    ASSERT_TRUE(shows(r, 1));
    std::mutex lock;  // the frame being fed and the frames queued before it
    std::vector<uint8_t> frame;
    int queuedBefore = 0;
    int writtenEarly = 0;
    int queuedEarly = 0;
    constexpr int32_t kLastKey = 9;
    {
        // Only the camera buffers are held; the preview's swaps get the host's own fences.
        support::HeldFences fences(
            [](const ANativeWindowBuffer& b) { return b.format == HAL_PIXEL_FORMAT_YCrCb_420_SP; },
            [&](const ANativeWindowBuffer& b) {
                std::lock_guard<std::mutex> l(lock);
                writtenEarly += support::holdsLuma(b, frame.data(), kW, kH);
                queuedEarly += r.texture.probe->seen().queued != queuedBefore;
            });
        for (int32_t key = 2; key <= kLastKey; ++key) {
            {
                std::lock_guard<std::mutex> l(lock);
                frame = preview::keyFrame(key, kW, kH);
                queuedBefore = r.texture.probe->seen().queued;
            }
            ASSERT_EQ(r.feedFrame(key, frame, kW, kH), 0);
            ASSERT_TRUE(shows(r, key)) << key;
        }
        EXPECT_EQ(kLastKey - 1, fences.held());
        EXPECT_EQ(kLastKey - 1, fences.waitedOn()) << "frames were copied without a wait for their buffer";
    }
    std::lock_guard<std::mutex> l(lock);
    EXPECT_EQ(0, writtenEarly) << "frames were copied before their buffer's fence signalled";
    EXPECT_EQ(0, queuedEarly);
}

}  // namespace
