// Streams without a frame, corrupt headers and absurdly large frames give error codes and leave the record as
// it was; a frame whose scan data ends early decodes as far as it goes.
#include <zlib.h>

#include <cstring>

#include "builders.h"

using namespace pxtest;

namespace {

Rgb pattern(int x, int y) {
    return Rgb{(x * 7) % 256, (y * 13) % 256, ((x + y) * 5) % 256};
}

std::vector<uint8_t> validJpeg(bool progressive = false) {
    return jpegOf(48, 40, TJSAMP_420, progressive, pattern, 90);
}

size_t find(const std::vector<uint8_t>& bytes, uint8_t a, uint8_t b) {
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == a && bytes[i + 1] == b) return i;
    }
    ADD_FAILURE() << "marker not found";
    return 0;
}

/// A copy of a JPEG whose frame header claims width x height.
std::vector<uint8_t> withFrameSize(std::vector<uint8_t> jpeg, int width, int height) {
    const size_t sof = find(jpeg, 0xFF, 0xC0);
    jpeg[sof + 5] = uint8_t(height >> 8), jpeg[sof + 6] = uint8_t(height);
    jpeg[sof + 7] = uint8_t(width >> 8), jpeg[sof + 8] = uint8_t(width);
    return jpeg;
}

/// A copy of a PNG whose header claims width x height, with a correct checksum.
std::vector<uint8_t> pngWithSize(std::vector<uint8_t> png, uint32_t width, uint32_t height) {
    uint8_t* ihdr = png.data() + 12;  // chunk type, then width and height, big-endian
    for (int i = 0; i < 4; ++i) {
        ihdr[4 + i] = uint8_t(width >> (24 - 8 * i));
        ihdr[8 + i] = uint8_t(height >> (24 - 8 * i));
    }
    const uLong crc = crc32(0, ihdr, 17);
    for (int i = 0; i < 4; ++i) ihdr[17 + i] = uint8_t(crc >> (24 - 8 * i));
    return png;
}

/// A record that already owns a small picture: a failed decode must leave it intact.
struct Target {
    Image image = newImage(2, 2, kPxFourccNV21);
    uint8_t* pixels = image->data;

    void expectUntouched(const std::string& what) const {
        EXPECT_EQ(image->data, pixels) << what;
        EXPECT_EQ(image->width, 2) << what;
        EXPECT_EQ(image->height, 2) << what;
        EXPECT_EQ(image->size, PxImage_requiredSize(2, 2, kPxFourccNV21)) << what;
    }
};

}  // namespace

TEST(MalformedJpeg, StreamsCutBeforeTheScanFailAndCutScansKeepWhatArrived) {
    for (bool progressive : {false, true}) {
        const std::vector<uint8_t> jpeg = validJpeg(progressive);
        const size_t scan = find(jpeg, 0xFF, 0xDA);
        // No frame to decode, or a progressive scan header cut short: refused, the record as it was.
        std::vector<size_t> refused = {1, 2, 3, 20, scan};
        std::vector<size_t> decoded = {jpeg.size() / 2, jpeg.size() - 2};
        (progressive ? refused : decoded).push_back(scan + 12);
        for (size_t cut : refused) {
            Target target;
            const std::vector<uint8_t> part(jpeg.begin(), jpeg.begin() + long(cut));
            const std::string what = (progressive ? "progressive cut at " : "cut at ") + std::to_string(cut);
            EXPECT_LT(PxImage_decodeFromJpeg(target.image.get(), part.data(), int32_t(part.size())), 0) << what;
            target.expectUntouched(what);
        }
        // A frame whose scan data ends early decodes at its full size, as the codec decodes it with warnings.
        for (size_t cut : decoded) {
            const std::vector<uint8_t> part(jpeg.begin(), jpeg.begin() + long(cut));
            const std::string what = (progressive ? "progressive cut at " : "cut at ") + std::to_string(cut);
            PxImage image(kPxFourccNV21);
            ASSERT_EQ(PxImage_decodeFromJpeg(&image, part.data(), int32_t(part.size())), kPxOk) << what;
            EXPECT_EQ(image.width, 48) << what;
            EXPECT_EQ(image.height, 40) << what;
            EXPECT_EQ(image.size, PxImage_requiredSize(48, 40, kPxFourccNV21)) << what;
        }
    }
    // A sequential scan cut short keeps the blocks that arrived; the last block, which never did, is grey.
    const std::vector<uint8_t> jpeg = validJpeg();
    const std::vector<uint8_t> part(jpeg.begin(), jpeg.begin() + long(jpeg.size() * 85 / 100));
    PxImage image(kPxFourccNV21);
    ASSERT_EQ(PxImage_decodeFromJpeg(&image, part.data(), int32_t(part.size())), kPxOk);
    for (int x = 0; x < 48; x += 3) {
        const Yuv top = yuvAt(image, x, 2);
        const Yuv want = toYuv(pattern(x, 2));
        EXPECT_NEAR(top.y, want.y, 12) << "top row at " << x;
    }
    for (int x = 32; x < 48; x += 3) {
        const Yuv bottom = yuvAt(image, x, 39);
        EXPECT_EQ(bottom.y, 128) << "bottom row at " << x;
        EXPECT_EQ(bottom.u, 128) << "bottom row at " << x;
        EXPECT_EQ(bottom.v, 128) << "bottom row at " << x;
    }
}

