#define LOG_TAG "VEXIMAGING"
#define ATRACE_TAG ATRACE_TAG_CAMERA
#include <veximaging/OpenGLManager.h>

#include <pthread.h>
#include <unistd.h>

#include <GLES2/gl2.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include <EGL/egl.h>
#include <android/native_window.h>
#include <log/log.h>
#include <utils/SystemClock.h>
#include <utils/ThreadDefs.h>
#include <utils/Trace.h>

#include <veximaging/VexImaging.h>

#include "PxImage.h"
#include "egl/EglEnvironment.h"
#include "egl/EglImage.h"
#include "egl/EglProgramManager.h"
#include "egl/EglSnapShot.h"
#include "egl/EglSurface.h"
#include "filter/VexFilter.h"
#include "platform/Status.h"
#include "platform/device/Platform.h"
#include "platform/image/PxImagePtr.h"
#include "platform/text/StringHelper.h"
#include "platform/window/SurfaceWrapper.h"
#include "platform/work/ImageConverter.h"
#include "processor/loop/CameraInput.h"
#include "processor/loop/PictureRequests.h"
#include "processor/loop/PreviewOutput.h"
#include "processor/loop/Recorder.h"
#include "processor/loop/RenderLoop.h"
#include "processor/manager/ANWCondition.h"
#include "processor/manager/PictureRelay.h"

namespace {

// --- What makes this processor -----------------------------------------------------------------------
// Pacing: 66 ms passes, the first ten back to back; a pass without a new camera frame draws the previous
// one again (the latch is not examined); no sticky buffer transform for the preview window.

const RenderPolicy kRenderPolicy = {
    "OpenGLManager::RenderThread",  // threadName
    PRIORITY_DEFAULT,
    66,     // passIntervalMs
    10,     // unpacedPasses
    false,  // endPassWithoutFrame: the previous frame is drawn again
    false,  // logWaitSteps
    false,  // waitBeforePass
    false,  // retryInitializeGL
    true,   // logThreadIds
    "EGL: Not calling eglSwapBuffers as OpenGLManager is being released.",
};

// A cleared window takes the preview surface with it; a pass without one reports the release in progress.
const PreviewOutput::Policy kOutputPolicy = {
    false,  // surfaceWithoutWindow
    true,   // reportMissingWindow
    "EGL: eglSwapBuffers failed.",
};

// The recording copy: the front camera (mode 11) is recorded mirrored unless saved as flipped; every other
// mode is recorded as drawn.
EglProgramManager::GeometryType recordingGeometry(int, int cameraMode, bool saveAsFlipped) {
    if (cameraMode != EglProgramManager::CAMERA_MODE_SINGLE_FRONT) return EglProgramManager::GEOMETRY_TYPE_NORMAL;
    return saveAsFlipped ? EglProgramManager::GEOMETRY_TYPE_NORMAL : EglProgramManager::GEOMETRY_TYPE_MIRROR;
}

Recorder::Policy recordingPolicy() {
    Recorder::Policy p = {
        "OpenGLManager",
        false,  // sizeFromCamera: the frame buffer has the preview's size
        1080,   // maxLines
        false,  // timestamps: no presentation times
        false,  // clipping
        recordingGeometry,
    };
    p.needsProgram = true;
    return p;
}

// Effects: the filter of the caller's VexImaging handle, drawn without owning it; no selection by id,
// name or package, and no byte parameters.

// Captures: every kind reaches the caller's listener as an image in the listener's format (not encoded),
// drawn into a graphic-buffer target. The preview captures come out upright in every camera mode: the first
// camera is drawn with the normal table, and the draw is marked as a capture (the two-camera draw and the
// picture-in-picture layouts flip by that); save-as-flipped rules only the recording. A picture draws
// camera 0 with the normal table and camera 1 mirrored. The target has depth, so that 3D effects draw
// their back parts behind their front parts.
constexpr EglImage::IMAGE_TYPE kCaptureTarget = EglImage::IMAGE_TYPE_EGLIMAGE_OUTPUT_DEPTH;
struct PreviewCapture {
    int mode;
    const char* log;
    const char* trace;
    const char* initTrace;
    EglProgramManager::DrawType drawType;
};
const PreviewCapture kPreviewCaptures[] = {
    {OpenGLManager::CAPTURE_MODE_SNAPSHOT, "EGL: Taking a snapshot of the rendered effect", "VX-SNAPSHOT",
     "VX-SNAPSHOT_INIT", EglProgramManager::DRAW_TYPE_SNAPSHOT},
    {OpenGLManager::CAPTURE_MODE_SCREENSHOT, "EGL: Taking a screenshot of the rendered effect", "VX-SCREENSHOT",
     "VX-SCREENSHOT_INIT", EglProgramManager::DRAW_TYPE_SNAP_CAPTURE},
};
// The still image of a dual shot replaces a camera texture.
constexpr EglImage::IMAGE_TYPE kStillImageType = EglImage::IMAGE_TYPE_EGLIMAGE_INPUT;

// "location": latitude and longitude in units of 1/10000 degree.
constexpr int kMaxLatitude = 900000;
constexpr int kMaxLongitude = 1800000;

// -----------------------------------------------------------------------------------------------------

constexpr int kNoMemory = -12;    // the snapshot's out-of-memory code, reported as -5
constexpr int kStartLine = 1130;  // the line the "Render thread is running" error names

const char* boolText(bool value) {
    return value ? "true" : "false";
}

bool isDualMode(int cameraMode) {
    return cameraMode >= 20 && cameraMode <= 29;
}

bool isSingleMode(int cameraMode) {
    return cameraMode >= 10 && cameraMode <= 19;
}

}  // namespace

/// Everything of a manager (hidden: only the exported class is the library's interface). Callers'
/// operations on any thread; the RenderClient steps and the operations marked render thread on the render
/// loop's thread only.
class __attribute__((visibility("hidden"))) OpenGLManager::Impl : public RenderClient, public virtual android::RefBase {
  public:
    Impl();
    ~Impl() override;

    int release();
    void startRenderThread();
    void setPreviewWindow(const android::sp<ANativeWindow>& window, int cameraMode);
    void setCameraSize(int w0, int h0, int w1, int h1);
    void setPreviewSize(int width, int height);
    android::sp<ANativeWindow> getNewPreviewWindowForOpenGL(int id);
    void notifyGLSurfaceConnectionComplete();
    int flushCameraSource();
    void previewRequestRender();
    void requestRender();
    void stopPreview();
    int setFilter(VexFilter* filter, const VexImaging* handle);
    void setOnPictureListener(OnFrameListener* listener) { mRelay->setTarget(listener); }
    void setSaveAsFlipped(bool flipped);
    void setMultiTrackMode(bool multiTrack);
    int setOutputFile(int fd);
    int setRecordingSurface(const android::sp<android::IGraphicBufferProducer>& producer);
    void setVexRecordingMode(int mode, int width, int height);
    void setRecordingInterval(int ms);
    int setRecordingMotion(int on);
    void setDualShotAsyncCapture(int mode);
    int setOption(const char* name, const char* value);
    void vexImagingSetCallback(void (*callback)(const char*, void*), void* user);
    int applyToPicture(PxImage* base, PxImage* pip);
    void onTakePicture(CaptureMode mode) {
        std::lock_guard<std::mutex> lock(mCaptureLock);
        mPendingCapture = mode;
        ++mCaptureRequests;
    }
    void releaseCommon();

