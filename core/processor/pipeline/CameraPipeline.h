// The camera pipeline of a streaming processor: it owns the render thread and everything a pass draws
// with (the camera input, the preview output, the effect selection, the effect program, the capture
// path, the recorder and the captures' image converter) and is the render loop's one client. A
// processor is a facade over it: it translates its interface's calls into the pipeline's and keeps
// only what is its own (its listener's results, its parameters). What differs between processors is
// the one Policy each facade gives.
//
// What a draw shows is set whole before the draw, from one DrawState (previewState, the capture states,
// the frame buffer's), so a capture changes nothing that the next preview would have to put back.
//
// Thread: the caller-side operations on any thread (never on the render thread for release); the
// RenderClient operations on the render thread, as RenderLoop calls them.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include <gui/GLConsumer.h>
#include <gui/IGraphicBufferProducer.h>
#include <system/window.h>
#include <utils/StrongPointer.h>

#include "egl/EglProgramManager.h"
#include "platform/window/SurfaceWrapper.h"
#include "platform/work/ImageConverter.h"
#include "processor/loop/CameraInput.h"
#include "processor/loop/CapturePath.h"
#include "processor/loop/EffectSelector.h"
#include "processor/loop/ListenerSlot.h"
#include "processor/loop/PackageUsers.h"
#include "processor/loop/PreviewOutput.h"
#include "processor/loop/Recorder.h"
#include "processor/loop/RenderLoop.h"
#include "processor/loop/RenderThreadSlot.h"
#include "processor/pipeline/DrawState.h"

class CameraPipeline : public RenderClient {
  public:
    /// The preview surface type of a preview that is also recorded: the camera is drawn as it comes
    /// (not turned for the front camera), and the camera mode is reported as one camera.
    static constexpr int kRecordedSurfaceType = 1;
    /// A sticky transform rule's answer when the preview window gets none.
    static constexpr int kNoStickyTransform = -1;

    /// Camera frames that a facade brings into a camera window of its own on the render thread, in place
    /// of a SurfaceTexture's queue that the pipeline latches (the preview processor's fed frames). The
    /// facade sets the camera size (setCameraSize) to the frames' size. Render thread.
    class CameraFeed {
      public:
        virtual ~CameraFeed() {}
        /// Before a build: the camera window for the frames fed so far; false while there is nothing
        /// to build for.
        virtual bool prepareCamera() = 0;
        /// Every pass: a source given since the last pass lets its camera window go.
        virtual void takeUpCameraSource() = 0;
        /// Brings the newest frame into the camera window and binds it; true when transform got the
        /// texture transform of a frame uploaded now.
        virtual bool latchFedFrame(float* transform) = 0;
        /// The camera window frames are drawn from (null: none).
        virtual android::sp<SurfaceWrapper> fedCameraWindow() = 0;
        virtual void releaseCamera() = 0;
    };

    /// Everything that makes one processor's pipeline.
    struct Policy {
        RenderPolicy render;
        PreviewOutput::Policy output;
        EffectSelector::Policy selection;
        CapturePath::Policy capture;
        Recorder::Policy recording;

        /// The line the "already running" error names.
        int runningThreadLine;
        /// How camera sources given by SurfaceTexture are opened.
        SurfaceWrapper::WINDOW_TYPE cameraWindowType;
        /// Snapshots come at the camera input's size (else at the preview's).
        bool snapshotAtCameraSize;
        /// Recording steps carry the pass's time (else none: the recording has no presentation times).
        bool recordingTimes;
        /// A release puts the preview window's sticky transform back to 0.
        bool resetTransformOnRelease;
        /// A preview window cleared by the caller is logged as an error (else as debug output).
        bool nullWindowIsError;
        /// "initializeGL" is logged, and the GL release as "releaseFromGL : S" and "releaseFromGL : E"
        /// (else once as "releaseFromGL").
        bool logGlSteps;
        /// The sticky buffer transform the preview window gets (camera: the camera input, null without
        /// one), or kNoStickyTransform.
        int (*stickyTransform)(int surfaceType, int cameraMode, SurfaceWrapper* camera);
        /// A recording surface is set up by the render thread at its next pass (retried while there is
        /// no preview window or program); else at once by the caller.
        bool recordingSetByRenderThread = false;
    };

    /// feed (null: frames come from the SurfaceTexture given by setCameraSource) outlives the pipeline.
    explicit CameraPipeline(const Policy& policy, CameraFeed* feed = nullptr);
    ~CameraPipeline() override;

    // --- Caller side: lifecycle ---
    /// Starts the render thread; INVALID_OPERATION (logged) while one runs.
    int start();
    /// The captures' converter takes no more pictures (a render thread blocked posting one goes on at
    /// once), the render thread stops and is joined, and the selection, pending captures and preview
    /// window are dropped. Never waits for a delivery in progress on another thread: the converter is
    /// dropped last, outside every lock, and not joined when this is its own thread.
    void release();
    bool running() { return mThread.running(); }
    /// No render thread, or one asked to stop.
    bool stopped() { return mThread.stopped(); }
    /// Passes from now on show the frame held, without a swap.
    void stopPreview();
    bool previewStopped() const { return mPreviewStopped.load(); }
    /// See RenderLoop::requestRender and wake.
    void requestRender() { mThread.requestRender(); }
    void wake() { mThread.wake(); }
    /// The thread whose state the captures' finisher checks.
    RenderThreadSlot& thread() { return mThread; }

