// The recording output of the streaming processors: while a recording surface is set, the render
// thread draws the effect into an off-screen frame buffer (with depth), copies it to the preview and
// again, cropped and mirrored as the policy says, into a window surface on the recording surface.
// Thread: setSurface and the clip values from callers; everything else on the render thread. The
// recording state is guarded by the recorder's lock, which a recording step holds for its whole run.
#pragma once
#include <cstdint>
#include <mutex>

#include <gui/IGraphicBufferProducer.h>
#include <system/window.h>
#include <utils/StrongPointer.h>

#include "egl/EglEnvironment.h"
#include "egl/EglImage.h"
#include "egl/EglProgramManager.h"
#include "egl/EglSurface.h"
#include "platform/window/SurfaceWrapper.h"

class Recorder {
  public:
    /// "clipmovie," parameters: take effect when the next recording surface is set up.
    struct Clip {
        bool movie = false;
        bool clipping = false;
        int frame = 1;
        int direction = 0;
        int rotate = 0;
        float ratio = 1.0f;
    };
    /// The per-processor rules.
    struct Policy {
        const char* processorName;
        bool sizeFromCamera;  // frame buffer sized from the camera (else from the preview)
        int maxLines;         // frame buffer height limit; 0: none
        bool timestamps;      // presentation times while clip movie is set
        bool clipping;        // clip coordinates from the clip values
        /// The copy's geometry into the recording: copySurfaceType is the copy program's surface type.
        EglProgramManager::GeometryType (*mirror)(int copySurfaceType, int cameraMode, bool saveAsFlipped);
        /// A recording can start only once the effect program exists.
        bool needsProgram = false;
        /// The copy into the recording sets the recording hint of a copy program of surface type 1.
        bool recordingHint = false;
        /// The frame buffer's size is logged as "%dx%d" (else "%d x %d").
        bool compactSizeLog = false;
    };
    /// Decides inside a recording step which frames reach the recording. Render thread.
    class Gate {
      public:
        virtual ~Gate() {}
        /// A recording surface has just been set up.
        virtual void onRecordingStarted() = 0;
        /// Asked once per frame, after the surface was found working: whether this frame is recorded.
        virtual bool admit() = 0;
    };
    /// What the render thread shares with a recording step.
    struct Frame {
        android::sp<EglEnvironment> environment;
        android::sp<EglSurface> previewSurface;
        bool hasPreviewWindow = false;
        int cameraMode = 10;
        bool saveAsFlipped = false;
        int64_t nowNs = 0;
        Gate* gate = nullptr;  // null: every frame is recorded
    };
    // Results besides 0: kErrorIncomplete without a preview window (or program), kErrorGL when the
    // recording surface cannot be made, bound or swapped.

    explicit Recorder(const Policy& policy);
    ~Recorder();

    /// Caller: a producer starts (or replaces) the recording; null stops it. -7 without a preview
    /// window (or, when the policy says so, without a program). *stopped is true when a running
    /// recording was stopped.
    int setSurface(const android::sp<android::IGraphicBufferProducer>& producer, bool hasPreviewWindow,
                   const void* programForLog, bool* stopped, const void* windowForLog = nullptr);
    void setClip(const Clip& clip);
    /// Whether a recording with a window is on (the effect is then drawn through the frame buffer).
    bool active();
    bool recording();

    /// Render thread: the frame buffer for a camera or preview size; an equal one is kept.
    bool initializeFrameBuffer(int cameraWidth, int cameraHeight, int previewWidth, int previewHeight);
    /// Render thread: the copy program, set up for the preview size.
    bool initializeCopyProgram(int previewSurfaceType, int previewWidth, int previewHeight, bool saveAsFlipped);
    /// Any thread.
    android::sp<EglProgramManager> copyProgram();
    /// Render thread: the frame buffer's size; false without one.
    bool frameBufferSize(int* width, int* height);
    /// Render thread: draws the effect (its state set for the frame buffer's size) through the frame
    /// buffer and copies it to the preview (the preview surface is current). False when the frame buffer could not be
    /// bound (the caller then draws straight to the preview).
    bool drawThroughFrameBuffer(const android::sp<EglProgramManager>& program, int previewWidth, int previewHeight,
                                int cameraMode, bool saveAsFlipped);
    /// Render thread: one recording step (step 16 of a pass).
    int step(const Frame& frame, int* previewWidth, int* previewHeight);
    void releaseGL();
    /// A mirror rule: the front camera is recorded mirrored unless the picture is saved as flipped; a
    /// copy program of surface type 1 has the opposite rule.
    static EglProgramManager::GeometryType frontMirroredUnlessSavedFlipped(int copySurfaceType, int cameraMode,
                                                                           bool saveAsFlipped);
    /// The size the frame buffer gets for a camera (or preview) size.
    static void frameBufferSize(int width, int height, int maxLines, int* outWidth, int* outHeight);

    /// Render thread: draws the frame buffer with the copy program into what is bound: the recording's
    /// size and mirror geometry when toRecording, else the preview size as drawn. 0.
    int copy(bool toRecording, int previewWidth, int previewHeight, int cameraMode, bool saveAsFlipped);

  private:
    int initializeRecordingLocked(const Frame& frame, int* previewWidth, int* previewHeight);
    void stopLocked(const char* warning);

    const Policy mPolicy;
    std::mutex mLock;
    bool mRecording = false;
    android::sp<SurfaceWrapper> mWindow;
    android::sp<EglSurface> mSurface;
    Clip mClip;
    Clip mNextClip;
    int mWidth = 0;
    int mHeight = 0;
    int64_t mLastTime = 0;
    int64_t mPreviousTime = 0;
    // Render thread only (the copy program is written under the lock, for copyProgram()).
    android::sp<EglImage> mFrameBuffer;
    android::sp<EglProgramManager> mCopyProgram;
    int mCameraWidth = 0;
    int mCameraHeight = 0;
};