    // Render thread.
    bool onRenderThread() const { return mGlThread.load() == pthread_self() && mGlRunning.load(); }
    int setCameraSource(int id);
    int updateCameraSource(int id, bool first);
    void setupPreviewGeometry(bool recording);
    bool initializeRecordingFBO();
    int onDrawFrame();
    int onDrawFrameMirroring(bool recording);
    int initializeRecording();
    int onDrawFrameRecording();
    int onDrawFrameMediaCodecRecording();
    int onDrawFrameTakePicture();
    int setupPictureEnv(PxImage* base, PxImage* pip);
    void setupPictureGeometry(int w0, int h0, int w1, int h1);
    int initializeStillImageDualAsync();

    // RenderClient.
    void initializeEGLEnv() override;
    int attachCameraInput() override;
    bool initializeGL() override;
    bool takeUpChanges() override;
    int bindPreview() override { return mOutput.bind(); }
    LatchResult latchCamera(bool first) override;
    void updateTransform() override {}
    void drawFrame() override { onDrawFrame(); }
    SwapResult swapPreview() override;
    void serveCapture() override;
    void serveRecording(int64_t) override;
    void releaseFromGL() override;
    void wakeCameraInput() override { previewRequestRender(); }
    bool isRecording() override { return mRecorder.recording() || mTrackRecording.load(); }
    void onStopRequested() override;

  private:
    class RenderThread;
    /// The interval and motion gates of the recording. Render thread.
    class Gate : public Recorder::Gate {
      public:
        explicit Gate(Impl& impl) : mImpl(impl) {}
        void onRecordingStarted() override { mImpl.mLastRecordedMs = android::uptimeMillis(); }
        bool admit() override;

      private:
        Impl& mImpl;
    };

    int cameraMode();
    android::sp<SurfaceWrapper> cameraSource(int id);
    // Latches a camera window as the pass asks; nothing without a window.
    void latch(const android::sp<SurfaceWrapper>& source, bool first);
    // Binds the still image on the active unit for dual-shot mode (made on demand). False when it cannot
    // be made.
    bool bindStillImage(int dualShotMode);
    void dropStillImage();
    android::sp<ImageConverter> converter();
    // Makes a snapshot target of width x height; null (logged) when it cannot be initialized.
    android::sp<EglSnapShot> makeSnapshot(int width, int height, int* result);
    int servePreviewCapture(const PreviewCapture& kind);
    int servePicture();
    /// Clears the pending capture unless a request was made since the one being served was read.
    void endCapture(int served);

    std::mutex mLock;  // sizes, camera mode, windows, pictures, converter, handshake, filter, program
    int mCameraMode = EglProgramManager::CAMERA_MODE_SINGLE;
    int mCameraWidth[2] = {0, 0};
    int mCameraHeight[2] = {0, 0};
    int mPreviewWidth = 0;
    int mPreviewHeight = 0;
    int mRecordingWidth = 0;
    int mRecordingHeight = 0;
    PxImagePtr mBasePicture;
    PxImagePtr mPipPicture;
    android::sp<ImageConverter> mConverter;
    android::sp<ANWCondition> mConnection;
    android::sp<SurfaceWrapper> mCameraSource[2];
    VexFilter* mFilter = nullptr;
    android::sp<EglProgramManager> mProgram;  // written by the render thread
    int mOutputFile = -1;
    void (*mCallback)(const char*, void*) = nullptr;
    void* mCallbackUser = nullptr;

    std::atomic<bool> mPreviewStopped{false};
    std::atomic<bool> mSaveAsFlipped{false};
    std::atomic<bool> mMultiTrackMode{false};
    std::atomic<bool> mTrackRecording{false};  // multi-track mode's recording state
    // The pending capture and the count of requests so far: a request made while another of the same
    // mode is served is told from it by the count, and stays for the next pass.
    std::mutex mCaptureLock;
    int mPendingCapture = CAPTURE_MODE_NONE;
    unsigned mCaptureRequests = 0;
    unsigned mServedRequest = 0;  // render thread: the count when the capture being served was read
    std::atomic<int> mDualShotMode{0};
    std::atomic<int> mRecordingInterval{-1};
    std::atomic<int> mMotionFrames{0};

    std::mutex mThreadLock;
    android::sp<RenderLoop> mRenderThread;
    std::atomic<pthread_t> mGlThread{0};
    std::atomic<bool> mGlRunning{false};
    std::atomic<bool> mStopFromInside{false};  // release() was called on the render thread

    PreviewOutput mOutput;
    const android::sp<PictureRelay> mRelay;
    Recorder mRecorder;
    Gate mGate;

    // Render thread only.
    android::sp<ANWCondition> mThreadConnection;  // the handshake of the running thread
    android::sp<EglSnapShot> mPictureSnapshot;
    android::sp<EglSnapShot> mSnapshot;
    android::sp<EglSnapShot> mScreenshot;
    android::sp<EglImage> mStillImage;
    int mStillImageMode = 0;  // the dual-shot mode the still image was made for
    bool mMultiTrackStarted = false;
    int64_t mLastRecordedMs = 0;
};

/// The manager's render loop. The thread object holds the manager for as long as it lives, so that a
/// listener dropping the last reference from inside a callback of the pass leaves what the pass runs in
/// alone: the manager then goes when the thread has ended, on its own thread, without joining it.
class __attribute__((visibility("hidden"))) OpenGLManager::Impl::RenderThread : public RenderLoop {
  public:
    explicit RenderThread(const android::sp<Impl>& manager) : RenderLoop(kRenderPolicy, *manager), mManager(manager) {}

  private:
    const android::sp<Impl> mManager;
};

// --- Construction and release --------------------------------------------------------------------------

OpenGLManager::Impl::Impl()
    : mConverter(ImageConverter::createAsyncConverter()),
      mOutput(kOutputPolicy),
      mRelay(new PictureRelay()),
      mRecorder(recordingPolicy()),
      mGate(*this) {}

OpenGLManager::Impl::~Impl() = default;

int OpenGLManager::Impl::release() {
    ALOGD("OpenGLManager::release");
    android::sp<RenderLoop> thread;
    {
        std::lock_guard<std::mutex> lock(mThreadLock);
        thread = mRenderThread;
    }
    if (thread != nullptr) {
        if (onRenderThread()) {
            // From a listener called on the render thread, which cannot wait for itself: the thread stops
            // after this pass; a release from another thread (or the last reference) joins it.
            mStopFromInside = true;
            return kOk;
        }
        thread->destroyAndWait();
        thread->requestExitAndWait();
        std::lock_guard<std::mutex> lock(mThreadLock);
        if (mRenderThread == thread) mRenderThread.clear();
    }
    releaseCommon();
    return kOk;
}

