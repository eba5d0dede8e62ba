// A camera pipeline built straight from a policy of the test's own, over the host's camera queue and a
// preview screen, with a small filter that notes what the program manager says at each of its draws and
// draws the camera through the primary program unchanged; a capture finisher that keeps the read-back
// pictures; and a camera feed that brings nothing but a size and a transform.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

#include <GLES2/gl2.h>
#include "support/RgbaPng.h"
#include <vexhost/Screen.h>

#include "ProcessorRig.h"
#include "egl/EglImage.h"
#include "egl/EglProgramManager.h"
#include "filter/classical/ClassicalEffects.h"
#include "processor/pipeline/CameraPipeline.h"

namespace pipeline {

using Manager = EglProgramManager;

// --- What each draw was made with -------------------------------------------------------------------

/// The program manager's state as a filter reads it during one draw, and the target it drew into.
struct Draw {
    int previewWidth = 0;
    int previewHeight = 0;
    Manager::DrawType drawType = Manager::DRAW_TYPE_PREVIEW;
    int cameraWidth[2] = {0, 0};
    int cameraHeight[2] = {0, 0};
    Manager::GeometryType geometry[2] = {Manager::GEOMETRY_TYPE_FLIP, Manager::GEOMETRY_TYPE_FLIP};
    float transform[16] = {};
    GLint framebuffer = 0;  // 0: the preview window's surface
    GLint viewport[4] = {0, 0, 0, 0};

