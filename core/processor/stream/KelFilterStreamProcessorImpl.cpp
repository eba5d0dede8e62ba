#define LOG_TAG "VEXIMAGING"
#include "processor/stream/KelFilterStreamProcessorImpl.h"

#include <GLES2/gl2.h>

#include <cstdlib>
#include <cstring>

#include <android/asset_manager_jni.h>
#include <android/native_window.h>
#include <android_runtime/android_graphics_SurfaceTexture.h>
#include <android_runtime/android_view_Surface.h>
#include <log/log.h>

#include "PxImage.h"
#include "platform/Status.h"
#include "platform/text/StringHelper.h"

// What makes this processor differ from the other streaming processors: the tables below. The
// results (JPEG with an EXIF Orientation) and getGraphicBuffer are in KelFilterStreamResults.cpp.
namespace {

constexpr const char kName[] = "KelFilterStreamProcessor";
constexpr int kPreviewSurfaceTypeSet = 1;  // previewSurfaceType once setCameraMode was called
constexpr int kNoLatchWait = 1;            // updateTexImage(ts): one latch, no wait
constexpr int kWaitFirstFrame = 0;         // updateTexImage(ts): wait for the first camera frame
constexpr int kRunningThreadLine = 1364;   // the line the "already running" error names

const RenderPolicy kRenderPolicy = {
    kName,  // threadName
    0,      // priority
    66,     // passIntervalMs
    10,     // unpacedPasses
    false,  // endPassWithoutFrame: a pass without a new frame draws the previous one
    false,  // logWaitSteps
    false,  // waitBeforePass
    false,  // retryInitializeGL
    true,   // logThreadIds
};

constexpr EffectSelector::PackageKind kPackageKinds[] = {
    {"sticker", EffectSelector::kFilterSticker},
    {"stamp", EffectSelector::kFilterStamp},
};

constexpr EffectSelector::ByteParameter kByteParameters[] = {
    {0, "depth"},
    {1, "faceinfo"},
    {4, "smartfilter"},
};

const EffectSelector::Policy kSelectionPolicy = {
    false,  // lookUpTableNames: a ".vfl" name is a name like any other
    true,   // keepLoaded (by name)
    kPackageKinds,
    sizeof(kPackageKinds) / sizeof(kPackageKinds[0]),
    kByteParameters,
    sizeof(kByteParameters) / sizeof(kByteParameters[0]),
    true,  // sendMute
    true,  // newFilterById
};

const CapturePath::Policy kCapturePolicy = {
    kName,
    nullptr,  // keptSegments: results carry only the EXIF block made for them
    0,       EglImage::IMAGE_TYPE_EGLIMAGE_OUTPUT,
    false,  // logWithoutListener
    false,  // readSuppliedExif
};

// The copy into the recording is mirrored for a front camera saved as flipped when the copy program
// was made for surface type 1. A copy program of another type was made before setCameraMode, which
// also sets surface type 1 on the processor: such a recording is never mirrored.
EglProgramManager::GeometryType recordingGeometry(int copySurfaceType, int cameraMode, bool saveAsFlipped) {
    if (copySurfaceType == kPreviewSurfaceTypeSet && cameraMode == EglProgramManager::CAMERA_MODE_SINGLE_FRONT &&
        saveAsFlipped) {
        return EglProgramManager::GEOMETRY_TYPE_MIRROR;
    }
    return EglProgramManager::GEOMETRY_TYPE_NORMAL;
}

const Recorder::Policy kRecordingPolicy = {
    kName,
    false,  // sizeFromCamera: the frame buffer has the preview size
    0,      // maxLines
    false,  // timestamps
    false,  // clipping
    recordingGeometry,
    true,  // needsProgram
    true,  // recordingHint
};

const char* boolText(bool value) {
    return value ? "true" : "false";
}

// A caller's text for a log line.
const char* logText(const char* text) {
    return text != nullptr ? text : "(null)";
}

}  // namespace

