// Captures from the render thread to a listener through a real image converter: still pictures,
// oversized pictures cut to their centre, snapshots of the camera, and captures that deliver nothing.
#include <cstdlib>

#include <cutils/properties.h>
#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "GlTestSupport.h"
#include "egl/EglProgramManager.h"
#include "egl/EglSnapShot.h"
#include "egl/impl/EglSnapShotImpl.h"
#include "platform/work/ImageConverter.h"

namespace {

// The board (and so the vendor) of this run: ctest runs the format test once per vendor.
const bool kBoardChosen = [] {
    // Runs while the program's static objects are set up, before gtest starts a test, so code that
    // first reads the property inside a test sees the chosen board. With the variable unset the
    // property stays as it was.
    if (const char* board = std::getenv("VEX_TEST_BOARD")) property_set("ro.board.platform", board);
    return true;
}();

using gltest::CaptureListener;
using gltest::GlTest;
using gltest::Picture;
using gltest::Rgba;

// A picture whose pixel (x, y) encodes its own position.
Picture positionPicture(int width, int height) {
    // Pixel (3, 2) becomes {3, 2, 5, 255}. The casts wrap at 256, so a side may be at most 256 for
    // each pixel to stay unique; the largest picture here is 90x60.
    Picture p{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) p.pixels.push_back(Rgba{uint8_t(x), uint8_t(y), uint8_t(x + y), 255});
    }
    return p;
}

// A converter whose queue is already closed.
class ClosedConverter : public ImageConverter {
  public:
    int convertAndPost(const PxImage&, OnFrameListener&, long long) override { return -38; }
    int convertAndPost(PxImage* image, OnFrameListener&, long long, bool takeOwnership) override {
        // An owned image is the callee's even when the call fails. Without this destroy, each
        // refused capture that hands its image over would leak it.
        if (takeOwnership) PxImage_destroy(image);
        return -38;
    }
};

// Fixture that gives each test a one-camera manager and an asynchronous converter. Captures are
// issued on the test's thread and arrive at mListener later, so a test waits for the frame count
// before it reads a frame.
class SnapshotTest : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        mConverter = ImageConverter::createAsyncConverter();
        mManager = EglProgramManager::create(0);
        // A failure here skips the test body, but gtest still calls TearDown, which therefore has
        // to cope with a manager that was not initialised.
        ASSERT_EQ(0, mManager->initialize(10, false));
        mManager->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_NORMAL, 0);
    }
    void TearDown() override {
        // The limit is set through a static call and outlives the fixture: a 64 left by one test
        // would otherwise cut the pictures of the next.
        EglSnapShotImpl::setMaxTextureSize(0);
        mConverter = nullptr;  // joins the worker before the listener goes
        // The manager's reference is dropped while the GL state of the base fixture still stands,
        // hence before GlTest::TearDown.
        mManager = nullptr;
        GlTest::TearDown();
    }

    // The snapshot comes back initialised, ready for one capture. A test that lowers the texture
    // limit must do so before this call. A failed initialize is only recorded, because gtest's
    // ASSERT macros cannot be used in a function that returns a value.
    android::sp<EglSnapShot> makeSnapshot(int width, int height) {
        android::sp<EglSnapShot> snapshot =
            EglSnapShot::create(display(), width, height, mConverter, EglImage::IMAGE_TYPE_EGLIMAGE_OUTPUT);
        EXPECT_EQ(0, snapshot->initialize());
        return snapshot;
    }

    // Declared first and so destroyed last: members go in reverse order, and the converter may
    // hold on to the listener until its worker has ended.
    CaptureListener mListener;
    android::sp<ImageConverter> mConverter;
    android::sp<EglProgramManager> mManager;
};

