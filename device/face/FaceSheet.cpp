// Draws the canonical face into a PNG: the 101-point layout, the 165-point layout, contours joined, every
// point numbered; and a third panel with a record of the face decoded by the engine's face data: the
// landmarks in grey, the derived outline points N..N+6 in black, the anchors N+7..N+13 in purple and the
// 88 mesh points in teal, numbered from N. Usage: vex_canonical_face_sheet OUT.png [decoded]
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CanonicalFace.h"
#include "sticker/face/FaceInfo.h"

namespace {

// A panel is a square of this many pixels, and the decoded face's preview uses the same size, so
// its coordinates need only a sideways shift when drawn.
constexpr int kPanel = 1200;
constexpr int kMargin = 60;

struct Rgb {
    uint8_t r, g, b;
};

// An RGB image in memory, three bytes a pixel, rows from the top without padding, white at first.
// Every shape is drawn through dot, which drops pixels outside the canvas, so shapes may overhang
// its edge. The clip is to the canvas, not to a panel.
class Canvas {
  public:
    Canvas(int w, int h) : mW(w), mH(h), mPixels(static_cast<size_t>(w) * h * 3, 255) {}
    void dot(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= mW || y >= mH) return;
        // The cast comes before the multiplication so that the offset is computed in size_t and
        // not in int.
        uint8_t* p = &mPixels[(static_cast<size_t>(y) * mW + x) * 3];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
    void disc(float cx, float cy, int radius, Rgb c) {
        for (int y = -radius; y <= radius; ++y) {
            for (int x = -radius; x <= radius; ++x) {
                if (x * x + y * y <= radius * radius) dot(static_cast<int>(cx) + x, static_cast<int>(cy) + y, c);
            }
        }
    }
    void line(float x0, float y0, float x1, float y1, Rgb c) {
        // The added 1 keeps steps above zero when both ends coincide, and spaces the samples less
        // than a pixel apart along the longer axis, so no gap shows. A run of 10 pixels gives 11
        // steps and 12 samples, both ends included.
        const int steps = static_cast<int>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / steps;
            dot(static_cast<int>(x0 + (x1 - x0) * t), static_cast<int>(y0 + (y1 - y0) * t), c);
        }
    }
    // Digits of a 3x5 font, each cell scale pixels.
    void number(int value, float x, float y, int scale, Rgb c) {
        static const char* kGlyphs[10] = {"111101101101111", "010110010010111", "111001111100111", "111001111001111",
                                          "101101111001001", "111100111001111", "111100111101111", "111001001001001",
                                          "111101111101111", "111101111001111"};
        // value must not be negative: a minus sign has no glyph to index.
        const std::string text = std::to_string(value);
        for (size_t k = 0; k < text.size(); ++k) {
            const char* g = kGlyphs[text[k] - '0'];
            for (int row = 0; row < 5; ++row) {
                for (int col = 0; col < 3; ++col) {
                    if (g[row * 3 + col] != '1') continue;
                    for (int sy = 0; sy < scale; ++sy) {
                        for (int sx = 0; sx < scale; ++sx) {
                            // Digits advance by four cells, three for the glyph and one blank. At
                            // scale 2 a digit is 6 by 10 pixels and the next starts 8 pixels on; x
                            // and y are the top left corner.
                            dot(static_cast<int>(x) + (static_cast<int>(k) * 4 + col) * scale + sx,
                                static_cast<int>(y) + row * scale + sy, c);
                        }
                    }
                }
            }
        }
    }
    bool save(const char* path) const {
        FILE* f = fopen(path, "wb");
        if (!f) return false;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // libpng reports an error by jumping back here, so this must be set before the first write
        // call. The branch releases both the png structs and the file.
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            fclose(f);
            return false;
        }
        png_init_io(png, f);
        png_set_IHDR(png, info, mW, mH, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < mH; ++y) png_write_row(png, &mPixels[static_cast<size_t>(y) * mW * 3]);
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return true;
    }

  private:
    int mW, mH;
    std::vector<uint8_t> mPixels;
};

// Both first and last are inclusive; closed adds a segment from last back to first.
struct Contour {
    int first, last;
    bool closed;
    Rgb colour;
};

const Contour kContours[] = {
    {0, 18, false, {40, 40, 40}},  {19, 28, true, {150, 90, 20}},   {29, 38, true, {150, 90, 20}},
    {39, 50, true, {20, 90, 200}}, {51, 62, true, {20, 90, 200}},   {63, 74, false, {30, 150, 60}},
    {75, 86, true, {200, 30, 60}}, {87, 94, true, {230, 120, 140}},
};

Rgb colourOf(int i) {
    for (const Contour& c : kContours) {
        if (i >= c.first && i <= c.last) return c.colour;
    }
    // The contours cover 0..94 without gaps, so this line colours only the points after them:
    // purple for 95..100, teal from 101 on.
    return i < 101 ? Rgb{120, 0, 160} : Rgb{0, 160, 170};
}

