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
#include "processor/loop/JavaSurfaces.h"
#include "processor/loop/PictureRequests.h"

namespace {

constexpr const char kName[] = "VexPreviewProcessor";
constexpr int kRecordingSurfaceType = CameraPipeline::kRecordedSurfaceType;
constexpr int kRunningThreadLine = 1572;   // the line the "already running" error names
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

// The recording frame buffer follows the fed frame size; no presentation times, no clipping; the
// request waits for the program.
Recorder::Policy recordingPolicy() {
    Recorder::Policy policy = {
        kName,
        true,   // sizeFromCamera
        1080,   // maxLines
        false,  // timestamps
        false,  // clipping
        Recorder::frontMirroredUnlessSavedFlipped,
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

// A preview of surface type 1 is turned a quarter, and flipped for the front camera.
int stickyTransform(int surfaceType, int cameraMode, SurfaceWrapper*) {
    if (surfaceType != kRecordingSurfaceType) return CameraPipeline::kNoStickyTransform;
    return cameraMode == EglProgramManager::CAMERA_MODE_SINGLE ? kTransformRotate90 : kTransformRotate90Flip;
}

CameraPipeline::Policy pipelinePolicy(VexPreviewProcessor::FilterMaker makeFilter) {
    CameraPipeline::Policy policy = {
        kRenderPolicy,
        kOutputPolicy,
        selectionPolicy(makeFilter),
        kCapturePolicy,
        recordingPolicy(),
        kRunningThreadLine,
        SurfaceWrapper::WINDOW_TYPE_EXTERNAL,  // (frames are fed: no SurfaceTexture is latched)
        true,  // snapshotAtCameraSize: the size of the frame on screen, not of its padded buffer
        true,  // recordingTimes
        true,  // resetTransformOnRelease
        true,  // nullWindowIsError
        true,  // logGlSteps
        stickyTransform,
    };
    policy.recordingSetByRenderThread = true;
    return policy;
}

}  // namespace

VexImagingProcessor* VexPreviewProcessor::create() {
    return new VexPreviewProcessor();
}

VexPreviewProcessor::VexPreviewProcessor() : VexPreviewProcessor(nullptr) {}

VexPreviewProcessor::VexPreviewProcessor(FilterMaker makeFilter)
    : PipelineProcessor(kName, pipelinePolicy(makeFilter), this) {
    ALOGD("%s", "VexPreviewProcessor");
}

VexPreviewProcessor::~VexPreviewProcessor() {
    ALOGD("%s", "~VexPreviewProcessor");
    if (mPipeline.running()) release();
}

void VexPreviewProcessor::onReleased() {
    std::lock_guard<std::mutex> lock(mPairLock);
    mFrames.clear();
    mFaces.clear();
    mPendingFace.reset();
}

// --- Effects and parameters -------------------------------------------------------------------------

int VexPreviewProcessor::setEffect(int) {
    return kErrorUnsupported;
}

int VexPreviewProcessor::setEffect(const char*) {
    return kErrorUnsupported;
}

int VexPreviewProcessor::setEffect(const char* spec, JNIEnv* env, jobject assetManager) {
    ALOGD("%s : %s [%p]", "setEffect", spec, static_cast<void*>(assetManager));
    return PackageUsers::selectPackage(mPipeline.selector(), spec, env, assetManager);
}

int VexPreviewProcessor::setEffectParameter(const char* text) {
    ALOGD("%s : %s", "setEffectParameter", text);
    mPipeline.selector().setText(text);
    return kOk;
}

int VexPreviewProcessor::setEffectParameter(int, unsigned char*, int, int) {
    return kErrorUnsupported;
}

int VexPreviewProcessor::setProcessorParameter(const char*) {
    return kErrorUnsupported;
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
    if (type != TYPE_PARM_FACE || !mPipeline.selector().hasFilter()) {
        ALOGE("%s : mPreviewFilter is null or not supported option", "setEffectParameter");
        return kErrorBadArgument;
    }
    if (data == nullptr || size < kFaceMinBytes) {
        ALOGE("%s : a face record of %u bytes has no frame key", "setEffectParameter", size);
        return kErrorBadArgument;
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
    if (paired) mPipeline.wake();
    return kOk;
}

int VexPreviewProcessor::setEffectParameter(int type, unsigned char* frame, long capacity, unsigned char* meta,
                                            unsigned int metaLength) {
    ALOGD("%s : TYPE_PARM_PREVIEW, size = %ld", "setEffectParameter", capacity);
    if (type != TYPE_PARM_PREVIEW || !mPipeline.selector().hasFilter()) {
        ALOGE("%s, mPreviewFilter is null or not supported option", "setEffectParameter");
        return kErrorBadArgument;
    }
    if (meta == nullptr || metaLength < kMetaBytes) {
        ALOGE("%s : metadata of %u bytes has no frame key and size", "setEffectParameter", metaLength);
        return kErrorBadArgument;
    }
    int32_t fields[kMetaBytes / sizeof(int32_t)];
    memcpy(fields, meta, sizeof(fields));
    const int32_t key = fields[0];
    const int width = fields[2];
    const int height = fields[3];
    const int64_t needed = nv21Bytes(width, height);
    if (frame == nullptr || needed < 0 || capacity < needed) {
        ALOGE("%s : a frame of %ld bytes cannot hold %dx%d", "setEffectParameter", capacity, width, height);
        return kErrorBadArgument;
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
    if (mPipeline.previewStopped() || mPipeline.stopped()) {
        ALOGD("Ignore preview data, Processor has been released.");
        return kErrorIncomplete;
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
    if (wake) mPipeline.wake();
    return kOk;
}

void VexPreviewProcessor::onTakePicture(CaptureMode mode) {
    if (mode == CAPTURE_MODE_SNAPSHOT || mode == CAPTURE_MODE_SNAP_CAPTURE)
        mPipeline.captures().requestPreview(mode, mPipeline.previewArg());
    bool paired;
    {
        std::lock_guard<std::mutex> lock(mPairLock);
        paired = pairNewestLocked();
    }
    if (!paired) ALOGD("%s : There is no matching face info with preview data", "onTakePicture");
    mPipeline.wake();
}

// --- Lifecycle, inputs and outputs ------------------------------------------------------------------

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
    if (consumer == nullptr || producer == nullptr) return kErrorInvalidSize;
    mPipeline.wake();
    return kOk;
}

int VexPreviewProcessor::setPreviewTarget(JNIEnv* env, jobject surface, int previewSurfaceType) {
    ALOGD("%s : type = %d", "setPreviewTarget", previewSurfaceType);
    if (surface == nullptr) {
        mPipeline.setSurfaceType(previewSurfaceType);
        return kOk;
    }
    return setPreviewTarget(android::android_view_Surface_getNativeWindow(env, surface), previewSurfaceType);
}

int VexPreviewProcessor::setPreviewTarget(const android::sp<ANativeWindow>& window, int previewSurfaceType) {
    ALOGD("%s", "setPreviewTarget");
    mPipeline.setSurfaceType(previewSurfaceType);
    mPipeline.setPreviewWindow(window);
    return kOk;
}

int VexPreviewProcessor::setRecordingSurface(JNIEnv* env, jobject surface) {
    ALOGD("%s", "setRecordingSurface");
    return setRecordingSurface(JavaSurfaces::producerOf(env, surface));
}

int VexPreviewProcessor::setRecordingSurface(const android::sp<android::IGraphicBufferProducer>& producer) {
    return mPipeline.setRecordingSurface(producer);
}

// --- Captures ---------------------------------------------------------------------------------------

int VexPreviewProcessor::requestPicture(std::unique_ptr<CaptureOrder> order) {
    ALOGD("%s : %p", "applyToPicture", static_cast<void*>(order->picture.get()));
    if (!PictureRequests::admitted(kName, mPipeline.stopped(), mListener.has())) return kErrorIncomplete;
    mPipeline.captures().requestPicture(std::move(order));
    onTakePicture(CAPTURE_MODE_PICTURE);
    return kOk;
}

void VexPreviewProcessor::onFrameProcessed(const PxImage& image, long long) {
    // Pixels that reach the processor itself, not through a capture, are a snapshot of the preview.
    CaptureOrder order;
    order.mode = CAPTURE_MODE_SNAPSHOT;
    order.arg = mPipeline.previewArg();
    {
        std::lock_guard<std::mutex> lock(mLock);
        order.resultWidth = mCameraWidth;
        order.resultHeight = mCameraHeight;
    }
    mFinisher->finishCapture(order, image);
}

// --- Render thread: the camera feed ----------------------------------------------------------------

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
    // The pipeline draws the frames at their own size; its frame buffer follows at the next latch.
    mPipeline.setCameraSize(width, height);
    return true;
}

bool VexPreviewProcessor::prepareCamera() {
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
    return makeCameraInput(cameraWidth, cameraHeight);
}

void VexPreviewProcessor::takeUpCameraSource() {
    bool sourceChanged;
    {
        std::lock_guard<std::mutex> lock(mLock);
        sourceChanged = mSourceChanged;
        mSourceChanged = false;
    }
    if (!sourceChanged) return;
    // A new SurfaceTexture: the next upload makes its input and copies the current frame again.
    if (mCameraInput != nullptr) mCameraInput->release();
    mCameraInput.clear();
    mHasUploaded = false;
}

bool VexPreviewProcessor::updateCameraSource() {
    FramePtr frame;
    int32_t key;
    {
        std::lock_guard<std::mutex> lock(mPairLock);
        if (!mHasCurrentKey || (mHasUploaded && mCurrentKey == mLastUploadedKey)) return false;
        auto found = mFrames.find(mCurrentKey);
        // An evicted frame: the one last uploaded stays on screen.
        if (found == mFrames.end()) return false;
        frame = found->second;
        key = mCurrentKey;
    }
    if (!makeCameraInput(frame->width, frame->height)) return false;

    android::sp<ANativeWindow> window = mCameraInput->getANativeWindow();
    if (window == nullptr) return false;
    ANativeWindowBuffer* native = nullptr;
    if (dequeueBufferForCpu(window.get(), &native) != kOk) {
        ALOGE("%s : dequeueBuffer failed", "updateCameraSource");
        return false;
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
        return false;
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
    mHasUploaded = true;
    mLastUploadedKey = key;
    return true;
}

bool VexPreviewProcessor::latchFedFrame(float* transform) {
    const bool uploaded = updateCameraSource();
    if (uploaded) mCameraInput->getTransformMatrix(transform);
    // The paired record goes to the filter once its frame is the one the texture holds, so the filter
    // never draws a frame with another frame's faces.
    FacePtr face;
    {
        std::lock_guard<std::mutex> lock(mPairLock);
        if (mPendingFace != nullptr && mHasUploaded && mLastUploadedKey == mCurrentKey) face = std::move(mPendingFace);
    }
    if (face != nullptr && mPipeline.selector().hasFilter()) {
        mPipeline.selector().setBytes(TYPE_PARM_FACE, face->data(), static_cast<unsigned int>(face->size()));
    }
    // Bound again on every pass: a picture capture leaves its own texture on the unit.
    if (mCameraInput != nullptr) mCameraInput->bindTexImage();
    return uploaded;
}

void VexPreviewProcessor::releaseCamera() {
    if (mCameraInput != nullptr) mCameraInput->release();
    mCameraInput.clear();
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