TEST_F(SnapshotTest, PictureIsDrawnThroughTheManagerAndDelivered) {
    // Unequal, odd sides: swapped axes, or rows read with padding left in, would move pixels and
    // fail the comparison.
    const Picture picture = positionPicture(7, 5);
    std::unique_ptr<PxImage, void (*)(PxImage*)> base(gltest::recordOf(picture), PxImage_destroy);
    android::sp<EglSnapShot> snapshot = makeSnapshot(7, 5);
    ASSERT_EQ(0, snapshot->takePicture(base.get(), nullptr, mManager, mListener));
    // A result of 0 above says that the picture was handed over, not that it has arrived. The
    // assertion also guards the index into frames() below.
    ASSERT_TRUE(mListener.waitForFrames(1));
    const Picture out = mListener.frames()[0];
    ASSERT_EQ(7, out.width);
    ASSERT_EQ(5, out.height);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) EXPECT_EQ(picture.at(x, y), out.at(x, y)) << x << "," << y;
    }
    EXPECT_EQ(256, mListener.timestamps()[0]);
    // This test sets neither the draw type nor the camera width; both come from takePicture and
    // remain on the shared manager. A snapshot that follows a picture therefore needs
    // setPreviewGeometry again.
    EXPECT_EQ(EglProgramManager::DRAW_TYPE_PICTURE, mManager->getDrawType());
    EXPECT_EQ(7, mManager->getCameraWidth(0));

    EXPECT_EQ(-7, snapshot->takePicture(base.get(), nullptr, mManager, mListener))
        << "a second capture without initialize";
}

TEST_F(SnapshotTest, OversizedPictureIsCutToItsCentre) {
    EglSnapShotImpl::setMaxTextureSize(64);
    const Picture picture = positionPicture(90, 60);
    std::unique_ptr<PxImage, void (*)(PxImage*)> base(gltest::recordOf(picture), PxImage_destroy);
    // Capturing starts before makeSnapshot because the first message is logged while the snapshot
    // is made; the second comes from takePicture.
    vexhost::LogCapture log;
    android::sp<EglSnapShot> snapshot = makeSnapshot(90, 60);
    EXPECT_TRUE(
        log.contains("EGL: The specified dimensions are above OpenGL's capabilities! Cropping to 63x42 pixels."));
    ASSERT_EQ(0, snapshot->takePicture(base.get(), nullptr, mManager, mListener));
    EXPECT_TRUE(log.contains("The input image is too big for this framebuffer! 90x60 > 64. Cropping input image!"));
    ASSERT_TRUE(mListener.waitForFrames(1));
    const Picture out = mListener.frames()[0];
    // 63 and not 64, to keep the ratio of 90:60: 64 / 1.5 rounds down to 42 rows, and 42 * 1.5 is
    // 63 columns.
    ASSERT_EQ(63, out.width);
    ASSERT_EQ(42, out.height);
    // The window at ((90 - 63) / 2, (60 - 42) / 2) with even offsets: (12, 8).
    EXPECT_EQ(picture.at(12, 8), out.at(0, 0));
    // Source pixel (74, 49). With the first corner it shows that the window is copied one to one:
    // a scaled picture would have another pixel here.
    EXPECT_EQ(picture.at(12 + 62, 8 + 41), out.at(62, 41));
    gltest::saveForViewing(out, "/tmp/egl_snapshot_crop.png");
}

// Inputs first, then the expected size and offset. The table fills the fields by position, so
// their order matters.
struct CropCase {
    int width, height, max;
    int w, h, x, y;
};

// First row: 8192 / 1.5 gives 5461 rows, and 5461 * 1.5 gives 8191 columns. The offsets are (9000
// - 8191) / 2 = 404 and (6000 - 5461) / 2 = 269, lowered to the even 268. A picture within the
// maximum keeps its size at offset 0.
const CropCase kCropCases[] = {
    {9000, 6000, 8192, 8191, 5461, 404, 268}, {6000, 9000, 8192, 5461, 8192, 268, 404},
    {4000, 3000, 8192, 4000, 3000, 0, 0},     {100000, 1, 64, 64, 1, 49968, 0},  // a sliver keeps its one row
    {1, 100000, 64, 1, 64, 0, 49968},         {0, 100000, 64, 1, 64, 0, 49968},
    {100000, 0, 64, 64, 1, 49968, 0},  // a side of 0 counts as 1
};

