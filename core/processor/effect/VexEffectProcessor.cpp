#define LOG_TAG "VEXIMAGING"
#include "processor/effect/VexEffectProcessor.h"

#include <GLES2/gl2.h>

#include <cstdlib>
#include <cstring>

#include <android/asset_manager_jni.h>
#include <android/native_window.h>
#include <android_runtime/android_graphics_SurfaceTexture.h>
#include <android_runtime/android_view_Surface.h>
#include <log/log.h>
#include <utils/ThreadDefs.h>

#include "PxImage.h"
#include "platform/Status.h"
#include "platform/text/StringHelper.h"

namespace {

constexpr int kRecordingSurfaceType = 1;  // previewSurfaceType of a preview that is also recorded
constexpr int kNoLatchWait = 1;           // updateTexImage(ts): one latch, no wait
constexpr int kWaitFirstFrame = 0;        // updateTexImage(ts): wait for the first frame

const RenderPolicy kRenderPolicy = {
    "VexEffectProcessor",  // threadName
    PRIORITY_MORE_FAVORABLE,
    66,    // passIntervalMs
    10,    // unpacedPasses
    true,  // endPassWithoutFrame
    true,  // logWaitSteps
};

constexpr EffectSelector::PackageKind kPackageKinds[] = {
    {"sticker", EffectSelector::kFilterSticker},
    {"stamp", EffectSelector::kFilterStamp},
    {"arbeauty", EffectSelector::kFilterMakeup},
};

constexpr EffectSelector::ByteParameter kByteParameters[] = {
    {0, "depth"}, {1, "faceinfo"}, {4, "smartfilter"}, {5, "expressioninfo"}, {6, "gestureinfo"}, {8, "rotationvector"},
};

const EffectSelector::Policy kSelectionPolicy = {
    true,  // lookUpTableNames
    true,  // keepLoaded
    kPackageKinds,
    sizeof(kPackageKinds) / sizeof(kPackageKinds[0]),
    kByteParameters,
    sizeof(kByteParameters) / sizeof(kByteParameters[0]),
    true,  // sendMute
};

constexpr JPEGMarker kKeptSegments[] = {JPEG_MARKER_APP4, JPEG_MARKER_APP5};

const CapturePath::Policy kCapturePolicy = {
    "VexEffectProcessor",
    kKeptSegments,
    sizeof(kKeptSegments) / sizeof(kKeptSegments[0]),
    // With depth: 3D effects draw their back parts behind their front parts.
    EglImage::IMAGE_TYPE_EGLIMAGE_OUTPUT_DEPTH,
};

// The front camera is recorded mirrored unless the picture is saved as flipped; a preview of surface
// type 1 has the opposite rule.
EglProgramManager::GeometryType recordingGeometry(int copySurfaceType, int cameraMode, bool saveAsFlipped) {
    if (cameraMode != EglProgramManager::CAMERA_MODE_SINGLE_FRONT) return EglProgramManager::GEOMETRY_TYPE_NORMAL;
    if (copySurfaceType == kRecordingSurfaceType) {
        return saveAsFlipped ? EglProgramManager::GEOMETRY_TYPE_MIRROR : EglProgramManager::GEOMETRY_TYPE_NORMAL;
    }
    return saveAsFlipped ? EglProgramManager::GEOMETRY_TYPE_NORMAL : EglProgramManager::GEOMETRY_TYPE_MIRROR;
}

const Recorder::Policy kRecordingPolicy = {
    "VexEffectProcessor",
    true,  // sizeFromCamera
    1080,  // maxLines
    true,  // timestamps
    true,  // clipping
    recordingGeometry,
};

const char* boolText(bool value) {
    return value ? "true" : "false";
}

}  // namespace

