// The offline processor keeps a picture's input and target images for the next picture of that size and
// format, and gives them back to the system when it is released, when a second passes without a picture
// (with no further call), and at the next call after such a second.
#include <chrono>
#include <thread>

#include <vexhost/TestHooks.h>

#include "OfflineRig.h"
#include "egl/EglImagePool.h"
#include "egl/impl/EglSnapShotImpl.h"

namespace {

using offline::Nv21;

class KeptImages : public offline::OfflineTest {
  protected:
    void TearDown() override {
        offline::OfflineTest::TearDown();
        vexhost::setManualClock(false);
    }
    bool process(int width, int height) {
        Nv21 picture(width, height);
        std::fill(picture.bytes.begin(), picture.bytes.end(), uint8_t(128));
        jbyteArray result =
            mProcessor->processBufferArray(mEnv, offline::byteArray(mEnv, picture.bytes), width, height, 0);
        return result != nullptr && offline::takeException(mEnv).empty();
    }
    static int images() { return vexhost::liveEglObjects().images; }
    // Waits up to five seconds for the process's graphic-buffer images to come down to count.
    static bool imagesComeDownTo(int count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (images() != count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
};

TEST_F(KeptImages, ReleaseGivesThemBack) {
    const int before = images();
    ASSERT_TRUE(process(64, 48));
    EXPECT_EQ(before + 2, images());  // the input and the target
    EXPECT_GT(mProcessor->keptImageBytes(), 0u);
    ASSERT_TRUE(process(64, 48));
    EXPECT_EQ(before + 2, images()) << "a picture of the same size makes no new images";
    mProcessor->release();
    EXPECT_EQ(before, images());
    EXPECT_EQ(0u, mProcessor->keptImageBytes());
}

// A JPEG file's images are made while it decodes, at the size and in the format its draw uses: each
// picture of a new size adds its input and target and no others, also at an odd size (drawn at the even
// size above) and for a picture larger than GL draws (drawn from its centre window, which the file's size
// does not give).
TEST_F(KeptImages, AFilesImagesAreMadeWhileItDecodesAsItsDrawUsesThem) {
    struct Case {
        int w, h, maxTexture;
    } const kCases[] = {{64, 48, 0}, {65, 47, 0}, {100, 60, 64}};
    offline::TempFolder folder;
    for (const Case& c : kCases) {
        const std::string in = folder.file("in.jpg");
        const std::string out = folder.file("out.jpg");
        offline::writeFile(in, offline::encodeJpeg(c.w, c.h, [](int, int) { return offline::Rgb{90, 120, 200}; }));
        EglSnapShotImpl::setMaxTextureSize(c.maxTexture);
        const int before = images();
        mProcessor->processFile(mEnv, mEnv->NewStringUTF(in.c_str()), mEnv->NewStringUTF(out.c_str()));
        EglSnapShotImpl::setMaxTextureSize(0);
        ASSERT_EQ("", offline::takeException(mEnv)) << c.w << "x" << c.h;
        EXPECT_EQ(before + 2, images()) << c.w << "x" << c.h;
        offline::Decoded d;
        const std::vector<uint8_t> written = offline::readFile(out);
        ASSERT_TRUE(offline::decodeJpeg(written.data(), written.size(), &d));
        EXPECT_EQ(c.maxTexture == 0 ? c.w : 63, d.width);
    }
}

TEST_F(KeptImages, ASecondWithoutPicturesGivesThemBackWithoutACall) {
    vexhost::setManualClock(true);
    const int before = images();
    ASSERT_TRUE(process(64, 48));
    ASSERT_EQ(before + 2, images());
    vexhost::advanceClock(EglImagePool::kIdleMs * 1000000LL);
    EXPECT_TRUE(imagesComeDownTo(before)) << images() - before << " images still kept";
    EXPECT_EQ(0u, mProcessor->keptImageBytes());
    // The processor draws on as before.
    ASSERT_TRUE(process(64, 48));
    EXPECT_EQ(before + 2, images());
}

// Pictures of two sizes: both sizes' images stay while the first is recent, and the next call after
// a second without it lets the first size's go.
TEST_F(KeptImages, TheNextCallAfterASecondLetsOtherSizesGo) {
    vexhost::setManualClock(true);
    const int before = images();
    struct Step {
        int width, height;
        int64_t idleMsBefore;
        int keptAfter;
    };
    const Step steps[] = {
        {64, 48, 0, 2},
        {32, 16, 0, 4},
        {32, 16, EglImagePool::kIdleMs / 2, 4},
        {32, 16, EglImagePool::kIdleMs / 2 + 1, 2},  // 64 x 48 was last used a second ago
        {64, 48, EglImagePool::kIdleMs, 2},          // and now 32 x 16
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << step.width << "x" << step.height << " after " << step.idleMsBefore);
        vexhost::advanceClock(step.idleMsBefore * 1000000LL);
        ASSERT_TRUE(process(step.width, step.height));
        EXPECT_EQ(before + step.keptAfter, images());
    }
}

}  // namespace
