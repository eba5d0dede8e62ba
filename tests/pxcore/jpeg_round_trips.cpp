// JPEG decoding of every subsampling into RGB and YUV records, encoding from them, and loading files by content.
#include <cstring>

#include "builders.h"

using namespace pxtest;

namespace {

const Rgb kColours[] = {{230, 30, 30}, {30, 200, 60}, {40, 50, 220}, {240, 220, 60}};

// 16x16 blocks of one colour: block centres decode to the block's colour whatever the subsampling.
Rgb blockColour(int x, int y) {
    // The modulus matters once a picture is wider than 32: at 33x31, pixel (32, 16) gives 2 + 2 =
    // 4, which wraps to colour 0. Pixel (24, 8) gives 1, the green entry.
    return kColours[(x / 16 + 2 * (y / 16)) % 4];
}

// One way of encoding the reference JPEG: the subsampling and progressive flag go straight to
// jpegOf, and the name labels failures.
struct Stream {
    const char* name;
    int subsampling;
    bool progressive;
};

const Stream kStreams[] = {
    {"4:2:0", TJSAMP_420, false},
    {"4:2:2", TJSAMP_422, false},
    {"4:4:4", TJSAMP_444, false},
    {"4:4:0", TJSAMP_440, false},
    {"grey", TJSAMP_GRAY, false},
    {"4:2:0 progressive", TJSAMP_420, true},
    {"4:4:4 progressive", TJSAMP_444, true},
};

// Used in both directions: as decode targets and as source formats for the encoder.
const uint32_t kTargets[] = {kPxFourccRGBA, kPxFourccBGRA, kPxFourccRGB8, kPxFourccGREY, kPxFourccNV21,
                             kPxFourccNV12, kPxFourccYV12, kPxFourccYUVP, kPxFourccYUYV};

// Takes a flag rather than a format because the colour can be lost on either side: in a grey
// stream or in a GREY record.
Rgb expectedColour(Rgb c, bool grey) {
    if (!grey) return c;
    const int y = toYuv(c).y;
    return {y, y, y};
}

}  // namespace

TEST(JpegDecode, EverySubsamplingIntoEveryFormatAtOddSize) {
    const int w = 33, h = 31;  // odd: partial blocks and rounded-up chroma planes
    for (const Stream& stream : kStreams) {
        const std::vector<uint8_t> jpeg = jpegOf(w, h, stream.subsampling, stream.progressive, blockColour);
        for (uint32_t fourcc : kTargets) {
            const std::string what = std::string(stream.name) + " into " + fourccName(fourcc);
            // The record starts with nothing but its format. Decoding fills in the dimensions and
            // allocates storage, which the record then owns, so external is 0.
            PxImage image(fourcc);
            ASSERT_EQ(PxImage_decodeFromJpeg(&image, jpeg.data(), int32_t(jpeg.size())), kPxOk) << what;
            EXPECT_EQ(image.width, w) << what;
            EXPECT_EQ(image.height, h) << what;
            EXPECT_EQ(image.size, PxImage_requiredSize(w, h, fourcc)) << what;
            EXPECT_EQ(image.external, 0) << what;
            // Decoding a grey stream into a colour format cannot bring chroma back, so it expects
            // equal channels just as a GREY target does.
            const bool grey = stream.subsampling == TJSAMP_GRAY || fourcc == kPxFourccGREY;
            // These are the middles of the 16-pixel blocks, far from the edges where chroma
            // filtering and JPEG ringing blend neighbours. The four combinations hit colours 0 to
            // 3 once each.
            const int centres[] = {8, 24};
            for (int cy : centres) {
                for (int cx : centres) {
                    const Rgb colour = expectedColour(blockColour(cx, cy), grey);
                    const std::string where = what + " at " + std::to_string(cx) + "," + std::to_string(cy);
                    // RGB layouts are first converted to RGBA so that one reader serves all three.
                    // YUV layouts are read in place, without a further conversion, and are held to
                    // a tolerance of 4 instead of 6.
                    if (fourcc == kPxFourccRGBA || fourcc == kPxFourccBGRA || fourcc == kPxFourccRGB8) {
                        Image rgba = newImage(w, h, kPxFourccRGBA);
                        ASSERT_EQ(PxImage_convert(&image, rgba.get()), kPxOk);
                        const Rgb actual = rgbaAt(*rgba, cx, cy);
                        EXPECT_NEAR(actual.r, colour.r, 6) << where;
                        EXPECT_NEAR(actual.g, colour.g, 6) << where;
                        EXPECT_NEAR(actual.b, colour.b, 6) << where;
                    } else {
                        // For a grey stream the expected colour has equal channels, so its chroma
                        // is the neutral 128, and the checks below then require the decoder to
                        // fill the chroma planes with that.
                        const Yuv expected = toYuv(colour);
                        const Yuv actual = yuvAt(image, cx, cy);
                        EXPECT_NEAR(actual.y, expected.y, 4) << where;
                        if (fourcc != kPxFourccGREY) {
                            EXPECT_NEAR(actual.u, expected.u, 4) << where;
                            EXPECT_NEAR(actual.v, expected.v, 4) << where;
                        }
                    }
                }
            }
        }
    }
}

