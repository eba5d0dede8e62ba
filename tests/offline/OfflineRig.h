// What the offline tests share: one Java VM for the process, a processor initialized for each test,
// Java arrays and strings from C++ values, pending exceptions read back, picture builders (ARGB,
// NV21 from chosen luma and chroma, JPEG) and the colour formulas the results are checked against.
#pragma once
#include <EGL/egl.h>
#include <jni.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <cutils/properties.h>
#include <gtest/gtest.h>
#include <png.h>

#include "PxImage.h"
#include "support/EmbeddedJvm.h"
#include "processor/buffered/KelFilterBufferedProcessorImpl.h"

namespace offline {

// The board (and so the vendor) of this run: ctest runs the NV21 cases once per vendor.
inline const bool kBoardChosen = [] {
    // The initializer runs once per process, because an inline variable is one object for all the
    // files that include this header. Without the environment variable the property keeps its
    // value.
    if (const char* board = std::getenv("VEX_TEST_BOARD")) property_set("ro.board.platform", board);
    return true;
}();

using support::env;
using support::LocalFrame;

/// The exception a call left pending ("class: message"), cleared; empty when none is pending.
inline std::string takeException(JNIEnv* e) {
    jthrowable thrown = e->ExceptionOccurred();
    if (thrown == nullptr) return "";
    // The exception has to be cleared before the lookups below, since JNI allows hardly any calls
    // while one is pending.
    e->ExceptionClear();
    // This is the class of the thrown object, used in two ways: getMessage is looked up in it, and
    // getName is called on it, which is why getName comes from java.lang.Class.
    jclass throwable = e->GetObjectClass(thrown);
    jclass classClass = e->FindClass("java/lang/Class");
    jmethodID getName = e->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
    jmethodID getMessage = e->GetMethodID(throwable, "getMessage", "()Ljava/lang/String;");
    // Copies a Java string and drops its local reference. A null gives the word "null", so an
    // exception without a message reads "java.lang.RuntimeException: null".
    auto text = [&](jobject s) {
        if (s == nullptr) return std::string("null");
        const char* chars = e->GetStringUTFChars(static_cast<jstring>(s), nullptr);
        std::string copy(chars);
        e->ReleaseStringUTFChars(static_cast<jstring>(s), chars);
        e->DeleteLocalRef(s);
        return copy;
    };
    jobject nameText = e->CallObjectMethod(throwable, getName);
    if (e->ExceptionCheck()) e->ExceptionClear();
    jobject messageText = e->CallObjectMethod(thrown, getMessage);
    // getMessage can be overridden and may throw itself; a second exception must not stay pending
    // behind the first.
    if (e->ExceptionCheck()) e->ExceptionClear();
    const std::string name = text(nameText);
    const std::string message = text(messageText);
    e->DeleteLocalRef(classClass);
    e->DeleteLocalRef(throwable);
    e->DeleteLocalRef(thrown);
    return name + ": " + message;
}

inline jintArray intArray(JNIEnv* e, const std::vector<uint32_t>& values) {
    jintArray a = e->NewIntArray(static_cast<jsize>(values.size()));
    // Copies the bits unchanged: a pixel with alpha 0x80 or more becomes a negative Java int, and
    // intsOf turns it back into the same uint32_t.
    e->SetIntArrayRegion(a, 0, static_cast<jsize>(values.size()), reinterpret_cast<const jint*>(values.data()));
    return a;
}

inline std::vector<uint32_t> intsOf(JNIEnv* e, jintArray a) {
    // The vector is sized from the Java array, so a test can compare the lengths before it
    // compares the contents.
    std::vector<uint32_t> values(static_cast<size_t>(e->GetArrayLength(a)));
    e->GetIntArrayRegion(a, 0, static_cast<jsize>(values.size()), reinterpret_cast<jint*>(values.data()));
    return values;
}

inline jbyteArray byteArray(JNIEnv* e, const std::vector<uint8_t>& values) {
    jbyteArray a = e->NewByteArray(static_cast<jsize>(values.size()));
    e->SetByteArrayRegion(a, 0, static_cast<jsize>(values.size()), reinterpret_cast<const jbyte*>(values.data()));
    return a;
}

inline std::vector<uint8_t> bytesOf(JNIEnv* e, jbyteArray a) {
    std::vector<uint8_t> values(static_cast<size_t>(e->GetArrayLength(a)));
    e->GetByteArrayRegion(a, 0, static_cast<jsize>(values.size()), reinterpret_cast<jbyte*>(values.data()));
    return values;
}

struct Rgb {
    int r, g, b;
};

inline int clampByte(double v) {
    // Limits first and rounds afterwards: -3.2 gives 0, 254.6 gives 255 and 300 gives 255.
    return static_cast<int>(std::lround(std::min(255.0, std::max(0.0, v))));
}

/// Full-range BT.601, as in JPEG.
inline Rgb rgbOfYuv(int y, int u, int v) {
    // Chroma is centred on 128, so u = v = 128 gives the grey (y, y, y). For y = 100, u = 128, v =
    // 228 the sums are 240.2, 28.6 and 100, which give (240, 29, 100).
    return Rgb{clampByte(y + 1.402 * (v - 128)), clampByte(y - 0.344136 * (u - 128) - 0.714136 * (v - 128)),
               clampByte(y + 1.772 * (u - 128))};
}

inline int lumaOf(Rgb c) {
    // The weights add up to 1, so a grey keeps its value. (10, 200, 30) gives 2.99 + 117.4 + 3.42
    // = 123.81, rounded to 124.
    return clampByte(0.299 * c.r + 0.587 * c.g + 0.114 * c.b);
}

/// A Java ARGB pixel.
inline uint32_t argb(int a, int r, int g, int b) {
    // Each argument must already lie in 0..255; a larger or negative one would spill into the
    // neighbouring channels.
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}
inline Rgb rgbOfArgb(uint32_t p) {
    // The shift binds tighter than the mask, so this is (p >> 16) & 0xff. Alpha is dropped.
    return Rgb{int(p >> 16 & 0xff), int(p >> 8 & 0xff), int(p & 0xff)};
}

/// An NV21 picture of chosen samples: luma per pixel, V and U per 2x2 block (odd sizes round up).
struct Nv21 {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;

