// vexlo-pip-sheet OUT.png: every picture-in-picture layout drawn live from two cameras, as a native
// camera stack drives the engine: an OpenGLManager in two-camera mode hands out its camera windows, two
// cameras are connected to them, and the layout's filter (a VexImaging handle) draws both into a preview
// window. The last preview frame of each layout becomes one cell of a contact sheet, in the order of
// kLayouts, left to right and top to bottom.
// Exit codes: 0 done, 2 bad usage, 4 failed.
#include <cstdio>
#include <cstring>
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

    const int left = (cell % kColumns) * kPreviewWidth;
    const int top = (cell / kColumns) * kPreviewHeight;
    for (int y = 0; y < kPreviewHeight; ++y) {
        std::memcpy(&(*sheet)[((top + y) * sheetWidth + left) * 4], &frame.rgba[y * kPreviewWidth * 4],
                    kPreviewWidth * 4);
    }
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
    const int sheetWidth = kColumns * kPreviewWidth;
    const int sheetHeight = rows * kPreviewHeight;
    std::vector<uint8_t> sheet(static_cast<size_t>(sheetWidth) * sheetHeight * 4, 0);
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