void OpenGLManager::Impl::releaseCommon() {
    ALOGD("OpenGLManager::releaseCommon");
    android::sp<ImageConverter> converter;
    android::sp<ANWCondition> connection;
    {
        std::lock_guard<std::mutex> lock(mLock);
        // The converter stays while the render thread runs: it is dropped on a caller's thread, where its
        // destruction may wait for a delivery in progress.
        if (!onRenderThread()) {
            converter = mConverter;
            mConverter.clear();
        }
        mFilter = nullptr;
        connection = mConnection;
        mConnection.clear();
        mBasePicture.reset();
        mPipPicture.reset();
    }
    mOutput.drop(false);
    if (connection != nullptr) connection->abandon();
    converter.clear();
}

void OpenGLManager::Impl::startRenderThread() {
    std::lock_guard<std::mutex> threadLock(mThreadLock);
    if (mRenderThread != nullptr) {
        ALOGE("EGL Error: Render thread is running!! %s:%d", "startRenderThread", kStartLine);
        return;
    }
    android::sp<ANWCondition> connection = new ANWCondition();
    {
        std::lock_guard<std::mutex> lock(mLock);
        mConnection = connection;
        // A manager started again after a release gets what the release dropped.
        if (mConverter == nullptr) mConverter = ImageConverter::createAsyncConverter();
    }
    mThreadConnection = connection;
    mDualShotMode = 0;
    mStopFromInside = false;
    mRenderThread = new RenderThread(this);
    if (mRenderThread->start() != android::OK) {
        // No thread will make the windows: nobody may wait for them.
        ALOGE("EGL Error: Render thread could not be started %s:%d", "startRenderThread", kStartLine);
        connection->abandon();
    }
}

void OpenGLManager::Impl::onStopRequested() {
    // Ends a handshake the render thread (or a caller) still waits in.
    android::sp<ANWCondition> connection;
    {
        std::lock_guard<std::mutex> lock(mLock);
        connection = mConnection;
    }
    if (connection != nullptr) connection->abandon();
}

// --- Configuration ---------------------------------------------------------------------------------------

int OpenGLManager::Impl::cameraMode() {
    std::lock_guard<std::mutex> lock(mLock);
    return mCameraMode;
}

android::sp<SurfaceWrapper> OpenGLManager::Impl::cameraSource(int id) {
    std::lock_guard<std::mutex> lock(mLock);
    return mCameraSource[id == 1 ? 1 : 0];
}

void OpenGLManager::Impl::setPreviewWindow(const android::sp<ANativeWindow>& window, int cameraMode) {
    {
        std::lock_guard<std::mutex> lock(mLock);
        mCameraMode = cameraMode;
        if (window != nullptr) {
            mPreviewWidth = ANativeWindow_getWidth(window.get());
            mPreviewHeight = ANativeWindow_getHeight(window.get());
            if (mProgram != nullptr) {
                mProgram->setPreviewGeometry(mPreviewWidth, mPreviewHeight, EglProgramManager::DRAW_TYPE_PREVIEW);
            }
            ALOGD("EGL: VexCamera native window geometry %dx%d [%p]", mPreviewWidth, mPreviewHeight,
                  static_cast<void*>(window.get()));
        } else {
            ALOGD("EGL: called OpenGLManager::setPreviewWindow with NULL window");
            mPreviewWidth = 0;
            mPreviewHeight = 0;
        }
    }
    // The render thread remakes (or releases) its preview surface on its own context.
    mOutput.give(window);
}

void OpenGLManager::Impl::setCameraSize(int w0, int h0, int w1, int h1) {
    std::lock_guard<std::mutex> lock(mLock);
    mCameraWidth[0] = w0;
    mCameraHeight[0] = h0;
    mCameraWidth[1] = w1;
    mCameraHeight[1] = h1;
    if (mProgram != nullptr) mProgram->setCameraGeometry(w0, h0, w1, h1);
}

void OpenGLManager::Impl::setPreviewSize(int width, int height) {
    std::lock_guard<std::mutex> lock(mLock);
    mPreviewWidth = width;
    mPreviewHeight = height;
    if (mProgram != nullptr) mProgram->setPreviewGeometry(width, height, EglProgramManager::DRAW_TYPE_PREVIEW);
}

android::sp<ANativeWindow> OpenGLManager::Impl::getNewPreviewWindowForOpenGL(int id) {
    if (id != 0 && id != 1) {
        ALOGE("%s: invalid id %d", "getNewPreviewWindowForOpenGL", id);
        return nullptr;
    }
    android::sp<ANWCondition> connection;
    {
        std::lock_guard<std::mutex> lock(mLock);
        connection = mConnection;
    }
    if (connection == nullptr || !connection->waitAvailable()) return nullptr;
    android::sp<SurfaceWrapper> source;
    {
        std::lock_guard<std::mutex> lock(mLock);
        // Camera 1 has a window only in mode 20.
        if (id == 0 || mCameraMode == EglProgramManager::CAMERA_MODE_DUAL) source = mCameraSource[id];
    }
    android::sp<ANativeWindow> window = source != nullptr ? source->getANativeWindow() : nullptr;
    if (id == 0) {
        ALOGD("In %s, mPreviewANativeWindow = %p", "getNewPreviewWindowForOpenGL", static_cast<void*>(window.get()));
    } else {
        ALOGD("In %s, mPreviewANativeWindow2 = %p", "getNewPreviewWindowForOpenGL", static_cast<void*>(window.get()));
    }
    return window;
}

void OpenGLManager::Impl::notifyGLSurfaceConnectionComplete() {
    android::sp<ANWCondition> connection;
    {
        std::lock_guard<std::mutex> lock(mLock);
        connection = mConnection;
    }
    if (connection != nullptr) connection->notifyConnected();
}

int OpenGLManager::Impl::flushCameraSource() {
    for (int id = 0; id < 2; ++id) {
        android::sp<SurfaceWrapper> source = cameraSource(id);
        if (source != nullptr) source->flushTexImage();
    }
    return kOk;
}

void OpenGLManager::Impl::previewRequestRender() {
    for (int id = 0; id < 2; ++id) {
        android::sp<SurfaceWrapper> source = cameraSource(id);
        if (source != nullptr) source->requestRender();
    }
}

void OpenGLManager::Impl::requestRender() {
    android::sp<RenderLoop> thread;
    {
        std::lock_guard<std::mutex> lock(mThreadLock);
        thread = mRenderThread;
    }
    if (thread != nullptr) thread->requestRender();
}

void OpenGLManager::Impl::stopPreview() {
    mPreviewStopped = true;
    previewRequestRender();
}

int OpenGLManager::Impl::setFilter(VexFilter* filter, const VexImaging* handle) {
    std::lock_guard<std::mutex> lock(mLock);
    if (mProgram != nullptr) mProgram->setFilter(nullptr);
    mFilter = filter;
    ALOGD("EGL: setFilter: %p [%p]", static_cast<void*>(filter), static_cast<const void*>(handle));
    if (mProgram != nullptr) mProgram->setFilter(filter);
    return kOk;
}

