// A live effect processor for a native camera stack that drives the camera itself: the manager makes its
// own camera input windows on its render thread (one, or two in camera mode 20) and hands them out through
// a blocking handshake; it draws the filter of the caller's VexImaging handle into the caller's preview
// window, optionally records into a recording surface, and delivers still pictures, snapshots and
// screenshots as images to the caller's OnFrameListener.
//
// Thread: the public operations from callers' threads; the operations marked "render thread" are run by
// the manager's own render thread (called on any other thread they do nothing and report -7 or false).
// Results reach the picture listener on the manager's converter thread; picture failures reach its
// onProcessingError on the render thread (or, while a result is being delivered, right after it on the
// converter thread). A listener may call release() from either callback; it must not drop the last
// reference to the manager from onProcessingError.
//
// Calling order: construct; setPreviewWindow (with the camera mode), setCameraSize, setPreviewSize,
// setFilter, setOnPictureListener; startRenderThread; then for each camera id the mode uses
// getNewPreviewWindowForOpenGL(id), connect the camera to the window, and notifyGLSurfaceConnectionComplete();
// then recording and captures; finally release() and drop the last reference. release() may be called at any
// point (also during an unfinished handshake, and from inside the picture listener); startRenderThread after
// release() starts afresh with new camera windows.
#pragma once
#include <gui/IGraphicBufferProducer.h>
#include <system/window.h>
#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

#include <veximaging/Export.h>
#include <veximaging/OnFrameListener.h>

class PxImage;
class VexImaging;

/// The render thread's side of the camera-window handshake: told when the windows exist, it returns once
/// the caller has connected them (or the handshake was abandoned by a release).
class VEX_EXPORT ANWAvailableListener : public virtual android::RefBase {
  public:
    /// Render thread: the camera windows can be handed out. Blocks until the caller has connected them.
    virtual void onANWAvailable() = 0;
    ~ANWAvailableListener() override {}
};

class VEX_EXPORT OpenGLManager : public virtual android::RefBase {
  public:
    /// A capture request for the render thread.
    enum CaptureMode : int {
        CAPTURE_MODE_NONE = 0,
        CAPTURE_MODE_PICTURE = 1,     // the base (and PIP) picture of applyToPicture, drawn through the filter
        CAPTURE_MODE_SNAPSHOT = 2,    // the preview drawn again upright at its size, marked as a snapshot
        CAPTURE_MODE_SCREENSHOT = 3,  // the same, marked as a snap capture (filters tell the two apart)
    };
    /// Values of setDualShotAsyncCapture.
    enum DualShotMode : int {
        DUAL_SHOT_LIVE = 3,           // back to live input: the still image and the pictures are dropped
        DUAL_SHOT_SECOND_CAMERA = 4,  // camera 1 (mode 20) shows the PIP picture or its own frame kept still
        DUAL_SHOT_FIRST_CAMERA = 5,   // camera 0 shows the base picture
    };
    /// Results besides 0.
    enum Status : int {
        kBadState = -3,     // an invalid camera id for the camera mode, or pictures that do not fit it
        kNoResources = -5,  // a picture target could not be allocated
        kNotRunning = -7,   // no render thread or listener, no preview window or program, not the render thread
    };

    OpenGLManager();

