#define LOG_TAG "VEXIMAGING"
#include "processor/preview/VexPreviewProcessor.h"

#include <cstdlib>
#include <cstring>

#include <android/native_window.h>
#include <android_runtime/android_graphics_SurfaceTexture.h>
#include <android_runtime/android_view_Surface.h>
#include <hardware/gralloc.h>
#include <log/log.h>
#include <system/graphics.h>
#include <ui/GraphicBuffer.h>
#include <utils/ThreadDefs.h>
#include <veximaging/Processors.h>

#include "PxImage.h"
#include "platform/Status.h"
#include "platform/device/Platform.h"
#include "platform/window/FedCameraWindow.h"
#include "platform/window/WindowBuffers.h"
#include "processor/loop/PictureRequests.h"

namespace {

constexpr const char kName[] = "VexPreviewProcessor";
constexpr int kRecordingSurfaceType = EffectStage::kRecordedSurfaceType;
constexpr int kRunningThreadLine = 1572;   // the line the "already running" error names
constexpr int kNoInput = -666;             // updateCameraSource: no camera input yet
constexpr int kMaxFrameSide = 16384;       // the largest texture side; larger frames are refused
constexpr int kTransformRotate90 = 4;      // NATIVE_WINDOW_TRANSFORM_ROT_90
constexpr int kTransformRotate90Flip = 5;  // ROT_90 with a horizontal flip

// Every pass opens with its wait, which a feed that can be drawn or a capture request cuts short; no
// pass runs unpaced, and a pass without a new frame draws the one it holds again.
const RenderPolicy kRenderPolicy = {
    kName,  // threadName
    PRIORITY_MORE_FAVORABLE,
    132,    // passIntervalMs
    0,      // unpacedPasses
    false,  // endPassWithoutFrame
    false,  // logWaitSteps
    true,   // waitBeforePass
    true,   // retryInitializeGL: until a SurfaceTexture and a first frame are there
};

// A pass without a preview window is a release in progress.
const PreviewOutput::Policy kOutputPolicy = {
    true,  // surfaceWithoutWindow
    true,  // reportMissingWindow
    "EGL ERROR: eglSwapBuffers failed.",
};

// Only the makeup filter is chosen by package; every other kind is the no-effect filter. There is no
// selection by id or name and no sound.
constexpr EffectSelector::PackageKind kPackageKinds[] = {
    {"arbeauty", EffectSelector::kFilterMakeup},
};

// The one byte input the filter gets: the face record paired with the frame it draws.
constexpr EffectSelector::ByteParameter kByteParameters[] = {
    {VexPreviewProcessor::TYPE_PARM_FACE, "faceinfo"},
};

const EffectSelector::Policy kSelectionPolicy = {
    false,  // lookUpTableNames
    true,   // keepLoaded
    kPackageKinds,
    sizeof(kPackageKinds) / sizeof(kPackageKinds[0]),
    kByteParameters,
    sizeof(kByteParameters) / sizeof(kByteParameters[0]),
    false,  // sendMute
};
constexpr const char* kSelectionLogName = "setEffect";  // "setEffect : newFitlerId = %d"

// A supplied JPEG keeps its APP4 segment only.
constexpr JPEGMarker kKeptSegments[] = {JPEG_MARKER_APP4};

const CapturePath::Policy kCapturePolicy = {
    kName,
    kKeptSegments,
    sizeof(kKeptSegments) / sizeof(kKeptSegments[0]),
    // With depth, as the effect processor's: 3D parts of face effects draw behind their front parts.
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

// The recording frame buffer follows the fed frame size; no presentation times, no clipping; the
// request waits for the program.
Recorder::Policy recordingPolicy() {
    Recorder::Policy policy = {
        kName,
        true,   // sizeFromCamera
        1080,   // maxLines
        false,  // timestamps
        false,  // clipping
        recordingGeometry,
    };
    policy.needsProgram = true;
    policy.compactSizeLog = true;
    return policy;
}

EffectSelector::Policy selectionPolicy(VexPreviewProcessor::FilterMaker makeFilter) {
    EffectSelector::Policy policy = kSelectionPolicy;
    policy.packageLogName = kSelectionLogName;
    policy.makeFilter = makeFilter;
    return policy;
}

// The bytes of an NV21 frame: width x height luma, then the interleaved chroma plane of half the size
// rounded up. -1 for a size that cannot be a frame.
int64_t nv21Bytes(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxFrameSide || height > kMaxFrameSide) return -1;
    const int64_t w = width;
    const int64_t h = height;
    return w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
}

int32_t readLittleEndian32(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

const char* boolText(bool value) {
    return value ? "true" : "false";
}

}  // namespace

/// The render loop's view of the processor. Render thread (wakeCameraInput, isRecording: any).
class VexPreviewProcessor::Hooks : public RenderClient {
  public:
    explicit Hooks(VexPreviewProcessor& p) : mP(p) {}
    void initializeEGLEnv() override {
        mP.mLastTransform = 0;
        mP.mOutput.initialize();
    }
    // The camera input is made by initializeGL, once the frame size is known.
    int attachCameraInput() override { return 0; }
    bool initializeGL() override { return mP.initializeGL(); }
    bool takeUpChanges() override { return mP.takeUpChanges(); }
    int bindPreview() override { return mP.mOutput.bind(); }
    LatchResult latchCamera(bool) override { return mP.latchCamera(); }
    void updateTransform() override { mP.updateCameraTransform(); }
    void drawFrame() override { mP.mStage.draw(); }
    SwapResult swapPreview() override { return mP.mOutput.swap(mP.mPreviewStopped); }
    void serveCapture() override { mP.onDrawFrameTakePicture(); }
    void serveRecording(int64_t nowNs) override { mP.onDrawFrameRecording(nowNs); }
    void releaseFromGL() override { mP.releaseFromGL(); }
    // The caller-fed queue has no frame waiter: the loop's own wake-ups suffice.
    void wakeCameraInput() override {}
    bool isRecording() override { return mP.mRecorder.recording(); }

