// The vendor is worked out once per process, so each case runs in a fresh child process (the death-test
// machinery re-executes this binary) that sets the board name first.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include <cutils/properties.h>
#include <system/graphics.h>
#include <vexhost/TestHooks.h>

#include "PxImage.h"
#include "platform/device/Platform.h"

namespace {

struct BoardCase {
    const char* board;
    int vendor;
    bool textures8k;
};

const BoardCase kBoards[] = {
    {"sm8150", Platform::VENDOR_QCOM, false},     {"apq8096", Platform::VENDOR_QCOM, false},
    {"sdm845", Platform::VENDOR_QCOM, false},     {"msm8974", Platform::VENDOR_QCOM, true},
    {"MSM8974", Platform::VENDOR_QCOM, true},     {"msm8974pro", Platform::VENDOR_QCOM, false},
    {"mt6771", Platform::VENDOR_MEDIATEK, false}, {"TALIOMX1", Platform::VENDOR_TALIOM, false},
    {"taliom", Platform::VENDOR_TALIOM, false},   {"msm", Platform::VENDOR_UNKNOWN, false},
    {"", Platform::VENDOR_UNKNOWN, false},        {"exynos990", Platform::VENDOR_UNKNOWN, false},
};

// Exit code of a child: the vendor times 10, plus 1 when 8K textures are on.
[[noreturn]] void reportBoard(const char* board) {
    property_set("ro.board.platform", board);
    std::exit(Platform::getCurrentVendor() * 10 + (Platform::is_8K_Textures_QCOM() ? 1 : 0));
}

class PlatformRules : public ::testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(PlatformRules, BoardNamesGiveVendorsAnd8kTextures) {
    for (const BoardCase& c : kBoards) {
        EXPECT_EXIT(reportBoard(c.board), ::testing::ExitedWithCode(c.vendor * 10 + (c.textures8k ? 1 : 0)), "")
            << "board \"" << c.board << "\"";
    }
}

// Exit code: a bit per answer, so that a wrong one names itself.
[[noreturn]] void reportFormats(const char* board) {
    property_set("ro.board.platform", board);
    int bits = 0;
    bits |= Platform::isNativeInputFormat(static_cast<int>(kPxFourccRGBA)) << 0;
    bits |= Platform::isNativeInputFormat(static_cast<int>(kPxFourccNV21)) << 1;
    bits |= Platform::isNativeInputFormat(static_cast<int>(kPxFourccNV12)) << 2;
    bits |= Platform::isNativeInputFormat(static_cast<int>(kPxFourccBGRA)) << 3;
    bits |= Platform::isNativeOutputFormat(static_cast<int>(kPxFourccRGBA)) << 4;
    bits |= Platform::isNativeOutputFormat(static_cast<int>(kPxFourccNV21)) << 5;
    bits |= (Platform::getPreferredInputFormat(true) == static_cast<int>(kPxFourccNV21)) << 6;
    bits |= (Platform::getPreferredInputFormat(false) == static_cast<int>(kPxFourccRGBA)) << 7;
    std::exit(bits);
}

TEST_F(PlatformRules, NativeFormatsByVendorAndYuvFallsBackToRgbaWhereNv21IsRefused) {
    struct Case {
        const char* board;
        int bits;
    } const kCases[] = {
        {"exynos990", 0x01 | 0x10 | 0x80},                      // vendor 0: RGBA only, YUV input as RGBA
        {"taliom01", 0x01 | 0x02 | 0x04 | 0x10 | 0x40 | 0x80},  // vendor 1: NV12 too
        {"sm8150", 0x01 | 0x02 | 0x10 | 0x40 | 0x80},
        {"mt6771", 0x01 | 0x02 | 0x10 | 0x40 | 0x80},
    };
    for (const Case& c : kCases) {
        EXPECT_EXIT(reportFormats(c.board), ::testing::ExitedWithCode(c.bits), "") << c.board;
    }
}

// Loads a stand-in vendor library first (by path), so that the lookup by name finds it.
[[noreturn]] void reportAlignment(const char* board, const char* libraryPath) {
    if (libraryPath && !dlopen(libraryPath, RTLD_NOW | RTLD_GLOBAL)) std::exit(200);
    property_set("ro.board.platform", board);
    const int first = Platform::getSurfacePixelAlignment();
    if (LINK_get_surface_pixel_alignment != nullptr) std::exit(201);  // cleared after the call
    std::exit(Platform::getSurfacePixelAlignment() == first ? first : 202);
}

TEST_F(PlatformRules, PixelAlignmentWithAndWithoutTheVendorLibrary) {
    EXPECT_EXIT(reportAlignment("sm8150", nullptr), ::testing::ExitedWithCode(128), "");
    EXPECT_EXIT(reportAlignment("sm8150", ADRENO_WITH_QUERY), ::testing::ExitedWithCode(64), "");
    EXPECT_EXIT(reportAlignment("sm8150", ADRENO_WITHOUT_QUERY), ::testing::ExitedWithCode(32), "");
    EXPECT_EXIT(reportAlignment("mt6771", ADRENO_WITH_QUERY), ::testing::ExitedWithCode(32), "");
    EXPECT_EXIT(reportAlignment("exynos990", nullptr), ::testing::ExitedWithCode(32), "");
}

struct CameraWindowCase {
    int width;
    Platform::FedCameraWindow expected;
};

// Exit code: 1 a wrong buffer width, 2 a wrong HAL format, 4 a wrong crop, for any of the cases.
[[noreturn]] void reportCameraWindows(const char* board, const char* libraryPath,
                                      std::initializer_list<CameraWindowCase> cases) {
    if (libraryPath && !dlopen(libraryPath, RTLD_NOW | RTLD_GLOBAL)) std::exit(200);
    property_set("ro.board.platform", board);
    int faults = 0;
    for (const CameraWindowCase& c : cases) {
        const Platform::FedCameraWindow w = Platform::getFedCameraWindow(c.width);
        if (w.bufferWidth != c.expected.bufferWidth) faults |= 1;
        if (w.halFormat != c.expected.halFormat) faults |= 2;
        if (w.cropped != c.expected.cropped) faults |= 4;
    }
    std::exit(faults);
}

TEST_F(PlatformRules, FedCameraWindowsArePaddedOnlyWhereTheGpuAlignsRows) {
    constexpr int kNv21 = HAL_PIXEL_FORMAT_YCrCb_420_SP;
    constexpr int kVendorNv21 = HAL_PIXEL_FORMAT_VENDOR_NV21;
    // Alignment 64: rows of 641 and 65 pixels are padded to the next multiple; 640 and 64 already are.
    EXPECT_EXIT(reportCameraWindows("sm8150", ADRENO_WITH_QUERY,
                                    {{641, {704, kNv21, true}},
                                     {640, {640, kNv21, false}},
                                     {65, {128, kNv21, true}},
                                     {64, {64, kNv21, false}}}),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(reportCameraWindows("sm8150", nullptr, {{641, {768, kNv21, true}}}), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(reportCameraWindows("taliom01", ADRENO_WITH_QUERY, {{641, {641, kVendorNv21, false}}}),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(reportCameraWindows("mt6771", ADRENO_WITH_QUERY, {{641, {641, kNv21, false}}}),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(reportCameraWindows("exynos990", nullptr, {{641, {641, kNv21, false}}}), ::testing::ExitedWithCode(0),
                "");
}

TEST_F(PlatformRules, VendorAndLogAreWorkedOutOnceAcrossThreads) {
    EXPECT_EXIT(
        {
            property_set("ro.board.platform", "mt6771");
            vexhost::LogCapture log;
            int seen[8] = {};
            std::vector<std::thread> threads;
            for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] { seen[i] = Platform::getCurrentVendor(); });
            for (auto& t : threads) t.join();
            property_set("ro.board.platform", "sm8150");  // too late: the answer stays
            int same = Platform::getCurrentVendor() == Platform::VENDOR_MEDIATEK;
            for (int v : seen) same &= v == Platform::VENDOR_MEDIATEK;
            std::exit(same && log.count("Current vendor is MEDIATEK") == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
