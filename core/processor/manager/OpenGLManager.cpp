#define LOG_TAG "VEXIMAGING"
#define ATRACE_TAG ATRACE_TAG_CAMERA
#include <veximaging/OpenGLManager.h>

#include <pthread.h>
#include <unistd.h>

#include <GLES2/gl2.h>

#include <atomic>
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
#include "processor/loop/CapturePath.h"
#include "processor/loop/PictureRequests.h"
#include "processor/loop/PreviewOutput.h"
#include "processor/loop/Recorder.h"
#include "processor/loop/RenderLoop.h"
#include "processor/loop/RenderThreadSlot.h"
#include "processor/manager/ANWCondition.h"
#include "processor/manager/PictureRelay.h"
#include "processor/pipeline/DrawState.h"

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

Recorder::Policy recordingPolicy() {
    Recorder::Policy p = {
        "OpenGLManager",
        false,  // sizeFromCamera: the frame buffer has the preview's size
        1080,   // maxLines
        false,  // timestamps: no presentation times
        false,  // clipping
        // The recording copy: the front camera (mode 11) is recorded mirrored unless saved as flipped;
        // every other mode is recorded as drawn.
        Recorder::frontMirroredUnlessSavedFlipped,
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
// their back parts behind their front parts. Requests are the manager's own (a plain mode, and pictures
// handed over beforehand), so the capture path keeps no request and copies no JPEG sections.
constexpr EglImage::IMAGE_TYPE kCaptureTarget = EglImage::IMAGE_TYPE_EGLIMAGE_OUTPUT_DEPTH;
CapturePath::Policy capturePolicy() {
    CapturePath::Policy p = {
        "OpenGLManager",
        nullptr,  // keptSegments
        0,        // keptSegmentCount
        kCaptureTarget,
    };
    p.logWithoutListener = false;
    p.readSuppliedExif = false;
    p.snapCaptureText = "EGL: Taking a screenshot of the rendered effect";
    return p;
}
struct PreviewCapture {
    int mode;
    const char* trace;
    EglProgramManager::DrawType drawType;
};
const PreviewCapture kPreviewCaptures[] = {
    {OpenGLManager::CAPTURE_MODE_SNAPSHOT, "VX-SNAPSHOT", EglProgramManager::DRAW_TYPE_SNAPSHOT},
    {OpenGLManager::CAPTURE_MODE_SCREENSHOT, "VX-SCREENSHOT", EglProgramManager::DRAW_TYPE_SNAP_CAPTURE},
};
// The still image of a dual shot replaces a camera texture.
constexpr EglImage::IMAGE_TYPE kStillImageType = EglImage::IMAGE_TYPE_EGLIMAGE_INPUT;

// "location": latitude and longitude in units of 1/10000 degree.
constexpr int kMaxLatitude = 900000;
constexpr int kMaxLongitude = 1800000;

// -----------------------------------------------------------------------------------------------------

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

/// A picture (camera 0 at w0 x h0, camera 1 at w1 x h1; 0: as camera 0) drawn whole at camera 0's size:
/// camera 0 with the normal table, camera 1 mirrored.
DrawState pictureState(int w0, int h0, int w1, int h1) {
    DrawState state;
    state.camera(w0, h0, w1, h1)
        .target(w0, h0, EglProgramManager::DRAW_TYPE_PICTURE)
        .geometries(EglProgramManager::GEOMETRY_TYPE_NORMAL, EglProgramManager::GEOMETRY_TYPE_MIRROR);
    return state;
}

/// Hands the captures' images to the picture relay, in its listener's format and with the snapshot's
/// timestamp; a capture that could not be served or converted reaches it as an error report.
class RelayFinisher : public CaptureFinisher {
  public:
    explicit RelayFinisher(const android::sp<PictureRelay>& relay) : mRelay(relay) {}
    void finishCapture(CaptureOrder&, const PxImage& image) override {
        mRelay->onFrameProcessed(image, EglSnapShot::kCaptureTimestamp);
    }
    int requiredFormat() const override { return mRelay->requiredFormat(); }
    void captureFailed(int code, const char* message) override { mRelay->onProcessingError(code, message); }

  private:
    const android::sp<PictureRelay> mRelay;
};

}  // namespace

/// Everything of a manager (hidden: only the exported class is the library's interface). Callers'
/// operations on any thread; the RenderClient steps and the operations marked render thread on the render
/// loop's thread only. The shared pieces do the work of a streaming processor (thread slot, preview
/// output, recorder, capture path, draw states); what is the manager's own is its two camera windows with
/// their handshake, the dual-shot still, its picture requests and relay, and the interval and motion
/// gates of its recording.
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
    void requestRender() { mThread.requestRender(); }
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

    // RenderClient: the thread's start and end.
    void initializeEGLEnv() override;
    /// Makes the camera windows and waits in the handshake.
    int attachCameraInput() override;
    bool initializeGL() override;
    void releaseFromGL() override;
    // RenderClient: a pass.
    bool takeUpChanges() override;
    int bindPreview() override { return mOutput.bind(); }
    /// Both cameras, or the dual-shot still in one camera's place.
    LatchResult latchCamera(bool first) override;
    void updateTransform() override {}
    void drawFrame() override { onDrawFrame(); }
    SwapResult swapPreview() override;
    void serveCapture() override;
    void serveRecording(int64_t) override;
    // RenderClient: any thread.
    void wakeCameraInput() override { previewRequestRender(); }
    bool isRecording() override { return mRecorder.recording() || mTrackRecording.load(); }
    /// Ends a handshake the render thread (or a caller) still waits in.
    void onStopRequested() override;

  private:
    /// The interval and motion gates of the recording. Render thread.
    class Gate : public Recorder::Gate {
      public:
        explicit Gate(Impl& impl) : mImpl(impl) {}
        void onRecordingStarted() override { mImpl.mLastRecordedMs = android::uptimeMillis(); }
        bool admit() override;

      private:
        Impl& mImpl;
    };
    /// What the draws are made from.
    struct Sizes {
        int cameraMode = EglProgramManager::CAMERA_MODE_SINGLE;
        int cameraWidth[2] = {0, 0};
        int cameraHeight[2] = {0, 0};
        int previewWidth = 0;
        int previewHeight = 0;
        int recordingWidth = 0;  // multi-track mode
        int recordingHeight = 0;
    };

    Sizes sizes();
    int cameraMode() { return sizes().cameraMode; }
    android::sp<SurfaceWrapper> cameraSource(int id);
    android::sp<ANWCondition> connection();
    android::sp<EglProgramManager> program();
    android::sp<ImageConverter> converter();

    /// The preview as the cameras come, into a target of width x height (the preview surface, or the
    /// recording's frame buffer).
    static DrawState previewState(const Sizes& s, int width, int height);
    /// A snapshot or screenshot: the preview drawn again, camera 0 upright.
    static DrawState previewCaptureState(const Sizes& s, EglProgramManager::DrawType type);
    /// The preview takes the surface's size (logged).
    void takeUpPreviewSize();

    // Latches a camera window as the pass asks; nothing without a window.
    void latch(const android::sp<SurfaceWrapper>& source, bool first);
    // Binds the still image on the active unit for dual-shot mode (made on demand). False when it cannot
    // be made.
    bool bindStillImage(int dualShotMode);
    void dropStillImage();

    /// Takes the pending capture of mode (for a picture, with its pictures); false when another request
    /// replaced it, or a picture request has no base picture yet (it stays pending).
    bool takeRequest(int mode, PxImagePtr* base, PxImagePtr* pip);
    /// The pictures fit the camera mode (else logged, -3).
    int checkPictures(const PxImage* base, const PxImage* pip);
    CaptureTarget captureTarget(const android::sp<EglProgramManager>& program, const Sizes& s);
    int servePreviewCapture(const android::sp<EglProgramManager>& program, const PreviewCapture& kind);
    int servePicture(const android::sp<EglProgramManager>& program, PxImagePtr base, PxImagePtr pip);

    std::mutex mLock;  // sizes, windows, pictures, converter, handshake, filter, program, output file
    Sizes mSizes;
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
    std::mutex mCaptureLock;                   // taken before mLock where both are held
    int mPendingCapture = CAPTURE_MODE_NONE;
    std::atomic<int> mDualShotMode{0};
    std::atomic<int> mRecordingInterval{-1};
    std::atomic<int> mMotionFrames{0};

    std::mutex mStartLock;  // a start and its handshake's set-up as one
    RenderThreadSlot mThread;
    std::atomic<pthread_t> mGlThread{0};
    std::atomic<bool> mGlRunning{false};
    std::atomic<bool> mStopFromInside{false};  // release() was called on the render thread

    PreviewOutput mOutput;
    const android::sp<PictureRelay> mRelay;
    const std::shared_ptr<CaptureFinisher> mFinisher;  // also held by the captures on their way
    CapturePath mCaptures;
    Recorder mRecorder;
    Gate mGate;

    // Render thread only.
    android::sp<ANWCondition> mThreadConnection;  // the handshake of the running thread
    android::sp<EglImage> mStillImage;
    int mStillImageMode = 0;  // the dual-shot mode the still image was made for
    bool mMultiTrackStarted = false;
    int64_t mLastRecordedMs = 0;
};