/// The render loop's view of the processor. Render thread (wakeCameraInput, isRecording: any).
class KelFilterStreamProcessorImpl::Hooks : public RenderClient {
  public:
    explicit Hooks(KelFilterStreamProcessorImpl& p) : mP(p) {}
    void initializeEGLEnv() override { mP.initializeEGLEnv(); }
    int attachCameraInput() override {
        mP.attachCameraInput();
        return 0;
    }
    bool initializeGL() override { return mP.initializeGL(); }
    bool takeUpChanges() override { return mP.takeUpChanges(); }
    int bindPreview() override { return mP.mPreviewSurface != nullptr ? mP.mPreviewSurface->bindSurface() : -1; }
    LatchResult latchCamera(bool first) override { return mP.updateCameraSource(first); }
    void updateTransform() override { mP.updateCameraTransform(); }
    void drawFrame() override { mP.onDrawFrame(); }
    SwapResult swapPreview() override { return mP.swapPreview(); }
    void serveCapture() override { mP.onDrawFrameTakePicture(); }
    void serveRecording(int64_t) override { mP.onDrawFrameRecording(); }
    void releaseFromGL() override { mP.releaseFromGL(); }
    void wakeCameraInput() override { mP.previewRequestRender(); }
    bool isRecording() override { return mP.mRecorder.recording(); }

  private:
    KelFilterStreamProcessorImpl& mP;
};

/// Finishes captures on the converter's thread.
class KelFilterStreamProcessorImpl::Finisher : public CaptureFinisher {
  public:
    explicit Finisher(KelFilterStreamProcessorImpl& p) : mP(p) {}
    void finishCapture(CaptureOrder& order, const PxImage& image) override { mP.finish(order, image); }

  private:
    KelFilterStreamProcessorImpl& mP;
};

KelFilterStreamProcessor* KelFilterStreamProcessor::create() {
    return new KelFilterStreamProcessorImpl();
}

KelFilterStreamProcessorImpl::KelFilterStreamProcessorImpl()
    : mConverter(ImageConverter::createAsyncConverter()),
      mCatalog(VexBuiltInFilterCatalog::create(VexBuiltInFilterCatalog::BUILT_IN_FILTER_VEXLO)),
      mSelector(kSelectionPolicy),
      mCaptures(kCapturePolicy),
      mRecorder(kRecordingPolicy),
      mHooks(new Hooks(*this)),
      mFinisher(new Finisher(*this)) {}

KelFilterStreamProcessorImpl::~KelFilterStreamProcessorImpl() {
    bool running;
    {
        std::lock_guard<std::mutex> lock(mThreadLock);
        running = mRenderThread != nullptr;
    }
    // The render thread holds a plain pointer to this processor: it must end first.
    if (running) release();
    mCatalog.clear();
}

int KelFilterStreamProcessorImpl::release() {
    ALOGD("%s", "release");
    android::sp<RenderLoop> thread;
    {
        std::lock_guard<std::mutex> lock(mThreadLock);
        thread = mRenderThread;
    }
    if (thread != nullptr) {
        thread->destroyAndWait();
        thread->requestExitAndWait();
        std::lock_guard<std::mutex> lock(mThreadLock);
        mRenderThread.clear();
    }
    releaseCommon();
    return kOk;
}

void KelFilterStreamProcessorImpl::releaseCommon() {
    ALOGD("%s", "releaseCommon");
    android::sp<ImageConverter> converter;
    {
        std::lock_guard<std::mutex> lock(mLock);
        converter = mConverter;
        mConverter.clear();
        mSelector.clear();
        // The window keeps its sticky transform.
        mPreviewWindow.clear();
        mPictureInput.reset();
        mPictureWanted = false;
        mCaptures.clear();
    }
    // The converter goes outside the lock: its destruction waits for a delivery in progress, which
    // may itself need the lock (and does not wait when this is its own thread).
    converter.clear();
}

int KelFilterStreamProcessorImpl::initialize() {
    ALOGD("%s", "initialize");
    return kOk;
}

int KelFilterStreamProcessorImpl::setListener(KelFilterProcessorListener* listener) {
    ALOGD("%s", "setListener");
    std::lock_guard<std::recursive_mutex> lock(mListenerLock);
    mListener = listener;
    mHasListener = listener != nullptr;
    return kOk;
}

bool KelFilterStreamProcessorImpl::isStopped() {
    std::lock_guard<std::mutex> lock(mThreadLock);
    return mRenderThread == nullptr || mRenderThread->hasRequestedStop();
}

// --- Effects and parameters -------------------------------------------------------------------------

int KelFilterStreamProcessorImpl::setEffect(int filterId) {
    ALOGD("%s : %d", "setEffect", filterId);
    return mSelector.selectById(filterId);
}

