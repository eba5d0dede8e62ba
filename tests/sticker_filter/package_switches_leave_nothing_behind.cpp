// A hundred switches between two animated packages, faces present, then the filter replaced and
// deleted: after the manager's next draw no GL object and no frame-decoding thread of the filter is
// left; and a filter replaced while another thread keeps the render thread drawing releases cleanly.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "GlObjectCount.h"
#include "StickerFilterFixture.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kSwitches = 100;

// Two frames of animation at every face point this package names.
std::string animated(const char* name, const char* category) {
    return std::string(R"({ "name": ")") + name + R"(", "sound": "none",
      "componentList": [ {"category": ")" +
           category + R"(", "index": 0, "size": [30, 30], "total_frames": 2},
                         {"category": "gesture", "index": 0, "size": [10, 10], "total_frames": 2} ],
      "sequenceList": [ {"order": 0, "scene": [ {"type": "default", "component": [ {"category": ")" +
           category + R"(", "index": 0} ]} ]} ],
      "overlayFrameList": [ {"layer": "bottom", "scene": [ {"type": "default", "component": [
           {"category": "gesture", "index": 0} ]} ]} ] })";
}

class Release : public stickerfilter::FilterTest {
  protected:
    void SetUp() override {
        FilterTest::SetUp();
        mPackage.writeDescription("a", animated("a", "nose"));
        mPackage.writeDescription("b", animated("b", "mouth"));
        for (int n = 0; n < 2; ++n) {
            mPackage.writeFrame("a/nose_0", n, stickergl::solid(30, 30, gltest::kRed));
            mPackage.writeFrame("a/gesture_0", n, stickergl::solid(10, 10, gltest::kGreen));
            mPackage.writeFrame("b/mouth_0", n, stickergl::solid(30, 30, gltest::kBlue));
            mPackage.writeFrame("b/gesture_0", n, stickergl::solid(10, 10, gltest::kWhite));
        }
        mFace = stickerfilter::faceAt(kWidth, kHeight, 80.0f, 60.0f, 70.0f);
    }

    stickerfilter::Package mPackage;
    canonicalface::FaceEntry mFace;
};

TEST_F(Release, AHundredPackageSwitchesLeaveNoGlObjectAndNoThread) {
    prepare(kWidth, kHeight);
    frame();
    const stickerfilter::GlObjects before = stickerfilter::countGlObjects();
    attach(5014);
    sendFaces({mFace});
    for (int i = 0; i < kSwitches; ++i) {
        select(mPackage.spec(i % 2 ? "b" : "a"));
        frame();
        if (i % 10 == 0) settled();  // now and then the frames reach the screen
    }
    settled();  // the last package's decoders have run, so their threads have their names
    EXPECT_GT(stickerfilter::imageQueueThreads(), 0);
    detach();
    EXPECT_EQ(0, stickerfilter::imageQueueThreadsFallenTo(0));
    EXPECT_EQ(before, stickerfilter::countGlObjects());
}

TEST_F(Release, ReplacedOnAnotherThreadWhileTheRenderThreadDraws) {
    prepare(kWidth, kHeight);
    frame();
    const stickerfilter::GlObjects before = stickerfilter::countGlObjects();
    attach(5014);
    select(mPackage.spec("a"));
    sendFaces({mFace});
    settled();

    std::mutex lock;
    std::condition_variable changed;
    int drawn = 0;
    bool replaced = false;
    StickerEffects* filter = mFilter;
    std::thread caller([&] {
        std::unique_lock<std::mutex> l(lock);
        changed.wait(l, [&] { return drawn >= 5; });
        l.unlock();
        // The caller's thread: face records and a package switch, then the filter replaced and deleted.
        sendFaces({mFace});
        filter->setOption("sticker", mPackage.spec("b").c_str());
        mManager->setFilter(nullptr);
        delete filter;
        l.lock();
        replaced = true;
        changed.notify_all();
    });
    // The render thread draws until the filter is gone (bounded), then once more.
    for (int i = 0; i < 10000; ++i) {
        frame();
        std::lock_guard<std::mutex> l(lock);
        ++drawn;
        changed.notify_all();
        if (replaced) break;
    }
    caller.join();
    mFilter = nullptr;
    frame();
    EXPECT_EQ(0, stickerfilter::imageQueueThreadsFallenTo(0));
    EXPECT_EQ(before, stickerfilter::countGlObjects());
}

}  // namespace
