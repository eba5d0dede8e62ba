// Device quirks of the system-on-chip family: graphics vendor, pixel formats that graphic buffers hold,
// the 8K-texture switch and the padding of camera rows. Every query: any thread; the answers are worked
// out once per process (the vendor from the system property "ro.board.platform").
#pragma once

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

  private:
    Platform() = delete;
};
