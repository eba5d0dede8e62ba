// PNG decoding of every colour type into RGBA, interlaced pictures, broken and oversized files, and a
// save and load that gives back the same pixels.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>

#include "PngBuilder.h"
#include "PxImage.h"
#include "TempFolder.h"
#include "platform/asset/PngHelper.h"
#include "vexhost/Assets.h"
#include "vexhost/TestHooks.h"

namespace {

using Rgba = std::array<uint8_t, 4>;

// One picture and the RGBA values it has to decode to. The expected values come from a function of
// the position that never touches the decoder, and the name goes into failure messages to tell the
// cases apart.
struct DecodeCase {
    const char* name;
    PngLayout layout;
    std::function<Rgba(int x, int y)> expected;
};

// Rows of a picture whose samples are a function of the position.
std::vector<std::vector<png_byte>> rowsOf(int w, int h, const std::function<std::vector<png_byte>(int, int)>& pixel) {
    // Each call of pixel may return several bytes (three for RGB), which are appended from left to
    // right, so a row ends up with w times that many bytes. Samples smaller than a byte are not
    // packed here; the cases with 1 and 2 bits write their rows by hand.
    std::vector<std::vector<png_byte>> rows(h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const auto p = pixel(x, y);
            rows[y].insert(rows[y].end(), p.begin(), p.end());
        }
    }
    return rows;
}

std::vector<DecodeCase> decodeCases() {
    std::vector<DecodeCase> cases;
    {  // 16-bit grey with a transparent grey value: the high byte of each sample, alpha from tRNS
        // The initialisers go by position: width, height, colour type, bit depth, interlacing,
        // palette, palette alpha, transparent grey, rows. The cases without a transparent grey
        // pass -1.
        PngLayout s{3, 2, PNG_COLOR_TYPE_GRAY, 16, false, {}, {}, 0x1234, {}};
        // PNG stores 16-bit samples high byte first, so these six bytes per row are the three
        // values listed in g.
        s.rows = {{0x12, 0x34, 0xAB, 0xCD, 0x12, 0x35}, {0xFF, 0xFF, 0x00, 0x00, 0x12, 0x34}};
        const uint16_t g[2][3] = {{0x1234, 0xABCD, 0x1235}, {0xFFFF, 0x0000, 0x1234}};
        cases.push_back({"grey16 tRNS", s, [g](int x, int y) {
                             const uint8_t v = static_cast<uint8_t>(g[y][x] >> 8);
                             // Transparency is decided on all 16 bits, before the low byte is
                             // dropped. 0x1235 and 0x1234 both become grey 0x12, but the pixel at
                             // 2,0 stays opaque while the one at 2,1 gets alpha 0.
                             return Rgba{v, v, v, static_cast<uint8_t>(g[y][x] == 0x1234 ? 0 : 255)};
                         }});
    }
    {  // palette without transparency
        PngLayout s{4, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {{10, 20, 30}, {200, 100, 50}, {0, 255, 0}}, {}, -1, {}};
        s.rows = {{0, 1, 2, 1}};
        const png_color pal[3] = {{10, 20, 30}, {200, 100, 50}, {0, 255, 0}};
        const int index[4] = {0, 1, 2, 1};
        // Both arrays are captured by value because they are locals of this block, while the
        // function is called after decodeCases has returned.
        cases.push_back({"palette", s, [pal, index](int x, int) {
                             const png_color c = pal[index[x]];
                             return Rgba{c.red, c.green, c.blue, 255};
                         }});
    }
    {  // 2-bit palette with tRNS
        // There are two colours but one alpha entry: index 0 gets alpha 7, and index 1, which has
        // no entry, is opaque.
        PngLayout s{4, 1, PNG_COLOR_TYPE_PALETTE, 2, false, {{1, 2, 3}, {4, 5, 6}}, {7}, -1, {}};
        // The leftmost pixel sits in the top two bits of the byte.
        s.rows = {{0b00010001}};  // indices 0 1 0 1
        cases.push_back({"palette2 tRNS", s, [](int x, int) { return x % 2 ? Rgba{4, 5, 6, 255} : Rgba{1, 2, 3, 7}; }});
    }
    {  // 1-bit grey: 0 and 255
        PngLayout s{8, 1, PNG_COLOR_TYPE_GRAY, 1, false, {}, {}, -1, {{0b10110000}}};
        cases.push_back({"grey1", s, [](int x, int) {
                             // Pixel 0 is bit 7, hence the shift by 7 - x. The row reads 255, 0,
                             // 255, 255 and then four times 0.
                             const uint8_t v = (0b10110000 >> (7 - x)) & 1 ? 255 : 0;
                             return Rgba{v, v, v, 255};
                         }});
    }
    {  // grey with alpha
        // Each pixel is a grey byte followed by its alpha; the grey is repeated in red, green and
        // blue.
        PngLayout s{2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {}, {}, -1, {{50, 60, 70, 80}}};
        cases.push_back({"grey alpha", s, [](int x, int) { return x ? Rgba{70, 70, 70, 80} : Rgba{50, 50, 50, 60}; }});
    }
    {  // 16-bit RGBA: the high bytes
        // The four samples are 0x0102, 0x0304, 0x0506 and 0x0708, so their high bytes are the ones
        // at the even offsets.
        PngLayout s{1, 1, PNG_COLOR_TYPE_RGBA, 16, false, {}, {}, -1, {{1, 2, 3, 4, 5, 6, 7, 8}}};
        cases.push_back({"rgba16", s, [](int, int) { return Rgba{1, 3, 5, 7}; }});
    }
    {  // interlaced RGB, big enough for every Adam7 pass
        auto px = [](int x, int y) {
            // The largest values are 10 * 20 = 200 and 8 * 30 = 240, so nothing wraps and every
            // pixel has a colour of its own. A pixel put in the wrong place by a pass therefore
            // shows up as a mismatch.
            return std::vector<png_byte>{static_cast<png_byte>(x * 20), static_cast<png_byte>(y * 30),
                                         static_cast<png_byte>(x + y)};
        };
        // Adam7 works on tiles of 8 by 8, so 11 by 9 gives each of the seven passes some pixels
        // and also leaves incomplete tiles at the right and bottom edges.
        PngLayout s{11, 9, PNG_COLOR_TYPE_RGB, 8, true, {}, {}, -1, rowsOf(11, 9, px)};
        cases.push_back({"rgb interlaced", s, [](int x, int y) {
                             return Rgba{static_cast<uint8_t>(x * 20), static_cast<uint8_t>(y * 30),
                                         static_cast<uint8_t>(x + y), 255};
                         }});
    }
    return cases;
}