void OpenGLManager::Impl::setSaveAsFlipped(bool flipped) {
    ALOGD("OpenGLManager::setSaveAsFlipped: %s", boolText(flipped));
    mSaveAsFlipped = flipped;
}

void OpenGLManager::Impl::setMultiTrackMode(bool multiTrack) {
    ALOGE("OpenGLManager::setMultiTrackMode: %s", boolText(multiTrack));
    mMultiTrackMode = multiTrack;
}

int OpenGLManager::Impl::setOutputFile(int fd) {
    ALOGD("setOutputFile : %d", fd);
    if (mMultiTrackMode) {
        std::lock_guard<std::mutex> lock(mLock);
        mOutputFile = fd;
    } else {
        close(fd);
    }
    return kOk;
}

int OpenGLManager::Impl::setRecordingSurface(const android::sp<android::IGraphicBufferProducer>& producer) {
    ALOGD("EGL: Called setRecordingSurface: %p", static_cast<void*>(producer.get()));
    if (mMultiTrackMode) return kOk;
    const android::sp<ANativeWindow> window = mOutput.window();
    const bool hasWindow = window != nullptr;
    const void* program;
    {
        std::lock_guard<std::mutex> lock(mLock);
        program = mProgram.get();
    }
    bool stopped = false;
    const int result = mRecorder.setSurface(producer, hasWindow, program, &stopped, window.get());
    if (stopped) requestRender();
    return result;
}

void OpenGLManager::Impl::setVexRecordingMode(int mode, int width, int height) {
    ALOGD("EGL: setVexRecordingMode: %d", mode);
    if (!mMultiTrackMode) return;
    const android::sp<ANativeWindow> window = mOutput.window();
    std::lock_guard<std::mutex> lock(mLock);
    if (mode == 1) {
        if (mTrackRecording) {
            ALOGD("EGL: Stopping recording now. Releasing recording surface and stuff.");
            mTrackRecording = false;
        }
    } else if (mode == 0) {
        if (window == nullptr || mProgram == nullptr) {
            ALOGE("EGL: Can't start recording now: preview window is %p and program is %p",
                  static_cast<void*>(window.get()), static_cast<void*>(mProgram.get()));
            return;
        }
        mRecordingWidth = width;
        mRecordingHeight = height;
        mTrackRecording = true;
    }
}

void OpenGLManager::Impl::setRecordingInterval(int ms) {
    ALOGD("EGL: setRecordingInterval: %d", ms);
    mRecordingInterval = ms;
}

int OpenGLManager::Impl::setRecordingMotion(int on) {
    ALOGD("EGL: setRecordingMotion: %d", on);
    if (on != 0) {
        mRecordingInterval = 0;
        return mMotionFrames.fetch_add(1) + 1;
    }
    mMotionFrames = 0;
    return 0;
}

void OpenGLManager::Impl::setDualShotAsyncCapture(int mode) {
    std::lock_guard<std::mutex> lock(mThreadLock);
    if (mRenderThread != nullptr) mDualShotMode = mode;
}

int OpenGLManager::Impl::setOption(const char* name, const char* value) {
    ALOGD("setOption name:%s, value:%s", name != nullptr ? name : "(null)", value != nullptr ? value : "(null)");
    if (name == nullptr) return 0;
    const char* text = value != nullptr ? value : "";
    if (strcmp(name, "location") == 0) {
        const float latitude = StringHelper::parseStringF(text, "latitude", 0.0f, ',');
        const float longitude = StringHelper::parseStringF(text, "longitude", 0.0f, ',');
        const double a = static_cast<double>(latitude) * 10000.0 + 0.5;
        const double b = static_cast<double>(longitude) * 10000.0 + 0.5;
        // Out of the int range (or not a number) is out of range here too.
        if (!(a > -2147483648.0 && a < 2147483648.0) || !(b > -2147483648.0 && b < 2147483648.0)) return 0;
        const int la = static_cast<int>(a);
        const int lo = static_cast<int>(b);
        return la >= -kMaxLatitude && la <= kMaxLatitude && lo >= -kMaxLongitude && lo <= kMaxLongitude ? 1 : 0;
    }
    if (strcmp(name, "orientation") == 0 || strcmp(name, "layerorder") == 0) {
        StringHelper::parseStringI(text, name, -1, ',');
        return 1;
    }
    if (strcmp(name, "maxfilesize") == 0) {
        StringHelper::parseStringL(text, "maxfilesizeh", -1, ',');
        StringHelper::parseStringL(text, "maxfilesizel", -1, ',');
        return 1;
    }
    return 0;
}

void OpenGLManager::Impl::vexImagingSetCallback(void (*callback)(const char*, void*), void* user) {
    ALOGD("vexImagingSetCallback");
    std::lock_guard<std::mutex> lock(mLock);
    mCallback = callback;
    mCallbackUser = user;
}

int OpenGLManager::Impl::applyToPicture(PxImage* base, PxImage* pip) {
    ATRACE_NAME("VX-applyToPicture");
    ALOGD("EGL: OpenGLManager::applyToPicture %p, %p", static_cast<void*>(base), static_cast<void*>(pip));
    bool stopped;
    {
        std::lock_guard<std::mutex> lock(mThreadLock);
        stopped = mRenderThread == nullptr || mRenderThread->hasRequestedStop();
    }
    if (!PictureRequests::admitted("OpenGLManager", stopped, mRelay->hasTarget())) return kNotRunning;
    std::lock_guard<std::mutex> lock(mLock);
    mBasePicture.reset(base);
    mPipPicture.reset(pip);
    return kOk;
}

android::sp<ImageConverter> OpenGLManager::Impl::converter() {
    std::lock_guard<std::mutex> lock(mLock);
    return mConverter;
}

// --- Render thread: set-up -------------------------------------------------------------------------------

void OpenGLManager::Impl::initializeEGLEnv() {
    mGlThread = pthread_self();
    mGlRunning = true;
    mOutput.initialize();
}

int OpenGLManager::Impl::attachCameraInput() {
    setCameraSource(0);
    if (cameraMode() == EglProgramManager::CAMERA_MODE_DUAL) setCameraSource(1);
    // Waits until the caller has connected its cameras, or a release abandons the handshake (the first
    // pass then finds the stop request and releases everything on this thread).
    if (mThreadConnection != nullptr) mThreadConnection->onANWAvailable();
    return kOk;
}

int OpenGLManager::Impl::setCameraSource(int id) {
    int mode, width, height;
    int slot = 0;
    {
        std::lock_guard<std::mutex> lock(mLock);
        mode = mCameraMode;
        if (id != 0 && mode == EglProgramManager::CAMERA_MODE_DUAL) {
            if (id != 1) {
                ALOGE("%s: invalid id or state: id = %d", "setCameraSource", id);
                return kBadState;
            }
            slot = 1;
        }
        width = mCameraWidth[slot];
        height = mCameraHeight[slot];
    }
    android::sp<SurfaceWrapper> source = new SurfaceWrapper(slot, width, height);
    source->initialize();
    android::sp<SurfaceWrapper> old;
    {
        std::lock_guard<std::mutex> lock(mLock);
        old = mCameraSource[slot];
        mCameraSource[slot] = source;
    }
    if (old != nullptr) old->release();
    return kOk;
}