    bool sameState(const Draw& o) const {
        return previewWidth == o.previewWidth && previewHeight == o.previewHeight && drawType == o.drawType &&
               std::equal(cameraWidth, cameraWidth + 2, o.cameraWidth) &&
               std::equal(cameraHeight, cameraHeight + 2, o.cameraHeight) &&
               std::equal(geometry, geometry + 2, o.geometry) && std::equal(transform, transform + 16, o.transform) &&
               framebuffer == o.framebuffer && std::equal(viewport, viewport + 4, o.viewport);
    }
    bool intoPreview() const { return framebuffer == 0; }
};

inline void PrintTo(const Draw& d, std::ostream* out) {
    *out << "{target " << d.previewWidth << "x" << d.previewHeight << " type " << d.drawType << ", camera "
         << d.cameraWidth[0] << "x" << d.cameraHeight[0] << " / " << d.cameraWidth[1] << "x" << d.cameraHeight[1]
         << ", geometry " << d.geometry[0] << "/" << d.geometry[1] << ", framebuffer " << d.framebuffer << ", viewport "
         << d.viewport[2] << "x" << d.viewport[3] << ", transform";
    for (float v : d.transform) *out << " " << v;
    *out << "}";
}

/// Every draw of the recording filters made while a test runs, in order. Any thread.
class DrawLog {
  public:
    void add(const Draw& draw) {
        {
            std::lock_guard<std::mutex> lock(mLock);
            mDraws.push_back(draw);
        }
        mChanged.notify_all();
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mLock);
        mDraws.clear();
    }
    std::vector<Draw> all() {
        std::lock_guard<std::mutex> lock(mLock);
        return mDraws;
    }
    size_t size() {
        std::lock_guard<std::mutex> lock(mLock);
        return mDraws.size();
    }
    /// Waits until done holds for the draws so far; false after timeoutMs.
    bool waitUntil(const std::function<bool(const std::vector<Draw>&)>& done, int timeoutMs = 10000) {
        std::unique_lock<std::mutex> lock(mLock);
        return mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done(mDraws); });
    }
    /// Waits for a draw after the first from that satisfies match; its index, or -1 after timeoutMs.
    int waitForDraw(size_t from, const std::function<bool(const Draw&)>& match, int timeoutMs = 10000) {
        int found = -1;
        waitUntil(
            [&](const std::vector<Draw>& draws) {
                for (size_t i = from; i < draws.size(); ++i) {
                    if (match(draws[i])) {
                        found = static_cast<int>(i);
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }

  private:
    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<Draw> mDraws;
};

inline DrawLog& drawLog() {
    static DrawLog log;
    return log;
}

/// Draws the camera as it comes and notes, at every draw, what the manager says. Made for every
/// selection of the test policies. Options: any thread; loading and drawing: render thread.
class RecordingFilter : public ClassicalEffects {
  public:
    int getFilterType() const override { return kFilterNoEffect; }
    const char* getFragmentShader() const override {
        return "vec4 doEffect() {\n"
               "    return texture2D(texSampler, v_texcoord);\n"
               "}\n";
    }
    int onDrawFrame(Manager& manager) override {
        Draw draw;
        draw.previewWidth = manager.getPreviewWidth();
        draw.previewHeight = manager.getPreviewHeight();
        draw.drawType = manager.getDrawType();
        for (int camera = 0; camera < 2; ++camera) {
            draw.cameraWidth[camera] = manager.getCameraWidth(camera);
            draw.cameraHeight[camera] = manager.getCameraHeight(camera);
            draw.geometry[camera] = manager.getCameraGeometryType(camera);
        }
        manager.getPreviewTransformMatrix(draw.transform);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &draw.framebuffer);
        glGetIntegerv(GL_VIEWPORT, draw.viewport);
        drawLog().add(draw);
        return kOk;
    }

    static VexFilter* make(int, void*) { return new RecordingFilter(); }
};

// --- The test's policy ------------------------------------------------------------------------------

constexpr const char kName[] = "PipelineTest";
constexpr int kRecordedSurfaceType = CameraPipeline::kRecordedSurfaceType;

inline Manager::GeometryType recordingGeometry(int copySurfaceType, int cameraMode, bool saveAsFlipped) {
    if (cameraMode != Manager::CAMERA_MODE_SINGLE_FRONT) return Manager::GEOMETRY_TYPE_NORMAL;
    if (copySurfaceType == kRecordedSurfaceType) {
        return saveAsFlipped ? Manager::GEOMETRY_TYPE_MIRROR : Manager::GEOMETRY_TYPE_NORMAL;
    }
    return saveAsFlipped ? Manager::GEOMETRY_TYPE_NORMAL : Manager::GEOMETRY_TYPE_MIRROR;
}

inline int noStickyTransform(int, int, SurfaceWrapper*) {
    return CameraPipeline::kNoStickyTransform;
}

/// A pipeline as the camera processors make one: paced passes that draw each new camera frame through
/// the recording filter. fed: the passes of a fed camera, which open with their wait and build only
/// once the feed has a camera.
inline CameraPipeline::Policy policy(bool fed = false) {
    RenderPolicy render = {
        kName,  // threadName
        0,      // priority
        fed ? 30L : 66L,
        fed ? 0 : 10,  // unpacedPasses
        !fed,          // endPassWithoutFrame
        false,         // logWaitSteps
    };
    render.waitBeforePass = fed;
    render.retryInitializeGL = fed;
    const PreviewOutput::Policy output = {true, fed, "EGL ERROR: eglSwapBuffers failed."};
    EffectSelector::Policy selection = {false, true, nullptr, 0, nullptr, 0, false};
    selection.makeFilter = RecordingFilter::make;
    const CapturePath::Policy capture = {kName, nullptr, 0, EglImage::IMAGE_TYPE_EGLIMAGE_OUTPUT_DEPTH};
    const Recorder::Policy recording = {kName, true, 1080, true, true, recordingGeometry};
    return CameraPipeline::Policy{
        render,
        output,
        selection,
        capture,
        recording,
        0,  // runningThreadLine
        SurfaceWrapper::WINDOW_TYPE_EXTERNAL,
        true,   // snapshotAtCameraSize
        true,   // recordingTimes
        true,   // resetTransformOnRelease
        false,  // nullWindowIsError
        false,  // logGlSteps
        noStickyTransform,
    };
}

// --- Results ----------------------------------------------------------------------------------------

/// A listener that is always there.
class Presence : public ListenerPresence {
  public:
    bool has() const override { return true; }
};

/// One finished capture: what its order said and the read-back picture (RGBA, top row first).
struct Capture {
    int mode;
    int resultWidth, resultHeight;
    int width, height;
    std::vector<uint8_t> rgba;
};

/// Keeps every capture it finishes; hook, when set, runs inside finishCapture after the capture was
/// kept. Converter thread; the queries on any.
class Finisher : public CaptureFinisher {
  public:
    void finishCapture(CaptureOrder& order, const PxImage& image) override {
        {
            std::lock_guard<std::mutex> lock(mLock);
            mCaptures.push_back({order.mode, order.resultWidth, order.resultHeight, image.width, image.height,
                                 std::vector<uint8_t>(image.data, image.data + image.size)});
        }
        mChanged.notify_all();
        if (hook) hook();
    }
    bool waitFor(size_t count, int timeoutMs = 10000) {
        std::unique_lock<std::mutex> lock(mLock);
        return mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return mCaptures.size() >= count; });
    }
    std::vector<Capture> captures() {
        std::lock_guard<std::mutex> lock(mLock);
        return mCaptures;
    }
    std::function<void()> hook;

  private:
    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<Capture> mCaptures;
};