int KelFilterStreamProcessorImpl::setEffect(const char* name) {
    ALOGD("%s : %s", "setEffect", logText(name));
    if (name == nullptr) return kOk;
    return mSelector.selectByName(name, mCatalog.get());
}

int KelFilterStreamProcessorImpl::setEffect(const char* spec, JNIEnv* env, jobject assetManager) {
    ALOGD("%s : %s [%p]", "setEffect", logText(spec), static_cast<void*>(assetManager));
    if (spec == nullptr) return kBadSpecification;
    AAssetManager* manager = nullptr;
    if (assetManager != nullptr) {
        manager = AAssetManager_fromJava(env, assetManager);
        if (manager == nullptr) return kBadSpecification;
    }
    return mSelector.selectByPackage(
        spec, [&](const char* package) { PackageUsers::registerPackage(package, manager, env, assetManager); });
}

int KelFilterStreamProcessorImpl::setEffectParameter(const char* text) {
    ALOGD("%s", "setEffectParameter");
    return mSelector.setText(text);
}

int KelFilterStreamProcessorImpl::setEffectParameter(int type, unsigned char* data, unsigned int size) {
    ALOGD("%s : type = %d, size = %d", "setEffectParameter", type, static_cast<int>(size));
    return mSelector.setBytes(type, data, size);
}

int KelFilterStreamProcessorImpl::setProcessorParameter(const char* text) {
    ALOGD("%s : %s", "setProcessorParameter", logText(text));
    char* copy = StringHelper::safestrdup(text);
    if (copy == nullptr) return kOk;
    if (strstr(copy, "exif,") != nullptr) mExifOrientation = StringHelper::parseStringI(copy, "orientation", 0, ',');
    if (strstr(copy, "sticker,") != nullptr) mSelector.setMute(StringHelper::parseStringI(copy, "mute", 0, ','));
    free(copy);
    return kOk;
}

// --- Lifecycle, inputs and outputs ------------------------------------------------------------------

int KelFilterStreamProcessorImpl::startRenderThread() {
    ALOGD("%s", "startRenderThread");
    std::lock_guard<std::mutex> lock(mThreadLock);
    if (mRenderThread != nullptr) {
        ALOGE("EGL Error: Render thread is running!! %s:%d", "startRenderThread", kRunningThreadLine);
        return android::INVALID_OPERATION;
    }
    mLastTransform = 0;
    mRenderThread = new RenderLoop(kRenderPolicy, *mHooks);
    return mRenderThread->start();
}

void KelFilterStreamProcessorImpl::requestRender() {
    std::lock_guard<std::mutex> lock(mThreadLock);
    if (mRenderThread != nullptr) mRenderThread->requestRender();
}

void KelFilterStreamProcessorImpl::stopPreview() {
    ALOGD("%s", "stopPreview");
    mPreviewStopped = true;
    previewRequestRender();
}

void KelFilterStreamProcessorImpl::setCameraMode(int frontCamera) {
    ALOGD("%s", "setCameraMode");
    std::lock_guard<std::mutex> lock(mLock);
    mCameraMode =
        frontCamera == 0 ? EglProgramManager::CAMERA_MODE_SINGLE : EglProgramManager::CAMERA_MODE_SINGLE_FRONT;
    mPreviewSurfaceType = kPreviewSurfaceTypeSet;
}

int KelFilterStreamProcessorImpl::getCameraMode() {
    std::lock_guard<std::mutex> lock(mLock);
    return mPreviewSurfaceType == kPreviewSurfaceTypeSet ? static_cast<int>(EglProgramManager::CAMERA_MODE_SINGLE)
                                                         : mCameraMode;
}

void KelFilterStreamProcessorImpl::setSaveAsFlipped(bool flipped) {
    ALOGD("%s : %s", "setSaveAsFlipped", boolText(flipped));
    mSaveAsFlipped = flipped;
    android::sp<EglProgramManager> program;
    {
        std::lock_guard<std::mutex> lock(mLock);
        program = mProgram;
    }
    if (program != nullptr) program->setSaveAsFlipped(flipped);
    android::sp<EglProgramManager> copy = mRecorder.copyProgram();
    if (copy != nullptr) copy->setSaveAsFlipped(flipped);
}

