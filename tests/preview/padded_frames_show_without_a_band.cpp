// A 641-wide fed frame into a SurfaceTexture without a default size: where the vendor's GPU wants
// aligned rows the buffer is padded and cropped, and the preview, snapshot, snap capture and recording
// all show the frame's own columns at their places, out to its last one, with no band of padding; a
// supplied picture is drawn whole beside the cropped camera. The board comes from VEX_TEST_BOARD (the
// vendor is worked out once per process).
#include "support/RgbaPng.h"

#include <cstdlib>
#include <string>

#include <cutils/properties.h>

#include "JpegBuilder.h"
#include "PreviewRig.h"

namespace {

const bool kBoardChosen = [] {
    if (const char* board = std::getenv("VEX_TEST_BOARD")) property_set("ro.board.platform", board);
    return true;
}();

constexpr int kFrameW = 641, kFrameH = 480;

// Vertical bands: each ends before its column; the last one reaches the frame's last column.
struct Band {
    int end;
    rig::Rgb colour;
};
std::vector<Band> bandsOf(int width) {
    return {{width / 4, {220, 30, 30}},
            {width / 2, {40, 40, 220}},
            {(width - width / 26) & ~1, {230, 230, 60}},
            {width, {250, 250, 250}}};
}
const rig::Rgb& colourAt(const std::vector<Band>& bands, int column) {
    for (const Band& b : bands) {
        if (column < b.end) return b.colour;
    }
    return bands.back().colour;
}

// The band picture as NV21 (even band edges, so that no chroma pair straddles one) and as a JPEG.
std::vector<uint8_t> bandedNv21(int width, int height) {
    const std::vector<Band> bands = bandsOf(width);
    const int chromaWidth = (width + 1) / 2;
    std::vector<uint8_t> nv21(static_cast<size_t>(width) * height + 2 * chromaWidth * ((height + 1) / 2));
    uint8_t* chroma = nv21.data() + static_cast<size_t>(width) * height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t yy, u, v;
            rig::rgbToYuv(colourAt(bands, x), &yy, &u, &v);
            nv21[static_cast<size_t>(y) * width + x] = yy;
            if (y % 2 == 0 && x % 2 == 0) {
                chroma[(y / 2) * chromaWidth * 2 + x] = v;
                chroma[(y / 2) * chromaWidth * 2 + x + 1] = u;
            }
        }
    }
    return nv21;
}
std::vector<uint8_t> bandedJpeg(int width, int height) {
    const std::vector<Band> bands = bandsOf(width);
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const rig::Rgb& c = colourAt(bands, x);
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(c.r);
            p[1] = static_cast<uint8_t>(c.g);
            p[2] = static_cast<uint8_t>(c.b);
            p[3] = 255;
        }
    }
    return jpeg::encodeRgba(rgba, width, height);
}

// Where a w-wide output of a pictureW-wide picture differs from the geometry: output column x shows
// picture column (x + 0.5) * pictureW / w. Columns within two output pixels of a band edge are left out;
// the last output column is always looked at, on the top, middle and bottom rows. Empty when it agrees.
std::string disagreement(const std::vector<uint8_t>& rgba, int w, int h, int pictureW, int tolerance) {
    const std::vector<Band> bands = bandsOf(pictureW);
    const double perPixel = static_cast<double>(pictureW) / w;
    for (int x = 0; x < w; ++x) {
        const double column = (x + 0.5) * perPixel;
        bool nearEdge = false;
        for (size_t i = 0; i + 1 < bands.size(); ++i) nearEdge |= std::abs(column - bands[i].end) < 2 * perPixel + 1;
        if (nearEdge) continue;
        uint8_t y8, u8, v8;
        rig::rgbToYuv(colourAt(bands, static_cast<int>(column)), &y8, &u8, &v8);
        const rig::Rgb want = rig::yuvToRgb(y8, u8, v8);
        for (const int y : {1, h / 2, h - 2}) {
            if (y != h / 2 && x != w - 1) continue;
            const rig::Rgb seen = rig::pixelAt(rgba, w, x, y);
            if (!rig::near(seen, want, tolerance)) {
                return "column " + std::to_string(x) + " of " + std::to_string(w) + ", row " + std::to_string(y) +
                       ": (" + std::to_string(seen.r) + "," + std::to_string(seen.g) + "," + std::to_string(seen.b) +
                       ") for picture column " + std::to_string(static_cast<int>(column));
            }
        }
    }
    return "";
}

// Writes an RGBA picture (top row first) as a PNG into the folder named by VEX_EFFECTS_SAVE, if any.
void saveForViewing(const std::vector<uint8_t>& rgba, int w, int h, const std::string& name) {
    const char* folder = std::getenv("VEX_EFFECTS_SAVE");
    if (folder == nullptr) return;
    EXPECT_TRUE(support::writeRgbaPng(rgba.data(), w, h, std::string(folder) + "/" + name));
}

// Takes screen frames until one of the size agrees with the geometry; the last one is kept in seen.
bool showsTheBands(vexhost::Screen& screen, int w, int h, vexhost::ScreenFrame* seen, std::string* why) {
    for (int i = 0; i < 40; ++i) {
        if (!screen.nextFrame(i == 0 ? 5000 : 2000, seen)) break;
        if (seen->width != w || seen->height != h) continue;
        *why = disagreement(seen->rgba, w, h, kFrameW, 8);
        if (why->empty()) return true;
    }
    return false;
}

