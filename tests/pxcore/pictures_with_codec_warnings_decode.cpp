// Camera pictures that the codec decodes with warnings (extraneous bytes before a marker, a metadata block
// whose length is damaged, scan parameters of the wrong kind, no end marker) decode to the picture of their
// undamaged stream. A stream without a frame, one whose warnings are followed by an error, and a flood of
// progressive scans are still refused.
#include <cstring>
#include <functional>

#include "builders.h"

using namespace pxtest;

namespace {

const Rgb kColours[] = {{230, 30, 30}, {30, 200, 60}, {40, 50, 220}, {240, 220, 60}};

Rgb blockColour(int x, int y) {
    return kColours[(x / 16 + 2 * (y / 16)) % 4];
}

using Bytes = std::vector<uint8_t>;

/// The offset of the first marker 0xFF, code at or after from (markers before the scan data, or EOI).
size_t markerAt(const Bytes& jpeg, uint8_t code, size_t from = 0) {
    for (size_t i = from; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == code) return i;
    }
    ADD_FAILURE() << "no marker " << int(code);
    return 0;
}

Bytes inserted(Bytes jpeg, size_t at, const Bytes& bytes) {
    jpeg.insert(jpeg.begin() + long(at), bytes.begin(), bytes.end());
    return jpeg;
}

const Bytes kExtraneous = {0x12, 0x34, 0x56};

/// An APP1 XMP block (no 0xFF inside) whose length field claims only half of it, as a damaged editor
/// leaves it: the decoder lands inside the text and must skip to the next marker.
Bytes damagedXmp() {
    std::string text = "http://ns.adobe.com/xap/1.0/";
    text.push_back('\0');
    text += "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF><rdf:Description xmp:CreatorTool='camera'/>";
    text += "</rdf:RDF></x:xmpmeta>";
    const size_t claimed = 2 + text.size() / 2;
    Bytes block = {0xFF, 0xE1, uint8_t(claimed >> 8), uint8_t(claimed)};
    block.insert(block.end(), text.begin(), text.end());
    return block;
}

/// The RGBA picture the codec library itself decodes from a stream.
Bytes codecRgba(const Bytes& jpeg, int w, int h) {
    Bytes rgba(size_t(w) * h * 4);
    tjhandle handle = tjInitDecompress();
    EXPECT_EQ(tjDecompress2(handle, jpeg.data(), jpeg.size(), rgba.data(), w, 0, h, TJPF_RGBA, 0), 0);
    tjDestroy(handle);
    return rgba;
}

/// A record that already owns a small picture: a refused decode must leave it intact.
void expectRefusedAndUntouched(const Bytes& jpeg, const std::string& what) {
    Image image = newImage(2, 2, kPxFourccNV21);
    uint8_t* const pixels = image->data;
    EXPECT_EQ(PxImage_decodeFromJpeg(image.get(), jpeg.data(), int32_t(jpeg.size())), kPxInvalidInput) << what;
    EXPECT_EQ(image->data, pixels) << what;
    EXPECT_EQ(image->width, 2) << what;
    int32_t w = 0, h = 0;
    const int header = PxImage_readJpegHeader(jpeg.data(), int32_t(jpeg.size()), &w, &h);
    EXPECT_TRUE(header != kPxOk || (w > 0 && h > 0)) << what;
}

/// The first scan of a progressive stream (its SOS segment and entropy-coded data), repeated count more
/// times right after itself.
Bytes withFirstScanRepeated(const Bytes& jpeg, int count) {
    const size_t start = markerAt(jpeg, 0xDA);
    size_t end = start + 2 + (size_t(jpeg[start + 2]) << 8 | jpeg[start + 3]);
    while (end + 1 < jpeg.size() &&
           !(jpeg[end] == 0xFF && jpeg[end + 1] != 0x00 && (jpeg[end + 1] < 0xD0 || jpeg[end + 1] > 0xD7))) {
        ++end;
    }
    const Bytes scan(jpeg.begin() + long(start), jpeg.begin() + long(end));
    Bytes out(jpeg.begin(), jpeg.begin() + long(end));
    for (int i = 0; i < count; ++i) out.insert(out.end(), scan.begin(), scan.end());
    out.insert(out.end(), jpeg.begin() + long(end), jpeg.end());
    return out;
}

}  // namespace