void drawPanel(Canvas& canvas, int offsetX, int count) {
    // Maps face units to panel pixels: 0..1 spans 60..1140, so 0.5 lands at 600 plus the panel's
    // offset.
    const auto at = [&](int i) {
        const glm::vec2 p = canonicalface::point(i);
        return glm::vec2(offsetX + kMargin + p.x * (kPanel - 2 * kMargin), kMargin + p.y * (kPanel - 2 * kMargin));
    };
    for (const Contour& c : kContours) {
        // An open contour stops one short, as each step joins i to i + 1: 0..18 gives 18 segments.
        // A closed one runs through last and wraps: 19..28 gives 10, ending with 28 to 19.
        for (int i = c.first; i < c.last + (c.closed ? 1 : 0); ++i) {
            const glm::vec2 a = at(i);
            const glm::vec2 b = at(i == c.last ? c.first : i + 1);
            canvas.line(a.x, a.y, b.x, b.y, c.colour);
        }
    }
    for (int i = 0; i < count; ++i) {
        const glm::vec2 p = at(i);
        canvas.disc(p.x, p.y, 3, colourOf(i));
        canvas.number(i, p.x + 4, p.y + 3, 2, colourOf(i));
    }
}

// The face as the engine decodes it: a version-1 record placed to fill the panel.
void drawDecoded(Canvas& canvas, int offsetX) {
    android::sp<FaceInfo> faces = new FaceInfo();
    faces->setPreviewSize(kPanel, kPanel);
    faces->setCameraMode(10);
    canonicalface::FaceEntry f;
    f.placement.previewWidth = kPanel;
    f.placement.previewHeight = kPanel;
    f.placement.centreX = kPanel / 2.0f;
    // Works out to 640, which is 40 pixels below the panel's middle; the scale below it is 960.
    f.placement.centreY = kMargin + (kPanel - 2 * kMargin) / 2.0f + 40.0f;
    f.placement.scale = kPanel - 2 * kMargin - 120.0f;
    const auto record = canonicalface::FaceRecordBuilder().version(1).addFace(f).build();
    int count = 0;
    float warp[FaceInfo::FACE_DATA_SIZE];
    faces->setFaceInfo(count, warp, {}, record.data(), static_cast<uint32_t>(record.size()));
    // face below refers into this snapshot, so the snapshot has to stay alive until the drawing
    // ends.
    const auto snapshot = faces->getSnapshot();
    // Without a decoded face the panel stays white and the caller still saves the picture.
    if (snapshot->faces.empty()) return;
    const FaceInfo::Face& face = snapshot->faces[0];
    const int n = canonicalface::kLandmarks101;
    for (int i = 0; i < n; ++i) canvas.disc(offsetX + face.points[i][0], face.points[i][1], 2, {170, 170, 170});
    for (int i = n; i < n + 7; ++i) {
        canvas.disc(offsetX + face.points[i][0], face.points[i][1], 4, {0, 0, 0});
        canvas.number(i - n, offsetX + face.points[i][0] + 5, face.points[i][1] - 12, 2, {0, 0, 0});
    }
    for (int a = 0; a < FaceInfo::kAnchorCount; ++a) {
        const float x = offsetX + face.anchors[a][0], y = face.anchors[a][1];
        canvas.line(x - 6, y - 6, x + 6, y + 6, {130, 0, 170});
        canvas.line(x - 6, y + 6, x + 6, y - 6, {130, 0, 170});
    }
    for (int k = 0; k < FaceInfo::kMeshPoints; ++k) {
        const float x = offsetX + face.meshPoints[k][0], y = face.meshPoints[k][1];
        canvas.disc(x, y, 3, {0, 140, 150});
        // Labels count from N, so 14 continues after the seven derived points (0..6) and the
        // anchors (7..13), which are drawn as crosses without numbers.
        canvas.number(14 + k, x + 4, y + 3, 2, {0, 110, 120});
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: %s OUT.png [decoded]\n", argv[0]);
        return 2;
    }
    // The presence of the second argument, not its text, selects this branch.
    if (argc == 3) {  // the decoded panel alone, full size
        Canvas panel(kPanel, kPanel);
        drawDecoded(panel, 0);
        return panel.save(argv[1]) ? 0 : 1;
    }
    Canvas canvas(3 * kPanel, kPanel);
    drawPanel(canvas, 0, canonicalface::kLandmarks101);
    drawPanel(canvas, kPanel, canonicalface::kLandmarks165);
    drawDecoded(canvas, 2 * kPanel);
    // The dividers are drawn last so that no panel's drawing covers them.
    for (int y = 0; y < kPanel; ++y) {
        canvas.dot(kPanel, y, {0, 0, 0});
        canvas.dot(2 * kPanel, y, {0, 0, 0});
    }
    return canvas.save(argv[1]) ? 0 : 1;
}