int OpenGLManager::Impl::updateCameraSource(int id, bool first) {
    const int mode = cameraMode();
    if (mode == EglProgramManager::CAMERA_MODE_DUAL && id != 0 && id != 1) {
        ALOGE("%s: invalid id or state: id = %d", "updateCameraSource", id);
        return kBadState;
    }
    latch(cameraSource(mode == EglProgramManager::CAMERA_MODE_DUAL && id == 1 ? 1 : 0), first);
    return kOk;
}

void OpenGLManager::Impl::latch(const android::sp<SurfaceWrapper>& source, bool first) {
    if (source != nullptr) CameraInput::latchWindow(*source, mPreviewStopped, first);
}

bool OpenGLManager::Impl::initializeGL() {
    // A handshake abandoned by a release: nothing is built, the pass releases what exists.
    if (mThreadConnection != nullptr && mThreadConnection->abandoned()) return false;
    android::sp<EglProgramManager> program = EglProgramManager::create(0);
    int mode;
    VexFilter* filter;
    {
        std::lock_guard<std::mutex> lock(mLock);
        mProgram = program;
        mode = mCameraMode;
        filter = mFilter;
        program->setFilter(filter);
    }
    setupPreviewGeometry(false);
    if (program->initialize(mode, false) != kOk) {
        ALOGE("EGL: Program could not be loaded.");
        return false;
    }
    initializeRecordingFBO();
    int width, height;
    {
        std::lock_guard<std::mutex> lock(mLock);
        width = mPreviewWidth;
        height = mPreviewHeight;
    }
    // Neither program gets the save-as-flipped flag: it rules the recording copy only.
    return mRecorder.initializeCopyProgram(0, width, height, false);
}

void OpenGLManager::Impl::setupPreviewGeometry(bool recording) {
    android::sp<EglProgramManager> program;
    int mode, w0, h0, w1, h1, width, height;
    {
        std::lock_guard<std::mutex> lock(mLock);
        program = mProgram;
        mode = mCameraMode;
        w0 = mCameraWidth[0];
        h0 = mCameraHeight[0];
        w1 = mCameraWidth[1];
        h1 = mCameraHeight[1];
        width = mRecordingWidth;
        height = mRecordingHeight;
    }
    if (program == nullptr) return;
    if (mode == EglProgramManager::CAMERA_MODE_DUAL) {
        program->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_FLIP, 0);
        program->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_ROTATE_180, 1);
    } else {
        program->setCameraGeometryType(mode == EglProgramManager::CAMERA_MODE_SINGLE_FRONT
                                           ? EglProgramManager::GEOMETRY_TYPE_ROTATE_180
                                           : EglProgramManager::GEOMETRY_TYPE_FLIP,
                                       0);
    }
    if (recording) {
        program->setCameraGeometry(width, height, 0, 0);
        program->setPreviewGeometry(width, height, EglProgramManager::DRAW_TYPE_PREVIEW);
        return;
    }
    width = mOutput.width();
    height = mOutput.height();
    {
        std::lock_guard<std::mutex> lock(mLock);
        mPreviewWidth = width;
        mPreviewHeight = height;
    }
    ALOGD("EGL: Updated window geometry to %dx%d [%p]", width, height, static_cast<void*>(mOutput.surfaceWindow()));
    program->setCameraGeometry(w0, h0, w1, h1);
    program->setPreviewGeometry(width, height, EglProgramManager::DRAW_TYPE_PREVIEW);
}

bool OpenGLManager::Impl::initializeRecordingFBO() {
    int width, height;
    {
        std::lock_guard<std::mutex> lock(mLock);
        width = mPreviewWidth;
        height = mPreviewHeight;
    }
    return mRecorder.initializeFrameBuffer(0, 0, width, height);
}

bool OpenGLManager::Impl::takeUpChanges() {
    if (mOutput.takeUp() == PreviewOutput::REMADE && mOutput.surface() != nullptr) {
        setupPreviewGeometry(false);
        initializeRecordingFBO();
    }
    // Without a window the swap reports the release in progress and the loop stops.
    return true;
}

// --- Render thread: a pass -------------------------------------------------------------------------------

RenderClient::LatchResult OpenGLManager::Impl::latchCamera(bool first) {
    const int dual = mDualShotMode;
    const int mode = cameraMode();
    // Camera 0 on unit 0 (the loop made it active).
    if (dual == DUAL_SHOT_FIRST_CAMERA) {
        // A still image that cannot be made backs off for a paced pass; the previous frame stays shown.
        if (!bindStillImage(dual)) return LATCH_NO_INPUT;
    } else if (dual == DUAL_SHOT_LIVE) {
        latch(cameraSource(0), false);
    } else {
        latch(cameraSource(0), first);
    }
    if (mode == EglProgramManager::CAMERA_MODE_DUAL) {
        glActiveTexture(GL_TEXTURE1);
        if (dual == DUAL_SHOT_SECOND_CAMERA) {
            const bool bound = bindStillImage(dual);
            if (!bound) {
                glActiveTexture(GL_TEXTURE0);
                return LATCH_NO_INPUT;
            }
        } else if (dual == DUAL_SHOT_LIVE) {
            latch(cameraSource(1), false);
        } else {
            updateCameraSource(1, first);
        }
        glActiveTexture(GL_TEXTURE0);
    }
    if (dual == DUAL_SHOT_LIVE) {
        dropStillImage();
        {
            std::lock_guard<std::mutex> lock(mLock);
            mBasePicture.reset();
            mPipPicture.reset();
        }
        int expected = DUAL_SHOT_LIVE;
        mDualShotMode.compare_exchange_strong(expected, 0);
    }
    return LATCH_FRAME;
}

bool OpenGLManager::Impl::bindStillImage(int dualShotMode) {
    // A still image made for the other camera is made anew for this one.
    if (mStillImage != nullptr && mStillImageMode != dualShotMode) dropStillImage();
    if (mStillImage == nullptr && initializeStillImageDualAsync() != kOk) return false;
    mStillImage->bindTexture();
    return true;
}

void OpenGLManager::Impl::dropStillImage() {
    if (mStillImage != nullptr) mStillImage->release();
    mStillImage.clear();
    mStillImageMode = 0;
}