/// The render loop's view of the processor. Render thread (wakeCameraInput, isRecording: any).
class VexEffectProcessor::Hooks : public RenderClient {
  public:
    explicit Hooks(VexEffectProcessor& p) : mP(p) {}
    void initializeEGLEnv() override { mP.initializeEGLEnv(); }
    int attachCameraInput() override {
        mP.attachCameraInput();
        return 0;
    }
    bool initializeGL() override { return mP.initializeGL(); }
    bool takeUpChanges() override { return mP.takeUpChanges(); }
    int bindPreview() override { return mP.mPreviewSurface != nullptr ? mP.mPreviewSurface->bindSurface() : -1; }
    LatchResult latchCamera(bool first) override { return mP.latchCamera(first); }
    void updateTransform() override { mP.updateCameraTransform(); }
    void drawFrame() override { mP.onDrawFrame(); }
    SwapResult swapPreview() override { return mP.swapPreview(); }
    void serveCapture() override { mP.onDrawFrameTakePicture(); }
    void serveRecording(int64_t nowNs) override { mP.onDrawFrameRecording(nowNs); }
    void releaseFromGL() override { mP.releaseFromGL(); }
    void wakeCameraInput() override { mP.previewRequestRender(); }
    bool isRecording() override { return mP.mRecorder.recording(); }

  private:
    VexEffectProcessor& mP;
};

/// Finishes captures on the converter's thread.
class VexEffectProcessor::Finisher : public CaptureFinisher {
  public:
    explicit Finisher(VexEffectProcessor& p) : mP(p) {}
    void finishCapture(CaptureOrder& order, const PxImage& image) override { mP.finish(order, image); }

  private:
    VexEffectProcessor& mP;
};

VexImagingProcessor* VexEffectProcessor::create() {
    return new VexEffectProcessor();
}

VexEffectProcessor::VexEffectProcessor()
    : mConverter(ImageConverter::createAsyncConverter()),
      mCatalog(VexBuiltInFilterCatalog::create(VexBuiltInFilterCatalog::BUILT_IN_FILTER_VEXLO)),
      mSelector(kSelectionPolicy),
      mCaptures(kCapturePolicy),
      mRecorder(kRecordingPolicy),
      mHooks(new Hooks(*this)),
      mFinisher(new Finisher(*this)) {}

VexEffectProcessor::~VexEffectProcessor() {
    bool running;
    {
        std::lock_guard<std::mutex> lock(mThreadLock);
        running = mRenderThread != nullptr;
    }
    if (running) release();
    mCatalog.clear();
}

int VexEffectProcessor::setListener(VexImagingProcessorListener* listener) {
    ALOGD("%s : %p", "setListener", listener);
    std::lock_guard<std::recursive_mutex> lock(mListenerLock);
    mListener = listener;
    mHasListener = listener != nullptr;
    return kOk;
}

int VexEffectProcessor::initialize() {
    ALOGD("%s", "initialize");
    return kOk;
}

