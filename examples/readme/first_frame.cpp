// One camera frame through the sepia effect (401), drawn by an OpenGL manager into a screen.
#include <cstdint>
#include <cstdio>
#include <vector>

#include <gui/Surface.h>
#include <vexhost/CameraFeeder.h>
#include <vexhost/Screen.h>
#include <veximaging/OpenGLManager.h>
#include <veximaging/VexImaging.h>

int main() {
    const int width = 64, height = 48;
    VexImaging* sepia = VexImaging::create(401, nullptr);
    vexhost::Screen screen(width, height);
    android::sp<OpenGLManager> manager = new OpenGLManager();
    manager->setPreviewWindow(screen.surface(), 10);  // one camera
    manager->setCameraSize(width, height, width, height);
    manager->setPreviewSize(width, height);
    manager->setFilter(sepia);
    manager->startRenderThread();

    // The render thread hands out its camera window; a camera is connected to it.
    android::sp<ANativeWindow> window = manager->getNewPreviewWindowForOpenGL(0);
    vexhost::CameraFeeder camera(static_cast<android::Surface*>(window.get())->getIGraphicBufferProducer());
    manager->notifyGLSurfaceConnectionComplete();

    std::vector<uint8_t> grey(width * height * 3 / 2, 128);  // NV21, mid grey
    camera.push(grey.data(), grey.size(), 33333333);
    vexhost::ScreenFrame frame;
    const bool drawn = screen.nextFrame(5000, &frame);

    manager->setFilter(nullptr);
    manager->release();
    delete sepia;
    if (!drawn) return 1;
    const uint8_t* p = &frame.rgba[(height / 2 * width + width / 2) * 4];
    std::printf("sepia over grey: %d %d %d\n", p[0], p[1], p[2]);
    return 0;
}