  private:
    VexPreviewProcessor& mP;
};

VexImagingProcessor* VexPreviewProcessor::create() {
    return new VexPreviewProcessor();
}

VexPreviewProcessor::VexPreviewProcessor() : VexPreviewProcessor(nullptr) {}

VexPreviewProcessor::VexPreviewProcessor(FilterMaker makeFilter)
    : mOutput(kOutputPolicy),
      mSelector(selectionPolicy(makeFilter)),
      mCaptures(kCapturePolicy),
      mRecorder(recordingPolicy()),
      mStage(mSelector, mCaptures, mRecorder, mOutput),
      mHooks(new Hooks(*this)),
      mFinisher(new ListenerFinisher(kName, mThread, mListener)) {
    ALOGD("%s", "VexPreviewProcessor");
}

VexPreviewProcessor::~VexPreviewProcessor() {
    ALOGD("%s", "~VexPreviewProcessor");
    if (mThread.running()) release();
}

int VexPreviewProcessor::setListener(VexImagingProcessorListener* listener) {
    ALOGD("%s : %p", "setListener", listener);
    mListener.set(listener);
    return kOk;
}

int VexPreviewProcessor::initialize() {
    ALOGD("%s", "initialize");
    return kOk;
}

int VexPreviewProcessor::release() {
    ALOGD("%s", "release");
    // A render thread blocked posting a capture behind a delivery in progress goes on first.
    mStage.closeConverter();
    mThread.stop();
    releaseCommon();
    return kOk;
}

void VexPreviewProcessor::releaseCommon() {
    ALOGD("%s", "releaseCommon");
    android::sp<ImageConverter> converter = mStage.releaseCommon(true);
    {
        std::lock_guard<std::mutex> lock(mPairLock);
        mFrames.clear();
        mFaces.clear();
        mPendingFace.reset();
    }
    // The converter goes outside the locks: its destruction waits for a delivery in progress, which
    // may itself need them (and does not wait when this is its own thread).
    converter.clear();
}

bool VexPreviewProcessor::isStopped() {
    return mThread.stopped();
}

// --- Effects and parameters -------------------------------------------------------------------------

int VexPreviewProcessor::setEffect(int) {
    return kUnsupported;
}

int VexPreviewProcessor::setEffect(const char*) {
    return kUnsupported;
}

int VexPreviewProcessor::setEffect(const char* spec, JNIEnv* env, jobject assetManager) {
    ALOGD("%s : %s [%p]", "setEffect", spec, static_cast<void*>(assetManager));
    return PackageUsers::selectPackage(mSelector, spec, env, assetManager, kRefused);
}

int VexPreviewProcessor::setEffectParameter(const char* text) {
    ALOGD("%s : %s", "setEffectParameter", text);
    mSelector.setText(text);
    return kOk;
}

int VexPreviewProcessor::setEffectParameter(int, unsigned char*, int, int) {
    return kUnsupported;
}

int VexPreviewProcessor::setProcessorParameter(const char*) {
    return kUnsupported;
}

// --- Feeds and pairing ------------------------------------------------------------------------------

bool VexPreviewProcessor::pairNewestLocked() {
    for (auto face = mFaces.rbegin(); face != mFaces.rend(); ++face) {
        if (mFrames.count(face->first) == 0) continue;
        mCurrentKey = face->first;
        mHasCurrentKey = true;
        mPendingFace = face->second;
        return true;
    }
    return false;
}

int VexPreviewProcessor::setEffectParameter(int type, unsigned char* data, unsigned int size) {
    ALOGD("%s : TYPE_PARM_FACE, size = %d", "setEffectParameter", static_cast<int>(size));
    if (type != TYPE_PARM_FACE || !mSelector.hasFilter()) {
        ALOGE("%s : mPreviewFilter is null or not supported option", "setEffectParameter");
        return kRefused;
    }
    if (data == nullptr || size < kFaceMinBytes) {
        ALOGE("%s : a face record of %u bytes has no frame key", "setEffectParameter", size);
        return kRefused;
    }
    const int32_t key = readLittleEndian32(data + kFaceKeyOffset);
    FacePtr record = std::make_shared<const std::vector<unsigned char>>(data, data + size);
    bool paired = false;
    {
        std::lock_guard<std::mutex> lock(mPairLock);
        // A key fed twice keeps its first record.
        mFaces.emplace(key, std::move(record));
        while (mFaces.size() > kKeptFaces) mFaces.erase(mFaces.begin());
        // Only a record newer than every frame pairs: the newest key held in both maps.
        if (!mFrames.empty() && key > mFrames.rbegin()->first) paired = pairNewestLocked();
    }
    if (paired) mThread.wake();
    return kOk;
}

int VexPreviewProcessor::setEffectParameter(int type, unsigned char* frame, long capacity, unsigned char* meta,
                                            unsigned int metaLength) {
    ALOGD("%s : TYPE_PARM_PREVIEW, size = %ld", "setEffectParameter", capacity);
    if (type != TYPE_PARM_PREVIEW || !mSelector.hasFilter()) {
        ALOGE("%s, mPreviewFilter is null or not supported option", "setEffectParameter");
        return kRefused;
    }
    if (meta == nullptr || metaLength < kMetaBytes) {
        ALOGE("%s : metadata of %u bytes has no frame key and size", "setEffectParameter", metaLength);
        return kRefused;
    }
    int32_t fields[kMetaBytes / sizeof(int32_t)];
    memcpy(fields, meta, sizeof(fields));
    const int32_t key = fields[0];
    const int width = fields[2];
    const int height = fields[3];
    const int64_t needed = nv21Bytes(width, height);
    if (frame == nullptr || needed < 0 || capacity < needed) {
        ALOGE("%s : a frame of %ld bytes cannot hold %dx%d", "setEffectParameter", capacity, width, height);
        return kRefused;
    }
    FramePtr stored(new Frame{width, height, std::vector<unsigned char>(frame, frame + needed)});
    {
        std::lock_guard<std::mutex> lock(mLock);
        mCameraWidth = width;
        mCameraHeight = height;
    }
    {
        std::lock_guard<std::mutex> lock(mPairLock);
        mFrames.emplace(key, std::move(stored));
        while (mFrames.size() > kKeptFrames) mFrames.erase(mFrames.begin());
    }
    if (mPreviewStopped || isStopped()) {
        ALOGD("Ignore preview data, Processor has been released.");
        return kStopped;
    }
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(mPairLock);
        if (mFaces.empty()) {
            ALOGD("FaceAlignData is not ready, Try to draw preview only");
            mCurrentKey = key;
            mHasCurrentKey = true;
            wake = true;
        } else if (key > mFaces.rbegin()->first) {
            wake = pairNewestLocked();
        }
    }
    if (wake) mThread.wake();
    return kOk;
}