int OpenGLManager::Impl::initializeStillImageDualAsync() {
    ALOGD("EGL: initializeStillImageDualAsync()");
    const android::sp<EglEnvironment>& environment = mOutput.environment();
    if (environment == nullptr || environment->getEGLContext() == EGL_NO_CONTEXT) {
        ALOGE("EGL: Display is invalid (EGL_NO_DISPLAY)");
        return kErrorGL;
    }
    const int dual = mDualShotMode;
    const int mode = cameraMode();
    // The source is read under the lock; a view of the camera's current buffer is copied, since the
    // next latch replaces that buffer.
    PxImagePtr copy;
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mBasePicture == nullptr) return kErrorGL;
        const PxImage* source = mBasePicture.get();
        if (dual == DUAL_SHOT_SECOND_CAMERA) {
            if (mPipPicture != nullptr && mPipPicture->data == nullptr) mPipPicture.reset();
            source = mPipPicture.get();
        }
        if (source != nullptr) copy.reset(PxImage_clone(source));
        if (source != nullptr && copy == nullptr) return kErrorGL;
    }
    if (copy == nullptr) {
        android::sp<SurfaceWrapper> second = mode == EglProgramManager::CAMERA_MODE_DUAL ? cameraSource(1) : nullptr;
        if (second == nullptr) return kErrorGL;
        ALOGD("Using preview data for the 2nd camera");
        PxImagePtr view(second->getImageData());
        if (view == nullptr) {
            ALOGW("Failed to get the current buffer from mEglCameraSource1");
            return kErrorGL;
        }
        copy.reset(PxImage_clone(view.get()));
        if (copy == nullptr) return kErrorGL;
        // The frame is kept as the PIP picture, so that later passes use the same one.
        std::lock_guard<std::mutex> lock(mLock);
        mPipPicture.reset(PxImage_clone(copy.get()));
    }
    if (copy->data == nullptr) return kErrorGL;
    dropStillImage();
    // The still image has its picture's size: it takes the camera texture's place whatever its size. It
    // holds NV21 where the device samples that, else the device's preferred input (converted on upload).
    const int fourcc = Platform::getPreferredInputFormat(true);
    mStillImage = EglImage::create(environment->getEGLDisplay(), kStillImageType, copy->width, copy->height, fourcc,
                                   GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
    if (mStillImage->initialize() != kOk || mStillImage->setImageData(*copy, 0) != kOk) {
        dropStillImage();
        return kErrorGL;
    }
    mStillImageMode = dual;
    ALOGD("EGL: Successfully created still image!");
    return kOk;
}

int OpenGLManager::Impl::onDrawFrame() {
    ATRACE_NAME("VX-onDrawFrame");
    android::sp<EglProgramManager> program;
    int width, height, mode;
    {
        std::lock_guard<std::mutex> lock(mLock);
        program = mProgram;
        width = mPreviewWidth;
        height = mPreviewHeight;
        mode = mCameraMode;
    }
    if (program == nullptr) return kOk;
    int frameWidth = 0, frameHeight = 0;
    if (mRecorder.active() && mRecorder.frameBufferSize(&frameWidth, &frameHeight)) {
        program->setPreviewGeometry(frameWidth, frameHeight, EglProgramManager::DRAW_TYPE_PREVIEW);
        const bool drawn = mRecorder.drawThroughFrameBuffer(program, width, height, mode, mSaveAsFlipped);
        program->setPreviewGeometry(width, height, EglProgramManager::DRAW_TYPE_PREVIEW);
        if (drawn) return kOk;
    }
    program->onDrawFrame();
    return kOk;
}

int OpenGLManager::Impl::onDrawFrameMirroring(bool recording) {
    // The recorder's own copy: its frame buffer at the recording's size and mirror geometry, or at the
    // preview size as drawn.
    int width, height, mode;
    {
        std::lock_guard<std::mutex> lock(mLock);
        width = mPreviewWidth;
        height = mPreviewHeight;
        mode = mCameraMode;
    }
    return mRecorder.copy(recording, width, height, mode, mSaveAsFlipped);
}

RenderClient::SwapResult OpenGLManager::Impl::swapPreview() {
    // A release from inside a listener ends the loop as a missing window does.
    if (mStopFromInside) return SWAP_NO_WINDOW;
    return mOutput.swap(mPreviewStopped);
}

// --- Render thread: recording ----------------------------------------------------------------------------

bool OpenGLManager::Impl::Gate::admit() {
    const int interval = mImpl.mRecordingInterval;
    if (interval >= 1) {
        const int64_t now = android::uptimeMillis();
        if (now - mImpl.mLastRecordedMs <= interval) return false;
        ALOGE("EGL: interval recording");
        mImpl.mLastRecordedMs = now;
    }
    // Motion mode: every owed frame is recorded.
    int owed = mImpl.mMotionFrames;
    while (owed >= 1) {
        if (mImpl.mMotionFrames.compare_exchange_weak(owed, owed - 1)) return true;
    }
    return interval != 0;
}

void OpenGLManager::Impl::serveRecording(int64_t) {
    if (mMultiTrackMode) {
        onDrawFrameMediaCodecRecording();
    } else {
        onDrawFrameRecording();
    }
}

int OpenGLManager::Impl::onDrawFrameRecording() {
    Recorder::Frame frame;
    frame.environment = mOutput.environment();
    frame.previewSurface = mOutput.surface();
    frame.saveAsFlipped = mSaveAsFlipped;
    frame.gate = &mGate;
    int width, height;
    {
        std::lock_guard<std::mutex> lock(mLock);
        frame.cameraMode = mCameraMode;
        width = mPreviewWidth;
        height = mPreviewHeight;
    }
    const int oldWidth = width;
    const int oldHeight = height;
    frame.hasPreviewWindow = mOutput.hasWindow() && mOutput.surfaceWindow() != nullptr;
    const int result = mRecorder.step(frame, &width, &height);
    if (width != oldWidth || height != oldHeight) {
        std::lock_guard<std::mutex> lock(mLock);
        mPreviewWidth = width;
        mPreviewHeight = height;
    }
    return result;
}

int OpenGLManager::Impl::initializeRecording() {
    // The recorder sets its surface up on the next recording step.
    return mRecorder.active() ? kOk : kErrorGL;
}

int OpenGLManager::Impl::onDrawFrameMediaCodecRecording() {
    const bool recording = mTrackRecording;
    if (recording && !mMultiTrackStarted) {
        ALOGD("initializing MultiTrack");
    } else if (!recording && mMultiTrackStarted) {
        ALOGD("releasing MultiTrack");
        std::lock_guard<std::mutex> lock(mLock);
        mOutputFile = -1;
        mMultiTrackStarted = false;
    }
    return kOk;
}

// --- Render thread: captures -----------------------------------------------------------------------------

void OpenGLManager::Impl::serveCapture() {
    onDrawFrameTakePicture();
    mRelay->flushErrors();
}

android::sp<EglSnapShot> OpenGLManager::Impl::makeSnapshot(int width, int height, int* result) {
    android::sp<ImageConverter> target = converter();
    if (target == nullptr) {
        *result = kErrorGL;
        return nullptr;
    }
    android::sp<EglSnapShot> snapshot = EglSnapShot::create(mOutput.display(), width, height, target, kCaptureTarget);
    *result = snapshot->initialize();
    if (*result != kOk) {
        snapshot->release();
        return nullptr;
    }
    return snapshot;
}

void OpenGLManager::Impl::endCapture(int served) {
    // A request made while this one was served stays for the next pass.
    std::lock_guard<std::mutex> lock(mCaptureLock);
    if (mCaptureRequests == mServedRequest && mPendingCapture == served) mPendingCapture = CAPTURE_MODE_NONE;
}

