// Device quirks of the system-on-chip family: graphics vendor, pixel formats that graphic buffers hold,
// their HAL formats and usage, the 8K-texture switch and the shape of camera windows. Every query: any
// thread; the answers are worked out once per process (the vendor from the system property
// "ro.board.platform"). No other file compares vendor codes.
#pragma once

#include <stdint.h>

// The GPU vendor's alignment query while getSurfacePixelAlignment() calls it; null otherwise.
extern "C" __attribute__((visibility("default"))) int (*LINK_get_surface_pixel_alignment)();

class Platform {
  public:
    enum Vendor {
        VENDOR_UNKNOWN = 0,
        VENDOR_TALIOM = 1,    // board names beginning "taliom"
        VENDOR_QCOM = 2,      // "msm", "apq", "sdm", "sm"
        VENDOR_MEDIATEK = 3,  // "mt"
    };

    /// The vendor code (Vendor) of this device; names shorter than 6 characters are VENDOR_UNKNOWN.
    static int getCurrentVendor();
    /// Whether graphic buffers of this fourcc can be sampled here: "RGBA" everywhere, "NV21" on vendors 1
    /// to 3, "NV12" on vendor 1 only.
    static bool isNativeInputFormat(int fourcc);
    /// Whether graphic buffers of this fourcc can be rendered into: "RGBA" only.
    static bool isNativeOutputFormat(int fourcc);
    /// The fourcc offline input is converted to: "NV21" for YUV input where this vendor admits it,
    /// otherwise "RGBA".
    static int getPreferredInputFormat(bool yuv);
    /// True when "ro.board.platform" is "msm8974" (any case): large renders switch on 8K textures.
    static bool is_8K_Textures_QCOM();
    /// Pixels to which camera rows are padded: the GPU library's answer on vendor 2 (128 when the library
    /// is missing, 32 when it lacks the query), 32 elsewhere.
    static int getSurfacePixelAlignment();

    /// The camera window of a processor that copies NV21 frames into the camera's queue itself.
    struct FedCameraWindow {
        int bufferWidth;  // the frame width, on vendor 2 rounded up to getSurfacePixelAlignment()
        int halFormat;    // HAL_PIXEL_FORMAT_VENDOR_NV21 on vendor 1, HAL_PIXEL_FORMAT_YCrCb_420_SP elsewhere
        bool cropped;     // the rows are padded: the window crops its buffers back to the frame
    };
    /// The window for frames of `width` pixels (width >= 1).
    static FedCameraWindow getFedCameraWindow(int width);
    /// The HAL format of a graphic buffer holding this fourcc: "NV21" HAL_PIXEL_FORMAT_VENDOR_NV21 on
    /// vendor 1 and HAL_PIXEL_FORMAT_YCrCb_420_SP elsewhere, "NV12" HAL_PIXEL_FORMAT_VENDOR_NV12, every
    /// other fourcc HAL_PIXEL_FORMAT_RGBA_8888.
    static int getGraphicBufferHalFormat(int fourcc);
    /// The gralloc usage of a new graphic buffer: `usage` with vendor 2's extra bit (0x20000); 0 stays 0.
    static uint32_t getGraphicBufferUsage(uint32_t usage);

  private:
    Platform() = delete;
};