// Needs no fixture: cropWindow is static and is called here without a GL context.
TEST(SnapshotCrop, WindowKeepsTheAspectRatioWithEvenOffsets) {
    for (const CropCase& c : kCropCases) {
        int w = 0, h = 0, x = 0, y = 0;
        EglSnapShotImpl::cropWindow(c.width, c.height, c.max, &w, &h, &x, &y);
        EXPECT_EQ(c.w, w) << c.width << "x" << c.height;
        EXPECT_EQ(c.h, h) << c.width << "x" << c.height;
        EXPECT_EQ(c.x, x) << c.width << "x" << c.height;
        EXPECT_EQ(c.y, y) << c.width << "x" << c.height;
    }
}

// A side of 0 is no ratio to divide by: the output becomes one pixel wide, fitted into the maximum.
TEST_F(SnapshotTest, ZeroWideSnapshotIsFittedToOnePixel) {
    EglSnapShotImpl::setMaxTextureSize(64);
    vexhost::LogCapture log;
    // The camera has the size the output is fitted to, 1x64, so both end pixels can be compared
    // exactly.
    const Picture camera = positionPicture(1, 64);
    makeCamera(camera);
    mManager->setPreviewGeometry(1, 64, EglProgramManager::DRAW_TYPE_SNAPSHOT);
    android::sp<EglSnapShot> snapshot = makeSnapshot(0, 100000);
    EXPECT_TRUE(
        log.contains("EGL: The specified dimensions are above OpenGL's capabilities! Cropping to 1x64 pixels."));
    ASSERT_EQ(0, snapshot->snapShot(mManager, mListener));
    ASSERT_TRUE(mListener.waitForFrames(1));
    const Picture out = mListener.frames()[0];
    ASSERT_EQ(1, out.width);
    ASSERT_EQ(64, out.height);
    EXPECT_EQ(camera.at(0, 0), out.at(0, 0));
    EXPECT_EQ(camera.at(0, 63), out.at(0, 63));
}

// A capture draws into its own target with its own input textures; afterwards the caller's target and
// camera textures are bound as before, so the caller's next draw goes where it meant it to.
TEST_F(SnapshotTest, CapturesGiveTheCallersTargetAndCameraTexturesBack) {
    Camera* camera = makeCamera(positionPicture(4, 4));
    // A binding belongs to the active unit: the second texture goes on unit 1, then unit 0 is made
    // active again for the calls that follow.
    glActiveTexture(GL_TEXTURE1);
    GLuint second = 0;
    glGenTextures(1, &second);
    glBindTexture(GL_TEXTURE_EXTERNAL_OES, second);
    glActiveTexture(GL_TEXTURE0);
    android::sp<EglImage> target = makeTarget(4, 4);
    // With a target of the caller's own bound, a capture that left frame buffer 0 or its own one
    // behind shows up in the comparison below.
    ASSERT_EQ(0, target->bindFrameBuffer());
    GLint targetName = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &targetName);
    // The query reads the active unit only, so the helper selects the unit, reads its texture and
    // goes back to unit 0.
    const auto externalOn = [](int unit) {
        GLint name = 0;
        glActiveTexture(GL_TEXTURE0 + unit);
        glGetIntegerv(GL_TEXTURE_BINDING_EXTERNAL_OES, &name);
        glActiveTexture(GL_TEXTURE0);
        return static_cast<GLuint>(name);
    };

    const Picture picture = positionPicture(4, 4);
    std::unique_ptr<PxImage, void (*)(PxImage*)> base(gltest::recordOf(picture), PxImage_destroy);
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "picture" : "snapshot");
        android::sp<EglSnapShot> snapshot = makeSnapshot(4, 4);
        if (kind == 0) {
            ASSERT_EQ(0, snapshot->takePicture(base.get(), nullptr, mManager, mListener));
        } else {
            // The picture capture of the first turn changed the manager's draw type and size, so
            // both are set anew for the snapshot.
            mManager->setPreviewGeometry(4, 4, EglProgramManager::DRAW_TYPE_SNAPSHOT);
            ASSERT_EQ(0, snapshot->snapShot(mManager, mListener));
        }
        // The listener keeps the frames of earlier turns, so the second turn waits for two.
        ASSERT_TRUE(mListener.waitForFrames(kind + 1));
        GLint frameBuffer = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
        EXPECT_EQ(targetName, frameBuffer);
        EXPECT_EQ(camera->external, externalOn(0));
        EXPECT_EQ(second, externalOn(1));
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    glDeleteTextures(1, &second);
    target->release();
}