TEST(JpegDecode, HeaderGivesSizeWithoutDecoding) {
    // Neither side is a multiple of the 16x8 coding unit of 4:2:2, so a size rounded up to whole
    // units, 48x24, would be noticed.
    const std::vector<uint8_t> jpeg = jpegOf(37, 21, TJSAMP_422, false, blockColour);
    int32_t w = 0, h = 0;
    ASSERT_EQ(PxImage_readJpegHeader(jpeg.data(), int32_t(jpeg.size()), &w, &h), kPxOk);
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 21);
}

TEST(JpegDecode, ReplacesStorageTheRecordOwned) {
    const std::vector<uint8_t> jpeg = jpegOf(16, 8, TJSAMP_420, false, blockColour);
    // The record already owns 64 * 64 * 3 / 2 = 6144 bytes. After decoding it must describe 16 * 8
    // * 3 / 2 = 192 bytes, still as NV21: the format is the caller's choice, while dimensions and
    // storage come from the stream.
    Image image = newImage(64, 64, kPxFourccNV21);
    ASSERT_EQ(PxImage_decodeFromJpeg(image.get(), jpeg.data(), int32_t(jpeg.size())), kPxOk);
    EXPECT_EQ(image->width, 16);
    EXPECT_EQ(image->size, PxImage_requiredSize(16, 8, kPxFourccNV21));
}