void VexPreviewProcessor::onTakePicture(CaptureMode mode) {
    if (mode == CAPTURE_MODE_SNAPSHOT || mode == CAPTURE_MODE_SNAP_CAPTURE)
        mCaptures.requestPreview(mode, mStage.previewArg());
    bool paired;
    {
        std::lock_guard<std::mutex> lock(mPairLock);
        paired = pairNewestLocked();
    }
    if (!paired) ALOGD("%s : There is no matching face info with preview data", "onTakePicture");
    mThread.wake();
}

// --- Lifecycle, inputs and outputs ------------------------------------------------------------------

int VexPreviewProcessor::startRenderThread() {
    return mThread.start(kRenderPolicy, *mHooks, kRunningThreadLine);
}

void VexPreviewProcessor::stopPreview() {
    mPreviewStopped = true;
    mThread.wake();
}

int VexPreviewProcessor::setPreviewSource(JNIEnv* env, jobject surfaceTexture) {
    ALOGD("%s", "setPreviewSource");
    if (surfaceTexture == nullptr) return kOk;
    return setPreviewSource(android::SurfaceTexture_getSurfaceTexture(env, surfaceTexture),
                            android::SurfaceTexture_getProducer(env, surfaceTexture));
}

int VexPreviewProcessor::setPreviewSource(const android::sp<android::GLConsumer>& consumer,
                                          const android::sp<android::IGraphicBufferProducer>& producer) {
    {
        std::lock_guard<std::mutex> lock(mLock);
        // A failed look-up leaves the member it was for empty.
        mCameraConsumer = consumer;
        mCameraProducer = consumer != nullptr ? producer : nullptr;
        mSourceChanged = true;
    }
    if (consumer == nullptr || producer == nullptr) return kNoSource;
    mThread.wake();
    return kOk;
}

