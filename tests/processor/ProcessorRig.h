// A camera queue, a preview screen and a result listener around one effect processor, plus the NV21
// picture builder and the colour formula the pixel checks use.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gui/BufferQueue.h>
#include <gui/GLConsumer.h>
#include <gui/Surface.h>
#include <vexhost/CameraFeeder.h>
#include <vexhost/Screen.h>

#include "processor/effect/VexEffectProcessor.h"

namespace rig {

struct Rgb {
    int r, g, b;
};

// Full-range BT.601, as JPEG.
inline uint8_t clamp8(double v) {
    return static_cast<uint8_t>(std::min(255.0, std::max(0.0, v + 0.5)));
}
inline void rgbToYuv(const Rgb& c, uint8_t* y, uint8_t* u, uint8_t* v) {
    *y = clamp8(0.299 * c.r + 0.587 * c.g + 0.114 * c.b);
    *u = clamp8(-0.168736 * c.r - 0.331264 * c.g + 0.5 * c.b + 128.0);
    *v = clamp8(0.5 * c.r - 0.418688 * c.g - 0.081312 * c.b + 128.0);
}
inline Rgb yuvToRgb(int y, int u, int v) {
    return {clamp8(y + 1.402 * (v - 128)), clamp8(y - 0.344136 * (u - 128) - 0.714136 * (v - 128)),
            clamp8(y + 1.772 * (u - 128))};
}

// An NV21 picture whose four quadrants have their own colours: top-left, top-right, bottom-left,
// bottom-right (so that flips, mirrors and rotations all show).
struct Quadrants {
    Rgb colours[4];
};
const Quadrants kQuadrants = {{{220, 30, 30}, {30, 200, 40}, {40, 40, 220}, {230, 230, 60}}};

inline int quadrantOf(int x, int y, int width, int height) {
    return (y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1);
}

inline std::vector<uint8_t> makeNv21(int width, int height, const Quadrants& q = kQuadrants) {
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    std::vector<uint8_t> nv21(static_cast<size_t>(width) * height + 2 * chromaWidth * chromaHeight);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t yy, u, v;
            rgbToYuv(q.colours[quadrantOf(x, y, width, height)], &yy, &u, &v);
            nv21[static_cast<size_t>(y) * width + x] = yy;
        }
    }
    uint8_t* chroma = nv21.data() + static_cast<size_t>(width) * height;
    for (int y = 0; y < chromaHeight; ++y) {
        for (int x = 0; x < chromaWidth; ++x) {
            uint8_t yy, u, v;
            rgbToYuv(q.colours[quadrantOf(2 * x, 2 * y, width, height)], &yy, &u, &v);
            chroma[2 * (y * chromaWidth + x)] = v;
            chroma[2 * (y * chromaWidth + x) + 1] = u;
        }
    }
    return nv21;
}

// The colour a quadrant shows after the NV21 round trip.
inline Rgb expected(const Quadrants& q, int quadrant) {
    uint8_t y, u, v;
    rgbToYuv(q.colours[quadrant], &y, &u, &v);
    return yuvToRgb(y, u, v);
}

inline Rgb pixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
    return {p[0], p[1], p[2]};
}

inline bool near(const Rgb& a, const Rgb& b, int tolerance = 8) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The quadrant a picture shows at each corner (inset by an eighth), or -1 where it matches none.
inline std::vector<int> cornerQuadrants(const std::vector<uint8_t>& rgba, int width, int height,
                                        const Quadrants& q = kQuadrants) {
    const int xs[2] = {width / 8, width - 1 - width / 8};
    const int ys[2] = {height / 8, height - 1 - height / 8};
    std::vector<int> result;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            const Rgb seen = pixelAt(rgba, width, xs[column], ys[row]);
            int match = -1;
            for (int k = 0; k < 4; ++k) {
                if (near(seen, expected(q, k))) match = k;
            }
            result.push_back(match);
        }
    }
    return result;
}

const std::vector<int> kUpright = {0, 1, 2, 3};
const std::vector<int> kMirrored = {1, 0, 3, 2};

struct Result {
    int type;
    std::vector<uint8_t> bytes;
    int arg;
};

// Collects results; an optional hook runs inside the callback (on the converter's thread).
class Listener : public VexImagingProcessor::VexImagingProcessorListener {
  public:
    int onFrameProcessed(int type, unsigned char* data, unsigned int size, int arg) override {
        {
            std::lock_guard<std::mutex> lock(mLock);
            mResults.push_back({type, std::vector<uint8_t>(data, data + size), arg});
        }
        mChanged.notify_all();
        if (hook) hook();
        return 0;
    }
    bool waitFor(size_t count, int timeoutMs = 10000) {
        std::unique_lock<std::mutex> lock(mLock);
        return mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return mResults.size() >= count; });
    }
    std::vector<Result> results() {
        std::lock_guard<std::mutex> lock(mLock);
        return mResults;
    }
    std::function<void()> hook;

  private:
    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<Result> mResults;
};