TEST(JpegEncode, EachFormatEncodesAndDecodesBack) {
    const int w = 35, h = 19;
    Image rgba = rgbaPicture(w, h, blockColour);
    for (uint32_t fourcc : kTargets) {
        Image source = newImage(w, h, fourcc);
        ASSERT_EQ(PxImage_convert(rgba.get(), source.get()), kPxOk);
        Image jpeg = own(PxImage_encodeToJpeg(source.get(), 98));
        ASSERT_NE(jpeg, nullptr) << fourccName(fourcc);
        EXPECT_EQ(jpeg->fourcc, kPxFourccJPEG);
        EXPECT_EQ(jpeg->width, w);
        EXPECT_EQ(jpeg->height, h);
        // For a JPEG record the size is the length of the stream; it cannot be computed from width
        // and height as it can for raw formats.
        EXPECT_EQ(PxImage_size(jpeg.get()), jpeg->size);
        // Stops the test here if the stream is too short, since the checks below index back from
        // its end.
        ASSERT_GT(jpeg->size, 4);
        // A JPEG stream begins with the marker FF D8 and ends with FF D9. Finding the end marker
        // in the last two bytes also shows that size is exact and counts no unused buffer space.
        EXPECT_EQ(jpeg->data[0], 0xFF);
        EXPECT_EQ(jpeg->data[1], 0xD8);
        EXPECT_EQ(jpeg->data[jpeg->size - 2], 0xFF);
        EXPECT_EQ(jpeg->data[jpeg->size - 1], 0xD9);

        PxImage decoded(kPxFourccRGBA);
        ASSERT_EQ(PxImage_decodeFromJpeg(&decoded, jpeg->data, jpeg->size), kPxOk) << fourccName(fourcc);
        const bool grey = fourcc == kPxFourccGREY;
        // The picture has only 19 rows, so the lower blocks are cut to rows 16 to 18 and have no
        // centre at 24. Row 18 is the last one and still belongs to them.
        for (int cy : {8, 18}) {
            for (int cx : {8, 24}) {
                const Rgb expected = expectedColour(blockColour(cx, cy), grey);
                const Rgb actual = rgbaAt(decoded, cx, cy);
                EXPECT_NEAR(actual.r, expected.r, 8) << fourccName(fourcc) << " at " << cx << "," << cy;
                EXPECT_NEAR(actual.g, expected.g, 8) << fourccName(fourcc) << " at " << cx << "," << cy;
                EXPECT_NEAR(actual.b, expected.b, 8) << fourccName(fourcc) << " at " << cx << "," << cy;
            }
        }
        // Cloning a compressed record must copy its stream unchanged, although its length does not
        // follow from the dimensions.
        Image copy = own(PxImage_clone(jpeg.get()));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->size, jpeg->size);
        EXPECT_EQ(memcmp(copy->data, jpeg->data, size_t(jpeg->size)), 0);
    }
    // The encoder returns a record, not a status, so a null source and a source without pixels are
    // both reported as a null result.
    EXPECT_EQ(PxImage_encodeToJpeg(nullptr, 98), nullptr);
    Image empty = own(PxImage_createEmpty(8, 8, kPxFourccRGBA));
    EXPECT_EQ(PxImage_encodeToJpeg(empty.get(), 98), nullptr);
}

TEST(LoadFromFile, RecognisesJpegAndPngByContentNotName) {
    ScratchDir dir;
    Image rgba = rgbaPicture(20, 12, [](int x, int y) { return Rgb{10 * x, 20 * y, 128}; });
    // Both names mislead on purpose: the JPEG has an unrelated extension and the PNG is called
    // .jpg. A loader that went by the extension would fail on one of them.
    writeFile(dir.file("table.vfl"), jpegOf(20, 12, TJSAMP_444, false, blockColour));
    writeFile(dir.file("picture.jpg"), pngOf(*rgba));

    PxImage fromJpeg(kPxFourccNV21);
    ASSERT_EQ(PxImage_loadFromFile(&fromJpeg, dir.file("table.vfl").c_str()), kPxOk);
    EXPECT_EQ(fromJpeg.width, 20);
    EXPECT_EQ(fromJpeg.height, 12);

    PxImage fromPng(kPxFourccRGBA);
    ASSERT_EQ(PxImage_loadFromFile(&fromPng, dir.file("picture.jpg").c_str()), kPxOk);
    // The sizes must agree before the comparison below, which reads that many bytes from both
    // records.
    ASSERT_EQ(fromPng.size, rgba->size);
    EXPECT_EQ(memcmp(fromPng.data, rgba->data, size_t(rgba->size)), 0);  // PNG is lossless

    PxImage pngAsNv21(kPxFourccNV21);
    ASSERT_EQ(PxImage_loadFromFile(&pngAsNv21, dir.file("picture.jpg").c_str()), kPxOk);
    // Pixel (4, 6) is 40, 120, 128, with a luma of about 97. Only luma is checked: this picture
    // changes from pixel to pixel, so a chroma sample is a mix of its block and matches no single
    // pixel.
    const Yuv expected = toYuv(Rgb{10 * 4, 20 * 6, 128});
    EXPECT_NEAR(yuvAt(pngAsNv21, 4, 6).y, expected.y, 2);

    writeFile(dir.file("text.png"), {'h', 'e', 'l', 'l', 'o'});
    PxImage text(kPxFourccRGBA);
    // The file can be read but its content is neither format, which is invalid input. A missing
    // file and a directory, below, are file errors instead.
    EXPECT_EQ(PxImage_loadFromFile(&text, dir.file("text.png").c_str()), kPxInvalidInput);
    EXPECT_EQ(PxImage_loadFromFile(&text, dir.file("missing.jpg").c_str()), kPxFileError);
    EXPECT_EQ(PxImage_loadFromFile(&text, dir.path.string().c_str()), kPxFileError);
    // The same record went through three failed loads and must still have no pixels.
    EXPECT_EQ(text.data, nullptr);
}