void KelFilterStreamProcessorImpl::setCameraSize(int width, int height) {
    ALOGD("%s : %d, %d", "setCameraSize", width, height);
    std::lock_guard<std::mutex> lock(mLock);
    mCameraWidth = width;
    mCameraHeight = height;
    if (mProgram != nullptr) mProgram->setCameraGeometry(width, height, 0, 0);
}

void KelFilterStreamProcessorImpl::setPreviewSize(int width, int height) {
    ALOGD("%s : %d, %d", "setPreviewSize", width, height);
    std::lock_guard<std::mutex> lock(mLock);
    mPreviewWidth = width;
    mPreviewHeight = height;
    if (mProgram != nullptr) mProgram->setPreviewGeometry(width, height, EglProgramManager::DRAW_TYPE_PREVIEW);
}

int KelFilterStreamProcessorImpl::setPreviewSource(JNIEnv* env, jobject surfaceTexture) {
    ALOGD("%s", "setPreviewSource");
    if (env == nullptr || surfaceTexture == nullptr) return kNoSource;
    return setPreviewSource(android::SurfaceTexture_getSurfaceTexture(env, surfaceTexture),
                            android::SurfaceTexture_getProducer(env, surfaceTexture));
}

int KelFilterStreamProcessorImpl::setPreviewSource(const android::sp<android::GLConsumer>& consumer,
                                                   const android::sp<android::IGraphicBufferProducer>& producer) {
    if (consumer == nullptr || producer == nullptr) return kNoSource;
    android::sp<SurfaceWrapper> input =
        new SurfaceWrapper(0, consumer, producer, SurfaceWrapper::WINDOW_TYPE_EXTERNAL_CPU);
    input->initialize();
    setCameraSize(input->getWidth(), input->getHeight());
    {
        std::lock_guard<std::mutex> lock(mLock);
        mCameraInput = input;
        mInputChanged = true;
    }
    std::lock_guard<std::mutex> lock(mThreadLock);
    if (mRenderThread != nullptr) mRenderThread->wake();
    return kOk;
}

int KelFilterStreamProcessorImpl::setPreviewTarget(JNIEnv* env, jobject surface) {
    ALOGD("%s", "setPreviewTarget");
    if (env == nullptr || surface == nullptr) return kOk;
    return setPreviewTarget(android::android_view_Surface_getNativeWindow(env, surface));
}

int KelFilterStreamProcessorImpl::setPreviewTarget(const android::sp<ANativeWindow>& window) {
    if (window == nullptr) {
        ALOGD("EGL: called KelFilterStreamProcessor::setPreviewWindow with NULL window");
        std::lock_guard<std::mutex> lock(mLock);
        mPreviewWindow.clear();
        mWindowChanged = true;
        mPreviewWidth = 0;
        mPreviewHeight = 0;
        // The render thread releases the preview surface it draws on.
    } else {
        {
            std::lock_guard<std::mutex> lock(mLock);
            mPreviewWindow = window;
            mWindowChanged = true;
        }
        const int width = ANativeWindow_getWidth(window.get());
        const int height = ANativeWindow_getHeight(window.get());
        setPreviewSize(width, height);
        ALOGD("EGL: VexCamera native window geometry %dx%d [%p]", width, height, static_cast<void*>(window.get()));
    }
    std::lock_guard<std::mutex> lock(mThreadLock);
    if (mRenderThread != nullptr) mRenderThread->wake();
    return kOk;
}

int KelFilterStreamProcessorImpl::setRecordingSurface(JNIEnv* env, jobject surface) {
    ALOGD("%s:", "setRecordingSurface");
    // Null for a null Surface or one without a native surface: recording stops.
    android::sp<android::IGraphicBufferProducer> producer;
    android::sp<android::Surface> window =
        env != nullptr ? android::android_view_Surface_getSurface(env, surface) : nullptr;
    if (window != nullptr) producer = window->getIGraphicBufferProducer();
    setRecordingSurface(producer);
    return kOk;
}

int KelFilterStreamProcessorImpl::setRecordingSurface(const android::sp<android::IGraphicBufferProducer>& producer) {
    android::sp<ANativeWindow> window;
    const void* program;
    {
        std::lock_guard<std::mutex> lock(mLock);
        window = mPreviewWindow;
        program = mProgram.get();
    }
    bool stopped = false;
    const int result = mRecorder.setSurface(producer, window != nullptr, program, &stopped, window.get());
    if (stopped) requestRender();
    return result;
}

