#define LOG_TAG "VEXIMAGING"
#include "processor/pipeline/CameraPipeline.h"

#include <GLES2/gl2.h>

#include <android/native_window.h>
#include <log/log.h>

#include "egl/TextureWindow.h"
#include "platform/Status.h"

namespace {

constexpr int kModePicture = 1;
constexpr int kModeSnapshot = 2;
constexpr int kModeSnapCapture = 3;

}  // namespace

CameraPipeline::CameraPipeline(const Policy& policy, CameraFeed* feed)
    : mPolicy(policy),
      mFeed(feed),
      mOutput(policy.output),
      mSelector(policy.selection),
      mCaptures(policy.capture),
      mRecorder(policy.recording),
      mConverter(ImageConverter::createAsyncConverter()) {
    // A picture's size known before its decode is made at the next pass.
    mCaptures.setWake([this] { mThread.wake(); });
}

CameraPipeline::~CameraPipeline() {
    // The render thread calls into this pipeline: it ends first.
    if (mThread.running()) release();
}

// --- Lifecycle ---------------------------------------------------------------------------------------

int CameraPipeline::start() {
    return mThread.start(mPolicy.render, *this, mPolicy.runningThreadLine);
}

void CameraPipeline::release() {
    // A render thread blocked posting a capture behind a delivery in progress goes on first.
    android::sp<ImageConverter> converter;
    {
        std::lock_guard<std::mutex> lock(mLock);
        converter = mConverter;
    }
    if (converter != nullptr) converter->close();
    mThread.stop();
    ALOGD("%s", "releaseCommon");
    {
        std::lock_guard<std::mutex> lock(mLock);
        mConverter.clear();
        mRecordingProducer.clear();
        mRecordingChanged = false;
    }
    mSelector.clear();
    mCaptures.clear();
    mOutput.drop(mPolicy.resetTransformOnRelease);
    // Its destruction waits for a delivery in progress on another thread, which may itself need the
    // locks above; it does not wait when this is its own thread.
    converter.clear();
}

void CameraPipeline::stopPreview() {
    mPreviewStopped = true;
    // A fed camera has no latch that waits: the pass's own wait ends instead.
    if (mFeed != nullptr) {
        mThread.wake();
    } else {
        mInput.wake();
    }
}

// --- Inputs and outputs ------------------------------------------------------------------------------

int CameraPipeline::setCameraSource(const android::sp<android::GLConsumer>& consumer,
                                    const android::sp<android::IGraphicBufferProducer>& producer) {
    if (consumer == nullptr || producer == nullptr) return kErrorInvalidSize;
    android::sp<SurfaceWrapper> input = new SurfaceWrapper(0, consumer, producer, mPolicy.cameraWindowType);
    input->initialize();
    setCameraSize(input->getWidth(), input->getHeight());
    mInput.give(input);
    mThread.wake();
    return kOk;
}