int VexPreviewProcessor::setPreviewTarget(JNIEnv* env, jobject surface, int previewSurfaceType) {
    ALOGD("%s : type = %d", "setPreviewTarget", previewSurfaceType);
    if (surface == nullptr) {
        mStage.setSurfaceType(previewSurfaceType);
        return kOk;
    }
    return setPreviewTarget(android::android_view_Surface_getNativeWindow(env, surface), previewSurfaceType);
}

int VexPreviewProcessor::setPreviewTarget(const android::sp<ANativeWindow>& window, int previewSurfaceType) {
    ALOGD("%s", "setPreviewTarget");
    const int width = window != nullptr ? ANativeWindow_getWidth(window.get()) : 0;
    const int height = window != nullptr ? ANativeWindow_getHeight(window.get()) : 0;
    if (window != nullptr) ALOGD("%s : %d, %d", "setPreviewSize", width, height);
    mStage.setSurfaceType(previewSurfaceType);
    mStage.setPreviewSize(width, height);
    mOutput.give(window);
    if (window == nullptr) {
        // The render thread releases the preview surface it draws on.
        ALOGE("EGL: called VexPreviewProcessor::setPreviewWindow with NULL window");
    } else {
        ALOGD("EGL: VexCamera native window geometry %dx%d [%p]", width, height, static_cast<void*>(window.get()));
    }
    mThread.wake();
    return kOk;
}

int VexPreviewProcessor::setRecordingSurface(JNIEnv* env, jobject surface) {
    ALOGD("%s", "setRecordingSurface");
    // Null for a null Surface or one without a native surface: recording stops.
    android::sp<android::IGraphicBufferProducer> producer;
    android::sp<android::Surface> window = android::android_view_Surface_getSurface(env, surface);
    if (window != nullptr) producer = window->getIGraphicBufferProducer();
    return setRecordingSurface(producer);
}

int VexPreviewProcessor::setRecordingSurface(const android::sp<android::IGraphicBufferProducer>& producer) {
    std::lock_guard<std::mutex> lock(mLock);
    mRecordingProducer = producer;
    mRecordingChanged = true;
    return kOk;
}

void VexPreviewProcessor::setSaveAsFlipped(bool flipped) {
    ALOGD("%s : %s", "setSaveAsFlipped", boolText(flipped));
    mStage.setSaveAsFlipped(flipped);
}

void VexPreviewProcessor::setCameraMode(int mode) {
    ALOGD("%s", "setCameraMode");
    mStage.setCameraMode(mode);
}