// A failed ASSERT returns from this function only, not from the test that called it. It keeps the
// pixel loop from running over a picture of the wrong size.
void expectPixels(const DecodeCase& c, const PxImage& image) {
    ASSERT_EQ(c.layout.width, image.width) << c.name;
    ASSERT_EQ(c.layout.height, image.height) << c.name;
    // Rows follow each other without padding, which the offset 4 * (y * width + x) below relies
    // on.
    EXPECT_EQ(4 * c.layout.width * c.layout.height, image.size) << c.name;
    EXPECT_EQ(0, image.external) << c.name;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgba want = c.expected(x, y);
            const uint8_t* got = image.data + 4 * (y * image.width + x);
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(want[k], got[k]) << c.name << " at " << x << "," << y << " channel " << k;
            }
        }
    }
}

class PngDecode : public ::testing::Test {
  protected:
    TempFolder folder;
};

TEST_F(PngDecode, EveryColourTypeBecomesRgbaFromFileAndAsset) {
    // The manager's root is the test's folder, so the asset "p.png" is the very file that the path
    // load reads.
    AAssetManager* manager = vexhost::createAssetManager(folder.path().c_str());
    for (const DecodeCase& c : decodeCases()) {
        const std::vector<uint8_t> bytes = buildPng(c.layout);
        ASSERT_FALSE(bytes.empty()) << c.name;
        writeFile(folder.file("p.png"), bytes);

        PxImage fromFile(kPxFourccRGBA);
        ASSERT_EQ(0, PngHelper::loadFromPath(folder.file("p.png").c_str(), fromFile)) << c.name;
        expectPixels(c, fromFile);
        EXPECT_EQ(kPxFourccRGBA, fromFile.fourcc);

        AAsset* asset = AAssetManager_open(manager, "p.png", AASSET_MODE_BUFFER);
        ASSERT_NE(nullptr, asset);
        PxImage fromAsset(kPxFourccRGBA);
        ASSERT_EQ(0, PngHelper::loadFromAsset(asset, fromAsset)) << c.name;
        // The asset is closed before the pixels are compared, so the decoded picture has to stand
        // without it.
        AAsset_close(asset);
        expectPixels(c, fromAsset);
    }
    vexhost::destroyAssetManager(manager);
}

TEST_F(PngDecode, ADecodeReplacesStorageTheRecordOwned) {
    PngLayout s{2, 2, PNG_COLOR_TYPE_RGB, 8, false, {}, {}, -1, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}};
    writeFile(folder.file("p.png"), buildPng(s));
    // The old storage is far larger than the 2 by 2 result, so a width or size left over from it
    // would be noticed.
    PxImage* image = PxImage_createNew(64, 64, kPxFourccRGBA);  // owned storage to be freed, not leaked
    ASSERT_NE(nullptr, image);
    ASSERT_EQ(0, PngHelper::loadFromPath(folder.file("p.png").c_str(), *image));
    EXPECT_EQ(2, image->width);
    EXPECT_EQ(16, image->size);
    // Byte 12 is the red of the pixel at 1,1, at 4 * (1 * 2 + 1). It is 10 in the second row of
    // the source, and the added alpha bytes account for the shift.
    EXPECT_EQ(10, image->data[12]);
    PxImage_destroy(image);
}

