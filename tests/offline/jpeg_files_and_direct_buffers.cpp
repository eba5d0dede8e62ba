// JPEG pictures from files and direct buffers through an effect and back to JPEG: colours within JPEG
// tolerance of the effect's formula, quadrants in place, pictures larger than GL draws cut to their
// centre, and every bad argument or failed step reported with its text and nothing written.
#include <sys/stat.h>

#include <vexhost/TestHooks.h>

#include "OfflineRig.h"
#include "egl/impl/EglSnapShotImpl.h"
#include "filter/classical/ClassicalIds.h"

namespace {

using offline::Decoded;
using offline::Rgb;

// Two JPEG generations at quality 98 with 4:2:0 chroma, sampled away from colour edges.
constexpr int kJpegTolerance = 10;

// Listed in the order of the index that quadrantAt computes. The channels stay between 40 and 230,
// so neither the colours nor their negatives sit at the ends of the range, where errors would be
// clipped.
constexpr Rgb kQuadrants[4] = {{220, 40, 40}, {40, 200, 60}, {50, 60, 210}, {230, 230, 60}};

// Top-left red, top-right green, bottom-left blue, bottom-right yellow.
Rgb quadrantAt(int x, int y, int width, int height) {
    // The lower half adds 2 and the right half adds 1: in a 64 x 48 picture (48, 12) gives index
    // 1, green. With an odd size the middle row or column belongs to the lower or right half.
    return kQuadrants[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
}

Rgb negativeOf(Rgb c) {
    return Rgb{255 - c.r, 255 - c.g, 255 - c.b};
}

bool exists(const std::string& path) {
    struct stat info;
    // Any failure of stat counts as absent, also when the folder itself is missing.
    return stat(path.c_str(), &info) == 0;
}

class JpegProcessing : public offline::OfflineTest {
  protected:
    void TearDown() override {
        // The limit is static and would outlive the test that sets it. Resetting it here also
        // covers a test that a fatal assertion ends early.
        EglSnapShotImpl::setMaxTextureSize(0);
        offline::OfflineTest::TearDown();
    }
    jstring text(const std::string& s) { return mEnv->NewStringUTF(s.c_str()); }

    void expectQuadrantNegative(const Decoded& d, int width, int height) {
        ASSERT_EQ(width, d.width);
        ASSERT_EQ(height, d.height);
        for (int qy = 0; qy < 2; ++qy) {
            for (int qx = 0; qx < 2; ++qx) {
                // The middle of the quadrant, far from the edges where shared chroma mixes the
                // colours. For 64 x 48 the points are x = 16 and 48, y = 12 and 36; for 40 x 30
                // they are x = 10 and 30, y = 7 and 22.
                const int x = width / 4 + qx * width / 2;
                const int y = height / 4 + qy * height / 2;
                EXPECT_TRUE(offline::near(negativeOf(quadrantAt(x, y, width, height)), d.at(x, y), kJpegTolerance))
                    << "quadrant " << qx << "," << qy;
            }
        }
    }

    // As a member it outlives TearDown, so the files are still there while the processor is
    // released.
    offline::TempFolder mFolder;
};

TEST_F(JpegProcessing, FileComesBackAsTheNegativeUpright) {
    // Being constexpr, these can be used in the lambda below without a capture.
    constexpr int kW = 64;
    constexpr int kH = 48;
    const std::string in = mFolder.file("in.jpg");
    const std::string out = mFolder.file("out.jpg");
    offline::writeFile(in, offline::encodeJpeg(kW, kH, [](int x, int y) { return quadrantAt(x, y, kW, kH); }));

    mProcessor->setEffect(kFilterNegative);
    mProcessor->processFile(mEnv, text(in), text(out));
    // Fatal, because without a written file the rest of the test has nothing to read.
    ASSERT_EQ("", offline::takeException(mEnv));
    const std::vector<uint8_t> written = offline::readFile(out);
    Decoded d;
    ASSERT_TRUE(offline::decodeJpeg(written.data(), written.size(), &d));
    expectQuadrantNegative(d, kW, kH);
    // The variable holds the path of the PNG to write.
    if (const char* keep = std::getenv("VEX_TEST_KEEP")) offline::savePng(d, keep);  // to look at
}

TEST_F(JpegProcessing, DirectBufferComesBackAsANewJpegBuffer) {
    constexpr int kW = 40;
    constexpr int kH = 30;
    std::vector<uint8_t> jpeg = offline::encodeJpeg(kW, kH, [](int x, int y) { return quadrantAt(x, y, kW, kH); });
    // The length of the JPEG itself, kept before the padding is added; it is what processImage is
    // told.
    const size_t size = jpeg.size();
    jpeg.resize(size + 100, 0);  // a buffer larger than its picture
    // The buffer refers to the vector's memory. It is therefore made after the resize, which may
    // move the bytes, and the vector must not change size while the buffer is in use.
    jobject input = mEnv->NewDirectByteBuffer(jpeg.data(), static_cast<jlong>(jpeg.size()));

    mProcessor->setEffect(kFilterNegative);
    jobject result = mProcessor->processImage(mEnv, input, static_cast<int>(size));
    ASSERT_NE(nullptr, result) << offline::takeException(mEnv);
    const auto* bytes = static_cast<const uint8_t*>(mEnv->GetDirectBufferAddress(result));
    ASSERT_NE(nullptr, bytes);
    // The capacity serves as the length of the JPEG, since the caller gets no other size.
    const jlong capacity = mEnv->GetDirectBufferCapacity(result);
    Decoded d;
    ASSERT_TRUE(offline::decodeJpeg(bytes, static_cast<size_t>(capacity), &d));
    expectQuadrantNegative(d, kW, kH);

    jclass bufferClass = mEnv->FindClass("java/nio/ByteBuffer");
    jclass orderClass = mEnv->FindClass("java/nio/ByteOrder");
    // A new ByteBuffer starts out big-endian, so on a little-endian machine the comparison shows
    // that the result's order was set to the native one.
    jmethodID nativeOrderOf = mEnv->GetStaticMethodID(orderClass, "nativeOrder", "()Ljava/nio/ByteOrder;");
    jmethodID orderOf = mEnv->GetMethodID(bufferClass, "order", "()Ljava/nio/ByteOrder;");
    jmethodID positionOf = mEnv->GetMethodID(bufferClass, "position", "()I");
    jmethodID remainingOf = mEnv->GetMethodID(bufferClass, "remaining", "()I");
    jobject nativeOrder = mEnv->CallStaticObjectMethod(orderClass, nativeOrderOf);
    ASSERT_EQ("", offline::takeException(mEnv));
    jobject order = mEnv->CallObjectMethod(result, orderOf);
    ASSERT_EQ("", offline::takeException(mEnv));
    EXPECT_TRUE(mEnv->IsSameObject(nativeOrder, order));
    const jint position = mEnv->CallIntMethod(result, positionOf);
    ASSERT_EQ("", offline::takeException(mEnv));
    const jint remaining = mEnv->CallIntMethod(result, remainingOf);
    ASSERT_EQ("", offline::takeException(mEnv));
    EXPECT_EQ(0, position);
    // With position 0 and everything remaining, Java code can read the whole JPEG without a rewind
    // or flip.
    EXPECT_EQ(capacity, remaining);
}

// With a GL maximum of 64, a 100 x 60 picture is drawn from its 63 x 38 centre window at (18, 10).
TEST_F(JpegProcessing, OversizedPictureIsCutToItsCentre) {
    constexpr int kW = 100;
    constexpr int kH = 60;
    constexpr int kMax = 64;
    // Bands ten pixels wide and high, each of its own colour.
    auto band = [](int x, int y) { return Rgb{(x / 10) * 25, (y / 10) * 40, 128}; };
    const std::string in = mFolder.file("large.jpg");
    const std::string out = mFolder.file("cut.jpg");
    offline::writeFile(in, offline::encodeJpeg(kW, kH, band));

    // Fitting: w1 = 64, h1 = min(60, 64, 64 * 60 / 100) = 38, w2 = min(64, 38 * 100 / 60) = 63.
    constexpr int kCutW = 63;
    // Width and height are cut by nearly the same factor: 63 / 38 is about 1.66 against 100 / 60,
    // about 1.67.
    constexpr int kCutH = 38;
    // Half of the 37 spare columns is 18. The mask rounds down to an even offset, so that the
    // window starts on a whole 2x2 chroma block.
    constexpr int kX = ((kW - kCutW) / 2) & ~1;  // 18
    // Here the mask matters: half of the 22 spare rows is 11, which becomes 10.
    constexpr int kY = ((kH - kCutH) / 2) & ~1;  // 10
    // Set before the call, whose log must name this limit. No effect is selected, so the colours
    // are expected unchanged.
    EglSnapShotImpl::setMaxTextureSize(kMax);
    vexhost::LogCapture log;
    mProcessor->processFile(mEnv, text(in), text(out));
    ASSERT_EQ("", offline::takeException(mEnv));
    EXPECT_TRUE(log.contains("The input image is too big for this framebuffer! 100x60 > 64. Cropping input image!"));

    const std::vector<uint8_t> written = offline::readFile(out);
    Decoded d;
    ASSERT_TRUE(offline::decodeJpeg(written.data(), written.size(), &d));
    ASSERT_EQ(kCutW, d.width);
    ASSERT_EQ(kCutH, d.height);
    for (int y = 0; y < kCutH; ++y) {
        for (int x = 0; x < kCutW; ++x) {
            // Shifts the result back to source coordinates and keeps the points five pixels into a
            // band: x = 7, 17, ... 57 and y = 5, 15, 25, 35. Result pixel (7, 5) is source (25,
            // 15) and must be near (50, 40, 128). A window shifted by a whole band would show
            // another colour.
            if ((x + kX) % 10 != 5 || (y + kY) % 10 != 5) continue;  // band centres only
            EXPECT_TRUE(offline::near(band(x + kX, y + kY), d.at(x, y), kJpegTolerance)) << "at " << x << "," << y;
        }
    }
}

TEST_F(JpegProcessing, FileArgumentsAndFailuresAreReported) {
    const std::string in = mFolder.file("in.jpg");
    offline::writeFile(in, offline::encodeJpeg(16, 16, [](int x, int y) { return quadrantAt(x, y, 16, 16); }));
    const std::string corrupt = mFolder.file("corrupt.jpg");
    // This file exists but cannot be decoded, which sets it apart from the missing input.
    offline::writeFile(corrupt, {0xff, 0xd8, 0xff, 0xe0, 1, 2, 3});
    const std::string out = mFolder.file("out.jpg");
    // The folder does not exist, so reading and drawing succeed and the writing is the step that
    // fails.
    const std::string unwritable = mFolder.file("no-such-folder/out.jpg");

    // The pointers borrow from the strings above, which live until the end of the test.
    const struct {
        const char* input;   // null: a null String
        const char* output;  // null: a null String
        const char* exception;
        std::string written;  // the path that must not exist afterwards
    } cases[] = {
        {nullptr, out.c_str(), "java.lang.NullPointerException: native_process_file: jinputfile is null", out},
        // The output path is tested first: the missing input is never read.
        {"/missing/in.jpg", nullptr, "java.lang.NullPointerException: native_process_file: joutfile is null", out},
        {"/missing/in.jpg", out.c_str(),
         "java.lang.RuntimeException: native_process_file: PxImage_decodeFromJpeg(inputfile) failed", out},
        {corrupt.c_str(), out.c_str(),
         "java.lang.RuntimeException: native_process_file: PxImage_decodeFromJpeg(inputfile) failed", out},
        {in.c_str(), unwritable.c_str(), "java.lang.RuntimeException: native_process_file failed", unwritable},
    };
    // The cases share one processor, so each failure must also leave it fit to give the next one
    // its own text.
    for (const auto& c : cases) {
        mProcessor->processFile(mEnv, c.input != nullptr ? text(c.input) : nullptr,
                                c.output != nullptr ? text(c.output) : nullptr);
        EXPECT_EQ(c.exception, offline::takeException(mEnv));
        EXPECT_FALSE(exists(c.written)) << c.written;
    }
}

TEST_F(JpegProcessing, BufferArgumentsAndFailuresAreReported) {
    std::vector<uint8_t> jpeg = offline::encodeJpeg(16, 16, [](int x, int y) { return quadrantAt(x, y, 16, 16); });
    jobject direct = mEnv->NewDirectByteBuffer(jpeg.data(), static_cast<jlong>(jpeg.size()));
    // As long as the size passed with it, so it gets past the size check and fails in the decoder.
    std::vector<uint8_t> garbage(64, 0x5a);
    jobject corrupt = mEnv->NewDirectByteBuffer(garbage.data(), static_cast<jlong>(garbage.size()));
    jclass bufferClass = mEnv->FindClass("java/nio/ByteBuffer");
    jmethodID allocate = mEnv->GetStaticMethodID(bufferClass, "allocate", "(I)Ljava/nio/ByteBuffer;");
    // The size of 200 fits into its 256 bytes, so the only ground for refusal is that a heap
    // buffer has no direct address.
    jobject heap = mEnv->CallStaticObjectMethod(bufferClass, allocate, 256);
    ASSERT_EQ("", offline::takeException(mEnv));
    const int size = static_cast<int>(jpeg.size());

    // The direct buffer is exactly as large as its JPEG, so size + 1 is the first size that no
    // longer fits. Half the size does fit, but it cuts the picture short, and the refusal then
    // comes from the decoder.
    const struct {
        jobject buffer;
        int size;
        const char* exception;
    } cases[] = {
        {nullptr, size, "java.lang.NullPointerException: process_file: the buffer is null"},
        {heap, 200, "java.lang.IllegalArgumentException: process_file: the buffer is not direct"},
        {direct, size + 1, "java.lang.IllegalArgumentException: process_file: the size does not fit the buffer"},
        {direct, 0, "java.lang.IllegalArgumentException: process_file: the size does not fit the buffer"},
        {direct, -5, "java.lang.IllegalArgumentException: process_file: the size does not fit the buffer"},
        {corrupt, 64, "java.lang.RuntimeException: process_file: Failed to decode the jpeg image"},
        {direct, size / 2, "java.lang.RuntimeException: process_file: Failed to decode the jpeg image"},
    };
    for (const auto& c : cases) {
        // The result must be null as well as the exception set, so that native callers can tell a
        // failure without asking the VM.
        EXPECT_EQ(nullptr, mProcessor->processImage(mEnv, c.buffer, c.size));
        EXPECT_EQ(c.exception, offline::takeException(mEnv)) << "size " << c.size;
    }
}

}  // namespace