int VexPreviewProcessor::getCameraMode() {
    return mStage.reportedCameraMode();
}

// --- Captures ---------------------------------------------------------------------------------------

void VexPreviewProcessor::startSnapshot() {
    onTakePicture(CAPTURE_MODE_SNAPSHOT);
}

void VexPreviewProcessor::startSnapCapture() {
    onTakePicture(CAPTURE_MODE_SNAP_CAPTURE);
}

void VexPreviewProcessor::startImageCapture(JNIEnv* env, jobject directBuffer, int size) {
    if (env == nullptr || directBuffer == nullptr) return;
    const unsigned char* jpeg = PictureRequests::directBufferJpeg(env, directBuffer, size);
    if (jpeg != nullptr) startPictureCapture(jpeg, size, true);
}

void VexPreviewProcessor::startBufferCapture(JNIEnv* env, jbyteArray jpeg) {
    const int read = PictureRequests::withByteArray(env, jpeg, [this](const unsigned char* bytes, int64_t size) {
        startPictureCapture(bytes, size, false);
        return kOk;
    });
    if (read != CapturePath::kBadInput) env->DeleteLocalRef(jpeg);
}

void VexPreviewProcessor::startPictureCapture(const unsigned char* jpeg, int64_t size, bool fromDirectBuffer) {
    std::unique_ptr<CaptureOrder> order;
    if (mCaptures.preparePicture(jpeg, size, fromDirectBuffer ? 1 : 0, &order) != kOk) return;
    if (requestPicture(std::move(order)) == kOk) onTakePicture(CAPTURE_MODE_PICTURE);
}

int VexPreviewProcessor::requestPicture(std::unique_ptr<CaptureOrder> order) {
    ALOGD("%s : %p", "applyToPicture", static_cast<void*>(order->picture.get()));
    if (!PictureRequests::admitted(kName, isStopped(), mListener.has())) return kStopped;
    mCaptures.requestPicture(std::move(order));
    return kOk;
}

void VexPreviewProcessor::onFrameProcessed(const PxImage& image, long long) {
    // Pixels that reach the processor itself, not through a capture, are a snapshot of the preview.
    CaptureOrder order;
    order.mode = CAPTURE_MODE_SNAPSHOT;
    order.arg = mStage.previewArg();
    {
        std::lock_guard<std::mutex> lock(mLock);
        order.resultWidth = mCameraWidth;
        order.resultHeight = mCameraHeight;
    }
    mFinisher->finishCapture(order, image);
}

void VexPreviewProcessor::onProcessingError(int, const char*) {}

int VexPreviewProcessor::requiredFormat() const {
    return static_cast<int>(kPxFourccRGBA);
}

// --- Render thread ----------------------------------------------------------------------------------

bool VexPreviewProcessor::makeCameraInput(int width, int height) {
    if (mCameraInput != nullptr && width == mInputWidth && height == mInputHeight) return true;
    android::sp<android::GLConsumer> consumer;
    android::sp<android::IGraphicBufferProducer> producer;
    {
        std::lock_guard<std::mutex> lock(mLock);
        consumer = mCameraConsumer;
        producer = mCameraProducer;
    }
    // A frame of another size gets a new input (the old one lets go of the queue first).
    if (mCameraInput != nullptr) mCameraInput->release();
    mCameraInput.clear();
    mHasUploaded = false;
    if (consumer == nullptr || producer == nullptr) return false;

    android::sp<SurfaceWrapper> input = openFedCameraWindow(0, consumer, producer, width, height);
    if (input == nullptr) {
        ALOGE("EGL: Could not make the camera input of %dx%d", Platform::getFedCameraWindow(width).bufferWidth, height);
        return false;
    }
    mCameraInput = input;
    mInputWidth = width;
    mInputHeight = height;
    ALOGD("%s : %d, %d", "setCameraSize", width, height);
    const android::sp<EglProgramManager>& program = mStage.builtProgram();
    if (program != nullptr) program->setCameraGeometry(width, height, 0, 0);
    int previewWidth, previewHeight;
    mStage.previewSize(&previewWidth, &previewHeight);
    if (program != nullptr) mRecorder.initializeFrameBuffer(width, height, previewWidth, previewHeight);
    return true;
}