TEST_F(PngDecode, BrokenFilesAreErrorsAndLeaveTheRecordAlone) {
    PngLayout s{
        16, 16,    PNG_COLOR_TYPE_RGB,
        8,  false, {},
        {}, -1,    rowsOf(16, 16, [](int x, int y) { return std::vector<png_byte>{png_byte(x * y), png_byte(x), 7}; })};
    const std::vector<uint8_t> good = buildPng(s);
    // The first three rows are cut from a good file: 8 bytes are just the signature, and the last
    // 12 are the IEND chunk (length, type and checksum, without data). They begin as a PNG and end
    // too early, which gives -1. Bytes that are no PNG, and headers announcing too large a
    // picture, give -3.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int expected;
    } kCases[] = {
        {"cut in the data", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), -1},
        {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8), -1},
        {"no end chunk", std::vector<uint8_t>(good.begin(), good.end() - 12), -1},
        {"jpeg bytes", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1}, -3},
        {"shorter than a signature", {0x89, 'P', 'N'}, -3},
        {"too wide", pngHeaderOnly(kPxMaxSide + 1, 1), -3},
        {"too many pixels", pngHeaderOnly(16384, 16384), -3},
    };
    AAssetManager* manager = vexhost::createAssetManager(folder.path().c_str());
    for (const auto& c : kCases) {
        writeFile(folder.file("bad.png"), c.bytes);
        // Each case has its own capture, so a message from an earlier case cannot satisfy the
        // check below.
        vexhost::LogCapture log;
        PxImage image(kPxFourccRGBA);
        EXPECT_EQ(c.expected, PngHelper::loadFromPath(folder.file("bad.png").c_str(), image)) << c.name;
        EXPECT_EQ(nullptr, image.data) << c.name;
        EXPECT_EQ(0, image.width) << c.name;
        // The code -3 covers both foreign bytes and oversized pictures, so the first byte picks
        // out the case whose message is checked. The three-byte file is skipped too, since it
        // starts with 0x89.
        if (c.expected == -3 && c.bytes[0] != 0x89) {
            EXPECT_TRUE(log.contains("loadFromPath: This is not png format")) << c.name;
        }

        AAsset* asset = AAssetManager_open(manager, "bad.png", AASSET_MODE_BUFFER);
        ASSERT_NE(nullptr, asset);
        EXPECT_EQ(c.expected, PngHelper::loadFromAsset(asset, image)) << c.name;
        EXPECT_EQ(nullptr, image.data) << c.name;
        AAsset_close(asset);
    }
    vexhost::destroyAssetManager(manager);

    PxImage image(kPxFourccRGBA);
    // A file that cannot be opened and a null asset have codes of their own, apart from the -1 and
    // -3 of bad contents.
    EXPECT_EQ(-8, PngHelper::loadFromPath(folder.file("missing.png").c_str(), image));
    EXPECT_EQ(-2, PngHelper::loadFromAsset(nullptr, image));
}

TEST_F(PngDecode, SavedPixelsLoadBackUnchanged) {
    PxImage* image = PxImage_createNew(5, 3, kPxFourccRGBA);
    ASSERT_NE(nullptr, image);
    // The step 37 is odd, so the 60 bytes modulo 256 are all different and swapped channels or
    // rows cannot go unnoticed. The alpha bytes vary as well (the first is 3 * 37 + 11 = 122), so
    // colours must survive beside partial alpha.
    for (int i = 0; i < image->size; ++i) image->data[i] = static_cast<uint8_t>(i * 37 + 11);
    const std::string path = folder.file("saved.png");
    ASSERT_EQ(0, PngHelper::saveToFile(path.c_str(), image));
    PxImage loaded(kPxFourccRGBA);
    ASSERT_EQ(0, PngHelper::loadFromPath(path.c_str(), loaded));
    ASSERT_EQ(image->size, loaded.size);
    EXPECT_EQ(0, memcmp(image->data, loaded.data, image->size));

    EXPECT_EQ(-8, PngHelper::saveToFile((folder.path() + "/no/such/folder/x.png").c_str(), image));
    image->size = 4 * 5 * 3 - 1;  // fewer bytes than the pixels need
    EXPECT_EQ(-2, PngHelper::saveToFile(path.c_str(), image));
    EXPECT_EQ(-2, PngHelper::saveToFile(path.c_str(), nullptr));
    // The true size is put back before the record is destroyed.
    image->size = 4 * 5 * 3;
    PxImage_destroy(image);
}

}  // namespace
