// Java ARGB pixels through effects: each output pixel is the effect's formula of the input pixel at the
// place the effect's geometry names, so the picture stays upright and unmirrored; alpha is always 255.
#include <functional>

#include "OfflineRig.h"
#include "filter/FilterIds.h"
#include "filter/classical/ClassicalIds.h"

namespace {

using offline::argb;
using offline::Rgb;

constexpr int kWidth = 13;
constexpr int kHeight = 7;
constexpr int kNoSelection = -1;

// A picture without symmetry: every pixel differs from its mirror images; alpha is not opaque.
uint32_t inputAt(int x, int y) {
    return argb(0x40, (x * 19 + 7) % 256, (y * 37 + 11) % 256, (x * y * 7 + 50) % 256);
}

struct EffectCase {
    const char* name;
    int filterId;  // kNoSelection: no setEffect at all
    // The expected colour at (x, y) from the input picture.
    std::function<Rgb(int x, int y)> expected;
    int tolerance;
};

void PrintTo(const EffectCase& c, std::ostream* out) {
    *out << c.name;
}

Rgb same(int x, int y) {
    return offline::rgbOfArgb(inputAt(x, y));
}

const EffectCase kCases[] = {
    {"NoSelection", kNoSelection, same, 0},
    {"NoEffect", kFilterNoEffect, same, 0},
    {"Negative", kFilterNegative,
     [](int x, int y) {
         const Rgb c = same(x, y);
         return Rgb{255 - c.r, 255 - c.g, 255 - c.b};
     },
     1},
    {"Grayscale", kFilterGrayscale,
     [](int x, int y) {
         const int l = offline::lumaOf(same(x, y));
         return Rgb{l, l, l};
     },
     1},
    {"HorizontalFlip", kFilterHorizontalFlip, [](int x, int y) { return same(kWidth - 1 - x, y); }, 0},
    {"VerticalFlip", kFilterVerticalFlip, [](int x, int y) { return same(x, kHeight - 1 - y); }, 0},
};

class ArgbEffects : public offline::OfflineTest, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(ArgbEffects, EachPixelIsTheFormulaOfItsSource) {
    const EffectCase& c = GetParam();
    if (c.filterId != kNoSelection) mProcessor->setEffect(c.filterId);
    std::vector<uint32_t> input;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) input.push_back(inputAt(x, y));
    }
    jintArray result = mProcessor->processBuffer(mEnv, offline::intArray(mEnv, input), kWidth, kHeight);
    ASSERT_NE(nullptr, result) << offline::takeException(mEnv);
    const std::vector<uint32_t> output = offline::intsOf(mEnv, result);
    ASSERT_EQ(input.size(), output.size());
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t p = output[static_cast<size_t>(y) * kWidth + x];
            EXPECT_EQ(0xffu, p >> 24) << "alpha at " << x << "," << y;
            EXPECT_TRUE(offline::near(c.expected(x, y), offline::rgbOfArgb(p), c.tolerance)) << "at " << x << "," << y;
        }
    }
    EXPECT_EQ(EGL_NO_CONTEXT, eglGetCurrentContext()) << "the call left its context current";
}

INSTANTIATE_TEST_SUITE_P(Effects, ArgbEffects, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EffectCase>& info) { return std::string(info.param.name); });

class ArgbProcessing : public offline::OfflineTest {};

// Selection: ids the factory cannot make and names fall back to the pass-through effect, and a later
// selection replaces an earlier one in the pixels.
TEST_F(ArgbProcessing, SelectionsFallBackToNoEffectAndReplaceEachOther) {
    mProcessor->setEffect(399);
    EXPECT_EQ(kFilterNoEffect, mProcessor->currentFilterType());
    mProcessor->setEffect("com.vexlo.android.provider.filterprovider,libnoeffect.so");
    EXPECT_EQ(kFilterNoEffect, mProcessor->currentFilterType());
    mProcessor->setEffect(static_cast<const char*>(nullptr));  // taken as ""
    EXPECT_EQ(kFilterNoEffect, mProcessor->currentFilterType());
    mProcessor->setEffectParameter(nullptr);

    const std::vector<uint32_t> input = {argb(255, 10, 200, 30), argb(255, 250, 0, 128)};
    mProcessor->setEffect(kFilterNegative);
    mProcessor->setEffectParameter("level=3");  // the negative takes no options; nothing changes
    jintArray negative = mProcessor->processBuffer(mEnv, offline::intArray(mEnv, input), 2, 1);
    ASSERT_NE(nullptr, negative) << offline::takeException(mEnv);
    EXPECT_TRUE(offline::near(Rgb{245, 55, 225}, offline::rgbOfArgb(offline::intsOf(mEnv, negative)[0]), 1));

    mProcessor->setEffect("com.vexlo.android.provider.filterprovider,libnoeffect.so");
    jintArray plain = mProcessor->processBuffer(mEnv, offline::intArray(mEnv, input), 2, 1);
    ASSERT_NE(nullptr, plain) << offline::takeException(mEnv);
    EXPECT_EQ(input, offline::intsOf(mEnv, plain));
}

// The RGBA entry that bitmaps use keeps the byte order R, G, B, A and masks alpha the same way.
TEST_F(ArgbProcessing, RgbaBytesKeepTheirOrder) {
    mProcessor->setEffect(kFilterNegative);
    const std::vector<uint8_t> input = {10, 20, 30, 0, 200, 100, 0, 77};
    std::vector<uint8_t> output(input.size());
    ASSERT_EQ(0, mProcessor->doProcessRGBA(input.data(), 2, 1, output.data(), static_cast<int>(kPxFourccRGBA)));
    const std::vector<uint8_t> expected = {245, 235, 225, 255, 55, 155, 255, 255};
    for (size_t i = 0; i < output.size(); ++i) EXPECT_NEAR(expected[i], output[i], 1) << "byte " << i;
}

}  // namespace
