// Release hands every GL object of the mask (mesh buffer, program, mask image, the blur's programs and
// images) to the manager: on a thread without a GL context nothing is freed there, and after the
// manager's next draw nothing is left; a mask dropped unreleased goes the same way. After release the
// next call loads the mesh and builds program and image again.
#include <thread>

#include "ClipFixture.h"
#include "GlObjectCount.h"

namespace {

using gltest::Picture;
using stickerfilter::countGlObjects;
using stickerfilter::GlObjects;

class MaskRelease : public modelclip::MaskTest {
  protected:
    float centreRed(const Picture& mask) const {
        return modelclip::redAt(mask, modelclip::landmark(99).x, modelclip::landmark(99).y);
    }
    modelclip::CanonicalRecord mRecord;
};

TEST_F(MaskRelease, ReleaseThenAClippingFaceBuildsEverythingAgain) {
    android::sp<ClipHelper> clip = new ClipHelper();
    EXPECT_GE(centreRed(drawMask(*clip, mRecord.faceMatrix, mRecord.projection)), 0.98f);
    const android::wp<IModel> model = clip->getFaceModel();
    const android::wp<EglProgram> program = clip->getMaskProgram();
    const android::wp<EglImage> image = clip->getMaskImage();

    clip->release(*mManager);
    EXPECT_EQ(nullptr, clip->getFaceModel().get());
    EXPECT_EQ(nullptr, clip->getMaskProgram().get());
    EXPECT_EQ(nullptr, clip->getMaskImage().get());
    flush();
    EXPECT_EQ(nullptr, model.promote().get());  // the old ones are gone once the manager freed them
    EXPECT_EQ(nullptr, program.promote().get());
    EXPECT_EQ(nullptr, image.promote().get());
    EXPECT_LE(centreRed(mReader->read(*clip, mWidth, mHeight)), 0.02f);  // nothing bound: clips nothing

    const Picture again = drawMask(*clip, mRecord.faceMatrix, mRecord.projection);
    ASSERT_NE(nullptr, clip->getFaceModel().get());
    ASSERT_NE(nullptr, clip->getMaskProgram().get());
    ASSERT_NE(nullptr, clip->getMaskImage().get());
    EXPECT_GE(centreRed(again), 0.98f);  // the mesh was read again
    clip->release(*mManager);
}

struct ThreadCase {
    const char* name;
    bool release;  // release() on the thread, else only the last reference dropped there
};

TEST_F(MaskRelease, OnAThreadWithoutAContextNothingIsLeftAfterTheManagersNextDraw) {
    for (const ThreadCase& c : {ThreadCase{"released", true}, ThreadCase{"dropped unreleased", false}}) {
        SCOPED_TRACE(c.name);
        flush();
        const GlObjects before = countGlObjects();
        android::sp<ClipHelper> clip = new ClipHelper();
        drawMask(*clip, mRecord.faceMatrix, mRecord.projection);
        drawMask(*clip, mRecord.faceMatrix, mRecord.projection);
        const GlObjects drawn = countGlObjects();
        EXPECT_GE(drawn.buffers, before.buffers + 1);            // the mesh
        EXPECT_GE(drawn.programs, before.programs + 3);          // the mask's and the blur's two
        EXPECT_GE(drawn.frameBuffers, before.frameBuffers + 3);  // the mask and the blur's two passes
        std::thread other([&] {
            EXPECT_EQ(EGL_NO_CONTEXT, eglGetCurrentContext());
            if (c.release) clip->release(*mManager);
            clip = nullptr;
        });
        other.join();
        EXPECT_EQ(drawn, countGlObjects());  // nothing was freed on the other thread
        flush();
        EXPECT_EQ(before, countGlObjects());
    }
}

}  // namespace