void VexPreviewProcessor::setupPreviewGeometry() {
    mStage.setUpPreviewGeometry(mInputWidth, mInputHeight);
}

bool VexPreviewProcessor::initializeGL() {
    ALOGD("%s", "initializeGL");
    int cameraWidth, cameraHeight;
    bool hasSource;
    {
        std::lock_guard<std::mutex> lock(mLock);
        hasSource = mCameraConsumer != nullptr && mCameraProducer != nullptr;
        cameraWidth = mCameraWidth;
        cameraHeight = mCameraHeight;
        mSourceChanged = false;
    }
    // Until the caller has given a SurfaceTexture and a first frame there is nothing to build.
    if (!hasSource || cameraWidth == 0 || cameraHeight == 0) return false;
    if (!makeCameraInput(cameraWidth, cameraHeight)) return false;
    mOutput.bind();

    // A retry after a failed load starts again from a new program.
    mSelector.detachProgram();
    if (mStage.builtProgram() != nullptr) mStage.builtProgram()->release();
    return mStage.build(mInputWidth, mInputHeight);
}

bool VexPreviewProcessor::takeUpChanges() {
    bool sourceChanged;
    {
        std::lock_guard<std::mutex> lock(mLock);
        sourceChanged = mSourceChanged;
        mSourceChanged = false;
    }
    if (sourceChanged) {
        // A new SurfaceTexture: the next upload makes its input and copies the current frame again.
        if (mCameraInput != nullptr) mCameraInput->release();
        mCameraInput.clear();
        mHasUploaded = false;
    }
    if (mOutput.takeUp() == PreviewOutput::REMADE) {
        // A new window has not seen the camera's transform yet.
        mLastTransform = 0;
        setupPreviewGeometry();
        mStage.takeUpSizes(mInputWidth, mInputHeight);
    }
    return mOutput.surfaceWindow() != nullptr;
}

int VexPreviewProcessor::updateCameraSource() {
    FramePtr frame;
    int32_t key;
    {
        std::lock_guard<std::mutex> lock(mPairLock);
        if (!mHasCurrentKey || (mHasUploaded && mCurrentKey == mLastUploadedKey)) return kOk;
        auto found = mFrames.find(mCurrentKey);
        // An evicted frame: the one last uploaded stays on screen.
        if (found == mFrames.end()) return kOk;
        frame = found->second;
        key = mCurrentKey;
    }
    if (!makeCameraInput(frame->width, frame->height)) return kNoInput;

    android::sp<ANativeWindow> window = mCameraInput->getANativeWindow();
    if (window == nullptr) return kNoInput;
    ANativeWindowBuffer* native = nullptr;
    if (dequeueBufferForCpu(window.get(), &native) != kOk) {
        ALOGE("%s : dequeueBuffer failed", "updateCameraSource");
        return kErrorIncomplete;
    }
    android::sp<android::GraphicBuffer> buffer = android::GraphicBuffer::from(native);
    android_ycbcr ycbcr;
    memset(&ycbcr, 0, sizeof(ycbcr));
    const int w = frame->width;
    const int h = frame->height;
    // A buffer smaller than the frame (a consumer with a default size of its own) is not written.
    if (buffer == nullptr || static_cast<int>(buffer->getWidth()) < w || static_cast<int>(buffer->getHeight()) < h ||
        buffer->lockYCbCr(GRALLOC_USAGE_SW_WRITE_OFTEN, &ycbcr) != 0) {
        ALOGE("%s : the camera buffer cannot take a %dx%d frame", "updateCameraSource", w, h);
        window->cancelBuffer(window.get(), native, -1);
        return kErrorIncomplete;
    }
    const unsigned char* luma = frame->bytes.data();
    unsigned char* y = static_cast<unsigned char*>(ycbcr.y);
    for (int row = 0; row < h; ++row) memcpy(y + row * ycbcr.ystride, luma + static_cast<size_t>(row) * w, w);
    // Interleaved V/U rows of the rounded-up half size.
    const size_t chromaRow = 2 * static_cast<size_t>((w + 1) / 2);
    const unsigned char* chroma = luma + static_cast<size_t>(w) * h;
    unsigned char* cr = static_cast<unsigned char*>(ycbcr.cr);
    for (int row = 0; row < (h + 1) / 2; ++row) memcpy(cr + row * ycbcr.cstride, chroma + row * chromaRow, chromaRow);
    buffer->unlock();
    window->queueBuffer(window.get(), native, -1);

    mCameraInput->bindTexImage();
    mCameraInput->updateTexImage();
    float matrix[16] = {};
    mCameraInput->getTransformMatrix(matrix);
    if (mStage.builtProgram() != nullptr) mStage.builtProgram()->setPreviewTransformMatrix(matrix);
    mHasUploaded = true;
    mLastUploadedKey = key;
    return kOk;
}

