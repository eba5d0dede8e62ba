// NV21 byte arrays in, RGBA out at exactly the input size: colours follow the full-range BT.601
// conversion of each pixel's own samples, odd sizes are drawn with the edge repeated and cut back,
// and arrays that do not hold the picture they claim are refused before they are read.
#include <vexhost/TestHooks.h>

#include "OfflineRig.h"
#include "filter/classical/ClassicalIds.h"
#include "platform/device/Platform.h"

namespace {

using offline::Nv21;
using offline::Rgb;

constexpr int kConversionTolerance = 2;

// Samples that differ in every direction, so a misplaced row, column or chroma block shows.
Nv21 patterned(int width, int height) {
    Nv21 p(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) p.y(x, y) = uint8_t(16 + (x * 7 + y * 13) % 220);
    }
    for (int y = 0; y < height; y += 2) {
        for (int x = 0; x < width; x += 2) {
            p.u(x, y) = uint8_t(60 + (x * 5 + y) % 120);
            p.v(x, y) = uint8_t(200 - (x + y * 3) % 120);
        }
    }
    return p;
}

class Nv21Processing : public offline::OfflineTest {
  protected:
    // The RGBA result of the picture, or empty with the exception text in *thrown.
    std::vector<uint8_t> process(Nv21& picture, std::string* thrown = nullptr) {
        jbyteArray result = mProcessor->processBufferArray(mEnv, offline::byteArray(mEnv, picture.bytes), picture.width,
                                                           picture.height, 0);
        const std::string exception = offline::takeException(mEnv);
        if (thrown != nullptr) *thrown = exception;
        if (result == nullptr) return {};
        return offline::bytesOf(mEnv, result);
    }
    static Rgb at(const std::vector<uint8_t>& rgba, int width, int x, int y) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return Rgb{p[0], p[1], p[2]};
    }
};

// Sizes with every parity; 641 x 481 is a camera-like odd size.
class Nv21Sizes : public Nv21Processing, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(Nv21Sizes, EveryPixelIsItsOwnSamplesConverted) {
    const int width = GetParam().first;
    const int height = GetParam().second;
    Nv21 picture = patterned(width, height);
    std::string thrown;
    const std::vector<uint8_t> rgba = process(picture, &thrown);
    ASSERT_EQ(static_cast<size_t>(width) * height * 4, rgba.size()) << thrown;
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto match = offline::near(picture.rgbAt(x, y), at(rgba, width, x, y), kConversionTolerance);
            if (!match && ++wrong <= 5) ADD_FAILURE() << "at " << x << "," << y << ": " << match.message();
            if (rgba[(static_cast<size_t>(y) * width + x) * 4 + 3] != 255 && ++wrong <= 5) {
                ADD_FAILURE() << "alpha at " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(0, wrong);
}

INSTANTIATE_TEST_SUITE_P(Parities, Nv21Sizes,
                         ::testing::Values(std::make_pair(8, 6), std::make_pair(5, 6), std::make_pair(8, 3),
                                           std::make_pair(5, 3), std::make_pair(641, 481), std::make_pair(1, 1)));

// One processor keeps its drawing images from one picture to the next of the same size: each result
// is still its own picture, whether the size stays, changes or comes back, and whether the effect
// changes in between.
TEST_F(Nv21Processing, SuccessivePicturesEachShowTheirOwnSamples) {
    struct Step {
        int width, height, shift, filter;
    };
    const Step steps[] = {{8, 6, 0, 400},  {8, 6, 40, 400}, {8, 6, 80, kFilterNegative},
                          {5, 3, 20, 400}, {8, 6, 60, 400}, {16, 10, 10, 400}};
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << step.width << "x" << step.height << " shift " << step.shift);
        Nv21 picture = patterned(step.width, step.height);
        for (uint8_t& sample : picture.bytes) sample = uint8_t(16 + (sample + step.shift) % 220);
        mProcessor->setEffect(step.filter);
        std::string thrown;
        const std::vector<uint8_t> rgba = process(picture, &thrown);
        ASSERT_EQ(static_cast<size_t>(step.width) * step.height * 4, rgba.size()) << thrown;
        int wrong = 0;
        for (int y = 0; y < step.height; ++y) {
            for (int x = 0; x < step.width; ++x) {
                Rgb c = picture.rgbAt(x, y);
                if (step.filter == kFilterNegative) c = Rgb{255 - c.r, 255 - c.g, 255 - c.b};
                if (!offline::near(c, at(rgba, step.width, x, y), kConversionTolerance + 1) && ++wrong <= 3) {
                    ADD_FAILURE() << "at " << x << "," << y;
                }
            }
        }
        EXPECT_EQ(0, wrong);
    }
}