int OpenGLManager::Impl::onDrawFrameTakePicture() {
    int pending;
    {
        std::lock_guard<std::mutex> lock(mCaptureLock);
        pending = mPendingCapture;
        mServedRequest = mCaptureRequests;
    }
    if (pending == CAPTURE_MODE_NONE || !mRelay->hasTarget()) return kOk;
    android::sp<EglProgramManager> program;
    {
        std::lock_guard<std::mutex> lock(mLock);
        program = mProgram;
    }
    if (program == nullptr) return kOk;
    switch (pending) {
        case CAPTURE_MODE_PICTURE:
            return servePicture();
        default:
            for (const PreviewCapture& kind : kPreviewCaptures) {
                if (kind.mode == pending) return servePreviewCapture(kind);
            }
            endCapture(pending);
            return kOk;
    }
}

int OpenGLManager::Impl::servePreviewCapture(const PreviewCapture& kind) {
    ALOGD("%s", kind.log);
    ATRACE_NAME(kind.trace);
    android::sp<EglSnapShot>& target = kind.mode == CAPTURE_MODE_SCREENSHOT ? mScreenshot : mSnapshot;
    if (target != nullptr) target->release();
    target.clear();
    int width, height;
    android::sp<EglProgramManager> program;
    {
        std::lock_guard<std::mutex> lock(mLock);
        width = mPreviewWidth;
        height = mPreviewHeight;
        program = mProgram;
    }
    int result;
    {
        ATRACE_NAME(kind.initTrace);
        target = makeSnapshot(width, height, &result);
    }
    if (target == nullptr) {
        ALOGE("EGL: Could not create snapshot FBO: %d", result);
        endCapture(kind.mode);
        return kErrorGL;
    }
    program->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_NORMAL, 0);
    program->setPreviewGeometry(width, height, kind.drawType);
    result = target->snapShot(program, *mRelay);
    if (result != kOk) ALOGE("EGL: Asynchronous picture failed: %d", result);
    setupPreviewGeometry(false);
    endCapture(kind.mode);
    return result;
}

int OpenGLManager::Impl::servePicture() {
    ALOGD("EGL: Taking a picture");
    PxImagePtr base;
    PxImagePtr pip;
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mBasePicture == nullptr) return kOk;  // stays pending
        base = std::move(mBasePicture);
        pip = std::move(mPipPicture);
    }
    ATRACE_NAME("VX-TAKEPICTURE");
    int result;
    {
        ATRACE_NAME("VX-TAKEPICTURE_INIT");
        result = setupPictureEnv(base.get(), pip.get());
    }
    if (result != kOk) {
        ALOGE("Could not setup a new GL environnment for a picture of size %dx%d '%4.4s'", base->width, base->height,
              reinterpret_cast<const char*>(&base->fourcc));
        base.reset();
        pip.reset();
        mRelay->onProcessingError(result, "Failed to setup picture program and buffers");
    } else {
        ALOGD("int OpenGLManager::onDrawFrame_TakePicture()");
        android::sp<EglProgramManager> program;
        {
            std::lock_guard<std::mutex> lock(mLock);
            program = mProgram;
        }
        result = mPictureSnapshot->takePicture(base.get(), pip.get(), program, *mRelay);
        base.reset();
        pip.reset();
        if (result != kOk) {
            ALOGE("Failed to pass a picture to OpenGL: %d", result);
            mRelay->onProcessingError(result, "Failed to take a picture");
        }
    }
    setupPreviewGeometry(false);
    endCapture(CAPTURE_MODE_PICTURE);
    return result;
}

int OpenGLManager::Impl::setupPictureEnv(PxImage* base, PxImage* pip) {
    while (eglGetError() != EGL_SUCCESS) {
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    const int mode = cameraMode();
    const bool dual = isDualMode(mode);
    if ((dual && (base == nullptr || pip == nullptr)) || (isSingleMode(mode) && base == nullptr) ||
        (!dual && !isSingleMode(mode))) {
        ALOGE("Incompatible input: dual camera is %s, basePicture = %p, pipPicture = %p", boolText(dual),
              static_cast<void*>(base), static_cast<void*>(pip));
        return kBadState;
    }
    if (mPictureSnapshot != nullptr) mPictureSnapshot->release();
    mPictureSnapshot.clear();
    const bool pipSized = mode == EglProgramManager::CAMERA_MODE_DUAL && base->data == nullptr && pip->data != nullptr;
    int result;
    mPictureSnapshot =
        makeSnapshot(pipSized ? pip->width : base->width, pipSized ? pip->height : base->height, &result);
    if (mPictureSnapshot == nullptr) {
        ALOGE("Failed to create a picture grabber for the image %dx%d '%4.4s'", base->width, base->height,
              reinterpret_cast<const char*>(&base->fourcc));
        return result == kNoMemory ? kNoResources : result;
    }
    if (base->data == nullptr) {
        ALOGD("The first picture has no data. Using preview dimensions and data: %dx%d", base->width, base->height);
    }
    android::sp<EglProgramManager> program;
    {
        std::lock_guard<std::mutex> lock(mLock);
        program = mProgram;
    }
    if (program == nullptr) return kNotRunning;
    program->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_NORMAL, 0);
    program->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_MIRROR, 1);
    if (dual) {
        if (pip->data == nullptr) {
            ALOGD("The second picture has no data. Using preview dimensions and data: %dx%d", pip->width, pip->height);
        }
        program->setCameraGeometry(base->width, base->height, pip->width, pip->height);
    } else {
        program->setCameraGeometry(base->width, base->height, 0, 0);
    }
    program->setPreviewGeometry(base->width, base->height, EglProgramManager::DRAW_TYPE_PICTURE);
    ALOGD("Picture program was successfully loaded!");
    return kOk;
}

void OpenGLManager::Impl::setupPictureGeometry(int w0, int h0, int w1, int h1) {
    android::sp<EglProgramManager> program;
    {
        std::lock_guard<std::mutex> lock(mLock);
        program = mProgram;
    }
    if (program == nullptr) return;
    program->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_NORMAL, 0);
    program->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_MIRROR, 1);
    program->setCameraGeometry(w0, h0, w1, h1);
    program->setPreviewGeometry(w0, h0, EglProgramManager::DRAW_TYPE_PICTURE);
}

// --- Render thread: release ------------------------------------------------------------------------------