TEST(MalformedJpeg, AbsurdFrameSizesFailBeforeAllocating) {
    struct Row {
        int width, height;
    };
    const Row rows[] = {{65000, 65000}, {kPxMaxSide + 1, 8}, {8, kPxMaxSide + 1}, {16384, 16384}, {0, 40}, {48, 0}};
    for (const Row& row : rows) {
        const std::vector<uint8_t> jpeg = withFrameSize(validJpeg(), row.width, row.height);
        Target target;
        const std::string what = std::to_string(row.width) + "x" + std::to_string(row.height);
        EXPECT_EQ(PxImage_decodeFromJpeg(target.image.get(), jpeg.data(), int32_t(jpeg.size())), kPxInvalidInput)
            << what;
        target.expectUntouched(what);
    }
}

TEST(MalformedJpeg, BadArgumentsAndForeignBytes) {
    const std::vector<uint8_t> jpeg = validJpeg();
    Target target;
    EXPECT_EQ(PxImage_decodeFromJpeg(nullptr, jpeg.data(), int32_t(jpeg.size())), kPxBadArgument);
    EXPECT_EQ(PxImage_decodeFromJpeg(target.image.get(), nullptr, 10), kPxBadArgument);
    EXPECT_EQ(PxImage_decodeFromJpeg(target.image.get(), jpeg.data(), -1), kPxBadArgument);
    EXPECT_EQ(PxImage_decodeFromJpeg(target.image.get(), jpeg.data(), 0), kPxInvalidInput);
    const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'};
    EXPECT_EQ(PxImage_decodeFromJpeg(target.image.get(), text.data(), int32_t(text.size())), kPxInvalidInput);
    const std::vector<uint8_t> png = pngOf(*rgbaPicture(4, 4, pattern));
    EXPECT_EQ(PxImage_decodeFromJpeg(target.image.get(), png.data(), int32_t(png.size())), kPxInvalidInput);
    PxImage unknown(pxFourcc("ABCD"));
    EXPECT_EQ(PxImage_decodeFromJpeg(&unknown, jpeg.data(), int32_t(jpeg.size())), kPxUnsupported);
    target.expectUntouched("bad arguments");
}

TEST(MalformedJpeg, CorruptedHeaderBytesNeverCrashOrLie) {
    // Every byte of the headers set to a few hostile values: each decode either fails and leaves the record,
    // or succeeds with a consistent record.
    const std::vector<uint8_t> jpeg = validJpeg();
    const size_t headerEnd = find(jpeg, 0xFF, 0xDA) + 14;
    int failures = 0;
    for (size_t i = 2; i < headerEnd; ++i) {
        for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(jpeg[i] ^ 0x40)}) {
            std::vector<uint8_t> bad = jpeg;
            bad[i] = value;
            Target target;
            const int r = PxImage_decodeFromJpeg(target.image.get(), bad.data(), int32_t(bad.size()));
            if (r == kPxOk) {
                EXPECT_EQ(target.image->size,
                          PxImage_requiredSize(target.image->width, target.image->height, kPxFourccNV21));
            } else {
                ++failures;
                EXPECT_LT(r, 0);
                target.expectUntouched("byte " + std::to_string(i));
            }
        }
    }
    EXPECT_GT(failures, 0);
}

TEST(MalformedPng, TruncatedAndOversizedFail) {
    const std::vector<uint8_t> png = pngOf(*rgbaPicture(30, 20, pattern));
    {
        Target target;
        const std::vector<uint8_t> half(png.begin(), png.begin() + long(png.size() / 2));
        EXPECT_EQ(PxImage_decodeFromMemory(target.image.get(), half.data(), int32_t(half.size())), kPxInvalidInput);
        target.expectUntouched("half a PNG");
    }
    for (uint32_t side : {uint32_t(kPxMaxSide + 1), uint32_t(1) << 30}) {
        Target target;
        const std::vector<uint8_t> huge = pngWithSize(png, side, 20);
        EXPECT_EQ(PxImage_decodeFromMemory(target.image.get(), huge.data(), int32_t(huge.size())), kPxInvalidInput)
            << side;
        target.expectUntouched("PNG of width " + std::to_string(side));
    }
    // The untouched stream does decode, so the failures above are the damage's.
    Target target;
    EXPECT_EQ(PxImage_decodeFromMemory(target.image.get(), png.data(), int32_t(png.size())), kPxOk);
}