void CameraPipeline::setPreviewWindow(const android::sp<ANativeWindow>& window) {
    if (window == nullptr) {
        if (mPolicy.nullWindowIsError) {
            ALOGE("EGL: called %s::setPreviewWindow with NULL window", mPolicy.render.threadName);
        } else {
            ALOGD("EGL: called %s::setPreviewWindow with NULL window", mPolicy.render.threadName);
        }
        {
            std::lock_guard<std::mutex> lock(mLock);
            mSizes.previewWidth = 0;
            mSizes.previewHeight = 0;
        }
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
}

int CameraPipeline::setRecordingSurface(const android::sp<android::IGraphicBufferProducer>& producer) {
    if (mPolicy.recordingSetByRenderThread) {
        std::lock_guard<std::mutex> lock(mLock);
        mRecordingProducer = producer;
        mRecordingChanged = true;
        return kOk;
    }
    const android::sp<ANativeWindow> window = mOutput.window();
    const android::sp<EglProgramManager> built = program();
    bool stopped = false;
    const int result = mRecorder.setSurface(producer, window != nullptr, built.get(), &stopped, window.get());
    if (stopped) mThread.requestRender();
    return result;
}

// --- What is drawn -----------------------------------------------------------------------------------

CameraPipeline::Sizes CameraPipeline::sizes() {
    std::lock_guard<std::mutex> lock(mLock);
    return mSizes;
}

android::sp<EglProgramManager> CameraPipeline::program() {
    std::lock_guard<std::mutex> lock(mLock);
    return mProgram;
}

void CameraPipeline::setCameraMode(int frontCamera) {
    std::lock_guard<std::mutex> lock(mLock);
    mSizes.cameraMode =
        frontCamera == 0 ? EglProgramManager::CAMERA_MODE_SINGLE : EglProgramManager::CAMERA_MODE_SINGLE_FRONT;
}

int CameraPipeline::cameraMode() {
    return sizes().cameraMode;
}

void CameraPipeline::setSurfaceType(int previewSurfaceType) {
    std::lock_guard<std::mutex> lock(mLock);
    mSizes.surfaceType = previewSurfaceType;
}

int CameraPipeline::surfaceType() {
    return sizes().surfaceType;
}

int CameraPipeline::reportedCameraMode() {
    const Sizes s = sizes();
    return s.surfaceType == kRecordedSurfaceType ? static_cast<int>(EglProgramManager::CAMERA_MODE_SINGLE)
                                                 : s.cameraMode;
}

int CameraPipeline::previewArg() {
    return sizes().surfaceType == kRecordedSurfaceType ? 1 : 0;
}

void CameraPipeline::setCameraSize(int width, int height) {
    ALOGD("%s : %d, %d", "setCameraSize", width, height);
    std::lock_guard<std::mutex> lock(mLock);
    mSizes.cameraWidth = width;
    mSizes.cameraHeight = height;
}

void CameraPipeline::setPreviewSize(int width, int height) {
    ALOGD("%s : %d, %d", "setPreviewSize", width, height);
    std::lock_guard<std::mutex> lock(mLock);
    mSizes.previewWidth = width;
    mSizes.previewHeight = height;
}

void CameraPipeline::cameraSize(int* width, int* height) {
    const Sizes s = sizes();
    *width = s.cameraWidth;
    *height = s.cameraHeight;
}

void CameraPipeline::previewSize(int* width, int* height) {
    const Sizes s = sizes();
    *width = s.previewWidth;
    *height = s.previewHeight;
}

void CameraPipeline::setSaveAsFlipped(bool flipped) {
    mSaveAsFlipped = flipped;
    const android::sp<EglProgramManager> built = program();
    if (built != nullptr) built->setSaveAsFlipped(flipped);
    const android::sp<EglProgramManager> copy = mRecorder.copyProgram();
    if (copy != nullptr) copy->setSaveAsFlipped(flipped);
}

void CameraPipeline::setFinisher(const std::shared_ptr<CaptureFinisher>& finisher, const ListenerPresence& listener) {
    mFinisher = finisher;
    mListener = &listener;
}

// --- Draw states -------------------------------------------------------------------------------------

DrawState CameraPipeline::previewState(int targetWidth, int targetHeight) {
    const Sizes s = sizes();
    DrawState state;
    state.camera(s.cameraWidth, s.cameraHeight).target(targetWidth, targetHeight, EglProgramManager::DRAW_TYPE_PREVIEW);
    const bool turned =
        s.surfaceType != kRecordedSurfaceType && s.cameraMode == EglProgramManager::CAMERA_MODE_SINGLE_FRONT;
    state.geometries(turned ? EglProgramManager::GEOMETRY_TYPE_ROTATE_180 : EglProgramManager::GEOMETRY_TYPE_FLIP,
                     EglProgramManager::GEOMETRY_TYPE_ROTATE_180);
    if (mHasCameraTransform) state.withTransform(mCameraTransform);
    return state;
}

DrawState CameraPipeline::previewCaptureState(int mode) {
    const Sizes s = sizes();
    DrawState state;
    // The preview as drawn is drawn again: the camera takes the preview's size.
    state.camera(s.previewWidth, s.previewHeight)
        .target(
            s.previewWidth, s.previewHeight,
            mode == kModeSnapshot ? EglProgramManager::DRAW_TYPE_SNAPSHOT : EglProgramManager::DRAW_TYPE_SNAP_CAPTURE);
    // Saved as flipped mirrors only the front camera the program was built for.
    const bool mirrored = mode == kModeSnapCapture && mProgram != nullptr && mProgram->getSaveAsFlipped();
    state.geometries(mirrored ? EglProgramManager::GEOMETRY_TYPE_MIRROR : EglProgramManager::GEOMETRY_TYPE_NORMAL,
                     mirrored ? EglProgramManager::GEOMETRY_TYPE_NORMAL : EglProgramManager::GEOMETRY_TYPE_MIRROR);
    if (mHasCameraTransform) state.withTransform(mCameraTransform);
    return state;
}

DrawState CameraPipeline::pictureState(int width, int height) {
    DrawState state;
    state.camera(width, height)
        .target(width, height, EglProgramManager::DRAW_TYPE_PICTURE)
        .geometries(EglProgramManager::GEOMETRY_TYPE_NORMAL, EglProgramManager::GEOMETRY_TYPE_MIRROR);
    // The picture fills its texture: the camera's crop is taken out of the camera's transform.
    if (mHasCameraTransform) {
        state.withTransform(mCameraTransform);
        TextureWindow::of(mCameraTransform).removeFrom(state.transform);
    }
    return state;
}

// --- Render thread -----------------------------------------------------------------------------------

void CameraPipeline::initializeEGLEnv() {
    mLastStickyTransform = 0;
    mOutput.initialize();
}

int CameraPipeline::attachCameraInput() {
    mInput.attach();
    return 0;
}

bool CameraPipeline::initializeGL() {
    if (mPolicy.logGlSteps) ALOGD("%s", "initializeGL");
    if (mFeed != nullptr && !mFeed->prepareCamera()) return false;
    mOutput.bind();
    if (mPolicy.render.retryInitializeGL) {
        // A retry after a failed load starts again from a new program.
        mSelector.detachProgram();
        if (mProgram != nullptr) mProgram->release();
    }
    return build();
}

bool CameraPipeline::build() {
    const Sizes s = sizes();
    android::sp<EglProgramManager> built = EglProgramManager::create(s.surfaceType);
    {
        std::lock_guard<std::mutex> lock(mLock);
        mProgram = built;
    }
    takeUpPreviewSize();
    // The filter is set up for the sizes it will draw at.
    const Sizes s2 = sizes();
    previewState(s2.previewWidth, s2.previewHeight).applyTo(*built);
    mSelector.attachProgram(built);
    if (built->initialize(s.cameraMode, false) != kOk) {
        ALOGE("EGL: Program could not be loaded.");
        return false;
    }
    built->setSaveAsFlipped(mSaveAsFlipped);
    const Sizes now = sizes();
    mFrameBufferCameraWidth = now.cameraWidth;
    mFrameBufferCameraHeight = now.cameraHeight;
    mRecorder.initializeFrameBuffer(now.cameraWidth, now.cameraHeight, now.previewWidth, now.previewHeight);
    return mRecorder.initializeCopyProgram(now.surfaceType, now.previewWidth, now.previewHeight, mSaveAsFlipped);
}

void CameraPipeline::takeUpPreviewSize() {
    int width, height;
    mOutput.takeUpSize(&width, &height);
    std::lock_guard<std::mutex> lock(mLock);
    mSizes.previewWidth = width;
    mSizes.previewHeight = height;
}

void CameraPipeline::takeUpSizes() {
    const Sizes s = sizes();
    mFrameBufferCameraWidth = s.cameraWidth;
    mFrameBufferCameraHeight = s.cameraHeight;
    mRecorder.initializeFrameBuffer(s.cameraWidth, s.cameraHeight, s.previewWidth, s.previewHeight);
}

bool CameraPipeline::takeUpChanges() {
    bool inputChanged = false;
    if (mFeed != nullptr) {
        mFeed->takeUpCameraSource();
    } else {
        inputChanged = mInput.takeUp();
    }
    const PreviewOutput::Change window = mOutput.takeUp();
    if (window == PreviewOutput::REMADE) {
        // A new window has not seen the camera's transform yet.
        mLastStickyTransform = 0;
        if (mProgram != nullptr) takeUpPreviewSize();
    }
    if (inputChanged || window != PreviewOutput::UNCHANGED) takeUpSizes();
    return mOutput.surfaceWindow() != nullptr;
}

RenderClient::LatchResult CameraPipeline::latchCamera(bool first) {
    // Every pass that has its context current, also one that then finds no new frame.
    mCaptures.makeHintedImages(mOutput.display(), mListener != nullptr && mListener->has());
    LatchResult result = LATCH_FRAME;
    if (mFeed != nullptr) {
        if (mFeed->latchFedFrame(mCameraTransform)) mHasCameraTransform = true;
        // Frames of another size came: the frame buffer follows.
        const Sizes s = sizes();
        if (mProgram != nullptr &&
            (s.cameraWidth != mFrameBufferCameraWidth || s.cameraHeight != mFrameBufferCameraHeight)) {
            takeUpSizes();
        }
    } else {
        result = mInput.latch(mPreviewStopped, first, mCameraTransform);
        if (mInput.bound() != nullptr) mHasCameraTransform = true;
    }
    // The latched frame's transform reaches the program with the state of each draw.
    return result;
}

void CameraPipeline::updateTransform() {
    ANativeWindow* window = mOutput.surfaceWindow();
    if (window == nullptr) return;
    const Sizes s = sizes();
    const int transform = mPolicy.stickyTransform(s.surfaceType, s.cameraMode, mInput.bound().get());
    if (transform == kNoStickyTransform || transform == mLastStickyTransform) return;
    mLastStickyTransform = transform;
    native_window_set_buffers_sticky_transform(window, transform);
}

void CameraPipeline::drawFrame() {
    if (mProgram == nullptr) return;
    const Sizes s = sizes();
    int frameWidth = 0, frameHeight = 0;
    if (mRecorder.active() && mRecorder.frameBufferSize(&frameWidth, &frameHeight)) {
        previewState(frameWidth, frameHeight).applyTo(*mProgram);
        if (mRecorder.drawThroughFrameBuffer(mProgram, s.previewWidth, s.previewHeight, s.cameraMode, mSaveAsFlipped)) {
            return;
        }
    }
    previewState(s.previewWidth, s.previewHeight).applyTo(*mProgram);
    mProgram->onDrawFrame();
}

void CameraPipeline::serveCapture() {
    const bool hasListener = mListener != nullptr && mListener->has();
    std::unique_ptr<CaptureOrder> order = mCaptures.takePending(hasListener);
    if (order == nullptr) return;
    const Sizes s = sizes();
    CaptureTarget target;
    target.display = mOutput.display();
    target.program = mProgram;
    {
        std::lock_guard<std::mutex> lock(mLock);
        target.converter = mConverter;
    }
    target.previewWidth = s.previewWidth;
    target.previewHeight = s.previewHeight;
    const android::sp<SurfaceWrapper> input = cameraWindow();
    if (!mPolicy.snapshotAtCameraSize) {
        target.snapshotResultWidth = s.previewWidth;
        target.snapshotResultHeight = s.previewHeight;
    } else if (input != nullptr && mFeed == nullptr) {
        target.snapshotResultWidth = input->getWidth();
        target.snapshotResultHeight = input->getHeight();
    } else {
        // A fed camera's window is padded: its frames' size is the camera size.
        target.snapshotResultWidth = s.cameraWidth;
        target.snapshotResultHeight = s.cameraHeight;
    }
    const bool picture = order->mode == kModePicture;
    if (mProgram != nullptr) {
        const DrawState state =
            picture ? pictureState(order->picture->width, order->picture->height) : previewCaptureState(order->mode);
        state.applyTo(*mProgram);
    }
    mCaptures.serve(std::move(order), target, mFinisher);
    // The camera catches up on the frames that came while the picture was drawn.
    if (picture && input != nullptr) input->flushTexImage();
}

android::sp<SurfaceWrapper> CameraPipeline::cameraWindow() {
    return mFeed != nullptr ? mFeed->fedCameraWindow() : mInput.bound();
}

void CameraPipeline::takeUpRecordingSurface() {
    android::sp<android::IGraphicBufferProducer> producer;
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (!mRecordingChanged) return;
        producer = mRecordingProducer;
    }
    const bool hasWindow = mOutput.hasWindow() && mOutput.surfaceWindow() != nullptr;
    ALOGD("%s : %p", "updateRecordingSurface", static_cast<void*>(producer.get()));
    bool stopped = false;
    const int result = mRecorder.setSurface(producer, hasWindow, mProgram.get(), &stopped, mOutput.surfaceWindow());
    if (result == kOk) {
        // A request made meanwhile waits for the next pass.
        std::lock_guard<std::mutex> lock(mLock);
        if (mRecordingProducer == producer) mRecordingChanged = false;
    }
}