    // The samples start at zero, and zero chroma is not neutral: an untouched picture reads as (0,
    // 135, 0) by rgbOfYuv. A test that wants black or grey must set U and V to 128.
    Nv21(int w, int h) : width(w), height(h), bytes(static_cast<size_t>(PxImage_requiredSize(w, h, kPxFourccNV21))) {}
    int chromaWidth() const { return (width + 1) / 2; }
    uint8_t& y(int x, int row) { return bytes[static_cast<size_t>(row) * width + x]; }
    // The reference is to a sample shared by a 2x2 block, so writing it at one pixel changes the
    // colour of its neighbours in the block too.
    uint8_t& v(int x, int row) { return bytes[chroma(x, row)]; }
    uint8_t& u(int x, int row) { return bytes[chroma(x, row) + 1]; }
    Rgb rgbAt(int x, int row) { return rgbOfYuv(y(x, row), u(x, row), v(x, row)); }

  private:
    size_t chroma(int x, int row) const {
        // Offset of the V byte of the pixel's pair; U follows it. In a 5 x 3 picture chromaWidth
        // is 3, so pixel (4, 2) has V at 15 + (1 * 3 + 2) * 2 = 25 and U at 26, the last pair.
        return static_cast<size_t>(width) * height + (static_cast<size_t>(row / 2) * chromaWidth() + x / 2) * 2;
    }
};

/// A JPEG (quality 98) of an RGB picture given as a function of (x, y).
template <typename Colour>
std::vector<uint8_t> encodeJpeg(int width, int height, Colour colour) {
    PxImage* image = PxImage_createNew(width, height, kPxFourccRGBA);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = colour(x, y);
            // Rows are taken as width * 4 bytes without padding.
            uint8_t* p = image->data + (static_cast<size_t>(y) * width + x) * 4;
            p[0] = uint8_t(c.r);
            p[1] = uint8_t(c.g);
            p[2] = uint8_t(c.b);
            p[3] = 255;
        }
    }
    PxImage* jpeg = PxImage_encodeToJpeg(image, 98);
    // The bytes are copied out before the image that holds them is destroyed.
    std::vector<uint8_t> bytes(jpeg->data, jpeg->data + jpeg->size);
    PxImage_destroy(jpeg);
    PxImage_destroy(image);
    return bytes;
}

