// Answers questions about the chip family by reducing the board name to a vendor code, on which
// the format, usage and camera window queries branch. The vendor, the 8K switch and the row
// alignment are each worked out on first use and kept in a function-local static, so a later
// change of the board property has no effect on them. The alignment query asks for the vendor
// first and loads the GPU library on vendor 2 only. The camera window query builds on both the
// vendor and the alignment.
#define LOG_TAG "VEXIMAGING"

#include "platform/device/Platform.h"

#include <dlfcn.h>
#include <string.h>
#include <strings.h>

#include <cutils/properties.h>
#include <log/log.h>
#include <system/graphics.h>

#include "PxImage.h"

// Set and cleared inside detectAlignment, which runs once under the static guard in
// getSurfacePixelAlignment, so no two threads write it here.
int (*LINK_get_surface_pixel_alignment)() = nullptr;

namespace {

constexpr const char* kBoardProperty = "ro.board.platform";
constexpr const char* kAlignmentLibrary = "libadreno_utils.so";
constexpr const char* kAlignmentSymbol = "get_gpu_pixel_alignment";
constexpr int kDefaultAlignment = 32;
constexpr int kAlignmentWithoutLibrary = 128;
constexpr size_t kMinBoardNameLength = 6;
constexpr uint32_t kVendor2UsageBit = 0x20000;

struct VendorRule {
    const char* prefix;
    int vendor;
    const char* log;
};

// First match wins; the taliom rule looks at the first 6 characters, the others are prefixes.
const VendorRule kVendorRules[] = {
    {"taliom", Platform::VENDOR_TALIOM, "Current vendor is Quorin"},
    {"msm", Platform::VENDOR_QCOM, "Current vendor is QCOM"},
    {"apq", Platform::VENDOR_QCOM, "Current vendor is QCOM"},
    {"sdm", Platform::VENDOR_QCOM, "Current vendor is QCOM"},
    {"sm", Platform::VENDOR_QCOM, "Current vendor is QCOM"},
    {"mt", Platform::VENDOR_MEDIATEK, "Current vendor is MEDIATEK"},
};

int detectVendor() {
    char value[PROPERTY_VALUE_MAX] = {};
    property_get(kBoardProperty, value, "");
    // Shorter names skip the table altogether: "mt6893" has exactly 6 characters and matches,
    // while "mt123" stays unknown despite its prefix.
    if (strlen(value) >= kMinBoardNameLength) {
        for (const VendorRule& rule : kVendorRules) {
            if (strncasecmp(value, rule.prefix, strlen(rule.prefix)) == 0) {
                ALOGD("%s", rule.log);
                return rule.vendor;
            }
        }
    }
    ALOGD("Current vendor is UNKNOWN");
    return Platform::VENDOR_UNKNOWN;
}

bool detect8kTextures() {
    char value[PROPERTY_VALUE_MAX] = {};
    property_get(kBoardProperty, value, "");
    // The whole name must match, so "msm8974ac" leaves the switch off although detectVendor
    // accepts it by its "msm" prefix.
    const bool on = strcasecmp(value, "msm8974") == 0;
    if (on) ALOGD("GL_ENABLE_8K_TEXTURES_AND_RENDERING_QCOM is supported");
    return on;
}

int detectAlignment() {
    if (Platform::getCurrentVendor() != Platform::VENDOR_QCOM) return kDefaultAlignment;
    void* handle = dlopen(kAlignmentLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return kAlignmentWithoutLibrary;
    int alignment = kDefaultAlignment;
    LINK_get_surface_pixel_alignment = reinterpret_cast<int (*)()>(dlsym(handle, kAlignmentSymbol));
    if (LINK_get_surface_pixel_alignment) {
        alignment = LINK_get_surface_pixel_alignment();
        ALOGD("get_gpu_pixel_alignment = %d", alignment);
    }
    dlclose(handle);
    // The address points into the library just closed and could dangle if kept.
    LINK_get_surface_pixel_alignment = nullptr;
    return alignment;
}

}  // namespace

// Function-local statics are initialised once, and published without a data race, whichever thread
// asks first.
int Platform::getCurrentVendor() {
    static const int vendor = detectVendor();
    return vendor;
}

bool Platform::isNativeInputFormat(int fourcc) {
    const uint32_t f = static_cast<uint32_t>(fourcc);
    if (f == kPxFourccRGBA) return true;
    const int vendor = getCurrentVendor();
    if (f == kPxFourccNV21) return vendor != VENDOR_UNKNOWN;
    if (f == kPxFourccNV12) return vendor == VENDOR_TALIOM;
    return false;
}

bool Platform::isNativeOutputFormat(int fourcc) {
    return static_cast<uint32_t>(fourcc) == kPxFourccRGBA;
}

int Platform::getPreferredInputFormat(bool yuv) {
    // NV12 is never preferred, even on the vendor that can sample it.
    if (yuv && isNativeInputFormat(static_cast<int>(kPxFourccNV21))) return static_cast<int>(kPxFourccNV21);
    return static_cast<int>(kPxFourccRGBA);
}

bool Platform::is_8K_Textures_QCOM() {
    static const bool on = detect8kTextures();
    return on;
}

int Platform::getSurfacePixelAlignment() {
    static const int alignment = detectAlignment();
    return alignment;
}

Platform::FedCameraWindow Platform::getFedCameraWindow(int width) {
    const int vendor = getCurrentVendor();
    FedCameraWindow window = {width, HAL_PIXEL_FORMAT_YCrCb_420_SP, false};
    if (vendor == VENDOR_TALIOM) window.halFormat = HAL_PIXEL_FORMAT_VENDOR_NV21;
    if (vendor == VENDOR_QCOM) {
        // This vendor's GPU samples rows padded to its alignment; the crop keeps the picture.
        const int alignment = getSurfacePixelAlignment();
        // Rounds up to the next multiple: width 1080 with alignment 32 gives (33 + 1) * 32 = 1088
        // and a crop, while 1920 divides evenly and stays. The test for a positive alignment keeps
        // a zero answer from the GPU library out of the division.
        if (alignment > 0 && width % alignment != 0) window.bufferWidth = (width / alignment + 1) * alignment;
        window.cropped = window.bufferWidth != width;
    }
    return window;
}

int Platform::getGraphicBufferHalFormat(int fourcc) {
    const uint32_t f = static_cast<uint32_t>(fourcc);
    if (f == kPxFourccNV21) {
        return getCurrentVendor() == VENDOR_TALIOM ? HAL_PIXEL_FORMAT_VENDOR_NV21 : HAL_PIXEL_FORMAT_YCrCb_420_SP;
    }
    // This is no support test: NV12 gets its format on every vendor, though isNativeInputFormat
    // admits it on vendor 1 alone.
    if (f == kPxFourccNV12) return HAL_PIXEL_FORMAT_VENDOR_NV12;
    return HAL_PIXEL_FORMAT_RGBA_8888;
}

uint32_t Platform::getGraphicBufferUsage(uint32_t usage) {
    if (usage != 0 && getCurrentVendor() == VENDOR_QCOM) usage |= kVendor2UsageBit;
    return usage;
}
