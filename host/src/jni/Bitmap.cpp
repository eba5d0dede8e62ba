// android.graphics.Bitmap: pixels in native memory with rows padded as on devices.
#define LOG_TAG "vexhost"
#include <android/bitmap.h>

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include <log/log.h>

#include "JavaObjects.h"

namespace {

// Rows start every kRowAlignment pixels, as graphic buffers do, so that code ignoring the stride shows
// its fault.
constexpr uint32_t kRowAlignment = 64;

// One row of the configuration table of the Java Bitmap.Config ordinals.
struct ConfigRow {
    int ordinal;  // Bitmap.Config ordinal: ALPHA_8, RGB_565, ARGB_4444, ARGB_8888
    int32_t format;
    uint32_t bytesPerPixel;
};
constexpr ConfigRow kConfigs[] = {
    {0, ANDROID_BITMAP_FORMAT_A_8, 1},
    {1, ANDROID_BITMAP_FORMAT_RGB_565, 2},
    {2, ANDROID_BITMAP_FORMAT_RGBA_4444, 2},
    {3, ANDROID_BITMAP_FORMAT_RGBA_8888, 4},
};

// The pixels of one Java Bitmap. Any thread; the lock count is guarded by its mutex.
struct NativeBitmap {
    // nativeCreate sets the size, stride, config and pixels before Java gets the handle, and
    // nothing changes the geometry later, so it is read without the mutex.
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t stride = 0;  // bytes
    ConfigRow config{};
    std::vector<uint8_t> pixels;
    std::mutex lock;
    // Locks not yet undone; nativeRecycle refuses to free the pixels while this is above 0.
    int lockCount = 0;
};

// Null for an ordinal outside the table, such as 4, which nativeCreate reports as an illegal
// argument.
const ConfigRow* configOf(int ordinal) {
    for (const ConfigRow& row : kConfigs) {
        if (row.ordinal == ordinal) return &row;
    }
    return nullptr;
}

NativeBitmap* bitmapOf(JNIEnv* env, jobject bitmap) {
    return vexhost::nativeObject<NativeBitmap>(env, bitmap, vexhost::kBitmapClass, "mNativeBitmap");
}

// Bytes of real pixels in a row, without the padding. A 100 pixel wide RGB_565 bitmap has 200
// here, while its stride is 128 * 2 = 256.
size_t tightRow(const NativeBitmap& bitmap) {
    return static_cast<size_t>(bitmap.width) * bitmap.config.bytesPerPixel;
}

}  // namespace