TEST(JpegEncode, PaddedRowsEncodeAsThePackedPicture) {
    const int w = 33, h = 31;
    const struct {
        uint32_t fourcc;
        int bytesPerPixel;
    } kPacked[] = {{kPxFourccRGBA, 4}, {kPxFourccBGRA, 4}, {kPxFourccRGB8, 3}, {kPxFourccGREY, 1}};
    for (const auto& format : kPacked) {
        const std::string what = fourccName(format.fourcc);
        Image packed = newImage(w, h, format.fourcc);
        ASSERT_EQ(PxImage_convert(rgbaPicture(w, h, blockColour).get(), packed.get()), kPxOk) << what;
        // Rows padded by 11 pixels of a colour the picture does not have: any of it in the stream shows.
        const int row = w * format.bytesPerPixel;
        // For RGBA a row is 33 * 4 = 132 bytes and the pitch 132 + 44 = 176.
        const int rowBytes = row + 11 * format.bytesPerPixel;
        std::vector<uint8_t> padded(size_t(rowBytes) * h, 0x7f);
        for (int y = 0; y < h; ++y) memcpy(padded.data() + size_t(y) * rowBytes, packed->data + size_t(y) * row, row);
        // For RGBA this is 176 * 30 + 132 = 5412 bytes, while the buffer holds 5456. The view thus
        // also checks that the encoder does not demand a full pitch for the last row.
        const int32_t size = rowBytes * (h - 1) + row;  // the last row needs no padding
        Image view = own(PxImage_createWrap(padded.data(), w, h, format.fourcc, size, 0));

        // Both calls see the same pixels at the same quality, so the streams must be identical to
        // the byte. No decoding or tolerance is needed, and a single padding pixel taken into a
        // row would show.
        Image fromRows = own(PxImage_encodeRowsToJpeg(view.get(), rowBytes, 98));
        Image fromPacked = own(PxImage_encodeToJpeg(packed.get(), 98));
        ASSERT_NE(fromRows, nullptr) << what;
        ASSERT_NE(fromPacked, nullptr) << what;
        EXPECT_EQ(fromRows->fourcc, kPxFourccJPEG) << what;
        ASSERT_EQ(fromRows->size, fromPacked->size) << what;
        EXPECT_EQ(memcmp(fromRows->data, fromPacked->data, size_t(fromRows->size)), 0) << what;
    }
}

TEST(JpegEncode, RowsThatDoNotFitTheirRecordAreRefused) {
    const int w = 8, h = 4;
    // Room for rows of 10 pixels although the picture is 8 wide: 10 * 4 * 4 = 160 bytes. The
    // pitches and sizes below therefore stay within real memory, and a refusal comes from the
    // declared numbers alone.
    std::vector<uint8_t> pixels(size_t(w + 2) * 4 * h, 0x40);
    const int32_t all = int32_t(pixels.size());
    const struct {
        const char* what;
        uint32_t fourcc;
        int rowBytes;
        int32_t size;
    } kCases[] = {
        {"rows shorter than a row of pixels", kPxFourccRGBA, w * 4 - 1, all},
        {"the last row past the record's end", kPxFourccRGBA, (w + 2) * 4, (w + 2) * 4 * (h - 1) + w * 4 - 1},
        {"no row pitch", kPxFourccRGBA, 0, all},
        {"a YUV record", kPxFourccNV21, w, all},
    };
    for (const auto& c : kCases) {
        Image view = own(PxImage_createWrap(pixels.data(), w, h, c.fourcc, c.size, 0));
        EXPECT_EQ(PxImage_encodeRowsToJpeg(view.get(), c.rowBytes, 98), nullptr) << c.what;
    }
    EXPECT_EQ(PxImage_encodeRowsToJpeg(nullptr, w * 4, 98), nullptr);
}