// The run with a board is the padded one: 128-pixel rows (no alignment library answers), cropped to the
// frame; without one the rows are the frame's.
bool padded() {
    return std::getenv("VEX_TEST_BOARD") != nullptr;
}

// Decodes a JPEG result, which must be w x h, into rgba and writes it as name for viewing.
void decodeResult(const rig::Result& result, int w, int h, const std::string& name, std::vector<uint8_t>* rgba) {
    int gotW = 0, gotH = 0;
    ASSERT_TRUE(jpeg::decode(result.bytes, rgba, &gotW, &gotH));
    ASSERT_EQ(w, gotW);
    ASSERT_EQ(h, gotH);
    saveForViewing(*rgba, w, h, name);
}

std::vector<rig::Result> resultsAfter(preview::Running& r, size_t count) {
    EXPECT_TRUE(r.listener.waitFor(count));
    EXPECT_TRUE(r.nextFrames(2, nullptr));
    return r.listener.results();
}

TEST(PaddedFrames, PreviewSnapshotSnapCaptureAndRecordingShowEveryColumnAndNoBand) {
    constexpr int kPreviewW = 320, kPreviewH = 240, kRecordingW = 160, kRecordingH = 120;
    preview::Running r(kPreviewW, kPreviewH);
    vexhost::Screen recording(kRecordingW, kRecordingH);
    ASSERT_EQ(r.processor->setRecordingSurface(rig::producerOf(recording)), 0);
    ASSERT_EQ(r.feedFrame(1, bandedNv21(kFrameW, kFrameH), kFrameW, kFrameH), 0);

    vexhost::ScreenFrame shown;
    std::string why;
    EXPECT_TRUE(showsTheBands(r.preview, kPreviewW, kPreviewH, &shown, &why)) << "preview: " << why;
    saveForViewing(shown.rgba, shown.width, shown.height, "padded_preview.png");
    EXPECT_EQ(padded() ? 768u : static_cast<uint32_t>(kFrameW), r.texture.probe->seen().lastWidth);
    EXPECT_EQ(padded() ? kFrameW : 0, r.texture.probe->seen().lastInput.crop.right);

    vexhost::ScreenFrame recorded;
    EXPECT_TRUE(showsTheBands(recording, kRecordingW, kRecordingH, &recorded, &why)) << "recording: " << why;
    saveForViewing(recorded.rgba, recorded.width, recorded.height, "padded_recording.png");

    r.processor->startSnapshot();
    std::vector<rig::Result> results = resultsAfter(r, 1);
    ASSERT_EQ(1u, results.size());
    ASSERT_GE(results[0].bytes.size(), static_cast<size_t>(kFrameW * kFrameH * 3 / 2));
    const std::vector<uint8_t> snapshot = jpeg::nv21ToRgba(results[0].bytes, kFrameW, kFrameH);
    saveForViewing(snapshot, kFrameW, kFrameH, "padded_snapshot.png");
    EXPECT_EQ("", disagreement(snapshot, kFrameW, kFrameH, kFrameW, 10)) << "snapshot";

    r.processor->startSnapCapture();
    results = resultsAfter(r, 2);
    ASSERT_EQ(2u, results.size());
    std::vector<uint8_t> capture;
    ASSERT_NO_FATAL_FAILURE(decodeResult(results[1], kPreviewW, kPreviewH, "padded_snap_capture.png", &capture));
    EXPECT_EQ("", disagreement(capture, kPreviewW, kPreviewH, kFrameW, 10)) << "snap capture";
}

TEST(PaddedFrames, ASuppliedPictureIsDrawnWholeAndThePreviewKeepsItsCrop) {
    constexpr int kPictureW = 160, kPictureH = 120;
    preview::Running r(kFrameW, kFrameH);
    ASSERT_EQ(r.feedFrame(1, bandedNv21(kFrameW, kFrameH), kFrameW, kFrameH), 0);
    vexhost::ScreenFrame shown;
    std::string why;
    ASSERT_TRUE(showsTheBands(r.preview, kFrameW, kFrameH, &shown, &why)) << "preview: " << why;

    const std::vector<uint8_t> supplied = bandedJpeg(kPictureW, kPictureH);
    r.processor->startPictureCapture(supplied.data(), static_cast<int64_t>(supplied.size()), true);
    const std::vector<rig::Result> results = resultsAfter(r, 1);
    ASSERT_EQ(1u, results.size());
    std::vector<uint8_t> picture;
    ASSERT_NO_FATAL_FAILURE(decodeResult(results[0], kPictureW, kPictureH, "padded_camera_picture.png", &picture));
    EXPECT_EQ("", disagreement(picture, kPictureW, kPictureH, kPictureW, 12)) << "picture";

    // The next preview frames are the camera's again, through its crop.
    ASSERT_TRUE(r.preview.nextFrame(2000, &shown));
    EXPECT_EQ("", disagreement(shown.rgba, shown.width, shown.height, kFrameW, 8)) << "preview after the picture";
}

}  // namespace