// --- Geometry ---------------------------------------------------------------------------------------

/// The column-major transform of a frame drawn whole: (s, t) -> (s, 1 - t).
constexpr float kWholeFrame[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1};

/// The transform of an NV21 frame of width x height cropped to [left, right) x [top, bottom): the crop
/// sampled a texel inside its edges, then (s, t) -> (s, 1 - t).
inline std::vector<float> croppedFrame(int width, int height, int left, int top, int right, int bottom) {
    const float sx = static_cast<float>(right - left - 2) / width;
    const float tx = static_cast<float>(left + 1) / width;
    const float sy = static_cast<float>(bottom - top - 2) / height;
    const float ty = static_cast<float>(height - bottom + 1) / height;
    return {sx, 0, 0, 0, 0, -sy, 0, 0, 0, 0, 1, 0, tx, 1 - ty, 0, 1};
}

inline bool sameMatrix(const float* a, const float* b) {
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(a[i] - b[i]) > 1e-5f) return false;
    }
    return true;
}

/// Writes RGBA pixels (top row first) as a PNG; true on success.
inline bool writePng(const std::vector<uint8_t>& rgba, int width, int height, const std::string& path) {
    return support::writeRgbaPng(rgba.data(), width, height, path);
}

// --- A running pipeline -----------------------------------------------------------------------------

/// What one pipeline is started with.
struct Setup {
    int cameraWidth = 96, cameraHeight = 64;
    int previewWidth = 120, previewHeight = 80;
    int cameraMode = 0;  // 0 the back camera, else the front camera
    int surfaceType = 0;
    bool saveAsFlipped = false;
};

/// A started pipeline over a camera queue and a preview screen, drawing through the recording filter,
/// its captures finished by a Finisher. Test thread.
struct Running {
    explicit Running(const Setup& s = Setup())
        : camera(s.cameraWidth, s.cameraHeight),
          preview(s.previewWidth, s.previewHeight),
          finisher(std::make_shared<Finisher>()),
          pipeline(policy()) {
        drawLog().clear();
        pipeline.setFinisher(finisher, presence);
        EXPECT_EQ(pipeline.setCameraSource(camera.glConsumer, camera.producer), kOk);
        pipeline.setPreviewWindow(preview.surface());
        pipeline.setCameraMode(s.cameraMode);
        pipeline.setSurfaceType(s.surfaceType);
        pipeline.setSaveAsFlipped(s.saveAsFlipped);
        pipeline.selector().selectById(kFilterNoEffect);
        EXPECT_EQ(pipeline.start(), kOk);
    }
    ~Running() { pipeline.release(); }

    /// Pushes camera frames one at a time until the preview shows a frame for which done() holds.
    bool showsUntil(const std::function<bool(const vexhost::ScreenFrame&)>& done) {
        vexhost::ScreenFrame frame;
        return rig::showUntil(camera, preview, &frame, done);
    }
    /// Pushes camera frames until a draw after the first from satisfies match; its index, or -1.
    int pushUntilDraw(size_t from, const std::function<bool(const Draw&)>& match, int attempts = 60) {
        for (int i = 0; i < attempts; ++i) {
            camera.push();
            const int found = drawLog().waitForDraw(from, match, 400);
            if (found >= 0) return found;
        }
        return -1;
    }

    rig::Camera camera;
    vexhost::Screen preview;
    Presence presence;
    std::shared_ptr<Finisher> finisher;
    CameraPipeline pipeline;
};

}  // namespace pipeline