RenderClient::LatchResult VexPreviewProcessor::latchCamera() {
    updateCameraSource();
    // The paired record goes to the filter once its frame is the one the texture holds, so the filter
    // never draws a frame with another frame's faces.
    FacePtr face;
    {
        std::lock_guard<std::mutex> lock(mPairLock);
        if (mPendingFace != nullptr && mHasUploaded && mLastUploadedKey == mCurrentKey) face = std::move(mPendingFace);
    }
    if (face != nullptr && mSelector.hasFilter()) {
        mSelector.setBytes(TYPE_PARM_FACE, face->data(), static_cast<unsigned int>(face->size()));
    }
    // Bound again on every pass: a picture capture leaves its own texture on the unit.
    if (mCameraInput != nullptr) mCameraInput->bindTexImage();
    return RenderClient::LATCH_FRAME;
}

void VexPreviewProcessor::updateCameraTransform() {
    if (mStage.surfaceType() != kRecordingSurfaceType || mOutput.surfaceWindow() == nullptr) return;
    const int transform =
        mStage.cameraMode() == EglProgramManager::CAMERA_MODE_SINGLE ? kTransformRotate90 : kTransformRotate90Flip;
    if (transform == mLastTransform) return;
    mLastTransform = transform;
    native_window_set_buffers_sticky_transform(mOutput.surfaceWindow(), transform);
}

void VexPreviewProcessor::onDrawFrameTakePicture() {
    CaptureTarget target;
    // Snapshots come at the size of the frame on screen (not of its padded buffer).
    target.snapshotResultWidth = mInputWidth;
    target.snapshotResultHeight = mInputHeight;
    target.restorePreviewGeometry = [this]() { setupPreviewGeometry(); };
    android::sp<SurfaceWrapper> input = mCameraInput;
    target.flushCamera = [input]() {
        if (input != nullptr) input->flushTexImage();
    };
    mStage.serveCapture(target, mListener.has(), mFinisher);
}

int VexPreviewProcessor::updateRecordingSurface() {
    android::sp<android::IGraphicBufferProducer> producer;
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (!mRecordingChanged) return kOk;
        producer = mRecordingProducer;
    }
    const void* program = mStage.builtProgram().get();
    const bool hasWindow = mOutput.hasWindow() && mOutput.surfaceWindow() != nullptr;
    ALOGD("%s : %p", "updateRecordingSurface", static_cast<void*>(producer.get()));
    bool stopped = false;
    const int result = mRecorder.setSurface(producer, hasWindow, program, &stopped, mOutput.surfaceWindow());
    if (result == kOk) {
        // A request made meanwhile waits for the next pass.
        std::lock_guard<std::mutex> lock(mLock);
        if (mRecordingProducer == producer) mRecordingChanged = false;
    }
    return result;
}

void VexPreviewProcessor::onDrawFrameRecording(int64_t nowNs) {
    // A recording surface set since the last pass is set up here, on the render thread.
    updateRecordingSurface();
    mStage.record(nowNs);
}

void VexPreviewProcessor::releaseFromGL() {
    ALOGD("%s : S", "releaseFromGL");
    mStage.release();
    if (mCameraInput != nullptr) mCameraInput->release();
    mCameraInput.clear();
    mOutput.release();
    ALOGD("%s : E", "releaseFromGL");
}

// --- Exported factory -------------------------------------------------------------------------------

VexImagingProcessor* VexPreviewProcessor_Create() {
    ALOGD("EGL: VexPreviewProcessor_Create");
    return VexPreviewProcessor::create();
}

void VexPreviewProcessor_Destroy(VexImagingProcessor* processor) {
    ALOGD("EGL: VexPreviewProcessor_Destroy");
    delete processor;
}

int VexPreviewProcessor_GetVersion() {
    return 2;
}
