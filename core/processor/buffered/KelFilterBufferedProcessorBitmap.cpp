// The bitmap operation of the offline processor: an RGBA_8888 bitmap in, a new ARGB_8888 bitmap out.
#define LOG_TAG "VEXIMAGING"
#include <cstdint>
#include <cstring>
#include <vector>

#include <android/bitmap.h>
#include <log/log.h>

#include "PxImage.h"
#include "processor/buffered/JavaSupport.h"
#include "processor/buffered/KelFilterBufferedProcessorImpl.h"

namespace {

constexpr int64_t kRgbaBytes = 4;

// A new ARGB_8888 android.graphics.Bitmap of width x height; null with an exception pending otherwise.
jobject newBitmap(JNIEnv* env, int width, int height) {
    jclass configClass = env->FindClass("android/graphics/Bitmap$Config");
    if (configClass == nullptr) return nullptr;
    // Enum constants can be had by name through the static valueOf, which throws for an unknown
    // name instead of returning null.
    jmethodID valueOf =
        env->GetStaticMethodID(configClass, "valueOf", "(Ljava/lang/String;)Landroid/graphics/Bitmap$Config;");
    jstring name = env->NewStringUTF("ARGB_8888");
    jobject config =
        valueOf != nullptr && name != nullptr ? env->CallStaticObjectMethod(configClass, valueOf, name) : nullptr;
    if (name != nullptr) env->DeleteLocalRef(name);
    env->DeleteLocalRef(configClass);
    if (config == nullptr || env->ExceptionCheck()) return nullptr;

    jobject bitmap = nullptr;
    jclass bitmapClass = env->FindClass("android/graphics/Bitmap");
    if (bitmapClass != nullptr) {
        jmethodID create = env->GetStaticMethodID(bitmapClass, "createBitmap",
                                                  "(IILandroid/graphics/Bitmap$Config;)Landroid/graphics/Bitmap;");
        if (create != nullptr) bitmap = env->CallStaticObjectMethod(bitmapClass, create, width, height, config);
        env->DeleteLocalRef(bitmapClass);
    }
    env->DeleteLocalRef(config);
    // createBitmap reports failure by throwing, for example when memory runs out, so the exception
    // decides and not the returned reference alone.
    if (env->ExceptionCheck()) {
        if (bitmap != nullptr) env->DeleteLocalRef(bitmap);
        return nullptr;
    }
    return bitmap;
}

}  // namespace

jobject KelFilterBufferedProcessorImpl::processBitmap(JNIEnv* env, jobject bitmap) {
    if (bitmap == nullptr) {
        javaio::throwException(env, javaio::kNullPointer, "native_process_bitmap: jinputbitmap is null");
        return nullptr;
    }
    AndroidBitmapInfo info;
    if (AndroidBitmap_getInfo(env, bitmap, &info) < 0) {
        ALOGE("AndroidBitmap_getInfo() failed!");
        return nullptr;
    }
    ALOGD("process_bitmap: width:%d, height:%d, stride:%d", static_cast<int>(info.width), static_cast<int>(info.height),
          static_cast<int>(info.stride));
    // A failed query or another pixel format gives null with only a log line, while a null bitmap
    // or a bad size throws.
    if (info.format != ANDROID_BITMAP_FORMAT_RGBA_8888) {
        ALOGE("Bitmap format is not RGBA_8888!");
        return nullptr;
    }
    // Worked out in 64 bits so that the limit below sees the true size: 30000 x 20000 pixels make
    // 2400000000 bytes, more than INT32_MAX, and are refused. Past that check, width, height and
    // the byte count fit an int.
    const int64_t row = static_cast<int64_t>(info.width) * kRgbaBytes;
    const int64_t bytes = row * info.height;
    if (info.width < 1 || info.height < 1 || bytes > INT32_MAX || static_cast<int64_t>(info.stride) < row) {
        ALOGE("native_process_bitmap: a %ux%u bitmap with rows of %u bytes cannot be processed", info.width,
              info.height, info.stride);
        javaio::throwException(env, javaio::kIllegalArgument, "native_process_bitmap: invalid size");
        return nullptr;
    }
    const int width = static_cast<int>(info.width);
    const int height = static_cast<int>(info.height);

    void* locked = nullptr;
    if (AndroidBitmap_lockPixels(env, bitmap, &locked) < 0 || locked == nullptr) {
        ALOGE("AndroidBitmap_lockPixels(jinputbitmap) failed!");
        return nullptr;
    }
    // Padded rows are packed first; packed ones are read in place.
    std::vector<uint8_t> packed;
    const uint8_t* pixels = static_cast<const uint8_t*>(locked);
    // With a width of 3 a row holds 12 bytes; at a stride of 16, row 1 is read from byte 16 and
    // written to byte 12. doProcessRGBA() takes no stride, so padding left in would shift each row
    // after the first.
    if (static_cast<int64_t>(info.stride) != row) {
        packed.resize(static_cast<size_t>(bytes));
        for (int y = 0; y < height; ++y) {
            memcpy(&packed[static_cast<size_t>(y * row)], pixels + static_cast<size_t>(y) * info.stride,
                   static_cast<size_t>(row));
        }
        pixels = packed.data();
    }
    // The drawing goes to memory of its own, so the input can be unlocked before the result bitmap
    // is made, and its pixels are left unchanged.
    std::vector<uint8_t> scratch(static_cast<size_t>(bytes));
    const int status = doProcessRGBA(pixels, width, height, scratch.data(), static_cast<int>(kPxFourccRGBA));
    // Unlocked before the status is looked at, so that a failed drawing gives the pixels back too.
    // The pointer into them must not be used after this.
    AndroidBitmap_unlockPixels(env, bitmap);
    if (status < 0) {
        javaio::throwException(env, javaio::kRuntime, "native_process_bitmap failed");
        return nullptr;
    }

    // Made only once the drawing has succeeded, so a failure there costs no Java bitmap.
    jobject result = newBitmap(env, width, height);
    if (result == nullptr) return nullptr;
    AndroidBitmapInfo resultInfo;
    void* target = nullptr;
    // The order matters: the size and stride are checked before the lock is taken, so a bitmap
    // that does not fit is dropped without an unlock. A stride below row would let the last copied
    // row run past the pixels.
    if (AndroidBitmap_getInfo(env, result, &resultInfo) < 0 || resultInfo.width != info.width ||
        resultInfo.height != info.height || static_cast<int64_t>(resultInfo.stride) < row ||
        AndroidBitmap_lockPixels(env, result, &target) < 0 || target == nullptr) {
        ALOGE("AndroidBitmap_lockPixels(resultBitmapPixels) failed!");
        env->DeleteLocalRef(result);
        return nullptr;
    }
    for (int y = 0; y < height; ++y) {
        // The new bitmap has its own stride, which may differ from the input's, so the packed rows
        // are spread out by resultInfo.stride.
        memcpy(static_cast<uint8_t*>(target) + static_cast<size_t>(y) * resultInfo.stride,
               &scratch[static_cast<size_t>(y * row)], static_cast<size_t>(row));
    }
    // Ends the pixel access before the bitmap goes to the caller, who receives it as a local
    // reference.
    AndroidBitmap_unlockPixels(env, result);
    return result;
}