TEST_F(SnapshotTest, SnapshotDrawsTheBoundCamera) {
    const Picture camera = positionPicture(6, 4);
    makeCamera(camera);
    mManager->setPreviewGeometry(6, 4, EglProgramManager::DRAW_TYPE_SNAPSHOT);
    android::sp<EglSnapShot> snapshot = makeSnapshot(6, 4);
    ASSERT_EQ(0, snapshot->snapShot(mManager, mListener));
    ASSERT_TRUE(mListener.waitForFrames(1));
    // The far corner and a pixel off the centre line: a picture flipped or mirrored would have
    // other values at these places.
    EXPECT_EQ(camera.at(5, 3), mListener.frames()[0].at(5, 3));
    EXPECT_EQ(camera.at(0, 1), mListener.frames()[0].at(0, 1));
}

// A filter switch just before a capture queues the old filter's frame-buffer images; the manager frees
// them at the start of the capture's draw, which must still land in the capture's own target.
TEST_F(SnapshotTest, ImagesFreedAtTheStartOfACaptureLeaveTheCaptureDrawn) {
    const Picture camera = positionPicture(6, 4);
    makeCamera(camera);
    mManager->setPreviewGeometry(6, 4, EglProgramManager::DRAW_TYPE_SNAPSHOT);
    // The snapshot goes first, while the geometry set above still holds; the picture capture
    // brings its own draw type and size.
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "snapshot" : "picture");
        // Stands for the old filter's image. It is queued in each turn, since the draw of the turn
        // before has already freed its own.
        mManager->releaseEglImage(makeTarget(6, 4));
        android::sp<EglSnapShot> snapshot = makeSnapshot(6, 4);
        if (kind == 0) {
            ASSERT_EQ(0, snapshot->snapShot(mManager, mListener));
        } else {
            PxImage sizeOnly(kPxFourccNV21);  // drawn from the live camera
            sizeOnly.width = 6;
            sizeOnly.height = 4;
            ASSERT_EQ(0, snapshot->takePicture(&sizeOnly, nullptr, mManager, mListener));
        }
        ASSERT_TRUE(mListener.waitForFrames(kind + 1));
        EXPECT_EQ(camera.pixels, mListener.frames()[kind].pixels) << "the capture was not drawn into its target";
    }
}

TEST_F(SnapshotTest, PictureWithoutPixelsDrawsTheLiveCameraAtItsSize) {
    const Picture camera = positionPicture(4, 4);
    makeCamera(camera);
    PxImage sizeOnly(kPxFourccNV21);
    sizeOnly.width = 4;
    sizeOnly.height = 4;
    android::sp<EglSnapShot> snapshot = makeSnapshot(4, 4);
    ASSERT_EQ(0, snapshot->takePicture(&sizeOnly, nullptr, mManager, mListener));
    ASSERT_TRUE(mListener.waitForFrames(1));
    EXPECT_EQ(camera.at(3, 2), mListener.frames()[0].at(3, 2));
}

