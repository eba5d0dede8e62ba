#define LOG_TAG "VEXIMAGING"
#include "processor/stream/KelFilterStreamProcessorImpl.h"

#include <cstdlib>
#include <cstring>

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
// previewSurfaceType once setCameraMode was called
constexpr int kPreviewSurfaceTypeSet = EffectStage::kRecordedSurfaceType;
constexpr int kRunningThreadLine = 1364;  // the line the "already running" error names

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

const PreviewOutput::Policy kOutputPolicy = {
    true,   // surfaceWithoutWindow
    false,  // reportMissingWindow
    "EGL ERROR: eglSwapBuffers failed.",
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
    0,
    // With depth: 3D effects draw their back parts behind their front parts.
    EglImage::IMAGE_TYPE_EGLIMAGE_OUTPUT_DEPTH,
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
    void initializeEGLEnv() override {
        mP.mLastTransform = 0;
        mP.mOutput.initialize();
    }
    int attachCameraInput() override {
        mP.mInput.attach();
        return 0;
    }
    bool initializeGL() override { return mP.initializeGL(); }
    bool takeUpChanges() override { return mP.takeUpChanges(); }
    int bindPreview() override { return mP.mOutput.bind(); }
    // A pass without a new frame draws the frame held so far (endPassWithoutFrame is off).
    LatchResult latchCamera(bool first) override {
        return mP.mInput.latch(mP.mPreviewStopped, first, mP.mStage.builtProgram().get());
    }
    void updateTransform() override { mP.updateCameraTransform(); }
    void drawFrame() override { mP.mStage.draw(); }
    SwapResult swapPreview() override { return mP.mOutput.swap(mP.mPreviewStopped); }
    void serveCapture() override { mP.onDrawFrameTakePicture(); }
    // No presentation times: the recording is stepped without the pass's time.
    void serveRecording(int64_t) override { mP.mStage.record(0); }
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
    : mOutput(kOutputPolicy),
      mCatalog(VexBuiltInFilterCatalog::create(VexBuiltInFilterCatalog::BUILT_IN_FILTER_VEXLO)),
      mSelector(kSelectionPolicy),
      mCaptures(kCapturePolicy),
      mRecorder(kRecordingPolicy),
      mStage(mSelector, mCaptures, mRecorder, mOutput),
      mHooks(new Hooks(*this)),
      mFinisher(new Finisher(*this)) {}

KelFilterStreamProcessorImpl::~KelFilterStreamProcessorImpl() {
    // The render thread holds a plain pointer to this processor: it must end first.
    if (mThread.running()) release();
    mCatalog.clear();
}

int KelFilterStreamProcessorImpl::release() {
    ALOGD("%s", "release");
    // A render thread blocked posting a capture behind a delivery in progress goes on first.
    mStage.closeConverter();
    mThread.stop();
    releaseCommon();
    return kOk;
}

void KelFilterStreamProcessorImpl::releaseCommon() {
    ALOGD("%s", "releaseCommon");
    // The window keeps its sticky transform.
    android::sp<ImageConverter> converter = mStage.releaseCommon(false);
    {
        std::lock_guard<std::mutex> lock(mLock);
        mPictureInput.reset();
        mPictureWanted = false;
    }
    converter.clear();
}

int KelFilterStreamProcessorImpl::initialize() {
    ALOGD("%s", "initialize");
    return kOk;
}

int KelFilterStreamProcessorImpl::setListener(KelFilterProcessorListener* listener) {
    ALOGD("%s", "setListener");
    mListener.set(listener);
    return kOk;
}

bool KelFilterStreamProcessorImpl::isStopped() {
    return mThread.stopped();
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
    return PackageUsers::selectPackage(mSelector, spec, env, assetManager, kBadSpecification);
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
    return mThread.start(kRenderPolicy, *mHooks, kRunningThreadLine);
}

void KelFilterStreamProcessorImpl::requestRender() {
    mThread.requestRender();
}

void KelFilterStreamProcessorImpl::stopPreview() {
    ALOGD("%s", "stopPreview");
    mPreviewStopped = true;
    previewRequestRender();
}

void KelFilterStreamProcessorImpl::setCameraMode(int frontCamera) {
    ALOGD("%s", "setCameraMode");
    mStage.setCameraMode(frontCamera);
    mStage.setSurfaceType(kPreviewSurfaceTypeSet);
}

int KelFilterStreamProcessorImpl::getCameraMode() {
    return mStage.reportedCameraMode();
}

void KelFilterStreamProcessorImpl::setSaveAsFlipped(bool flipped) {
    ALOGD("%s : %s", "setSaveAsFlipped", boolText(flipped));
    mStage.setSaveAsFlipped(flipped);
}

void KelFilterStreamProcessorImpl::setCameraSize(int width, int height) {
    ALOGD("%s : %d, %d", "setCameraSize", width, height);
    mStage.setCameraSize(width, height);
}

void KelFilterStreamProcessorImpl::setPreviewSize(int width, int height) {
    ALOGD("%s : %d, %d", "setPreviewSize", width, height);
    mStage.setPreviewSize(width, height);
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
    mInput.give(input);
    mThread.wake();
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
        mStage.clearPreviewSize();
        // The render thread releases the preview surface it draws on.
        mOutput.give(nullptr);
    } else {
        mOutput.give(window);
        const int width = ANativeWindow_getWidth(window.get());
        const int height = ANativeWindow_getHeight(window.get());
        setPreviewSize(width, height);
        ALOGD("EGL: VexCamera native window geometry %dx%d [%p]", width, height, static_cast<void*>(window.get()));
    }
    mThread.wake();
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
    const android::sp<ANativeWindow> window = mOutput.window();
    const android::sp<EglProgramManager> program = mStage.program();
    bool stopped = false;
    const int result = mRecorder.setSurface(producer, window != nullptr, program.get(), &stopped, window.get());
    if (stopped) requestRender();
    return result;
}