// --- Construction and release --------------------------------------------------------------------------

OpenGLManager::Impl::Impl()
    : mConverter(ImageConverter::createAsyncConverter()),
      mOutput(kOutputPolicy),
      mRelay(new PictureRelay()),
      mFinisher(std::make_shared<RelayFinisher>(mRelay)),
      mCaptures(capturePolicy()),
      mRecorder(recordingPolicy()),
      mGate(*this) {}

OpenGLManager::Impl::~Impl() = default;

int OpenGLManager::Impl::release() {
    ALOGD("OpenGLManager::release");
    if (mThread.running()) {
        if (onRenderThread()) {
            // From a listener called on the render thread, which cannot wait for itself: the thread stops
            // after this pass; a release from another thread (or the last reference) joins it.
            mStopFromInside = true;
            return kOk;
        }
        // A render thread blocked posting a capture behind the delivery in progress (this release may be
        // made from inside it) goes on at once, so that it can stop.
        const android::sp<ImageConverter> posting = converter();
        if (posting != nullptr) posting->close();
        mThread.stop();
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
    mCaptures.clear();
    mOutput.drop(false);
    if (connection != nullptr) connection->abandon();
    converter.clear();
}

void OpenGLManager::Impl::startRenderThread() {
    std::lock_guard<std::mutex> starting(mStartLock);
    if (mThread.running()) {
        // Refused and logged by the slot; the running thread keeps its handshake.
        mThread.start(kRenderPolicy, *this, kStartLine);
        return;
    }
    android::sp<ANWCondition> next = new ANWCondition();
    {
        std::lock_guard<std::mutex> lock(mLock);
        mConnection = next;
        // A manager started again after a release gets what the release dropped.
        if (mConverter == nullptr) mConverter = ImageConverter::createAsyncConverter();
    }
    mThreadConnection = next;
    mDualShotMode = 0;
    mStopFromInside = false;
    // The thread holds the manager for as long as it lives, so that a listener dropping the last
    // reference from inside a callback of the pass leaves what the pass runs in alone: the manager then
    // goes when the thread has ended, on its own thread, without joining it.
    if (mThread.start(kRenderPolicy, *this, kStartLine, this) != android::OK) {
        // No thread will make the windows: nobody may wait for them.
        ALOGE("EGL Error: Render thread could not be started %s:%d", "startRenderThread", kStartLine);
        next->abandon();
    }
}

void OpenGLManager::Impl::onStopRequested() {
    const android::sp<ANWCondition> handshake = connection();
    if (handshake != nullptr) handshake->abandon();
}

// --- Configuration ---------------------------------------------------------------------------------------

OpenGLManager::Impl::Sizes OpenGLManager::Impl::sizes() {
    std::lock_guard<std::mutex> lock(mLock);
    return mSizes;
}

android::sp<SurfaceWrapper> OpenGLManager::Impl::cameraSource(int id) {
    std::lock_guard<std::mutex> lock(mLock);
    return mCameraSource[id == 1 ? 1 : 0];
}

android::sp<ANWCondition> OpenGLManager::Impl::connection() {
    std::lock_guard<std::mutex> lock(mLock);
    return mConnection;
}

android::sp<EglProgramManager> OpenGLManager::Impl::program() {
    std::lock_guard<std::mutex> lock(mLock);
    return mProgram;
}

android::sp<ImageConverter> OpenGLManager::Impl::converter() {
    std::lock_guard<std::mutex> lock(mLock);
    return mConverter;
}

// The sizes are read by the render thread before each draw, which sets the program's state from them.

void OpenGLManager::Impl::setPreviewWindow(const android::sp<ANativeWindow>& window, int cameraMode) {
    {
        std::lock_guard<std::mutex> lock(mLock);
        mSizes.cameraMode = cameraMode;
        if (window != nullptr) {
            mSizes.previewWidth = ANativeWindow_getWidth(window.get());
            mSizes.previewHeight = ANativeWindow_getHeight(window.get());
            ALOGD("EGL: VexCamera native window geometry %dx%d [%p]", mSizes.previewWidth, mSizes.previewHeight,
                  static_cast<void*>(window.get()));
        } else {
            ALOGD("EGL: called OpenGLManager::setPreviewWindow with NULL window");
            mSizes.previewWidth = 0;
            mSizes.previewHeight = 0;
        }
    }
    // The render thread remakes (or releases) its preview surface on its own context.
    mOutput.give(window);
}

void OpenGLManager::Impl::setCameraSize(int w0, int h0, int w1, int h1) {
    std::lock_guard<std::mutex> lock(mLock);
    mSizes.cameraWidth[0] = w0;
    mSizes.cameraHeight[0] = h0;
    mSizes.cameraWidth[1] = w1;
    mSizes.cameraHeight[1] = h1;
}

void OpenGLManager::Impl::setPreviewSize(int width, int height) {
    std::lock_guard<std::mutex> lock(mLock);
    mSizes.previewWidth = width;
    mSizes.previewHeight = height;
}

android::sp<ANativeWindow> OpenGLManager::Impl::getNewPreviewWindowForOpenGL(int id) {
    if (id != 0 && id != 1) {
        ALOGE("%s: invalid id %d", "getNewPreviewWindowForOpenGL", id);
        return nullptr;
    }
    const android::sp<ANWCondition> handshake = connection();
    if (handshake == nullptr || !handshake->waitAvailable()) return nullptr;
    android::sp<SurfaceWrapper> source;
    {
        std::lock_guard<std::mutex> lock(mLock);
        // Camera 1 has a window only in mode 20.
        if (id == 0 || mSizes.cameraMode == EglProgramManager::CAMERA_MODE_DUAL) source = mCameraSource[id];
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
    const android::sp<ANWCondition> handshake = connection();
    if (handshake != nullptr) handshake->notifyConnected();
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
    const android::sp<EglProgramManager> built = program();
    bool stopped = false;
    const int result = mRecorder.setSurface(producer, window != nullptr, built.get(), &stopped, window.get());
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
        mSizes.recordingWidth = width;
        mSizes.recordingHeight = height;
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
    if (mThread.running()) mDualShotMode = mode;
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
    if (!PictureRequests::admitted("OpenGLManager", mThread.stopped(), mRelay->hasTarget())) return kNotRunning;
    std::lock_guard<std::mutex> lock(mLock);
    mBasePicture.reset(base);
    mPipPicture.reset(pip);
    return kOk;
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
    int slot = 0;
    const Sizes s = sizes();
    if (id != 0 && s.cameraMode == EglProgramManager::CAMERA_MODE_DUAL) {
        if (id != 1) {
            ALOGE("%s: invalid id or state: id = %d", "setCameraSource", id);
            return kBadState;
        }
        slot = 1;
    }
    android::sp<SurfaceWrapper> source = new SurfaceWrapper(slot, s.cameraWidth[slot], s.cameraHeight[slot]);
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
    android::sp<EglProgramManager> built = EglProgramManager::create(0);
    {
        std::lock_guard<std::mutex> lock(mLock);
        mProgram = built;
        built->setFilter(mFilter);
    }
    setupPreviewGeometry(false);
    if (built->initialize(cameraMode(), false) != kOk) {
        ALOGE("EGL: Program could not be loaded.");
        return false;
    }
    initializeRecordingFBO();
    const Sizes s = sizes();
    // Neither program gets the save-as-flipped flag: it rules the recording copy only.
    return mRecorder.initializeCopyProgram(0, s.previewWidth, s.previewHeight, false);
}

DrawState OpenGLManager::Impl::previewState(const Sizes& s, int width, int height) {
    // The two-camera draw turns camera 1 by half a turn; one camera is turned so for the front camera.
    const bool front = s.cameraMode == EglProgramManager::CAMERA_MODE_SINGLE_FRONT;
    DrawState state;
    state.camera(s.cameraWidth[0], s.cameraHeight[0], s.cameraWidth[1], s.cameraHeight[1])
        .target(width, height, EglProgramManager::DRAW_TYPE_PREVIEW)
        .geometries(front ? EglProgramManager::GEOMETRY_TYPE_ROTATE_180 : EglProgramManager::GEOMETRY_TYPE_FLIP,
                    EglProgramManager::GEOMETRY_TYPE_ROTATE_180);
    return state;
}

DrawState OpenGLManager::Impl::previewCaptureState(const Sizes& s, EglProgramManager::DrawType type) {
    DrawState state = previewState(s, s.previewWidth, s.previewHeight);
    state.target(s.previewWidth, s.previewHeight, type);
    state.geometry[0] = EglProgramManager::GEOMETRY_TYPE_NORMAL;
    return state;
}

void OpenGLManager::Impl::takeUpPreviewSize() {
    int width, height;
    mOutput.takeUpSize(&width, &height);
    std::lock_guard<std::mutex> lock(mLock);
    mSizes.previewWidth = width;
    mSizes.previewHeight = height;
}

void OpenGLManager::Impl::setupPreviewGeometry(bool recording) {
    const android::sp<EglProgramManager> built = program();
    if (built == nullptr) return;
    if (!recording) takeUpPreviewSize();
    const Sizes s = sizes();
    DrawState state = previewState(s, s.previewWidth, s.previewHeight);
    // Multi-track mode's recording: the camera as drawn at the recording's size.
    if (recording) {
        state.camera(s.recordingWidth, s.recordingHeight)
            .target(s.recordingWidth, s.recordingHeight, EglProgramManager::DRAW_TYPE_PREVIEW);
    }
    state.applyTo(*built);
}

bool OpenGLManager::Impl::initializeRecordingFBO() {
    const Sizes s = sizes();
    return mRecorder.initializeFrameBuffer(0, 0, s.previewWidth, s.previewHeight);
}

bool OpenGLManager::Impl::takeUpChanges() {
    if (mOutput.takeUp() == PreviewOutput::REMADE && mOutput.surface() != nullptr) {
        if (program() != nullptr) takeUpPreviewSize();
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
    const android::sp<EglProgramManager> built = program();
    if (built == nullptr) return kOk;
    const Sizes s = sizes();
    int frameWidth = 0, frameHeight = 0;
    if (mRecorder.active() && mRecorder.frameBufferSize(&frameWidth, &frameHeight)) {
        previewState(s, frameWidth, frameHeight).applyTo(*built);
        if (mRecorder.drawThroughFrameBuffer(built, s.previewWidth, s.previewHeight, s.cameraMode, mSaveAsFlipped)) {
            return kOk;
        }
    }
    previewState(s, s.previewWidth, s.previewHeight).applyTo(*built);
    built->onDrawFrame();
    return kOk;
}

int OpenGLManager::Impl::onDrawFrameMirroring(bool recording) {
    // The recorder's own copy: its frame buffer at the recording's size and mirror geometry, or at the
    // preview size as drawn.
    const Sizes s = sizes();
    return mRecorder.copy(recording, s.previewWidth, s.previewHeight, s.cameraMode, mSaveAsFlipped);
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
    const Sizes s = sizes();
    Recorder::Frame frame;
    frame.environment = mOutput.environment();
    frame.previewSurface = mOutput.surface();
    frame.hasPreviewWindow = mOutput.hasWindow() && mOutput.surfaceWindow() != nullptr;
    frame.cameraMode = s.cameraMode;
    frame.saveAsFlipped = mSaveAsFlipped;
    frame.gate = &mGate;
    int width = s.previewWidth;
    int height = s.previewHeight;
    const int result = mRecorder.step(frame, &width, &height);
    if (width != s.previewWidth || height != s.previewHeight) {
        std::lock_guard<std::mutex> lock(mLock);
        mSizes.previewWidth = width;
        mSizes.previewHeight = height;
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
    // Lets go of finished captures and of kept targets unused for a while; the requests are the
    // manager's own, so the path has none pending.
    mCaptures.takePending(true);
    onDrawFrameTakePicture();
    mRelay->flushErrors();
}

bool OpenGLManager::Impl::takeRequest(int mode, PxImagePtr* base, PxImagePtr* pip) {
    std::lock_guard<std::mutex> requests(mCaptureLock);
    if (mPendingCapture != mode) return false;
    if (mode == CAPTURE_MODE_PICTURE) {
        std::lock_guard<std::mutex> lock(mLock);
        if (mBasePicture == nullptr) return false;
        *base = std::move(mBasePicture);
        *pip = std::move(mPipPicture);
    }
    mPendingCapture = CAPTURE_MODE_NONE;
    return true;
}

int OpenGLManager::Impl::onDrawFrameTakePicture() {
    int pending;
    {
        std::lock_guard<std::mutex> lock(mCaptureLock);
        pending = mPendingCapture;
    }
    if (pending == CAPTURE_MODE_NONE || !mRelay->hasTarget()) return kOk;
    const android::sp<EglProgramManager> built = program();
    if (built == nullptr) return kOk;
    PxImagePtr base;
    PxImagePtr pip;
    // A request made while this one is served stays for the next pass.
    if (!takeRequest(pending, &base, &pip)) {
        if (pending == CAPTURE_MODE_PICTURE) ALOGD("EGL: Taking a picture");  // waits for its picture
        return kOk;
    }
    if (pending == CAPTURE_MODE_PICTURE) return servePicture(built, std::move(base), std::move(pip));
    for (const PreviewCapture& kind : kPreviewCaptures) {
        if (kind.mode == pending) return servePreviewCapture(built, kind);
    }
    return kOk;
}

CaptureTarget OpenGLManager::Impl::captureTarget(const android::sp<EglProgramManager>& program, const Sizes& s) {
    CaptureTarget target;
    target.display = mOutput.display();
    target.program = program;
    target.converter = converter();
    target.previewWidth = s.previewWidth;
    target.previewHeight = s.previewHeight;
    target.snapshotResultWidth = s.previewWidth;
    target.snapshotResultHeight = s.previewHeight;
    return target;
}

int OpenGLManager::Impl::servePreviewCapture(const android::sp<EglProgramManager>& program,
                                             const PreviewCapture& kind) {
    ATRACE_NAME(kind.trace);
    const Sizes s = sizes();
    previewCaptureState(s, kind.drawType).applyTo(*program);
    std::unique_ptr<CaptureOrder> order(new CaptureOrder());
    order->mode = kind.mode;
    return mCaptures.serve(std::move(order), captureTarget(program, s), mFinisher);
}

int OpenGLManager::Impl::checkPictures(const PxImage* base, const PxImage* pip) {
    const int mode = cameraMode();
    const bool dual = isDualMode(mode);
    if ((dual && (base == nullptr || pip == nullptr)) || (isSingleMode(mode) && base == nullptr) ||
        (!dual && !isSingleMode(mode))) {
        ALOGE("Incompatible input: dual camera is %s, basePicture = %p, pipPicture = %p", boolText(dual),
              static_cast<const void*>(base), static_cast<const void*>(pip));
        return kBadState;
    }
    return kOk;
}

int OpenGLManager::Impl::servePicture(const android::sp<EglProgramManager>& program, PxImagePtr base, PxImagePtr pip) {
    ATRACE_NAME("VX-TAKEPICTURE");
    int result = checkPictures(base.get(), pip.get());
    if (result != kOk) {
        ALOGE("Could not setup a new GL environnment for a picture of size %dx%d '%4.4s'", base->width, base->height,
              reinterpret_cast<const char*>(&base->fourcc));
        base.reset();
        pip.reset();
        mRelay->onProcessingError(result, "Failed to setup picture program and buffers");
        return result;
    }
    setupPictureEnv(base.get(), pip.get());
    std::unique_ptr<CaptureOrder> order(new CaptureOrder());
    order->mode = CAPTURE_MODE_PICTURE;
    order->picture = std::move(base);
    order->pip = std::move(pip);
    // The path reports a picture it could not draw to the relay, and destroys both pictures.
    return mCaptures.serve(std::move(order), captureTarget(program, sizes()), mFinisher);
}

int OpenGLManager::Impl::setupPictureEnv(PxImage* base, PxImage* pip) {
    const int checked = checkPictures(base, pip);
    if (checked != kOk) return checked;
    // The target the picture is drawn into; serving the picture makes it again for its own request.
    const int made =
        mCaptures.makePictureTarget(mOutput.display(), *base, isDualMode(cameraMode()) ? pip : nullptr, converter());
    if (made != kOk) return made;
    if (base->data == nullptr) {
        ALOGD("The first picture has no data. Using preview dimensions and data: %dx%d", base->width, base->height);
    }
    if (isDualMode(cameraMode())) {
        if (pip->data == nullptr) {
            ALOGD("The second picture has no data. Using preview dimensions and data: %dx%d", pip->width, pip->height);
        }
        setupPictureGeometry(base->width, base->height, pip->width, pip->height);
    } else {
        setupPictureGeometry(base->width, base->height, 0, 0);
    }
    return kOk;
}

void OpenGLManager::Impl::setupPictureGeometry(int w0, int h0, int w1, int h1) {
    const android::sp<EglProgramManager> built = program();
    if (built != nullptr) pictureState(w0, h0, w1, h1).applyTo(*built);
}

// --- Render thread: release ------------------------------------------------------------------------------

void OpenGLManager::Impl::releaseFromGL() {
    ALOGD("OpenGLManager::releaseFromGL");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    dropStillImage();
    mCaptures.releaseGL();
    android::sp<EglProgramManager> built;
    android::sp<SurfaceWrapper> sources[2];
    {
        std::lock_guard<std::mutex> lock(mLock);
        built = mProgram;
        mProgram.clear();
        // The filter stays the caller's: it hands its GL objects back here, on this thread, under the
        // lock that setFilter takes, so that a caller whose setFilter has returned may delete the handle
        // at once, even while this thread ends by itself.
        if (built != nullptr) built->setFilter(nullptr);
        for (int id = 0; id < 2; ++id) {
            sources[id] = mCameraSource[id];
            mCameraSource[id].clear();
        }
    }
    if (built != nullptr) built->release();
    built.clear();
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
    // A release asked for from inside a callback lets the thread go here, as a release from another
    // thread does after joining it: the thread object (and with it the manager, when no caller holds it
    // any more) goes as the thread ends.
    if (mStopFromInside) mThread.letGo();
}

// --- The exported class -----------------------------------------------------------------------------------

OpenGLManager::OpenGLManager() : mImpl(new Impl()) {}

OpenGLManager::~OpenGLManager() {
    ALOGD("Destroying OpenGLManager...");
    mImpl->release();
    // Nothing reaches the picture listener once the manager is gone, also when it goes from inside that
    // listener's callback with error reports left to deliver after it (the relay outlives the manager
    // until the delivery returns).
    mImpl->setOnPictureListener(nullptr);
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
