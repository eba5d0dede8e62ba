// A picture's size told to the render thread before the picture is decoded has its snapshot images made
// at the next pass, also one without a new camera frame. The picture of that size then finds them made
// and makes none of its own; a picture of another size is drawn at its own size all the same; and the
// images made for a size that no picture came for, or came at another size, go a second after their
// last use.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "JpegBuilder.h"
#include "PipelineRig.h"

namespace {

// Waits up to five seconds for the capture path's images to hold bytes; false if they never did.
bool holdsWithin(CapturePath& captures, const std::function<bool(size_t)>& bytes) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!bytes(captures.heldImageBytes())) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The pixels that show another colour than their quadrant's, away from the lines between the quadrants
// (where the JPEG's blocks and halved chroma blend them): a row read at the wrong pitch shows here.
int wrongPixels(const std::vector<uint8_t>& rgba, int width, int height) {
    constexpr int kMargin = 8;
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        if (std::abs(y - height / 2) < kMargin) continue;
        for (int x = 0; x < width; ++x) {
            if (std::abs(x - width / 2) < kMargin) continue;
            const rig::Rgb want = rig::expected(rig::kQuadrants, rig::quadrantOf(x, y, width, height));
            wrong += !rig::near(rig::pixelAt(rgba, width, x, y), want);
        }
    }
    return wrong;
}

struct Case {
    const char* name;
    int hintW, hintH;
    int pictureW, pictureH;  // 0: no picture follows the hint
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class HintedPictures : public ::testing::TestWithParam<Case> {};

TEST_P(HintedPictures, AreDrawnAtTheirSizeAndTheirImagesGoAfterASecond) {
    const Case& c = GetParam();
    pipeline::Running r;
    ASSERT_TRUE(r.showsUntil([](const vexhost::ScreenFrame& f) {
        return rig::cornerQuadrants(f.rgba, f.width, f.height) == rig::kUpright;
    }));
    CapturePath& captures = r.pipeline.captures();
    ASSERT_EQ(captures.heldImageBytes(), 0u);

    // No camera frame is pushed: the passes that find none make the images.
    const uint64_t hint = captures.hintPicture(c.hintW, c.hintH);
    ASSERT_NE(hint, 0u);
    // The target (an RGBA buffer and texture) and the input (a buffer of at least a byte a pixel and an
    // RGBA texture), once both are made.
    const size_t both = size_t(13) * c.hintW * c.hintH;
    ASSERT_TRUE(holdsWithin(captures, [both](size_t bytes) { return bytes >= both; }))
        << "the hinted images were not made: " << captures.heldImageBytes() << " bytes";
    const size_t hinted = captures.heldImageBytes();
    captures.withdrawHint(hint);

    if (c.pictureW > 0) {
        const std::vector<uint8_t> jpeg = jpeg::encode(c.pictureW, c.pictureH);
        std::unique_ptr<CaptureOrder> order;
        ASSERT_EQ(captures.preparePicture(jpeg.data(), static_cast<int64_t>(jpeg.size()), 0, &order), kOk);
        captures.requestPicture(std::move(order));
        r.pipeline.wake();
        for (int i = 0; i < 60 && !r.finisher->waitFor(1, 200); ++i) r.camera.push();
        ASSERT_TRUE(r.finisher->waitFor(1));
        const pipeline::Capture result = r.finisher->captures()[0];
        ASSERT_EQ(result.width, c.pictureW);
        ASSERT_EQ(result.height, c.pictureH);
        EXPECT_EQ(result.resultWidth, c.pictureW);
        EXPECT_EQ(result.resultHeight, c.pictureH);
        EXPECT_TRUE(pipeline::writePng(result.rgba, result.width, result.height,
                                       std::string("hinted_picture_") + c.name + ".png"));
        EXPECT_EQ(rig::cornerQuadrants(result.rgba, result.width, result.height), rig::kUpright);
        EXPECT_EQ(wrongPixels(result.rgba, result.width, result.height), 0);
        const size_t served = captures.heldImageBytes();
        if (c.pictureW == c.hintW && c.pictureH == c.hintH) {
            EXPECT_EQ(served, hinted) << "the picture made images of its own";
        } else {
            EXPECT_GT(served, hinted) << "the picture of another size drew with the hinted images";
        }
    }

    EXPECT_TRUE(holdsWithin(captures, [](size_t bytes) { return bytes == 0; }))
        << "images still held a few seconds after the last picture: " << captures.heldImageBytes();
}

const Case kCases[] = {
    {"SameSize", 80, 60, 80, 60},
    {"OddSize", 65, 47, 65, 47},
    {"AnotherSize", 64, 48, 80, 60},
    {"NoPicture", 64, 48, 0, 0},
    // Padded rows, and a picture large enough that its read-back record's pages come in during the draw.
    {"Large", 2050, 1100, 2050, 1100},
};

INSTANTIATE_TEST_SUITE_P(Pipeline, HintedPictures, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