int KelFilterStreamProcessorImpl::setCameraSource() {
    // The render thread attaches the camera input at its next pass.
    std::lock_guard<std::mutex> lock(mLock);
    if (mCameraInput != nullptr) mInputChanged = true;
    return kOk;
}

int KelFilterStreamProcessorImpl::flushCameraSource() {
    std::lock_guard<std::mutex> lock(mLock);
    if (mBoundInput != nullptr) mBoundInput->flushTexImage();
    return kOk;
}

void KelFilterStreamProcessorImpl::previewRequestRender() {
    android::sp<SurfaceWrapper> input;
    android::sp<SurfaceWrapper> bound;
    {
        std::lock_guard<std::mutex> lock(mLock);
        input = mCameraInput;
        bound = mBoundInput;
    }
    if (input != nullptr) input->requestRender();
    if (bound != nullptr && bound != input) bound->requestRender();
}

// --- Render thread ----------------------------------------------------------------------------------

void KelFilterStreamProcessorImpl::initializeEGLEnv() {
    mEnvironment = EglEnvironment::create();
    mEnvironment->initialize();
    {
        std::lock_guard<std::mutex> lock(mLock);
        mSurfaceWindow = mPreviewWindow;
        mWindowChanged = false;
    }
    mPreviewSurface = EglSurface::create(mEnvironment, mSurfaceWindow, EglSurface::SURFACE_TYPE_PREVIEW);
    mPreviewSurface->initialize();
    mPreviewSurface->bindSurface();
}

void KelFilterStreamProcessorImpl::attachCameraInput() {
    android::sp<SurfaceWrapper> input;
    {
        std::lock_guard<std::mutex> lock(mLock);
        input = mCameraInput;
        mInputChanged = false;
        mBoundInput = input;
    }
    if (input != nullptr) input->rebindingTexImage();
}

void KelFilterStreamProcessorImpl::setupPreviewGeometry() {
    int cameraMode, surfaceType, cameraWidth, cameraHeight;
    {
        std::lock_guard<std::mutex> lock(mLock);
        cameraMode = mCameraMode;
        surfaceType = mPreviewSurfaceType;
        cameraWidth = mCameraWidth;
        cameraHeight = mCameraHeight;
    }
    if (mProgram == nullptr) return;
    mProgram->setCameraGeometryType(
        surfaceType != kPreviewSurfaceTypeSet && cameraMode == EglProgramManager::CAMERA_MODE_SINGLE_FRONT
            ? EglProgramManager::GEOMETRY_TYPE_ROTATE_180
            : EglProgramManager::GEOMETRY_TYPE_FLIP,
        0);
    const int width = mPreviewSurface != nullptr ? mPreviewSurface->getWidth() : 0;
    const int height = mPreviewSurface != nullptr ? mPreviewSurface->getHeight() : 0;
    {
        std::lock_guard<std::mutex> lock(mLock);
        mPreviewWidth = width;
        mPreviewHeight = height;
    }
    ALOGD("EGL: Updated window geometry to %dx%d [%p]", width, height, static_cast<void*>(mSurfaceWindow.get()));
    mProgram->setCameraGeometry(cameraWidth, cameraHeight, 0, 0);
    mProgram->setPreviewGeometry(width, height, EglProgramManager::DRAW_TYPE_PREVIEW);
}

bool KelFilterStreamProcessorImpl::initializeGL() {
    if (mPreviewSurface != nullptr) mPreviewSurface->bindSurface();
    int surfaceType, cameraMode;
    {
        std::lock_guard<std::mutex> lock(mLock);
        surfaceType = mPreviewSurfaceType;
        cameraMode = mCameraMode;
    }
    android::sp<EglProgramManager> program = EglProgramManager::create(surfaceType);
    {
        std::lock_guard<std::mutex> lock(mLock);
        mProgram = program;
    }
    setupPreviewGeometry();
    mSelector.attachProgram(program);
    if (program->initialize(cameraMode, false) != kOk) {
        ALOGE("EGL: Program could not be loaded.");
        return false;
    }
    program->setSaveAsFlipped(mSaveAsFlipped);
    int cameraWidth, cameraHeight, previewWidth, previewHeight;
    {
        std::lock_guard<std::mutex> lock(mLock);
        cameraWidth = mCameraWidth;
        cameraHeight = mCameraHeight;
        previewWidth = mPreviewWidth;
        previewHeight = mPreviewHeight;
    }
    mRecorder.initializeFrameBuffer(cameraWidth, cameraHeight, previewWidth, previewHeight);
    return mRecorder.initializeCopyProgram(surfaceType, previewWidth, previewHeight, mSaveAsFlipped);
}