    /// Stops the render thread (its GL objects released on it within about 2.5 s) and joins it; ends an
    /// unfinished handshake on both sides; drops the converter, the filter pointer, the preview window and
    /// the pictures. 0. Safe to call twice, before the start and from inside the picture listener.
    int release();
    /// Starts the render thread, which makes the camera windows and waits in the handshake. Logs an error
    /// and does nothing when a render thread is already present.
    void startRenderThread();
    /// cameraMode: 10 one camera, 11 one front camera, 20 two cameras (taken when the render thread starts).
    /// Null clears the window (the render thread then stops: there is nothing to draw into).
    void setPreviewWindow(const android::sp<ANativeWindow>& window, int cameraMode);
    /// Camera sizes in pixels: camera 0, then camera 1. The windows of the next start are made at these
    /// sizes.
    void setCameraSize(int width0, int height0, int width1, int height1);
    void setPreviewSize(int width, int height);
    /// The camera window id (0, or 1 in mode 20) to connect a camera to. Waits until the render thread has
    /// made the windows; null before startRenderThread, for an id the mode has no window for, for ids other
    /// than 0 and 1, and when the handshake was abandoned.
    android::sp<ANativeWindow> getNewPreviewWindowForOpenGL(int id);
    /// The caller has connected its cameras: the render thread leaves the handshake and starts drawing.
    /// Harmless before the start (nothing waits then).
    void notifyGLSurfaceConnectionComplete();
    /// Render thread: makes camera window id anew (id 1 only in mode 20). 0, or -3 for an invalid id.
    int setCameraSource(int id);
    /// Render thread: latches camera id (first: waits for its first frame). 0, or -3 for an invalid id.
    int updateCameraSource(int id, bool first);
    /// Both camera windows catch up on frames owed. 0.
    int flushCameraSource();
    /// Wakes a render thread that waits for a first camera frame.
    void previewRequestRender();
    /// After the first ten passes and while not recording: ends the current pacing wait.
    void requestRender();
    /// Irreversible: the preview is no longer swapped; captures and recording go on.
    void stopPreview();
    /// Draws the handle's filter (null: none). The handle stays the caller's; detach it before deleting it.
    /// 0.
    int setFilter(const VexImaging* imaging);
    /// Not owned; null clears it. Replacing a listener waits for a delivery in progress on another thread.
    void setOnPictureListener(OnFrameListener* listener);
    /// Affects only the recording copy in mode 11.
    void setSaveAsFlipped(bool flipped);
    /// Multi-track mode records nothing: recording surfaces are ignored and no frame is encoded.
    void setMultiTrackMode(bool multiTrack);
    /// Multi-track mode keeps fd (never written or closed by the library); otherwise fd is closed. 0.
    int setOutputFile(int fd);
    /// A recording surface starts (or replaces) the recording; null stops it. -7 without a preview window
    /// or before the render thread made its program; 0 and nothing else in multi-track mode.
    int setRecordingSurface(const android::sp<android::IGraphicBufferProducer>& producer);
    /// Multi-track mode only: mode 0 starts recording at width x height, mode 1 stops it.
    void setVexRecordingMode(int mode, int width, int height);
    /// Milliseconds between recorded frames (of the manager's uptime clock); -1 (the default) records
    /// every frame; 0 records only the frames owed by setRecordingMotion.
    void setRecordingInterval(int ms);
    /// Non-zero: the interval becomes 0 and one more frame is owed; zero: nothing is owed. The frames owed.
    int setRecordingMotion(int on);
    /// While a render thread exists: a DualShotMode (other values: live input).
    void setDualShotAsyncCapture(int mode);
    /// Checks an option and stores nothing: 1 when name is known and its value acceptable, else 0.
    int setOption(const char* name, const char* value);
    /// Stored; never called.
    void vexImagingSetCallback(void (*callback)(const char*, void*), void* user);
    /// Hands the pictures over (either may be null; they are the manager's from here, and earlier ones are
    /// freed): the base picture for a picture capture or dual shot of camera 0, the PIP picture for camera 1.
    /// A record with a size but no pixels draws that camera's live frame. -7 (the caller keeps the pictures)
    /// when stopped or without a picture listener.
    int applyToPicture(PxImage* base, PxImage* pip);
    /// Asks for a capture on the next pass; it stays pending while no listener (or, for a picture, no base
    /// picture) is there.
    void onTakePicture(CaptureMode mode);

    // Render thread.
    int initializeEGLEnv();
    bool initializeGL();
    void setupPreviewGeometry(bool recording);
    bool initializeRecordingFBO();
    int onDrawFrame();
    int onDrawFrameMirroring(bool recording);
    int initializeRecording();
    int onDrawFrame_Recording();
    int onDrawFrame_MediaCodecRecording();
    int onDrawFrame_TakePicture();
    int setupPictureEnv(PxImage* base, PxImage* pip);
    void setupPictureGeometry(int width0, int height0, int width1, int height1);
    int initializeStillImageDualAsync();
    void releaseFromGL();
    /// Also from release(): drops the converter (not on the render thread), filter pointer, handshake,
    /// preview window and pictures.
    void releaseCommon();

  protected:
    /// Releases a manager that still runs.
    ~OpenGLManager() override;

  private:
    class Impl;
    OpenGLManager(const OpenGLManager&) = delete;
    OpenGLManager& operator=(const OpenGLManager&) = delete;

    android::sp<Impl> mImpl;
};