// Mirrored, the added column becomes the first one of the result: it repeats the last column; the
// same holds for the added row upside down.
TEST_F(Nv21Processing, AddedColumnAndRowRepeatTheEdge) {
    constexpr int kW = 5;
    constexpr int kH = 3;
    Nv21 picture = patterned(kW, kH);

    mProcessor->setEffect(kFilterHorizontalFlip);
    std::string thrown;
    const std::vector<uint8_t> mirrored = process(picture, &thrown);
    ASSERT_EQ(size_t(kW * kH * 4), mirrored.size()) << thrown;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // Drawn 6 wide: result column x shows padded column 5 - x, and padded column 5 is column 4.
            const int source = x == 0 ? kW - 1 : kW - x;
            EXPECT_TRUE(offline::near(picture.rgbAt(source, y), at(mirrored, kW, x, y), kConversionTolerance))
                << "mirrored at " << x << "," << y;
        }
    }

    mProcessor->setEffect(kFilterVerticalFlip);
    const std::vector<uint8_t> flipped = process(picture, &thrown);
    ASSERT_EQ(size_t(kW * kH * 4), flipped.size()) << thrown;
    for (int y = 0; y < kH; ++y) {
        const int source = y == 0 ? kH - 1 : kH - y;  // drawn 4 high: row y shows padded row 3 - y
        for (int x = 0; x < kW; ++x) {
            EXPECT_TRUE(offline::near(picture.rgbAt(x, source), at(flipped, kW, x, y), kConversionTolerance))
                << "flipped at " << x << "," << y;
        }
    }
}

// The effect works on the converted colours.
TEST_F(Nv21Processing, NegativeOfTheConvertedColours) {
    Nv21 picture = patterned(6, 4);
    mProcessor->setEffect(kFilterNegative);
    const std::vector<uint8_t> rgba = process(picture);
    ASSERT_EQ(size_t(6 * 4 * 4), rgba.size());
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            const Rgb c = picture.rgbAt(x, y);
            EXPECT_TRUE(
                offline::near(Rgb{255 - c.r, 255 - c.g, 255 - c.b}, at(rgba, 6, x, y), kConversionTolerance + 1));
        }
    }
}

// Where graphic buffers cannot hold NV21 the picture is converted to RGBA for the draw.
TEST_F(Nv21Processing, InputFormatFollowsTheVendor) {
    vexhost::LogCapture log;
    Nv21 picture = patterned(4, 2);
    ASSERT_EQ(size_t(4 * 2 * 4), process(picture).size());
    const bool native = Platform::isNativeInputFormat(static_cast<int>(kPxFourccNV21));
    EXPECT_EQ(!native,
              log.contains("Input format 'NV21' is not a native format for EglImage: Conversion required to RGBA"));
}

struct BadArray {
    const char* name;
    int width;
    int height;
    int64_t length;  // -1: a null array
    const char* exception;
};

void PrintTo(const BadArray& c, std::ostream* out) {
    *out << c.name;
}

constexpr const char* kNull = "java.lang.NullPointerException: native_process_buffer: jinputbuffer is null";
constexpr const char* kInvalid = "java.lang.IllegalArgumentException: native_process_buffer: invalid size";

const BadArray kBadArrays[] = {
    {"Null", 4, 4, -1, kNull},
    {"OneByteShort", 5, 3, 15 + 3 * 2 * 2 - 1, kInvalid},  // chroma rounded up: 3 x 2 pairs
    {"LumaOnly", 4, 4, 16, kInvalid},
    {"ZeroWidth", 0, 4, 24, kInvalid},
    {"NegativeHeight", 4, -2, 24, kInvalid},
    {"SizeBeyond32Bits", 65536, 65536, 64, kInvalid},
};

class Nv21BadArrays : public Nv21Processing, public ::testing::WithParamInterface<BadArray> {};

TEST_P(Nv21BadArrays, AreRefusedBeforeAnyRead) {
    const BadArray& c = GetParam();
    jbyteArray array = nullptr;
    if (c.length >= 0) array = offline::byteArray(mEnv, std::vector<uint8_t>(static_cast<size_t>(c.length), 128));
    EXPECT_EQ(nullptr, mProcessor->processBufferArray(mEnv, array, c.width, c.height, 0));
    EXPECT_EQ(c.exception, offline::takeException(mEnv));
}

INSTANTIATE_TEST_SUITE_P(Arrays, Nv21BadArrays, ::testing::ValuesIn(kBadArrays),
                         [](const ::testing::TestParamInfo<BadArray>& info) { return std::string(info.param.name); });

// The ARGB entry checks its array the same way: exactly width x height pixels.
TEST_F(Nv21Processing, ArgbArraysMustHoldExactlyThePicture) {
    const struct {
        int width, height, length;
    } cases[] = {{4, 4, 15}, {4, 4, 17}, {0, 0, 0}, {65536, 65536, 1}, {-1, -1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(nullptr, mProcessor->processBuffer(mEnv, offline::intArray(mEnv, std::vector<uint32_t>(c.length)),
                                                     c.width, c.height));
        EXPECT_EQ("java.lang.IllegalArgumentException: native_process_buffer: invalid size",
                  offline::takeException(mEnv))
            << c.width << "x" << c.height << " with " << c.length;
    }
    EXPECT_EQ(nullptr, mProcessor->processBuffer(mEnv, nullptr, 4, 4));
    EXPECT_EQ(kNull, offline::takeException(mEnv));
}

}  // namespace
