// vexlo-pip-sheet OUT.png: every picture-in-picture layout drawn live from two cameras, as a native
// camera stack drives the engine: an OpenGLManager in two-camera mode hands out its camera windows, two
// cameras are connected to them, and the layout's filter (a VexImaging handle) draws both into a preview
// window. The last preview frame of each layout becomes one cell of a contact sheet, in the order of
// kLayouts, left to right and top to bottom, labelled with its id and name in a strip below it as the
// example's effect sheet is.
// Exit codes: 0 done, 2 bad usage, 4 failed.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gui/Surface.h>
#include <png.h>
#include <vexhost/CameraFeeder.h>
#include <vexhost/Screen.h>

#include <veximaging/OpenGLManager.h>
#include <veximaging/VexImaging.h>

namespace {

struct Layout {
    int id;
    const char* name;
    bool panes;  // two side-by-side panes instead of a masked inset
};
const Layout kLayouts[] = {
    {200, "NormalPip", false}, {201, "Cubism", false},    {202, "Postcard", false}, {204, "OvalBlur", false},
    {206, "Shape", false},     {208, "SplitView", true},  {209, "Polaroid", false}, {210, "FisheyePip", false},
    {213, "Circle", false},    {214, "MultiTrack", true},
};
constexpr int kColumns = 5;
// The sheet's look: cells on a dark ground with gaps between them, each label centred in a strip below
// its cell, drawn from glyphs of 5 x 9 cells at twice their size.
constexpr uint32_t kBackground = 0x202020;
constexpr uint32_t kLabelColour = 0xF0F0F0;
constexpr int kGap = 8;
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 9;
constexpr int kLabelScale = 2;
constexpr int kLabelStrip = kGlyphHeight * kLabelScale + 8;
constexpr int kLabelTop = 5;  // from the cell's bottom edge
constexpr int kPreviewWidth = 360;
constexpr int kPreviewHeight = 640;
constexpr int kCameraWidth = 640;
constexpr int kCameraHeight = 480;
// The inset fades in by a twentieth per frame.
constexpr int kFramesPerLayout = 24;
constexpr int kFrameTimeoutMs = 5000;
// The inset in preview pixels: a third of the width, near the top right; the panes split the width.
const char* const kInset = "x1=200,y1=40,x2=340,y2=230,surfaceWidth=360,surfaceHeight=640";
const char* const kPanes = "x1=0,y1=160,x2=180,y2=480,surfaceWidth=360,surfaceHeight=640";

// The glyphs the labels use, rows from the top ('#' set); rows not given are clear. The same shapes as
// the labels of the example's effect sheet.
struct Glyph {
    char c;
    const char* rows[kGlyphHeight];
};
const Glyph kGlyphs[] = {
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
    {'b', {"#....", "#....", "####.", "#...#", "#...#", "#...#", "####."}},
    {'c', {".....", ".....", ".###.", "#....", "#....", "#...#", ".###."}},
    {'d', {"....#", "....#", ".####", "#...#", "#...#", "#...#", ".####"}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
    {'h', {"#....", "#....", "#.##.", "##..#", "#...#", "#...#", "#...#"}},
    {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."}},
    {'k', {"#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#."}},
    {'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#"}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
    {'p', {".....", ".....", "####.", "#...#", "#...#", "#...#", "####.", "#....", "#...."}},
    {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
    {'t', {".#...", ".#...", "###..", ".#...", ".#...", ".#..#", "..##."}},
    {'u', {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"}},
    {'v', {".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'w', {".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."}},
    {'y', {".....", ".....", "#...#", "#...#", "#...#", "#...#", ".####", "....#", ".###."}},
};

const Glyph* glyphOf(char c) {
    for (const Glyph& g : kGlyphs) {
        if (g.c == c) return &g;
    }
    return nullptr;  // a space, or a character without a glyph: left blank
}

int textWidth(const std::string& text) {
    return text.empty() ? 0 : (static_cast<int>(text.size()) * (kGlyphWidth + 1) - 1) * kLabelScale;
}

void fill(std::vector<uint8_t>* rgba, int width, int x, int y, uint32_t colour) {
    uint8_t* p = &(*rgba)[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = static_cast<uint8_t>(colour >> 16);
    p[1] = static_cast<uint8_t>(colour >> 8);
    p[2] = static_cast<uint8_t>(colour);
    p[3] = 255;
}

// Draws text with its top-left corner at (x, y); the sheet holds every pixel it touches.
void drawText(std::vector<uint8_t>* rgba, int width, int x, int y, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph* g = glyphOf(text[i]);
        if (g == nullptr) continue;
        const int left = x + static_cast<int>(i) * (kGlyphWidth + 1) * kLabelScale;
        for (int gy = 0; gy < kGlyphHeight && g->rows[gy] != nullptr; ++gy) {
            for (int gx = 0; gx < kGlyphWidth; ++gx) {
                if (g->rows[gy][gx] != '#') continue;
                for (int sy = 0; sy < kLabelScale; ++sy) {
                    for (int sx = 0; sx < kLabelScale; ++sx) {
                        fill(rgba, width, left + gx * kLabelScale + sx, y + gy * kLabelScale + sy, kLabelColour);
                    }
                }
            }
        }
    }
}

// A camera picture as NV21: camera 0 a sky-to-meadow scene with a sun, camera 1 a grid of warm tiles, so
// that either camera is recognisable in any pane.
std::vector<uint8_t> cameraPicture(int camera) {
    std::vector<uint8_t> nv21(kCameraWidth * kCameraHeight * 3 / 2);
    auto put = [&](int x, int y, int r, int g, int b) {
        const int luma = (299 * r + 587 * g + 114 * b) / 1000;
        nv21[y * kCameraWidth + x] = static_cast<uint8_t>(luma);
        if ((x | y) % 2 == 0) {
            uint8_t* vu = &nv21[kCameraWidth * kCameraHeight + (y / 2) * kCameraWidth + x];
            vu[0] = static_cast<uint8_t>(128 + (500 * r - 419 * g - 81 * b) / 1000);    // Cr
            vu[1] = static_cast<uint8_t>(128 + (-169 * r - 331 * g + 500 * b) / 1000);  // Cb
        }
    };
    for (int y = 0; y < kCameraHeight; ++y) {
        for (int x = 0; x < kCameraWidth; ++x) {
            if (camera == 0) {
                const int dx = x - 470, dy = y - 120;
                if (dx * dx + dy * dy < 60 * 60) {
                    put(x, y, 250, 220, 60);
                } else if (y < kCameraHeight * 2 / 3) {
                    put(x, y, 90 + y / 4, 150 + y / 5, 240);
                } else {
                    put(x, y, 60, 170 - (y - 320) / 4, 70);
                }
            } else {
                const bool tile = ((x / 80) + (y / 80)) % 2 == 0;
                put(x, y, tile ? 230 : 120, tile ? 120 : 40, tile ? 60 : 110);
            }
        }
    }
    return nv21;
}

// Draws one layout and copies its last preview frame into the sheet at cell. False on failure.
bool drawLayout(const Layout& layout, int cell, std::vector<uint8_t>* sheet, int sheetWidth) {
    VexImaging* effect = VexImaging::create(layout.id, nullptr);
    if (effect == nullptr) return false;
    effect->setOption("coordinates", layout.panes ? kPanes : kInset);

    vexhost::Screen screen(kPreviewWidth, kPreviewHeight);
    android::sp<OpenGLManager> manager = new OpenGLManager();
    manager->setPreviewWindow(screen.surface(), 20);
    manager->setCameraSize(kCameraWidth, kCameraHeight, kCameraWidth, kCameraHeight);
    manager->setPreviewSize(kPreviewWidth, kPreviewHeight);
    manager->setFilter(effect);
    manager->startRenderThread();

    // The handshake: the render thread made the camera windows; connect a camera to each.
    std::vector<vexhost::CameraFeeder*> cameras;
    for (int id = 0; id < 2; ++id) {
        android::sp<ANativeWindow> window = manager->getNewPreviewWindowForOpenGL(id);
        if (window == nullptr) break;
        cameras.push_back(
            new vexhost::CameraFeeder(static_cast<android::Surface*>(window.get())->getIGraphicBufferProducer()));
    }
    manager->notifyGLSurfaceConnectionComplete();

    bool drawn = cameras.size() == 2;
    vexhost::ScreenFrame frame;
    const std::vector<uint8_t> pictures[2] = {cameraPicture(0), cameraPicture(1)};
    for (int i = 0; drawn && i < kFramesPerLayout; ++i) {
        for (int id = 0; id < 2; ++id) {
            cameras[id]->push(pictures[id].data(), pictures[id].size(), (i + 1) * 33333333LL);
        }
        drawn = screen.nextFrame(kFrameTimeoutMs, &frame);
    }

    manager->setFilter(nullptr);
    manager->release();
    manager.clear();
    for (vexhost::CameraFeeder* camera : cameras) delete camera;
    delete effect;
    if (!drawn) return false;

    const int left = kGap + (cell % kColumns) * (kPreviewWidth + kGap);
    const int top = kGap + (cell / kColumns) * (kPreviewHeight + kLabelStrip + kGap);
    for (int y = 0; y < kPreviewHeight; ++y) {
        std::memcpy(&(*sheet)[((top + y) * sheetWidth + left) * 4], &frame.rgba[y * kPreviewWidth * 4],
                    kPreviewWidth * 4);
    }
    const std::string label = std::to_string(layout.id) + " " + layout.name;
    drawText(sheet, sheetWidth, left + (kPreviewWidth - textWidth(label)) / 2, top + kPreviewHeight + kLabelTop, label);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vexlo-pip-sheet OUT.png\n");
        return 2;
    }
    const int count = sizeof(kLayouts) / sizeof(kLayouts[0]);
    const int rows = (count + kColumns - 1) / kColumns;
    const int sheetWidth = kGap + kColumns * (kPreviewWidth + kGap);
    const int sheetHeight = kGap + rows * (kPreviewHeight + kLabelStrip + kGap);
    std::vector<uint8_t> sheet(static_cast<size_t>(sheetWidth) * sheetHeight * 4);
    for (int y = 0; y < sheetHeight; ++y) {
        for (int x = 0; x < sheetWidth; ++x) fill(&sheet, sheetWidth, x, y, kBackground);
    }
    for (int i = 0; i < count; ++i) {
        if (!drawLayout(kLayouts[i], i, &sheet, sheetWidth)) {
            std::fprintf(stderr, "pip sheet: layout %d %s could not be drawn\n", kLayouts[i].id, kLayouts[i].name);
            return 4;
        }
        std::printf("pip sheet: cell %d: %d %s\n", i + 1, kLayouts[i].id, kLayouts[i].name);
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = sheetWidth;
    png.height = sheetHeight;
    png.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&png, argv[1], 0, sheet.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "pip sheet: %s could not be written\n", argv[1]);
        return 4;
    }
    std::printf("pip sheet: %d layouts -> %s\n", count, argv[1]);
    return 0;
}