bool KelFilterStreamProcessorImpl::takeUpChanges() {
    android::sp<SurfaceWrapper> input;
    android::sp<SurfaceWrapper> oldInput;
    android::sp<ANativeWindow> window;
    bool inputChanged, windowChanged;
    {
        std::lock_guard<std::mutex> lock(mLock);
        inputChanged = mInputChanged;
        windowChanged = mWindowChanged;
        mInputChanged = false;
        mWindowChanged = false;
        input = mCameraInput;
        window = mPreviewWindow;
        if (inputChanged) {
            oldInput = mBoundInput;
            mBoundInput = input;
        }
    }
    if (inputChanged) {
        if (oldInput != nullptr && oldInput != input) oldInput->release();
        if (input != nullptr) input->rebindingTexImage();
    }
    if (windowChanged && window != mSurfaceWindow) {
        if (mPreviewSurface != nullptr) {
            mPreviewSurface->unbindSurface();
            mPreviewSurface->release();
        }
        mPreviewSurface.clear();
        mSurfaceWindow = window;
        // A new window has not seen the camera's transform yet.
        mLastTransform = 0;
        mPreviewSurface = EglSurface::create(mEnvironment, window, EglSurface::SURFACE_TYPE_PREVIEW);
        mPreviewSurface->initialize();
        mPreviewSurface->bindSurface();
        setupPreviewGeometry();
    }
    if (inputChanged || windowChanged) {
        int cameraWidth, cameraHeight, previewWidth, previewHeight;
        {
            std::lock_guard<std::mutex> lock(mLock);
            cameraWidth = mCameraWidth;
            cameraHeight = mCameraHeight;
            previewWidth = mPreviewWidth;
            previewHeight = mPreviewHeight;
        }
        if (mProgram != nullptr) mProgram->setCameraGeometry(cameraWidth, cameraHeight, 0, 0);
        mRecorder.initializeFrameBuffer(cameraWidth, cameraHeight, previewWidth, previewHeight);
        android::sp<EglProgramManager> copy = mRecorder.copyProgram();
        if (copy != nullptr) {
            copy->setCameraGeometry(previewWidth, previewHeight, 0, 0);
            copy->setPreviewGeometry(previewWidth, previewHeight, EglProgramManager::DRAW_TYPE_PREVIEW);
        }
    }
    return mSurfaceWindow != nullptr;
}

RenderClient::LatchResult KelFilterStreamProcessorImpl::updateCameraSource(bool first) {
    android::sp<SurfaceWrapper> input = mBoundInput;
    if (input == nullptr) return RenderClient::LATCH_NO_INPUT;
    if (mPreviewStopped) {
        input->updateTexImage(static_cast<long long>(kNoLatchWait));
        return RenderClient::LATCH_FRAME;
    }
    if (first) {
        input->updateTexImage(static_cast<long long>(kWaitFirstFrame));
        return RenderClient::LATCH_FRAME;
    }
    // The loop draws the frame held so far when nothing new came (endPassWithoutFrame is off).
    return input->updateTexImage() == kNoNewFrame ? RenderClient::LATCH_NO_FRAME : RenderClient::LATCH_FRAME;
}

void KelFilterStreamProcessorImpl::updateCameraTransform() {
    if (mBoundInput == nullptr) return;
    const int transform = mBoundInput->getCurrentTransform();
    if (transform == mLastTransform) return;
    mLastTransform = transform;
    if (mSurfaceWindow != nullptr) native_window_set_buffers_sticky_transform(mSurfaceWindow.get(), transform);
}

