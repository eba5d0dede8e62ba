// A picture requested while another picture is being delivered is served on a later pass: it is not
// taken for the request being served (both ask for the same mode) and dropped with it.
#include <atomic>

#include "ManagerRig.h"

namespace {

TEST(CaptureRequestedWhileOneIsServed, ManagerServesTheSecondPicture) {
    constexpr int kW = 64, kH = 48;
    constexpr int kFirstW = 32, kFirstH = 24, kSecondW = 40, kSecondH = 30;
    mgr::Rig r(10, kW, kH, kW, kH);
    ASSERT_TRUE(r.showsUpright());
    std::atomic<bool> asked{false};
    // Inside the first delivery the render thread is still serving the first request.
    r.listener.hook = [&] {
        if (asked.exchange(true)) return;
        PxImage* second = mgr::nv21Picture(kSecondW, kSecondH, rig::makeNv21(kSecondW, kSecondH));
        if (r.manager->applyToPicture(second, nullptr) != 0) {
            PxImage_destroy(second);
            return;
        }
        r.manager->onTakePicture(OpenGLManager::CAPTURE_MODE_PICTURE);
    };
    ASSERT_EQ(r.manager->applyToPicture(mgr::nv21Picture(kFirstW, kFirstH, rig::makeNv21(kFirstW, kFirstH)), nullptr),
              0);
    r.manager->onTakePicture(OpenGLManager::CAPTURE_MODE_PICTURE);
    for (int i = 0; i < 100 && r.listener.pictures().size() < 2; ++i) ASSERT_TRUE(r.passes(1));
    ASSERT_TRUE(r.passes(4));  // a second delivery of either would show
    const std::vector<mgr::Picture> pictures = r.listener.pictures();
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].width, kFirstW);
    EXPECT_EQ(pictures[1].width, kSecondW);
    EXPECT_EQ(pictures[1].height, kSecondH);
    r.listener.hook = nullptr;
}

}  // namespace
