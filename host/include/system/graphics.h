// Pixel formats of graphic buffers (HAL numbering) and the description of a locked YUV buffer.
#pragma once
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    HAL_PIXEL_FORMAT_RGBA_8888 = 1,
    HAL_PIXEL_FORMAT_RGBX_8888 = 2,
    HAL_PIXEL_FORMAT_RGB_888 = 3,
    HAL_PIXEL_FORMAT_RGB_565 = 4,
    HAL_PIXEL_FORMAT_BGRA_8888 = 5,
    HAL_PIXEL_FORMAT_YCbCr_422_SP = 16,
    HAL_PIXEL_FORMAT_YCrCb_420_SP = 17,  // NV21: luma plane, then interleaved Cr/Cb rows
    HAL_PIXEL_FORMAT_YCbCr_422_I = 20,
    HAL_PIXEL_FORMAT_IMPLEMENTATION_DEFINED = 34,
    HAL_PIXEL_FORMAT_YCbCr_420_888 = 35,
    HAL_PIXEL_FORMAT_YV12 = 0x32315659,  // luma plane, then Cr and Cb planes
    // Vendor formats of the device's graphics stack, laid out like their standard relatives.
    HAL_PIXEL_FORMAT_VENDOR_NV12 = 261,  // NV12: luma plane, then interleaved Cb/Cr rows
    HAL_PIXEL_FORMAT_VENDOR_NV21 = 286,  // NV21 as format 17
};

// Where the planes of a locked YUV buffer are. Strides are in bytes; chroma_step is the distance in bytes
// between two chroma samples of one plane (2 for interleaved planes, 1 for planar ones).
struct android_ycbcr {
    void* y;
    void* cb;
    void* cr;
    size_t ystride;
    size_t cstride;
    size_t chroma_step;
    uint32_t reserved[8];
};

#ifdef __cplusplus
}
#endif