int VexEffectProcessor::release() {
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

void VexEffectProcessor::releaseCommon() {
    ALOGD("%s", "releaseCommon");
    android::sp<ImageConverter> converter;
    {
        std::lock_guard<std::mutex> lock(mLock);
        converter = mConverter;
        mConverter.clear();
        mSelector.clear();
        if (mPreviewWindow != nullptr) native_window_set_buffers_sticky_transform(mPreviewWindow.get(), 0);
        mPreviewWindow.clear();
        mCaptures.clear();
    }
    // The converter goes outside the lock: its destruction waits for a delivery in progress, which
    // may itself need the lock (and does not wait when this is its own thread).
    converter.clear();
}

bool VexEffectProcessor::isStopped() {
    std::lock_guard<std::mutex> lock(mThreadLock);
    return mRenderThread == nullptr || mRenderThread->hasRequestedStop();
}

// --- Effects and parameters -------------------------------------------------------------------------

int VexEffectProcessor::setEffect(int filterId) {
    ALOGD("%s : %d", "setEffect", filterId);
    return mSelector.selectById(filterId);
}

int VexEffectProcessor::setEffect(const char* name) {
    ALOGD("%s : %s", "setEffect", name);
    return mSelector.selectByName(name, mCatalog.get());
}

int VexEffectProcessor::setEffect(const char* spec, JNIEnv* env, jobject assetManager) {
    ALOGD("%s : %s [%p]", "setEffect", spec, static_cast<void*>(assetManager));
    if (spec == nullptr) return kBadSpecification;
    AAssetManager* manager = nullptr;
    if (assetManager != nullptr) {
        manager = AAssetManager_fromJava(env, assetManager);
        if (manager == nullptr) return kBadSpecification;
    }
    return mSelector.selectByPackage(
        spec, [&](const char* package) { PackageUsers::registerPackage(package, manager, env, assetManager); });
}

int VexEffectProcessor::setEffectParameter(const char* text) {
    ALOGD("%s : %s", "setEffectParameter", text);
    return mSelector.setText(text);
}

int VexEffectProcessor::setEffectParameter(int type, unsigned char* data, unsigned int size) {
    ALOGD("%s : type = %d, size = %d", "setEffectParameter", type, static_cast<int>(size));
    return mSelector.setBytes(type, data, size);
}

int VexEffectProcessor::setEffectParameter(int type, unsigned char* pixels, int width, int height) {
    ALOGD("%s : type = %d", "setEffectParameter", type);
    return mSelector.setBitmap(type, pixels, width, height);
}

int VexEffectProcessor::setEffectParameter(int, unsigned char*, long, unsigned char*, unsigned int) {
    return kUnsupported;
}

int VexEffectProcessor::setProcessorParameter(const char* text) {
    ALOGD("%s : %s", "setProcessorParameter", text);
    char* copy = StringHelper::safestrdup(text);
    if (copy == nullptr) return kOk;
    if (strstr(copy, "clipmovie,") != nullptr) {
        mClip.movie = true;
        mClip.clipping = StringHelper::parseStringI(copy, "clipping", 0, ',') != 0;
        mClip.direction = StringHelper::parseStringI(copy, "direction", 0, ',');
        mClip.frame = StringHelper::parseStringI(copy, "frame", 1, ',');
        mClip.ratio = StringHelper::parseStringF(copy, "ratio", 1.0f, ',');
        mClip.rotate = StringHelper::parseStringI(copy, "rotate", 0, ',');
        mRecorder.setClip(mClip);
    }
    if (strstr(copy, "sticker,") != nullptr) mSelector.setMute(StringHelper::parseStringI(copy, "mute", 0, ','));
    free(copy);
    return kOk;
}

// --- Lifecycle, inputs and outputs ------------------------------------------------------------------

int VexEffectProcessor::startRenderThread() {
    std::lock_guard<std::mutex> lock(mThreadLock);
    if (mRenderThread != nullptr) {
        ALOGE("EGL Error: Render thread is running!! %s:%d", "startRenderThread", 1604);
        return android::INVALID_OPERATION;
    }
    mLastTransform = 0;
    mRenderThread = new RenderLoop(kRenderPolicy, *mHooks);
    return mRenderThread->start();
}

void VexEffectProcessor::stopPreview() {
    mPreviewStopped = true;
    previewRequestRender();
}

int VexEffectProcessor::setPreviewSource(JNIEnv* env, jobject surfaceTexture) {
    ALOGD("%s", "setPreviewSource");
    if (surfaceTexture == nullptr) return kNoSource;
    android::sp<android::GLConsumer> consumer = android::SurfaceTexture_getSurfaceTexture(env, surfaceTexture);
    android::sp<android::IGraphicBufferProducer> producer = android::SurfaceTexture_getProducer(env, surfaceTexture);
    if (consumer == nullptr || producer == nullptr) return kNoSource;
    return setPreviewSource(consumer, producer);
}

int VexEffectProcessor::setPreviewSource(const android::sp<android::GLConsumer>& consumer,
                                         const android::sp<android::IGraphicBufferProducer>& producer) {
    ALOGD("%s", "setPreviewSource");
    if (consumer == nullptr || producer == nullptr) return kNoSource;
    android::sp<SurfaceWrapper> input = new SurfaceWrapper(0, consumer, producer, SurfaceWrapper::WINDOW_TYPE_EXTERNAL);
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

int VexEffectProcessor::setPreviewTarget(JNIEnv* env, jobject surface, int previewSurfaceType) {
    ALOGD("%s: type=%d", "setPreviewTarget", previewSurfaceType);
    {
        std::lock_guard<std::mutex> lock(mLock);
        mPreviewSurfaceType = previewSurfaceType;
    }
    if (surface == nullptr) return kOk;
    return setPreviewTarget(android::android_view_Surface_getNativeWindow(env, surface));
}

int VexEffectProcessor::setPreviewTarget(const android::sp<ANativeWindow>& window) {
    ALOGD("%s", "setPreviewTarget");
    if (window == nullptr) {
        ALOGE("EGL: called VexEffectProcessor::setPreviewWindow with NULL window");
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

int VexEffectProcessor::setRecordingSurface(JNIEnv* env, jobject surface) {
    ALOGD("%s:", "setRecordingSurface");
    // Null for a null Surface or one without a native surface: recording stops.
    android::sp<android::IGraphicBufferProducer> producer;
    android::sp<android::Surface> window = android::android_view_Surface_getSurface(env, surface);
    if (window != nullptr) producer = window->getIGraphicBufferProducer();
    setRecordingSurface(producer);
    return kOk;
}

int VexEffectProcessor::setRecordingSurface(const android::sp<android::IGraphicBufferProducer>& producer) {
    bool hasWindow;
    const void* program;
    {
        std::lock_guard<std::mutex> lock(mLock);
        hasWindow = mPreviewWindow != nullptr;
        program = mProgram.get();
    }
    bool stopped = false;
    const int result = mRecorder.setSurface(producer, hasWindow, program, &stopped);
    if (stopped) {
        std::lock_guard<std::mutex> lock(mThreadLock);
        if (mRenderThread != nullptr) mRenderThread->requestRender();
    }
    return result;
}

void VexEffectProcessor::setSaveAsFlipped(bool flipped) {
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

void VexEffectProcessor::setCameraMode(int mode) {
    ALOGD("%s", "setCameraMode");
    std::lock_guard<std::mutex> lock(mLock);
    mCameraMode = mode == 0 ? EglProgramManager::CAMERA_MODE_SINGLE : EglProgramManager::CAMERA_MODE_SINGLE_FRONT;
}

void VexEffectProcessor::setCameraSize(int width, int height) {
    ALOGD("%s : %d, %d", "setCameraSize", width, height);
    std::lock_guard<std::mutex> lock(mLock);
    mCameraWidth = width;
    mCameraHeight = height;
    if (mProgram != nullptr) mProgram->setCameraGeometry(width, height, 0, 0);
}

void VexEffectProcessor::setPreviewSize(int width, int height) {
    ALOGD("%s : %d, %d", "setPreviewSize", width, height);
    std::lock_guard<std::mutex> lock(mLock);
    mPreviewWidth = width;
    mPreviewHeight = height;
    if (mProgram != nullptr) mProgram->setPreviewGeometry(width, height, EglProgramManager::DRAW_TYPE_PREVIEW);
}

int VexEffectProcessor::getCameraMode() {
    std::lock_guard<std::mutex> lock(mLock);
    return mPreviewSurfaceType == kRecordingSurfaceType ? static_cast<int>(EglProgramManager::CAMERA_MODE_SINGLE)
                                                        : mCameraMode;
}

int VexEffectProcessor::setCameraSource() {
    // The render thread attaches the camera input at its next pass.
    std::lock_guard<std::mutex> lock(mLock);
    if (mCameraInput != nullptr) mInputChanged = true;
    return kOk;
}

int VexEffectProcessor::flushCameraSource() {
    std::lock_guard<std::mutex> lock(mLock);
    if (mBoundInput != nullptr) mBoundInput->flushTexImage();
    return kOk;
}

void VexEffectProcessor::requestRender() {
    std::lock_guard<std::mutex> lock(mThreadLock);
    if (mRenderThread != nullptr) mRenderThread->requestRender();
}

void VexEffectProcessor::previewRequestRender() {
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

// --- Captures ---------------------------------------------------------------------------------------

int VexEffectProcessor::previewArg() {
    std::lock_guard<std::mutex> lock(mLock);
    return mPreviewSurfaceType == kRecordingSurfaceType ? 1 : 0;
}

void VexEffectProcessor::onTakePicture(CaptureMode mode) {
    if (mode != CAPTURE_MODE_SNAPSHOT && mode != CAPTURE_MODE_SNAP_CAPTURE) return;
    const int arg = previewArg();
    {
        std::lock_guard<std::mutex> lock(mLock);
        mLastCaptureMode = mode;
        mLastCaptureArg = arg;
    }
    mCaptures.requestPreview(mode, arg);
}

void VexEffectProcessor::startSnapshot() {
    onTakePicture(CAPTURE_MODE_SNAPSHOT);
}

void VexEffectProcessor::startSnapCapture() {
    onTakePicture(CAPTURE_MODE_SNAP_CAPTURE);
}

void VexEffectProcessor::startImageCapture(JNIEnv* env, jobject directBuffer, int size) {
    if (env == nullptr || directBuffer == nullptr) return;
    void* address = env->GetDirectBufferAddress(directBuffer);
    const jlong capacity = env->GetDirectBufferCapacity(directBuffer);
    // A buffer that is not direct, or one shorter than the JPEG it is said to hold, is not read.
    if (address == nullptr || capacity < 0 || size <= 0 || static_cast<int64_t>(size) > capacity) {
        ALOGE("Failed to decode the jpeg image! Returned %d", CapturePath::kBadInput);
        return;
    }
    startPictureCapture(static_cast<const unsigned char*>(address), size, true);
}

void VexEffectProcessor::startBufferCapture(JNIEnv* env, jbyteArray jpeg) {
    if (env == nullptr || jpeg == nullptr) {
        ALOGE("Failed to decode the jpeg image! Returned %d", CapturePath::kBadInput);
        return;
    }
    const jsize length = env->GetArrayLength(jpeg);
    jbyte* bytes = env->GetByteArrayElements(jpeg, nullptr);
    if (bytes != nullptr) {
        startPictureCapture(reinterpret_cast<const unsigned char*>(bytes), length, false);
        env->ReleaseByteArrayElements(jpeg, bytes, 0);
    }
    env->DeleteLocalRef(jpeg);
}

void VexEffectProcessor::startPictureCapture(const unsigned char* jpeg, int64_t size, bool fromDirectBuffer) {
    std::unique_ptr<CaptureOrder> order;
    if (mCaptures.preparePicture(jpeg, size, fromDirectBuffer ? 1 : 0, &order) != kOk) return;
    requestPicture(std::move(order));
}

int VexEffectProcessor::applyToPicture(PxImage* picture) {
    std::unique_ptr<CaptureOrder> order(new CaptureOrder());
    order->mode = CAPTURE_MODE_PICTURE;
    order->picture.reset(picture);
    return requestPicture(std::move(order));
}

int VexEffectProcessor::requestPicture(std::unique_ptr<CaptureOrder> order) {
    ALOGD("%s : %p", "applyToPicture", static_cast<void*>(order->picture.get()));
    if (order->picture == nullptr) return kStopped;
    if (isStopped()) {
        ALOGE("In %s, VexEffectProcessor is already stopped! Can not take a picture.", "applyToPicture");
        return kStopped;
    }
    if (!mHasListener) {
        ALOGE("In %s, no picture listener was set. Aborting.", "applyToPicture");
        return kStopped;
    }
    {
        std::lock_guard<std::mutex> lock(mLock);
        mLastCaptureMode = CAPTURE_MODE_PICTURE;
        mLastCaptureArg = order->arg;
    }
    mCaptures.requestPicture(std::move(order));
    return kOk;
}

void VexEffectProcessor::deliver(int type, unsigned char* data, unsigned int size, int arg) {
    std::lock_guard<std::recursive_mutex> lock(mListenerLock);
    if (mListener != nullptr) mListener->onFrameProcessed(type, data, size, arg);
}

void VexEffectProcessor::finish(CaptureOrder& order, const PxImage& image) {
    if (isStopped()) {
        ALOGE("In %s, VexEffectProcessor is already stopped! Can not process onFrameProcessed.", "onFrameProcessed");
        return;
    }
    CapturePath::encodeForListener(order, image, [this](int type, unsigned char* data, unsigned int size, int arg) {
        deliver(type, data, size, arg);
    });
}

void VexEffectProcessor::onFrameProcessed(const PxImage& image, long long) {
    CaptureOrder order;
    {
        std::lock_guard<std::mutex> lock(mLock);
        order.mode = mLastCaptureMode;
        order.arg = mLastCaptureArg;
        const bool snapshot = order.mode == CAPTURE_MODE_SNAPSHOT;
        order.resultWidth = snapshot ? mCameraWidth : mPreviewWidth;
        order.resultHeight = snapshot ? mCameraHeight : mPreviewHeight;
    }
    if (order.mode == CAPTURE_MODE_NONE) order.mode = CAPTURE_MODE_SNAPSHOT;
    finish(order, image);
}

void VexEffectProcessor::onProcessingError(int, const char*) {}

int VexEffectProcessor::requiredFormat() const {
    return static_cast<int>(kPxFourccRGBA);
}

// --- Render thread ----------------------------------------------------------------------------------

void VexEffectProcessor::initializeEGLEnv() {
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

void VexEffectProcessor::attachCameraInput() {
    android::sp<SurfaceWrapper> input;
    {
        std::lock_guard<std::mutex> lock(mLock);
        input = mCameraInput;
        mInputChanged = false;
        mBoundInput = input;
    }
    if (input != nullptr) input->rebindingTexImage();
}

void VexEffectProcessor::setupPreviewGeometry() {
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
        surfaceType != kRecordingSurfaceType && cameraMode == EglProgramManager::CAMERA_MODE_SINGLE_FRONT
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

bool VexEffectProcessor::initializeGL() {
    ALOGD("%s", "initializeGL");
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

bool VexEffectProcessor::takeUpChanges() {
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

RenderClient::LatchResult VexEffectProcessor::latchCamera(bool first) {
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
    return input->updateTexImage() == kNoNewFrame ? RenderClient::LATCH_NO_FRAME : RenderClient::LATCH_FRAME;
}

void VexEffectProcessor::updateCameraTransform() {
    int surfaceType;
    {
        std::lock_guard<std::mutex> lock(mLock);
        surfaceType = mPreviewSurfaceType;
    }
    if (surfaceType != kRecordingSurfaceType || mBoundInput == nullptr || mSurfaceWindow == nullptr) return;
    const int transform = mBoundInput->getCurrentTransform();
    if (transform == mLastTransform) return;
    mLastTransform = transform;
    native_window_set_buffers_sticky_transform(mSurfaceWindow.get(), transform);
}

void VexEffectProcessor::onDrawFrame() {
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

RenderClient::SwapResult VexEffectProcessor::swapPreview() {
    if (mPreviewStopped) return RenderClient::SWAP_SKIPPED;
    if (mPreviewSurface != nullptr && mPreviewSurface->swapSurface() == kOk) return RenderClient::SWAP_DONE;
    ALOGW("EGL ERROR: eglSwapBuffers failed.");
    return RenderClient::SWAP_FAILED;
}

void VexEffectProcessor::onDrawFrameTakePicture() {
    CaptureTarget target;
    target.display = mEnvironment != nullptr ? mEnvironment->getEGLDisplay() : EGL_NO_DISPLAY;
    target.program = mProgram;
    android::sp<SurfaceWrapper> input = mBoundInput;
    {
        std::lock_guard<std::mutex> lock(mLock);
        target.converter = mConverter;
        target.previewWidth = mPreviewWidth;
        target.previewHeight = mPreviewHeight;
        target.snapshotResultWidth = input != nullptr ? input->getWidth() : mCameraWidth;
        target.snapshotResultHeight = input != nullptr ? input->getHeight() : mCameraHeight;
    }
    target.restorePreviewGeometry = [this]() { setupPreviewGeometry(); };
    target.flushCamera = [input]() {
        if (input != nullptr) input->flushTexImage();
    };
    mCaptures.serve(target, mHasListener, *mFinisher);
}

void VexEffectProcessor::onDrawFrameRecording(int64_t nowNs) {
    Recorder::Frame frame;
    frame.environment = mEnvironment;
    frame.previewSurface = mPreviewSurface;
    frame.saveAsFlipped = mSaveAsFlipped;
    frame.nowNs = nowNs;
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

void VexEffectProcessor::releaseFromGL() {
    ALOGD("%s : S", "releaseFromGL");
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
    ALOGD("%s : E", "releaseFromGL");
}

// --- Exported factory -------------------------------------------------------------------------------

VexImagingProcessor* VexEffectProcessor_Create() {
    ALOGD("EGL: VexEffectProcessor_Create");
    return VexEffectProcessor::create();
}

void VexEffectProcessor_Destroy(VexImagingProcessor* processor) {
    ALOGD("EGL: VexEffectProcessor_Destroy");
    delete processor;
}

int VexEffectProcessor_GetVersion() {
    return 2;
}