void KelFilterStreamProcessorImpl::onDrawFrame() {
    if (mProgram == nullptr) return;
    if (mRecorder.active()) {
        int previewWidth, previewHeight, cameraMode;
        {
            std::lock_guard<std::mutex> lock(mLock);
            previewWidth = mPreviewWidth;
            previewHeight = mPreviewHeight;
            cameraMode = mCameraMode;
        }
        if (mRecorder.drawThroughFrameBuffer(mProgram, previewWidth, previewHeight, cameraMode, mSaveAsFlipped)) {
            return;
        }
    }
    mProgram->onDrawFrame();
}

RenderClient::SwapResult KelFilterStreamProcessorImpl::swapPreview() {
    if (mPreviewStopped) return RenderClient::SWAP_SKIPPED;
    if (mPreviewSurface != nullptr && mPreviewSurface->swapSurface() == kOk) return RenderClient::SWAP_DONE;
    ALOGW("EGL ERROR: eglSwapBuffers failed.");
    return RenderClient::SWAP_FAILED;
}

void KelFilterStreamProcessorImpl::onDrawFrameTakePicture() {
    CaptureTarget target;
    target.display = mEnvironment != nullptr ? mEnvironment->getEGLDisplay() : EGL_NO_DISPLAY;
    target.program = mProgram;
    android::sp<SurfaceWrapper> input = mBoundInput;
    {
        std::lock_guard<std::mutex> lock(mLock);
        target.converter = mConverter;
        target.previewWidth = mPreviewWidth;
        target.previewHeight = mPreviewHeight;
        // Snapshots come at the preview size here.
        target.snapshotResultWidth = mPreviewWidth;
        target.snapshotResultHeight = mPreviewHeight;
    }
    target.restorePreviewGeometry = [this]() { setupPreviewGeometry(); };
    target.flushCamera = [input]() {
        if (input != nullptr) input->flushTexImage();
    };
    mCaptures.serve(target, mHasListener, *mFinisher);
}

void KelFilterStreamProcessorImpl::onDrawFrameRecording() {
    Recorder::Frame frame;
    frame.environment = mEnvironment;
    frame.previewSurface = mPreviewSurface;
    frame.saveAsFlipped = mSaveAsFlipped;
    int previewWidth, previewHeight;
    {
        std::lock_guard<std::mutex> lock(mLock);
        frame.hasPreviewWindow = mPreviewWindow != nullptr && mSurfaceWindow != nullptr;
        frame.cameraMode = mCameraMode;
        previewWidth = mPreviewWidth;
        previewHeight = mPreviewHeight;
    }
    const int oldWidth = previewWidth;
    const int oldHeight = previewHeight;
    mRecorder.step(frame, &previewWidth, &previewHeight);
    if (previewWidth != oldWidth || previewHeight != oldHeight) {
        std::lock_guard<std::mutex> lock(mLock);
        mPreviewWidth = previewWidth;
        mPreviewHeight = previewHeight;
    }
}

void KelFilterStreamProcessorImpl::releaseFromGL() {
    ALOGD("%s", "releaseFromGL");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    mCaptures.releaseGL();
    // The filter hands its GL objects to the program, which frees them on this thread.
    mSelector.detachProgram();
    android::sp<EglProgramManager> program;
    android::sp<SurfaceWrapper> input;
    android::sp<SurfaceWrapper> bound;
    {
        std::lock_guard<std::mutex> lock(mLock);
        program = mProgram;
        mProgram.clear();
        input = mCameraInput;
        bound = mBoundInput;
        mBoundInput.clear();
        mCameraInput.clear();
    }
    if (program != nullptr) program->release();
    program.clear();
    mRecorder.releaseGL();
    if (bound != nullptr) bound->release();
    if (input != nullptr && input != bound) input->release();
    if (mPreviewSurface != nullptr) {
        mPreviewSurface->unbindSurface();
        mPreviewSurface->release();
    }
    mPreviewSurface.clear();
    mSurfaceWindow.clear();
    if (mEnvironment != nullptr) mEnvironment->release();
    mEnvironment.clear();
}

// --- Exported factory -------------------------------------------------------------------------------

KelFilterStreamProcessor* StreamProcessor_Create() {
    ALOGD("EGL: StreamProcessor_Create");
    return KelFilterStreamProcessor::create();
}

void StreamProcessor_Destroy(KelFilterStreamProcessor* processor) {
    ALOGD("EGL: StreamProcessor_Destroy");
    delete processor;
}

int StreamProcessor_GetVersion() {
    return 2;
}
