// Android bitmaps in and out: padded rows are read and written at their stride, the picture stays
// upright, alpha becomes 255, and bitmaps that are not RGBA_8888 or not bitmaps at all are refused.
#include <android/bitmap.h>
#include <vexhost/TestHooks.h>

#include "OfflineRig.h"
#include "filter/classical/ClassicalIds.h"

namespace {

using offline::Rgb;

constexpr int kW = 7;
constexpr int kH = 5;

Rgb colourAt(int x, int y) {
    // Red grows with x and green with y, so a mirrored or flipped picture cannot pass. Blue
    // depends on both and wraps once x * y reaches 15: at (6, 4) the colour is (191, 197, 126).
    return Rgb{(x * 31 + 5) % 256, (y * 47 + 9) % 256, (x * y * 13 + 70) % 256};
}

class BitmapProcessing : public offline::OfflineTest {
  protected:
    // Builds the bitmap through the Java API. On failure it returns null and leaves the exception
    // pending, so that the caller can print it with takeException.
    jobject newBitmap(int width, int height, const char* config) {
        jclass configClass = mEnv->FindClass("android/graphics/Bitmap$Config");
        if (configClass == nullptr) return nullptr;
        jmethodID valueOf =
            mEnv->GetStaticMethodID(configClass, "valueOf", "(Ljava/lang/String;)Landroid/graphics/Bitmap$Config;");
        jobject value = mEnv->CallStaticObjectMethod(configClass, valueOf, mEnv->NewStringUTF(config));
        // Tested before the next lookup, because FindClass must not be called with an exception
        // pending.
        if (mEnv->ExceptionCheck()) return nullptr;
        jclass bitmapClass = mEnv->FindClass("android/graphics/Bitmap");
        jmethodID create = mEnv->GetStaticMethodID(bitmapClass, "createBitmap",
                                                   "(IILandroid/graphics/Bitmap$Config;)Landroid/graphics/Bitmap;");
        jobject bitmap = mEnv->CallStaticObjectMethod(bitmapClass, create, width, height, value);
        return mEnv->ExceptionCheck() ? nullptr : bitmap;
    }
};

TEST_F(BitmapProcessing, NegativeComesBackUprightAtTheResultsStride) {
    jobject input = newBitmap(kW, kH, "ARGB_8888");
    ASSERT_NE(nullptr, input) << offline::takeException(mEnv);
    AndroidBitmapInfo info;
    ASSERT_EQ(0, AndroidBitmap_getInfo(mEnv, input, &info));
    // The pixels of a row take 28 bytes. If the stride were 28 too, code that ignored it would
    // pass unnoticed.
    ASSERT_GT(info.stride, uint32_t(kW * 4)) << "the host pads rows, so that stride faults show";
    void* pixels = nullptr;
    ASSERT_EQ(0, AndroidBitmap_lockPixels(mEnv, input, &pixels));
    for (int y = 0; y < kH; ++y) {
        uint8_t* row = static_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * info.stride;
        for (int x = 0; x < kW; ++x) {
            const Rgb c = colourAt(x, y);
            uint8_t* p = row + x * 4;
            p[0] = uint8_t(c.r);
            p[1] = uint8_t(c.g);
            p[2] = uint8_t(c.b);
            // A translucent input alpha, so that the 255 expected below cannot be a copy of it.
            // The colours are expected unscaled by this alpha.
            p[3] = 0x30;
        }
    }
    // The lock is given back before the processor takes its own look at the bitmap.
    AndroidBitmap_unlockPixels(mEnv, input);

    mProcessor->setEffect(kFilterNegative);
    jobject output = mProcessor->processBitmap(mEnv, input);
    ASSERT_NE(nullptr, output) << offline::takeException(mEnv);
    // The result is read at its own stride, which need not equal the input's.
    AndroidBitmapInfo outInfo;
    ASSERT_EQ(0, AndroidBitmap_getInfo(mEnv, output, &outInfo));
    EXPECT_EQ(uint32_t(kW), outInfo.width);
    EXPECT_EQ(uint32_t(kH), outInfo.height);
    EXPECT_EQ(ANDROID_BITMAP_FORMAT_RGBA_8888, outInfo.format);
    void* result = nullptr;
    ASSERT_EQ(0, AndroidBitmap_lockPixels(mEnv, output, &result));
    for (int y = 0; y < kH; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(result) + static_cast<size_t>(y) * outInfo.stride;
        for (int x = 0; x < kW; ++x) {
            const Rgb c = colourAt(x, y);
            const uint8_t* p = row + x * 4;
            // At (0, 0) the input is (5, 9, 70), so the output must be (250, 246, 185), give or
            // take one step per channel.
            EXPECT_TRUE(offline::near(Rgb{255 - c.r, 255 - c.g, 255 - c.b}, Rgb{p[0], p[1], p[2]}, 1))
                << "at " << x << "," << y;
            EXPECT_EQ(255, p[3]) << "alpha at " << x << "," << y;
        }
    }
    AndroidBitmap_unlockPixels(mEnv, output);
}

TEST_F(BitmapProcessing, OtherObjectsAreRefused) {
    // The capture has to exist before the calls, because two of the three refusals show only as a
    // null result and a log message.
    vexhost::LogCapture log;
    EXPECT_EQ(nullptr, mProcessor->processBitmap(mEnv, nullptr));
    EXPECT_EQ("java.lang.NullPointerException: native_process_bitmap: jinputbitmap is null",
              offline::takeException(mEnv));

    // A real bitmap, so AndroidBitmap_getInfo succeeds and the refusal comes from the format
    // check. The string further down already fails at AndroidBitmap_getInfo.
    jobject small = newBitmap(4, 4, "RGB_565");
    ASSERT_NE(nullptr, small) << offline::takeException(mEnv);
    EXPECT_EQ(nullptr, mProcessor->processBitmap(mEnv, small));
    // No exception is expected for a wrong format, unlike for the null bitmap above.
    EXPECT_EQ("", offline::takeException(mEnv));
    EXPECT_TRUE(log.contains("Bitmap format is not RGBA_8888!"));

    EXPECT_EQ(nullptr, mProcessor->processBitmap(mEnv, mEnv->NewStringUTF("not a bitmap")));
    EXPECT_EQ("", offline::takeException(mEnv));
    EXPECT_TRUE(log.contains("AndroidBitmap_getInfo() failed!"));
}

}  // namespace
