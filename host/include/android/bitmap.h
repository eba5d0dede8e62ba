// Pixel access to Java android.graphics.Bitmap objects. Rows are padded as on devices: stride (bytes
// per row) may exceed width x bytes per pixel. Any thread with a JNI environment; a bitmap stays
// locked from AndroidBitmap_lockPixels to AndroidBitmap_unlockPixels.
#pragma once
#include <stdint.h>

#include <jni.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    ANDROID_BITMAP_RESULT_SUCCESS = 0,
    ANDROID_BITMAP_RESULT_BAD_PARAMETER = -1,
    ANDROID_BITMAP_RESULT_JNI_EXCEPTION = -2,
    ANDROID_BITMAP_RESULT_ALLOCATION_FAILED = -3,
};

enum AndroidBitmapFormat {
    ANDROID_BITMAP_FORMAT_NONE = 0,
    ANDROID_BITMAP_FORMAT_RGBA_8888 = 1,  // bytes R, G, B, A
    ANDROID_BITMAP_FORMAT_RGB_565 = 4,
    ANDROID_BITMAP_FORMAT_RGBA_4444 = 7,
    ANDROID_BITMAP_FORMAT_A_8 = 8,
};

typedef struct {
    uint32_t width;   // pixels
    uint32_t height;  // pixels
    uint32_t stride;  // bytes from one row to the next
    int32_t format;   // an AndroidBitmapFormat
    uint32_t flags;
} AndroidBitmapInfo;

/// Size, stride and format of a bitmap. BAD_PARAMETER for a null or non-Bitmap object, a null info or
/// a recycled bitmap.
int AndroidBitmap_getInfo(JNIEnv* env, jobject jbitmap, AndroidBitmapInfo* info);
/// Row 0 (the top row) of the pixels, valid until AndroidBitmap_unlockPixels. BAD_PARAMETER in the
/// cases of getInfo, or for a null addrPtr.
int AndroidBitmap_lockPixels(JNIEnv* env, jobject jbitmap, void** addrPtr);
/// BAD_PARAMETER when the bitmap is not locked.
int AndroidBitmap_unlockPixels(JNIEnv* env, jobject jbitmap);

#ifdef __cplusplus
}
#endif