extern "C" {

int AndroidBitmap_getInfo(JNIEnv* env, jobject jbitmap, AndroidBitmapInfo* info) {
    NativeBitmap* bitmap = bitmapOf(env, jbitmap);
    if (bitmap == nullptr || info == nullptr) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
    info->width = bitmap->width;
    info->height = bitmap->height;
    info->stride = bitmap->stride;
    info->format = bitmap->config.format;
    info->flags = 0;
    return ANDROID_BITMAP_RESULT_SUCCESS;
}

// Locks count up and do not exclude each other: the mutex covers the counter, not the pixels, so
// threads that share a bitmap must order their own access. The vector is not resized after
// creation, so each lock yields the same address.
int AndroidBitmap_lockPixels(JNIEnv* env, jobject jbitmap, void** addrPtr) {
    NativeBitmap* bitmap = bitmapOf(env, jbitmap);
    if (bitmap == nullptr || addrPtr == nullptr) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
    std::lock_guard<std::mutex> lock(bitmap->lock);
    ++bitmap->lockCount;
    *addrPtr = bitmap->pixels.data();
    return ANDROID_BITMAP_RESULT_SUCCESS;
}

int AndroidBitmap_unlockPixels(JNIEnv* env, jobject jbitmap) {
    NativeBitmap* bitmap = bitmapOf(env, jbitmap);
    if (bitmap == nullptr) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
    std::lock_guard<std::mutex> lock(bitmap->lock);
    // An unlock without a matching lock is refused, which keeps the count from going below 0 and
    // hiding a later lock from nativeRecycle.
    if (bitmap->lockCount == 0) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
    --bitmap->lockCount;
    return ANDROID_BITMAP_RESULT_SUCCESS;
}

// Java side (android.graphics.Bitmap); sizes and configs are checked there.

JNIEXPORT jlong JNICALL Java_android_graphics_Bitmap_nativeCreate(JNIEnv* env, jclass, jint width, jint height,
                                                                  jint configOrdinal) {
    const ConfigRow* config = configOf(configOrdinal);
    if (config == nullptr || width <= 0 || height <= 0) {
        vexhost::throwJava(env, "java/lang/IllegalArgumentException", "Bitmap: bad size or config");
        return 0;
    }
    NativeBitmap* bitmap = new (std::nothrow) NativeBitmap();
    if (bitmap == nullptr) {
        vexhost::throwJava(env, "java/lang/OutOfMemoryError", "Bitmap");
        return 0;
    }
    bitmap->width = static_cast<uint32_t>(width);
    bitmap->height = static_cast<uint32_t>(height);
    bitmap->config = *config;
    // Rounds the width up to a multiple of 64: 1 and 64 give 64, 65 gives 128. The 64-bit sum
    // cannot overflow for a width near the top of the jint range.
    const uint64_t paddedWidth = (static_cast<uint64_t>(width) + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    bitmap->stride = static_cast<uint32_t>(paddedWidth * config->bytesPerPixel);
    try {
        // The pixels start as zeros, padding included.
        bitmap->pixels.assign(static_cast<size_t>(bitmap->stride) * bitmap->height, 0);
    } catch (const std::bad_alloc&) {
        // A C++ exception must not pass through the JNI boundary, so it becomes a Java one, and
        // the half-built bitmap is freed first.
        delete bitmap;
        vexhost::throwJava(env, "java/lang/OutOfMemoryError", "Bitmap pixels");
        return 0;
    }
    return vexhost::toJava(bitmap);
}

// Returns JNI_FALSE and keeps the bitmap while a lock is held. After JNI_TRUE the handle is dead.
JNIEXPORT jboolean JNICALL Java_android_graphics_Bitmap_nativeRecycle(JNIEnv*, jclass, jlong handle) {
    NativeBitmap* bitmap = vexhost::fromJava<NativeBitmap>(handle);
    {
        // The guard's scope ends before the delete, because the mutex lives inside the bitmap and
        // must not be destroyed while held.
        std::lock_guard<std::mutex> lock(bitmap->lock);
        if (bitmap->lockCount > 0) return JNI_FALSE;
    }
    delete bitmap;
    return JNI_TRUE;
}

// The padded stride, not the tight row that nativeCopyPixels uses.
JNIEXPORT jint JNICALL Java_android_graphics_Bitmap_nativeRowBytes(JNIEnv*, jclass, jlong handle) {
    return static_cast<jint>(vexhost::fromJava<NativeBitmap>(handle)->stride);
}

// Copies the pixels, tightly packed (width x bytes per pixel per row), into or out of a byte array.
JNIEXPORT jboolean JNICALL Java_android_graphics_Bitmap_nativeCopyPixels(JNIEnv* env, jclass, jlong handle,
                                                                         jbyteArray bytes, jboolean toArray) {
    NativeBitmap* bitmap = vexhost::fromJava<NativeBitmap>(handle);
    const size_t row = tightRow(*bitmap);
    // A longer array is accepted and its tail left alone. A short one is refused before any row is
    // copied.
    if (bytes == nullptr || static_cast<uint64_t>(env->GetArrayLength(bytes)) < row * bitmap->height) {
        return JNI_FALSE;
    }
    for (uint32_t y = 0; y < bitmap->height; ++y) {
        // The two sides advance differently: the bitmap by stride, the array by the tight row.
        // With the 100 pixel RGB_565 bitmap, row 2 starts at byte 512 here and at 400 in the
        // array.
        uint8_t* line = bitmap->pixels.data() + static_cast<size_t>(y) * bitmap->stride;
        const jsize offset = static_cast<jsize>(row * y);
        if (toArray) {
            // The JNI names are seen from the array: Set writes the bitmap's row into it, Get
            // reads from it into the bitmap.
            env->SetByteArrayRegion(bytes, offset, static_cast<jsize>(row), reinterpret_cast<jbyte*>(line));
        } else {
            env->GetByteArrayRegion(bytes, offset, static_cast<jsize>(row), reinterpret_cast<jbyte*>(line));
        }
    }
    return JNI_TRUE;
}

}  // extern "C"