void OpenGLManager::Impl::releaseFromGL() {
    ALOGD("OpenGLManager::releaseFromGL");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    dropStillImage();
    for (android::sp<EglSnapShot>* s : {&mPictureSnapshot, &mSnapshot, &mScreenshot}) {
        if (*s != nullptr) (*s)->release();
        s->clear();
    }
    android::sp<EglProgramManager> program;
    android::sp<SurfaceWrapper> sources[2];
    {
        std::lock_guard<std::mutex> lock(mLock);
        program = mProgram;
        mProgram.clear();
        // The filter stays the caller's: it hands its GL objects back here, on this thread, under the
        // lock that setFilter takes, so that a caller whose setFilter has returned may delete the handle
        // at once, even while this thread ends by itself.
        if (program != nullptr) program->setFilter(nullptr);
        for (int id = 0; id < 2; ++id) {
            sources[id] = mCameraSource[id];
            mCameraSource[id].clear();
        }
    }
    if (program != nullptr) program->release();
    program.clear();
    mRecorder.releaseGL();
    for (android::sp<SurfaceWrapper>& source : sources) {
        if (source != nullptr) source->release();
    }
    {
        std::lock_guard<std::mutex> lock(mLock);
        mMultiTrackStarted = false;
        mOutputFile = -1;
    }
    mOutput.release();
    mThreadConnection.clear();
    releaseCommon();
    mGlRunning = false;
    // A release asked for from inside a callback drops the thread here, as a release from another
    // thread does after joining it: the thread object (and with it the manager, when no caller holds it
    // any more) goes as the thread ends.
    if (mStopFromInside) {
        std::lock_guard<std::mutex> lock(mThreadLock);
        mRenderThread.clear();
    }
}

// --- The exported class -----------------------------------------------------------------------------------

OpenGLManager::OpenGLManager() : mImpl(new Impl()) {}

OpenGLManager::~OpenGLManager() {
    ALOGD("Destroying OpenGLManager...");
    mImpl->release();
    mImpl.clear();
}

int OpenGLManager::release() {
    return mImpl->release();
}

void OpenGLManager::startRenderThread() {
    mImpl->startRenderThread();
}

void OpenGLManager::setPreviewWindow(const android::sp<ANativeWindow>& window, int cameraMode) {
    mImpl->setPreviewWindow(window, cameraMode);
}

void OpenGLManager::setCameraSize(int width0, int height0, int width1, int height1) {
    mImpl->setCameraSize(width0, height0, width1, height1);
}

void OpenGLManager::setPreviewSize(int width, int height) {
    mImpl->setPreviewSize(width, height);
}

android::sp<ANativeWindow> OpenGLManager::getNewPreviewWindowForOpenGL(int id) {
    return mImpl->getNewPreviewWindowForOpenGL(id);
}

void OpenGLManager::notifyGLSurfaceConnectionComplete() {
    mImpl->notifyGLSurfaceConnectionComplete();
}

int OpenGLManager::setCameraSource(int id) {
    return mImpl->onRenderThread() ? mImpl->setCameraSource(id) : kNotRunning;
}

int OpenGLManager::updateCameraSource(int id, bool first) {
    return mImpl->onRenderThread() ? mImpl->updateCameraSource(id, first) : kNotRunning;
}

int OpenGLManager::flushCameraSource() {
    return mImpl->flushCameraSource();
}

void OpenGLManager::previewRequestRender() {
    mImpl->previewRequestRender();
}

void OpenGLManager::requestRender() {
    mImpl->requestRender();
}

void OpenGLManager::stopPreview() {
    mImpl->stopPreview();
}

int OpenGLManager::setFilter(const VexImaging* imaging) {
    return mImpl->setFilter(imaging != nullptr ? imaging->mFilter : nullptr, imaging);
}

void OpenGLManager::setOnPictureListener(OnFrameListener* listener) {
    mImpl->setOnPictureListener(listener);
}

void OpenGLManager::setSaveAsFlipped(bool flipped) {
    mImpl->setSaveAsFlipped(flipped);
}

void OpenGLManager::setMultiTrackMode(bool multiTrack) {
    mImpl->setMultiTrackMode(multiTrack);
}

int OpenGLManager::setOutputFile(int fd) {
    return mImpl->setOutputFile(fd);
}

int OpenGLManager::setRecordingSurface(const android::sp<android::IGraphicBufferProducer>& producer) {
    return mImpl->setRecordingSurface(producer);
}

void OpenGLManager::setVexRecordingMode(int mode, int width, int height) {
    mImpl->setVexRecordingMode(mode, width, height);
}

void OpenGLManager::setRecordingInterval(int ms) {
    mImpl->setRecordingInterval(ms);
}

int OpenGLManager::setRecordingMotion(int on) {
    return mImpl->setRecordingMotion(on);
}

void OpenGLManager::setDualShotAsyncCapture(int mode) {
    mImpl->setDualShotAsyncCapture(mode);
}

int OpenGLManager::setOption(const char* name, const char* value) {
    return mImpl->setOption(name, value);
}

void OpenGLManager::vexImagingSetCallback(void (*callback)(const char*, void*), void* user) {
    mImpl->vexImagingSetCallback(callback, user);
}

int OpenGLManager::applyToPicture(PxImage* base, PxImage* pip) {
    return mImpl->applyToPicture(base, pip);
}

void OpenGLManager::onTakePicture(CaptureMode mode) {
    mImpl->onTakePicture(mode);
}

int OpenGLManager::initializeEGLEnv() {
    return kNotRunning;  // made by the render thread when it starts
}

bool OpenGLManager::initializeGL() {
    return false;  // made by the render thread on its first pass
}

void OpenGLManager::setupPreviewGeometry(bool recording) {
    if (mImpl->onRenderThread()) mImpl->setupPreviewGeometry(recording);
}

bool OpenGLManager::initializeRecordingFBO() {
    return mImpl->onRenderThread() && mImpl->initializeRecordingFBO();
}

int OpenGLManager::onDrawFrame() {
    return mImpl->onRenderThread() ? mImpl->onDrawFrame() : kNotRunning;
}

int OpenGLManager::onDrawFrameMirroring(bool recording) {
    return mImpl->onRenderThread() ? mImpl->onDrawFrameMirroring(recording) : kNotRunning;
}

int OpenGLManager::initializeRecording() {
    return mImpl->onRenderThread() ? mImpl->initializeRecording() : kNotRunning;
}

int OpenGLManager::onDrawFrame_Recording() {
    return mImpl->onRenderThread() ? mImpl->onDrawFrameRecording() : kNotRunning;
}

int OpenGLManager::onDrawFrame_MediaCodecRecording() {
    return mImpl->onRenderThread() ? mImpl->onDrawFrameMediaCodecRecording() : kNotRunning;
}

int OpenGLManager::onDrawFrame_TakePicture() {
    return mImpl->onRenderThread() ? mImpl->onDrawFrameTakePicture() : kNotRunning;
}

int OpenGLManager::setupPictureEnv(PxImage* base, PxImage* pip) {
    return mImpl->onRenderThread() ? mImpl->setupPictureEnv(base, pip) : kNotRunning;
}

void OpenGLManager::setupPictureGeometry(int width0, int height0, int width1, int height1) {
    if (mImpl->onRenderThread()) mImpl->setupPictureGeometry(width0, height0, width1, height1);
}

int OpenGLManager::initializeStillImageDualAsync() {
    return mImpl->onRenderThread() ? mImpl->initializeStillImageDualAsync() : kNotRunning;
}

void OpenGLManager::releaseFromGL() {
    // Run by the render thread as it ends.
}

void OpenGLManager::releaseCommon() {
    mImpl->releaseCommon();
}