// The camera's buffer queue: the processor latches through the consumer, the feeder fills it.
struct Camera {
    Camera(int w, int h) : width(w), height(h) {
        android::BufferQueue::createBufferQueue(&producer, &consumer);
        glConsumer = new android::GLConsumer(consumer, GL_TEXTURE_EXTERNAL_OES, true, false);
        glConsumer->setDefaultBufferSize(w, h);
        feeder.reset(new vexhost::CameraFeeder(producer));
        frame = makeNv21(w, h);
    }
    android::status_t push() { return feeder->push(frame.data(), frame.size(), ++timestamp * 33000000LL); }

    int width, height;
    android::sp<android::IGraphicBufferProducer> producer;
    android::sp<android::IGraphicBufferConsumer> consumer;
    android::sp<android::GLConsumer> glConsumer;
    std::unique_ptr<vexhost::CameraFeeder> feeder;
    std::vector<uint8_t> frame;
    int64_t timestamp = 0;
};

inline android::sp<android::IGraphicBufferProducer> producerOf(vexhost::Screen& screen) {
    android::sp<ANativeWindow> window = screen.surface();
    return static_cast<android::Surface*>(window.get())->getIGraphicBufferProducer();
}

// Pushes camera frames one at a time until the screen shows a frame for which done() holds.
inline bool showUntil(Camera& camera, vexhost::Screen& screen, vexhost::ScreenFrame* frame,
                      const std::function<bool(const vexhost::ScreenFrame&)>& done, int attempts = 60) {
    for (int i = 0; i < attempts; ++i) {
        camera.push();
        while (screen.nextFrame(i == 0 ? 5000 : 400, frame)) {
            if (done(*frame)) return true;
        }
    }
    return false;
}

/// Pushes a camera's frames until the screen shows a frame for which done() holds (showUntil, or a
/// variant that looks only at the newest frame).
using ShowUntil = bool (*)(Camera&, vexhost::Screen&, vexhost::ScreenFrame*,
                           const std::function<bool(const vexhost::ScreenFrame&)>&, int);

/// A running processor's camera given again while frames flow, then another, then the first given back:
/// each time the preview shows the new frames of the camera given last (a picture turned half round
/// tells them from the earlier ones). The camera's frame is left turned.
template <class Processor>
void expectCameraGivenAgainOrSwappedBackShows(Processor& processor, Camera& camera, vexhost::Screen& preview,
                                              ShowUntil showUntil) {
    const Quadrants& q = kQuadrants;
    const Quadrants turned = {{q.colours[3], q.colours[2], q.colours[1], q.colours[0]}};
    const std::vector<int> kTurned = {3, 2, 1, 0};
    auto shows = [&](Camera& source, const std::vector<int>& corners) {
        vexhost::ScreenFrame frame;
        return showUntil(
            source, preview, &frame,
            [&](const vexhost::ScreenFrame& f) { return cornerQuadrants(f.rgba, f.width, f.height) == corners; }, 60);
    };
    ASSERT_TRUE(shows(camera, kUpright));

    processor.setPreviewSource(camera.glConsumer, camera.producer);
    camera.frame = makeNv21(camera.width, camera.height, turned);
    EXPECT_TRUE(shows(camera, kTurned)) << "the same SurfaceTexture given again";

    Camera other(camera.width, camera.height);
    processor.setPreviewSource(other.glConsumer, other.producer);
    EXPECT_TRUE(shows(other, kUpright)) << "the second SurfaceTexture";

    processor.setPreviewSource(camera.glConsumer, camera.producer);
    EXPECT_TRUE(shows(camera, kTurned)) << "the first SurfaceTexture given back";
}

// One processor with its camera, preview and listener, started.
struct Running {
    Running(int cameraW, int cameraH, int previewW, int previewH, int cameraMode = 0)
        : camera(cameraW, cameraH), preview(previewW, previewH), processor(new VexEffectProcessor()) {
        processor->setListener(&listener);
        processor->setPreviewSource(camera.glConsumer, camera.producer);
        processor->setPreviewTarget(preview.surface());
        processor->setCameraMode(cameraMode);
        processor->setEffect(400);
        EXPECT_EQ(processor->startRenderThread(), 0);
    }
    ~Running() {
        // (A test that deleted the processor itself, from inside a callback, left none.)
        if (processor == nullptr) return;
        // The listener goes with the rig: clearing it waits for a callback still running on the
        // converter's thread (one that released the processor itself, say).
        processor->setListener(nullptr);
        processor->release();
        delete processor;
    }
    Camera camera;
    vexhost::Screen preview;
    Listener listener;
    VexEffectProcessor* processor;
};

}  // namespace rig