TEST_F(SnapshotTest, CaptureThatDeliversNothingReportsTheFailure) {
    vexhost::LogCapture log;
    const Picture picture = positionPicture(4, 4);
    std::unique_ptr<PxImage, void (*)(PxImage*)> base(gltest::recordOf(picture), PxImage_destroy);
    // Passed to create directly, as makeSnapshot would use the fixture's working converter. Its
    // -38 does not reach the caller: the capture reports -1.
    android::sp<ImageConverter> closed = new ClosedConverter();
    android::sp<EglSnapShot> snapshot =
        EglSnapShot::create(display(), 4, 4, closed, EglImage::IMAGE_TYPE_EGLIMAGE_OUTPUT);
    ASSERT_EQ(0, snapshot->initialize());
    EXPECT_EQ(-1, snapshot->takePicture(base.get(), nullptr, mManager, mListener));
    EXPECT_TRUE(log.contains("EGL: Image conversion failed"));
    EXPECT_TRUE(log.contains("EGL: takePicture failed in readAndPost(): -1"));

    // A capture uses up its initialize, even one that failed; without this call the snapshot could
    // not be used again.
    ASSERT_EQ(0, snapshot->initialize());
    mManager->setPreviewGeometry(4, 4, EglProgramManager::DRAW_TYPE_SNAPSHOT);
    EXPECT_EQ(-1, snapshot->snapShot(mManager, mListener));
    // No wait is needed: the closed converter returns without ever calling the listener.
    EXPECT_TRUE(mListener.frames().empty());
}

TEST_F(SnapshotTest, MissingPicturesAreRefusedBeforeAnythingIsDrawn) {
    // One snapshot serves all three calls; each is refused for its arguments with -2, not with the
    // -7 of a capture that lacks initialize.
    android::sp<EglSnapShot> snapshot = makeSnapshot(4, 4);
    EXPECT_EQ(-2, snapshot->takePicture(nullptr, nullptr, mManager, mListener));
    android::sp<EglProgramManager> none;
    PxImage base(kPxFourccRGBA);
    EXPECT_EQ(-2, snapshot->takePicture(&base, nullptr, none, mListener));
    android::sp<EglProgramManager> dual = EglProgramManager::create(0);
    // This manager draws two cameras, so the nullptr passed as the second picture now counts as
    // missing.
    ASSERT_EQ(0, dual->initialize(20, false));
    EXPECT_EQ(-2, snapshot->takePicture(&base, nullptr, dual, mListener)) << "two cameras need the pip picture";
}

// Every device takes the picture's format, its preferred one, or RGBA: a picture never fails for
// its format. The vendor comes from the board named in VEX_TEST_BOARD (one run per vendor).
TEST_F(SnapshotTest, PictureFormatsThatTheDeviceRefusesAreConverted) {
    for (uint32_t fourcc : {kPxFourccRGBA, kPxFourccBGRA, kPxFourccNV21, kPxFourccYV12}) {
        // The code's four bytes serve as text; they have no terminating zero, so the length is
        // given.
        SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&fourcc), 4));
        // Flat grey carries no colour, so subsampled chroma and the choice of YUV matrix hardly
        // alter it; the tolerance of 3 absorbs rounding.
        const Picture grey{4, 4, std::vector<Rgba>(16, Rgba{128, 128, 128, 255})};
        std::unique_ptr<PxImage, void (*)(PxImage*)> rgba(gltest::recordOf(grey), PxImage_destroy);
        std::unique_ptr<PxImage, void (*)(PxImage*)> base(PxImage_createNew(4, 4, fourcc), PxImage_destroy);
        ASSERT_EQ(0, PxImage_convert(rgba.get(), base.get()));
        // Frames of the earlier formats stay in the listener, so each turn waits for one more than
        // it found and reads the newest.
        const size_t before = mListener.frames().size();
        android::sp<EglSnapShot> snapshot = makeSnapshot(4, 4);
        ASSERT_EQ(0, snapshot->takePicture(base.get(), nullptr, mManager, mListener));
        ASSERT_TRUE(mListener.waitForFrames(before + 1));
        const Rgba out = mListener.frames().back().at(1, 1);
        EXPECT_NEAR(128, out.r, 3);
        EXPECT_NEAR(128, out.g, 3);
        EXPECT_NEAR(128, out.b, 3);
    }
}

}  // namespace
