// The mask keeps the size of the viewport it was first drawn in; every call gives back the caller's
// frame buffer, viewport, clear colour and culling state; a caller's clear colour does not leak into
// the mask; before a mask exists bindTexture leaves no texture bound; bad input makes nothing.
#include "ClipFixture.h"

namespace {

using gltest::Picture;

// Holds one ClipHelper that has drawn nothing yet and the canonical record. Most tests call
// clippingFace themselves rather than through drawMask, so that the GL state they set after
// begin() is exactly what the helper meets.
class MaskState : public modelclip::MaskTest {
  protected:
    void TearDown() override {
        // Must come before MaskTest::TearDown, since release takes the manager that the base
        // fixture provides.
        if (mClip != nullptr) mClip->release(*mManager);
        mClip = nullptr;
        MaskTest::TearDown();
    }
    android::sp<ClipHelper> mClip = new ClipHelper();
    modelclip::CanonicalRecord mRecord;
};

// Reads the binding of whichever texture unit is active, so callers select the unit first.
// Starting from -1 keeps a failed query from passing as 0, which means no texture bound.
GLint boundTexture2D() {
    GLint name = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return name;
}

TEST_F(MaskState, AViewportChangeAfterTheFirstCallDoesNotResize) {
    begin();
    // Half the preview each way, so a mask sized from the 640 x 480 target instead of the viewport
    // would fail the checks below.
    glViewport(0, 0, 320, 240);
    ASSERT_EQ(0, mClip->clippingFace(*mManager, mRecord.faceMatrix, mRecord.projection, 1.0f));
    ASSERT_NE(nullptr, mClip->getMaskImage().get());
    EglImage* first = mClip->getMaskImage().get();
    EXPECT_EQ(320, first->getWidth());
    EXPECT_EQ(240, first->getHeight());
    glViewport(0, 0, modelclip::kWidth, modelclip::kHeight);
    ASSERT_EQ(0, mClip->clippingFace(*mManager, mRecord.faceMatrix, mRecord.projection, 1.0f));
    // The same image object, not merely an equal size: the second call must reuse it.
    EXPECT_EQ(first, mClip->getMaskImage().get());
    EXPECT_EQ(320, mClip->getMaskImage()->getWidth());
    EXPECT_EQ(240, mClip->getMaskImage()->getHeight());
}

TEST_F(MaskState, TheCallersTargetAndStateComeBack) {
    begin();
    // Four different numbers with an offset origin, so a viewport restored from the target's size
    // or with swapped values shows up. The clear colour and GL_CW likewise differ from GL's
    // defaults.
    glViewport(10, 20, 300, 200);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glFrontFace(GL_CW);
    glActiveTexture(GL_TEXTURE3);
    GLint frameBuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
    // With frame buffer 0 bound here, a call that simply unbound its own target would pass
    // unnoticed.
    ASSERT_NE(0, frameBuffer);
    for (int call = 0; call < 2; ++call) {  // the first call builds everything, the second only draws
        SCOPED_TRACE(call);
        ASSERT_EQ(0, mClip->clippingFace(*mManager, mRecord.faceMatrix, mRecord.projection, 1.0f));
        GLint now = -1, viewport[4] = {}, frontFace = 0;
        GLfloat clear[4] = {};
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &now);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        glGetIntegerv(GL_FRONT_FACE, &frontFace);
        EXPECT_EQ(frameBuffer, now);
        EXPECT_EQ(10, viewport[0]);
        EXPECT_EQ(20, viewport[1]);
        EXPECT_EQ(300, viewport[2]);
        EXPECT_EQ(200, viewport[3]);
        EXPECT_FLOAT_EQ(0.25f, clear[0]);
        EXPECT_FLOAT_EQ(0.5f, clear[1]);
        EXPECT_FLOAT_EQ(0.75f, clear[2]);
        EXPECT_FLOAT_EQ(1.0f, clear[3]);
        EXPECT_EQ(GL_CW, frontFace);
        EXPECT_EQ(GL_FALSE, glIsEnabled(GL_CULL_FACE));
    }
    // Back to GL's initial values.
    glFrontFace(GL_CCW);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

TEST_F(MaskState, ARedClearColourStaysOutOfTheMask) {
    begin();
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(0, mClip->clippingFace(*mManager, mRecord.faceMatrix, mRecord.projection, 1.0f));
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    mTarget->unbindFrameBuffer();
    const Picture mask = mReader->read(*mClip, mWidth, mHeight);
    // A pixel near the corner, far from the face: white leaking in from the caller would read 1
    // here. The landmark check after it proves that a mask was really drawn.
    EXPECT_LE(modelclip::redAt(mask, 20.0f, 20.0f), 0.02f);
    EXPECT_GE(modelclip::redAt(mask, modelclip::landmark(99).x, modelclip::landmark(99).y), 0.98f);
}

TEST_F(MaskState, BindTextureBindsNothingWithoutAMask) {
    const android::sp<EglImage> other = makeTarget(4, 4);
    glActiveTexture(GL_TEXTURE3);
    // Something has to be bound first; otherwise the 0 expected below would hold even if
    // bindTexture did nothing.
    other->bindTexture();
    ASSERT_NE(0, boundTexture2D());
    mClip->bindTexture();
    EXPECT_EQ(0, boundTexture2D());  // before any mask

    begin();
    ASSERT_EQ(0, mClip->clippingFace(*mManager, mRecord.faceMatrix, mRecord.projection, 1.0f));
    // Selected again because clippingFace may leave another unit active, and both the bind and the
    // query act on the active one.
    glActiveTexture(GL_TEXTURE3);
    mClip->bindTexture();
    const GLint mask = boundTexture2D();
    EXPECT_NE(0, mask);
    EXPECT_NE(static_cast<GLint>(other->getTextureID()), mask);

    mClip->release(*mManager);
    other->bindTexture();
    mClip->bindTexture();
    EXPECT_EQ(0, boundTexture2D());  // after release
    glActiveTexture(GL_TEXTURE0);
    other->release();
}

TEST_F(MaskState, BadInputMakesNothing) {
    begin();
    // A null matrix gives -2 and an empty viewport -3. The getters are checked after all three
    // calls, so none of them may leave an image, program or model behind.
    EXPECT_EQ(-2, mClip->clippingFace(*mManager, nullptr, mRecord.projection, 1.0f));
    EXPECT_EQ(-2, mClip->clippingFace(*mManager, mRecord.faceMatrix, nullptr, 1.0f));
    glViewport(0, 0, 0, 0);
    EXPECT_EQ(-3, mClip->clippingFace(*mManager, mRecord.faceMatrix, mRecord.projection, 1.0f));
    EXPECT_EQ(nullptr, mClip->getMaskImage().get());
    EXPECT_EQ(nullptr, mClip->getMaskProgram().get());
    EXPECT_EQ(nullptr, mClip->getFaceModel().get());
}

// Without a face projection yet (all zero, before the first 3D record) the mask is drawn empty.
TEST_F(MaskState, AZeroProjectionMasksNothing) {
    // A zero matrix sends every vertex to (0, 0, 0, 0), so no triangle has any area; drawMask
    // still expects the call to return 0.
    float zero[16] = {};
    const Picture mask = drawMask(*mClip, mRecord.faceMatrix, zero);
    int red = 0;
    // Counts even a red of 1 in 255, stricter than the 0.02 tolerance elsewhere, which lets 5
    // pass.
    for (const gltest::Rgba& p : mask.pixels) red += p.r > 0;
    EXPECT_EQ(0, red);
}

}  // namespace
