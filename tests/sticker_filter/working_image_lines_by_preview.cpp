// The colour pass of ids 5012 to 5014 runs at 540 lines, or 720 for previews taller than 1000 lines,
// keeping the preview's shape; 5011 keeps the preview size. The set-up logs the sizes, and face records
// that arrive before it are dropped.
#include <string>

#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "StickerFilterFixture.h"

namespace {

struct Size {
    int filterId;
    int width, height;
    int workingWidth, workingHeight;
};

class WorkingImage : public stickerfilter::FilterTest {};

TEST_F(WorkingImage, LinesByPreviewHeightShapeKept) {
    const Size sizes[] = {
        {5014, 1920, 1080, 1280, 720},  {5012, 1280, 720, 960, 540},  {5013, 640, 480, 720, 540},
        {5011, 1920, 1080, 1920, 1080}, {5014, 1080, 1920, 405, 720},
    };
    for (const Size& s : sizes) {
        SCOPED_TRACE(std::to_string(s.filterId) + " " + std::to_string(s.width) + "x" + std::to_string(s.height));
        vexhost::LogCapture log;
        start(s.filterId, s.width, s.height);
        EXPECT_EQ(s.workingWidth, mFilter->getWorkingWidth());
        EXPECT_EQ(s.workingHeight, mFilter->getWorkingHeight());
        EXPECT_TRUE(log.contains("Sticker Preview : " + std::to_string(s.width) + "x" + std::to_string(s.height) +
                                 " -> " + std::to_string(s.workingWidth) + "x" + std::to_string(s.workingHeight)));
        EXPECT_EQ(s.filterId, mFilter->getFilterType());
        detach();
        mManager->release();
        mManager = nullptr;
    }
}

TEST_F(WorkingImage, FaceRecordsBeforeTheSetUpAreDropped) {
    prepare(64, 48);
    mFilter = new StickerEffects(5014);
    const canonicalface::FaceEntry face = stickerfilter::faceAt(64, 48, 32.0f, 24.0f, 30.0f);
    sendFaces({face});  // no set-up yet
    EXPECT_TRUE(mFilter->getSequenceGroup(0).getComponentCount() == 0);
    mManager->setFilter(mFilter);
    frame();
    frame();
    EXPECT_EQ(-1, mFilter->getSequenceGroup(0).getFaceId());  // nothing came through
    sendFaces({face});
    frame();
    EXPECT_EQ(0, mFilter->getSequenceGroup(0).getFaceId());
}

}  // namespace