int KelFilterStreamProcessorImpl::setCameraSource() {
    // The render thread attaches the camera input at its next pass.
    mInput.reattach();
    return kOk;
}

int KelFilterStreamProcessorImpl::flushCameraSource() {
    mInput.flush();
    return kOk;
}

void KelFilterStreamProcessorImpl::previewRequestRender() {
    mInput.wake();
}

// --- Render thread ----------------------------------------------------------------------------------

bool KelFilterStreamProcessorImpl::initializeGL() {
    mOutput.bind();
    return mStage.build();
}

bool KelFilterStreamProcessorImpl::takeUpChanges() {
    const bool inputChanged = mInput.takeUp();
    const PreviewOutput::Change window = mOutput.takeUp();
    if (window == PreviewOutput::REMADE) {
        // A new window has not seen the camera's transform yet.
        mLastTransform = 0;
        mStage.setUpPreviewGeometry();
    }
    if (inputChanged || window != PreviewOutput::UNCHANGED) mStage.takeUpSizes();
    return mOutput.surfaceWindow() != nullptr;
}

void KelFilterStreamProcessorImpl::updateCameraTransform() {
    const android::sp<SurfaceWrapper>& input = mInput.bound();
    if (input == nullptr) return;
    const int transform = input->getCurrentTransform();
    if (transform == mLastTransform) return;
    mLastTransform = transform;
    if (mOutput.surfaceWindow() != nullptr)
        native_window_set_buffers_sticky_transform(mOutput.surfaceWindow(), transform);
}

void KelFilterStreamProcessorImpl::onDrawFrameTakePicture() {
    CaptureTarget target;
    android::sp<SurfaceWrapper> input = mInput.bound();
    // Snapshots come at the preview size here.
    mStage.previewSize(&target.snapshotResultWidth, &target.snapshotResultHeight);
    target.restorePreviewGeometry = [this]() { mStage.setUpPreviewGeometry(); };
    target.flushCamera = [input]() {
        if (input != nullptr) input->flushTexImage();
    };
    mStage.serveCapture(target, mListener.has(), mFinisher);
}

void KelFilterStreamProcessorImpl::releaseFromGL() {
    ALOGD("%s", "releaseFromGL");
    mStage.release();
    mInput.release();
    mOutput.release();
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