    // --- Caller side: inputs and outputs ---
    /// Frames queued to producer are latched through consumer from the next pass; the camera size
    /// becomes the input's. kErrorInvalidSize when either is null.
    int setCameraSource(const android::sp<android::GLConsumer>& consumer,
                        const android::sp<android::IGraphicBufferProducer>& producer);
    /// The camera input given is bound again at the next pass.
    void reattachCamera() { mInput.reattach(); }
    /// The camera input catches up on the frames owed at its next latches.
    void flushCamera() { mInput.flush(); }
    /// Wakes a latch that waits for the camera's first frame.
    void wakeCamera() { mInput.wake(); }
    /// The preview window (null clears it and the preview size; the render thread then idles).
    void setPreviewWindow(const android::sp<ANativeWindow>& window);
    android::sp<ANativeWindow> previewWindow() { return mOutput.window(); }
    /// A recording surface's producer starts or replaces the recording; null stops it (a render is
    /// requested then). The recorder's result, or 0 when the render thread sets it up.
    int setRecordingSurface(const android::sp<android::IGraphicBufferProducer>& producer);
    void setClip(const Recorder::Clip& clip) { mRecorder.setClip(clip); }

    // --- Caller side: what is drawn ---
    EffectSelector& selector() { return mSelector; }
    /// 0: the back camera, else the front camera.
    void setCameraMode(int frontCamera);
    int cameraMode();
    void setSurfaceType(int previewSurfaceType);
    int surfaceType();
    /// One camera while the surface type is 1, else the camera mode.
    int reportedCameraMode();
    /// The listener's argument of a preview capture: 1 while the surface type is 1, else 0.
    int previewArg();
    void setCameraSize(int width, int height);
    void setPreviewSize(int width, int height);
    void cameraSize(int* width, int* height);
    void previewSize(int* width, int* height);
    void setSaveAsFlipped(bool flipped);
    bool saveAsFlipped() const { return mSaveAsFlipped.load(); }

    // --- Caller side: captures ---
    CapturePath& captures() { return mCaptures; }
    /// The captures' jobs finish through finisher, and are served only while listener has a listener
    /// (the facade's listener slot, which outlives the pipeline).
    void setFinisher(const std::shared_ptr<CaptureFinisher>& finisher, const ListenerPresence& listener);

    // --- The draw states ---
    /// The preview: the camera at its size, turned for the front camera unless the surface type is 1,
    /// into the preview (or a target of targetWidth x targetHeight, the recorder's frame buffer).
    DrawState previewState(int targetWidth, int targetHeight);
    /// A snapshot (mode 2) or snap capture (3) of the preview drawn again at the preview size.
    DrawState previewCaptureState(int mode);
    /// A supplied picture of width x height drawn whole in the camera's place.
    DrawState pictureState(int width, int height);

    // --- RenderClient ---
    void initializeEGLEnv() override;
    int attachCameraInput() override;
    bool initializeGL() override;
    bool takeUpChanges() override;
    int bindPreview() override { return mOutput.bind(); }
    LatchResult latchCamera(bool first) override;
    void updateTransform() override;
    void drawFrame() override;
    SwapResult swapPreview() override { return mOutput.swap(mPreviewStopped); }
    void serveCapture() override;
    void serveRecording(int64_t nowNs) override;
    void releaseFromGL() override;
    void wakeCameraInput() override { mInput.wake(); }
    bool isRecording() override { return mRecorder.recording(); }

  private:
    struct Sizes {
        int cameraMode = EglProgramManager::CAMERA_MODE_SINGLE;
        int surfaceType = 0;
        int cameraWidth = 0;
        int cameraHeight = 0;
        int previewWidth = 0;
        int previewHeight = 0;
    };
    Sizes sizes();
    android::sp<EglProgramManager> program();
    /// Render thread: builds the effect program and the recorder's objects for the sizes set.
    bool build();
    /// Render thread: the preview takes the surface's size, and the frame buffer and copy follow.
    void takeUpPreviewSize();
    void takeUpSizes();
    /// Render thread: sets up a recording surface given since the last pass.
    void takeUpRecordingSurface();
    /// Render thread: the camera window drawn from (the feed's, or the camera input's).
    android::sp<SurfaceWrapper> cameraWindow();

    const Policy mPolicy;
    CameraFeed* const mFeed;
    PackageUsers mPackageUsers;
    RenderThreadSlot mThread;
    PreviewOutput mOutput;
    CameraInput mInput;
    EffectSelector mSelector;
    CapturePath mCaptures;
    Recorder mRecorder;

    std::mutex mLock;  // guards the members up to mRecordingChanged, and writes of mProgram
    Sizes mSizes;
    android::sp<EglProgramManager> mProgram;  // written by the render thread
    android::sp<ImageConverter> mConverter;
    android::sp<android::IGraphicBufferProducer> mRecordingProducer;  // for the render thread to set up
    bool mRecordingChanged = false;

    std::atomic<bool> mSaveAsFlipped{false};
    std::atomic<bool> mPreviewStopped{false};
    std::shared_ptr<CaptureFinisher> mFinisher;  // also held by the captures on their way
    const ListenerPresence* mListener = nullptr;

    // Render thread only.
    float mCameraTransform[16] = {};
    bool mHasCameraTransform = false;
    int mLastStickyTransform = 0;
    int mFrameBufferCameraWidth = 0;  // the camera size the frame buffer was last taken up for
    int mFrameBufferCameraHeight = 0;
};
