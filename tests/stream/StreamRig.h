// One stream processor with its camera queue, preview screen and JPEG listener, started; plus what the
// checks read back: the Orientation of a JPEG (through exiftool), the corners of its pixels, and a
// few of the processor's inner states.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "processor/JpegBuilder.h"
#include "processor/ProcessorRig.h"
#include "processor/stream/KelFilterStreamProcessorImpl.h"

/// What the tests read of a processor's inner state.
struct StreamProcessorProbe {
    static int filterType(KelFilterStreamProcessorImpl& p) { return p.mPipeline.selector().currentType(); }
    static bool capturePending(KelFilterStreamProcessorImpl& p) { return p.mPipeline.captures().hasPending(); }
};

namespace stream {

/// One delivered result: a copy of the bytes, and the buffer itself when the listener kept it.
struct Result {
    std::vector<uint8_t> bytes;
    unsigned char* kept = nullptr;
};

/// Collects results; keep makes the callback return 1 (the test frees the buffer); an optional hook
/// runs inside the callback, on the converter's thread, as the callback's last use of the listener, so
/// that a hook which deletes the processor may signal that the listener can go.
class Listener : public KelFilterStreamProcessor::KelFilterProcessorListener {
  public:
    int onFrameProcessed(unsigned char* jpeg, unsigned int size) override {
        const bool kept = keep;
        {
            std::lock_guard<std::mutex> lock(mLock);
            mResults.push_back({std::vector<uint8_t>(jpeg, jpeg + size), kept ? jpeg : nullptr});
        }
        mChanged.notify_all();
        if (hook) hook();
        return kept ? 1 : 0;
    }
    bool waitFor(size_t count, int timeoutMs = 10000) {
        std::unique_lock<std::mutex> lock(mLock);
        return mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return mResults.size() >= count; });
    }
    std::vector<Result> results() {
        std::lock_guard<std::mutex> lock(mLock);
        return mResults;
    }
    bool keep = false;
    std::function<void()> hook;

  private:
    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<Result> mResults;
};

/// Pushes camera frames one at a time until the newest frame on the screen satisfies done. (The
/// screen receives a frame on every pass, also between camera frames.)
inline bool showNewestUntil(rig::Camera& camera, vexhost::Screen& screen, vexhost::ScreenFrame* frame,
                            const std::function<bool(const vexhost::ScreenFrame&)>& done, int attempts = 60) {
    for (int i = 0; i < attempts; ++i) {
        camera.push();
        if (!screen.nextFrame(i == 0 ? 5000 : 1000, frame)) continue;
        while (screen.nextFrame(0, frame)) {
        }
        if (done(*frame)) return true;
    }
    return false;
}

/// A stream processor showing its camera on a preview screen. setCameraMode runs only when a mode is
/// given (it also changes the preview surface type).
struct Running {
    Running(int cameraW, int cameraH, int previewW, int previewH, int cameraMode = -1)
        : camera(cameraW, cameraH), preview(previewW, previewH), processor(new KelFilterStreamProcessorImpl()) {
        processor->setListener(&listener);
        processor->setPreviewSource(camera.glConsumer, camera.producer);
        processor->setPreviewTarget(preview.surface());
        if (cameraMode >= 0) processor->setCameraMode(cameraMode);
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
        StreamProcessor_Destroy(processor);
    }
    /// Pushes frames until the preview shows the quadrants with these corners.
    bool shows(const std::vector<int>& corners) {
        vexhost::ScreenFrame frame;
        return showNewestUntil(camera, preview, &frame, [&](const vexhost::ScreenFrame& f) {
            return rig::cornerQuadrants(f.rgba, f.width, f.height) == corners;
        });
    }
    /// Keeps frames flowing until count results arrived, then a few frames more, so that a second
    /// delivery of the same capture would show.
    bool flowUntil(size_t count) {
        vexhost::ScreenFrame frame;
        for (int i = 0; i < 100 && listener.results().size() < count; ++i) {
            camera.push();
            preview.nextFrame(400, &frame);
        }
        for (int i = 0; i < 4; ++i) {
            camera.push();
            preview.nextFrame(400, &frame);
        }
        return listener.waitFor(count, 5000);
    }
    /// Keeps frames flowing until the render thread has taken up the pending request.
    bool served() {
        vexhost::ScreenFrame frame;
        for (int i = 0; i < 100; ++i) {
            if (!StreamProcessorProbe::capturePending(*processor)) return true;
            camera.push();
            preview.nextFrame(400, &frame);
        }
        return false;
    }

    rig::Camera camera;
    vexhost::Screen preview;
    Listener listener;
    KelFilterStreamProcessorImpl* processor;
};

/// The Orientation tag of a JPEG as a number; -1 when exiftool finds none.
inline int orientationOf(const std::vector<uint8_t>& jpeg) {
    const std::string out = jpeg::exiftool(jpeg, "-n -s -s -s -Orientation");
    if (out.empty() || out[0] < '0' || out[0] > '9') return -1;
    return std::atoi(out.c_str());
}

/// The corner quadrants of a JPEG's pixels, with its size; empty when it does not decode.
inline std::vector<int> cornersOf(const std::vector<uint8_t>& bytes, int* width = nullptr, int* height = nullptr) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!jpeg::decode(bytes, &rgba, &w, &h)) return {};
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    return rig::cornerQuadrants(rgba, w, h);
}

}  // namespace stream