void CameraPipeline::serveRecording(int64_t nowNs) {
    if (mPolicy.recordingSetByRenderThread) takeUpRecordingSurface();
    Recorder::Frame frame;
    frame.environment = mOutput.environment();
    frame.previewSurface = mOutput.surface();
    frame.saveAsFlipped = mSaveAsFlipped;
    frame.nowNs = mPolicy.recordingTimes ? nowNs : 0;
    frame.hasPreviewWindow = mOutput.hasWindow() && mOutput.surfaceWindow() != nullptr;
    const Sizes s = sizes();
    frame.cameraMode = s.cameraMode;
    int previewWidth = s.previewWidth;
    int previewHeight = s.previewHeight;
    mRecorder.step(frame, &previewWidth, &previewHeight);
    if (previewWidth != s.previewWidth || previewHeight != s.previewHeight) {
        std::lock_guard<std::mutex> lock(mLock);
        mSizes.previewWidth = previewWidth;
        mSizes.previewHeight = previewHeight;
    }
}

void CameraPipeline::releaseFromGL() {
    if (mPolicy.logGlSteps) {
        ALOGD("%s : S", "releaseFromGL");
    } else {
        ALOGD("%s", "releaseFromGL");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    mCaptures.releaseGL();
    // The filter hands its GL objects to the program, which frees them on this thread.
    mSelector.detachProgram();
    android::sp<EglProgramManager> built;
    {
        std::lock_guard<std::mutex> lock(mLock);
        built = mProgram;
        mProgram.clear();
    }
    if (built != nullptr) built->release();
    built.clear();
    mRecorder.releaseGL();
    if (mFeed != nullptr) {
        mFeed->releaseCamera();
    } else {
        mInput.release();
    }
    mOutput.release();
    if (mPolicy.logGlSteps) ALOGD("%s : E", "releaseFromGL");
}