/// An RGBA picture decoded from JPEG bytes.
struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    Rgb at(int x, int y) const {
        // x and y must lie inside the picture; they are not checked here.
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return Rgb{p[0], p[1], p[2]};
    }
};

inline bool decodeJpeg(const uint8_t* bytes, size_t size, Decoded* out) {
    PxImage image(kPxFourccRGBA);
    // The result is filled in only after a successful decode, so on failure *out keeps what it
    // held.
    if (PxImage_decodeFromJpeg(&image, bytes, static_cast<int32_t>(size)) != kPxOk) return false;
    out->width = image.width;
    out->height = image.height;
    out->rgba.assign(image.data, image.data + image.size);
    return true;
}

/// Writes the picture as a PNG, for looking at a result.
inline void savePng(const Decoded& d, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    // The picture is an aid for the eye, so a path that cannot be opened is passed over and does
    // not fail the test.
    if (file == nullptr) return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this setjmp with a non-zero value. The writing is
    // then abandoned, and the cleanup below runs on both ways.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, d.width, d.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < d.height; ++y) png_write_row(png, &d.rgba[static_cast<size_t>(y) * d.width * 4]);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

inline std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    // A missing file gives the same empty vector as an empty one; the tests notice it when
    // decoding fails.
    if (f == nullptr) return bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return bytes;
}

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // A fatal assertion returns from this function alone, which is why it returns void. The
    // failure is recorded, but the calling test goes on.
    ASSERT_NE(nullptr, f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

/// A temporary folder for the test's files, removed with its files at the end.
class TempFolder {
  public:
    TempFolder() {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array and
        // not a string literal.
        char pattern[] = "/tmp/vex-offline-XXXXXX";
        const char* made = mkdtemp(pattern);
        mPath = made != nullptr ? made : "";
    }
    ~TempFolder() {
        // The path is empty when no folder could be made, and then there is nothing to remove.
        if (!mPath.empty()) std::system(("rm -rf '" + mPath + "'").c_str());
    }
    std::string file(const std::string& name) const { return mPath + "/" + name; }

  private:
    std::string mPath;
};

inline ::testing::AssertionResult near(Rgb expected, Rgb actual, int tolerance) {
    // The distance is the largest difference of a single channel, not their sum: (245, 55, 225)
    // against (244, 56, 224) is 1 and passes with tolerance 1.
    const int d =
        std::max({std::abs(expected.r - actual.r), std::abs(expected.g - actual.g), std::abs(expected.b - actual.b)});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected (" << expected.r << "," << expected.g << "," << expected.b
                                         << ") got (" << actual.r << "," << actual.g << "," << actual.b << ")";
}

/// An initialized processor for the test, released and deleted at the end; env() is this thread's.
class OfflineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mEnv = env();
        ASSERT_NE(nullptr, mEnv);
        mFrame = std::make_unique<LocalFrame>(mEnv);
        mProcessor = new KelFilterBufferedProcessorImpl();
        // When an assertion fails in SetUp, gtest skips the test body but still runs TearDown, so
        // TearDown has to cope with members that are still null.
        ASSERT_EQ(0, mProcessor->initialize());
    }
    void TearDown() override {
        if (mProcessor != nullptr) {
            mProcessor->release();
            delete mProcessor;
        }
        if (mEnv != nullptr) {
            // A test must take the exceptions it expects. One left over fails the test here and is
            // cleared as well, so it does not reach the next test on the same VM.
            EXPECT_EQ("", takeException(mEnv)) << "an exception was left pending";
        }
        // The frame goes last, because takeException above still makes local references.
        mFrame.reset();
    }

    JNIEnv* mEnv = nullptr;
    std::unique_ptr<LocalFrame> mFrame;
    // Owned by the fixture and deleted in TearDown; a test must not delete it.
    KelFilterBufferedProcessorImpl* mProcessor = nullptr;
};

}  // namespace offline