TEST(CodecWarnings, DamagedCameraPicturesDecodeAsTheirUndamagedStream) {
    struct Damage {
        const char* name;
        int w, h;
        std::function<Bytes(const Bytes&)> apply;
    };
    const Damage damages[] = {
        {"extraneous bytes before the tables", 48, 32,
         [](const Bytes& j) { return inserted(j, markerAt(j, 0xDB), kExtraneous); }},
        {"extraneous bytes before the scan", 48, 32,
         [](const Bytes& j) { return inserted(j, markerAt(j, 0xDA), kExtraneous); }},
        {"a metadata block whose length is too short", 128, 96,
         [](const Bytes& j) { return inserted(j, markerAt(j, 0xDB), damagedXmp()); }},
        {"progressive scan parameters in a sequential picture", 3840, 2160,
         [](const Bytes& j) {
             Bytes d = j;
             const size_t sos = markerAt(d, 0xDA);
             d[sos + 5 + 2 * d[sos + 4] + 1] = 0x20;  // Se: the spectral end, 63 in a sequential scan
             return d;
         }},
        {"no end marker", 48, 32, [](const Bytes& j) { return Bytes(j.begin(), j.end() - 2); }},
    };
    for (const Damage& damage : damages) {
        const Bytes clean = jpegOf(damage.w, damage.h, TJSAMP_420, false, blockColour);
        const Bytes damaged = damage.apply(clean);
        ASSERT_NE(damaged, clean) << damage.name;

        int32_t w = 0, h = 0;
        EXPECT_EQ(PxImage_readJpegHeader(damaged.data(), int32_t(damaged.size()), &w, &h), kPxOk) << damage.name;
        EXPECT_EQ(w, damage.w) << damage.name;
        EXPECT_EQ(h, damage.h) << damage.name;

        PxImage rgba(kPxFourccRGBA);
        ASSERT_EQ(PxImage_decodeFromJpeg(&rgba, damaged.data(), int32_t(damaged.size())), kPxOk) << damage.name;
        ASSERT_EQ(rgba.width, damage.w);
        ASSERT_EQ(rgba.height, damage.h);
        const Bytes expected = codecRgba(clean, damage.w, damage.h);
        EXPECT_EQ(memcmp(rgba.data, expected.data(), expected.size()), 0) << damage.name;

        PxImage nv21(kPxFourccNV21);
        ASSERT_EQ(PxImage_decodeFromJpeg(&nv21, damaged.data(), int32_t(damaged.size())), kPxOk) << damage.name;
        for (int cy = 8; cy < damage.h; cy += 16 * 7) {
            for (int cx = 8; cx < damage.w; cx += 16 * 5) {
                const Yuv want = toYuv(blockColour(cx, cy));
                const Yuv got = yuvAt(nv21, cx, cy);
                const std::string where =
                    std::string(damage.name) + " at " + std::to_string(cx) + "," + std::to_string(cy);
                EXPECT_NEAR(got.y, want.y, 4) << where;
                EXPECT_NEAR(got.u, want.u, 4) << where;
                EXPECT_NEAR(got.v, want.v, 4) << where;
            }
        }
    }
}

TEST(CodecWarnings, NoFrameOrAnErrorAfterTheWarningsIsRefused) {
    const Bytes clean = jpegOf(48, 32, TJSAMP_420, false, blockColour);
    const size_t sof = markerAt(clean, 0xC0);
    const size_t sos = markerAt(clean, 0xDA);
    const Bytes endMarker = {0xFF, 0xD9};
    struct Row {
        const char* name;
        Bytes stream;
    };
    Bytes tablesOnly(clean.begin(), clean.begin() + long(sof));
    tablesOnly.insert(tablesOnly.end(), endMarker.begin(), endMarker.end());
    const Bytes warned = inserted(clean, markerAt(clean, 0xDB), kExtraneous);
    const size_t warnedSos = markerAt(warned, 0xDA);
    Bytes warnedThenNoScan(warned.begin(), warned.begin() + long(warnedSos));
    Bytes warnedThenBadFrame = warned;
    warnedThenBadFrame[markerAt(warned, 0xC0) + 9] = 0;  // no components in the frame
    Bytes warnedThenNoFrame(warned.begin(), warned.begin() + long(markerAt(warned, 0xC0)));
    warnedThenNoFrame.insert(warnedThenNoFrame.end(), clean.begin() + long(sos), clean.end());
    const Row rows[] = {
        {"tables without a frame", tablesOnly},
        {"a frame without a scan", Bytes(clean.begin(), clean.begin() + long(sos))},
        {"warnings, then the stream ends before the scan", warnedThenNoScan},
        {"warnings, then a frame without components", warnedThenBadFrame},
        {"warnings, then a scan without a frame", warnedThenNoFrame},
    };
    for (const Row& row : rows) expectRefusedAndUntouched(row.stream, row.name);
}

TEST(CodecWarnings, AFloodOfProgressiveScansIsRefused) {
    const Bytes progressive = jpegOf(32, 32, TJSAMP_420, true, blockColour);
    // A few repeated scans draw warnings and still decode; hundreds exceed the scan limit.
    const Bytes repeated = withFirstScanRepeated(progressive, 20);
    PxImage image(kPxFourccRGBA);
    ASSERT_EQ(PxImage_decodeFromJpeg(&image, repeated.data(), int32_t(repeated.size())), kPxOk);
    EXPECT_EQ(image.width, 32);
    for (uint32_t fourcc : {kPxFourccRGBA, kPxFourccNV21}) {
        const Bytes flood = withFirstScanRepeated(progressive, 600);
        PxImage refused(fourcc);
        EXPECT_EQ(PxImage_decodeFromJpeg(&refused, flood.data(), int32_t(flood.size())), kPxInvalidInput)
            << fourccName(fourcc);
        EXPECT_EQ(refused.data, nullptr);
    }
}
