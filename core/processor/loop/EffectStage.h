// The effect program of a single-camera streaming processor, with the camera mode, preview surface type
// and sizes its geometry is made from, and the render-thread steps every such processor takes with it:
// build the program, set up its preview geometry, draw through it (and the recorder's frame buffer),
// serve a capture, feed the recording, release it. The processor gives the selector, capture path,
// recorder and preview output it owns; the stage owns the captures' image converter. What differs (the
// camera size the geometry uses, the size of a snapshot, the camera input) the processor passes in.
// Thread: the setters and queries on any thread; the steps marked render thread on the render thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include <utils/StrongPointer.h>

#include "egl/EglProgramManager.h"
#include "platform/work/ImageConverter.h"
#include "processor/loop/CapturePath.h"
#include "processor/loop/EffectSelector.h"
#include "processor/loop/PreviewOutput.h"
#include "processor/loop/Recorder.h"

class EffectStage {
  public:
    /// The preview surface type of a preview that is also recorded: the camera is drawn as it comes
    /// (not turned for the front camera), and getCameraMode reports one camera.
    static constexpr int kRecordedSurfaceType = 1;

    EffectStage(EffectSelector& selector, CapturePath& captures, Recorder& recorder, PreviewOutput& output);

    // --- Any thread ---
    /// 0: the back camera, else the front camera.
    void setCameraMode(int frontCamera);
    int cameraMode();
    void setSurfaceType(int previewSurfaceType);
    int surfaceType();
    /// 10 while the surface type is 1, else the camera mode.
    int reportedCameraMode();
    /// The listener's argument of a preview capture: 1 while the surface type is 1, else 0.
    int previewArg();
    /// Sizes in pixels; the program's geometry follows when there is a program.
    void setCameraSize(int width, int height);
    void setPreviewSize(int width, int height);
    /// The preview size becomes 0 x 0; the program keeps its geometry.
    void clearPreviewSize();
    void cameraSize(int* width, int* height);
    void previewSize(int* width, int* height);
    /// The program and the recording copy follow.
    void setSaveAsFlipped(bool flipped);
    bool saveAsFlipped() const { return mSaveAsFlipped.load(); }
    android::sp<EglProgramManager> program();
    /// After the render thread ended: drops the selection, the pending captures and the preview window
    /// (resetTransform: its sticky transform goes back to 0) and hands back the converter, which the
    /// processor drops last, outside its locks: its destruction waits for a delivery in progress, which
    /// may itself need them (and does not wait when this is its own thread).
    android::sp<ImageConverter> releaseCommon(bool resetTransform);
    /// The first step of a release: the converter takes no more pictures, and a render thread blocked
    /// posting one goes on at once, so that a release from inside a result callback (on the converter's
    /// thread) never waits for a render thread that waits for that callback.
    void closeConverter();

    // --- Render thread ---
    /// The program built last (null before the first build and after release).
    const android::sp<EglProgramManager>& builtProgram() const { return mProgram; }
    /// Makes the program for the surface type, sets up its geometry (cameraWidth x cameraHeight: the
    /// camera frames drawn), hands it to the selector, loads it for the camera mode and makes the
    /// recorder's frame buffer and copy program. False when the program or copy program cannot be loaded.
    bool build(int cameraWidth, int cameraHeight);
    /// The same for the camera size set last (setCameraSize); so for the two below.
    bool build();
    /// The camera is turned for the front camera unless the surface type is 1; the preview takes the
    /// surface's size. Nothing without a program.
    void setUpPreviewGeometry(int cameraWidth, int cameraHeight);
    void setUpPreviewGeometry();
    /// After a new camera input or window: the program, the frame buffer and the recording copy take
    /// the sizes.
    void takeUpSizes(int cameraWidth, int cameraHeight);
    void takeUpSizes();
    /// Draws the effect into the preview (through the frame buffer while recording).
    void draw();
    /// Serves a pending capture: the processor has filled in the snapshot size, the camera flush and the
    /// geometry restore of target; hasListener as its listener slot says.
    void serveCapture(CaptureTarget& target, bool hasListener, const std::shared_ptr<CaptureFinisher>& finisher);
    /// One recording step (nowNs: the pass's time).
    void record(int64_t nowNs);
    /// Unbinds the frame buffer, releases the capture targets, takes the program from the selector and
    /// releases it, then the recorder's GL objects.
    void release();

  private:
    EffectSelector& mSelector;
    CapturePath& mCaptures;
    Recorder& mRecorder;
    PreviewOutput& mOutput;

    std::mutex mLock;  // guards the members below, and writes of mProgram
    int mCameraMode = EglProgramManager::CAMERA_MODE_SINGLE;
    int mSurfaceType = 0;
    int mCameraWidth = 0;
    int mCameraHeight = 0;
    int mPreviewWidth = 0;
    int mPreviewHeight = 0;
    android::sp<EglProgramManager> mProgram;  // written by the render thread under the lock
    android::sp<ImageConverter> mConverter;

    std::atomic<bool> mSaveAsFlipped{false};
};
