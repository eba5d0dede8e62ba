#define LOG_TAG "VEXIMAGING"
#include "processor/effect/VexEffectProcessor.h"

#include <cstdlib>
#include <cstring>

#include <android/native_window.h>
#include <android_runtime/android_graphics_SurfaceTexture.h>
#include <android_runtime/android_view_Surface.h>
#include <log/log.h>
#include <utils/ThreadDefs.h>

#include "PxImage.h"
#include "platform/Status.h"
#include "platform/text/StringHelper.h"
#include "processor/loop/JavaSurfaces.h"
#include "processor/loop/PictureRequests.h"

namespace {

constexpr const char kName[] = "VexEffectProcessor";
constexpr int kRecordingSurfaceType = CameraPipeline::kRecordedSurfaceType;
constexpr int kRunningThreadLine = 1604;  // the line the "already running" error names

const RenderPolicy kRenderPolicy = {
    kName,  // threadName
    PRIORITY_MORE_FAVORABLE,
    66,    // passIntervalMs
    10,    // unpacedPasses
    true,  // endPassWithoutFrame
    true,  // logWaitSteps
};

const PreviewOutput::Policy kOutputPolicy = {
    true,   // surfaceWithoutWindow
    false,  // reportMissingWindow
    "EGL ERROR: eglSwapBuffers failed.",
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
    kName,
    kKeptSegments,
    sizeof(kKeptSegments) / sizeof(kKeptSegments[0]),
    // With depth: 3D effects draw their back parts behind their front parts.
    EglImage::IMAGE_TYPE_EGLIMAGE_OUTPUT_DEPTH,
};

const Recorder::Policy kRecordingPolicy = {
    kName,
    true,  // sizeFromCamera
    1080,  // maxLines
    true,  // timestamps
    true,  // clipping
    Recorder::frontMirroredUnlessSavedFlipped,
};

// A preview of surface type 1 takes the camera's transform as its sticky transform.
int stickyTransform(int surfaceType, int, SurfaceWrapper* camera) {
    if (surfaceType != kRecordingSurfaceType || camera == nullptr) return CameraPipeline::kNoStickyTransform;
    return camera->getCurrentTransform();
}

const CameraPipeline::Policy kPipelinePolicy = {
    kRenderPolicy,
    kOutputPolicy,
    kSelectionPolicy,
    kCapturePolicy,
    kRecordingPolicy,
    kRunningThreadLine,
    SurfaceWrapper::WINDOW_TYPE_EXTERNAL,
    true,  // snapshotAtCameraSize
    true,  // recordingTimes
    true,  // resetTransformOnRelease
    true,  // nullWindowIsError
    true,  // logGlSteps
    stickyTransform,
};

}  // namespace

VexImagingProcessor* VexEffectProcessor::create() {
    return new VexEffectProcessor();
}

VexEffectProcessor::VexEffectProcessor()
    : PipelineProcessor(kName, kPipelinePolicy, nullptr),
      mCatalog(VexBuiltInFilterCatalog::create(VexBuiltInFilterCatalog::BUILT_IN_FILTER_VEXLO)) {}

VexEffectProcessor::~VexEffectProcessor() {
    if (mPipeline.running()) release();
    mCatalog.clear();
}

// --- Effects and parameters -------------------------------------------------------------------------

int VexEffectProcessor::setEffect(int filterId) {
    ALOGD("%s : %d", "setEffect", filterId);
    return mPipeline.selector().selectById(filterId);
}

int VexEffectProcessor::setEffect(const char* name) {
    ALOGD("%s : %s", "setEffect", name);
    return mPipeline.selector().selectByName(name, mCatalog.get());
}

int VexEffectProcessor::setEffect(const char* spec, JNIEnv* env, jobject assetManager) {
    ALOGD("%s : %s [%p]", "setEffect", spec, static_cast<void*>(assetManager));
    return PackageUsers::selectPackage(mPipeline.selector(), spec, env, assetManager);
}

int VexEffectProcessor::setEffectParameter(const char* text) {
    ALOGD("%s : %s", "setEffectParameter", text);
    return mPipeline.selector().setText(text);
}

int VexEffectProcessor::setEffectParameter(int type, unsigned char* data, unsigned int size) {
    ALOGD("%s : type = %d, size = %d", "setEffectParameter", type, static_cast<int>(size));
    return mPipeline.selector().setBytes(type, data, size);
}

int VexEffectProcessor::setEffectParameter(int type, unsigned char* pixels, int width, int height) {
    ALOGD("%s : type = %d", "setEffectParameter", type);
    return mPipeline.selector().setBitmap(type, pixels, width, height);
}

int VexEffectProcessor::setEffectParameter(int, unsigned char*, long, unsigned char*, unsigned int) {
    return kErrorUnsupported;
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
        mPipeline.setClip(mClip);
    }
    if (strstr(copy, "sticker,") != nullptr)
        mPipeline.selector().setMute(StringHelper::parseStringI(copy, "mute", 0, ','));
    free(copy);
    return kOk;
}

// --- Lifecycle, inputs and outputs ------------------------------------------------------------------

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
    return mPipeline.setCameraSource(consumer, producer);
}

int VexEffectProcessor::setPreviewTarget(JNIEnv* env, jobject surface, int previewSurfaceType) {
    ALOGD("%s: type=%d", "setPreviewTarget", previewSurfaceType);
    mPipeline.setSurfaceType(previewSurfaceType);
    if (surface == nullptr) return kOk;
    return setPreviewTarget(android::android_view_Surface_getNativeWindow(env, surface));
}

int VexEffectProcessor::setPreviewTarget(const android::sp<ANativeWindow>& window) {
    ALOGD("%s", "setPreviewTarget");
    mPipeline.setPreviewWindow(window);
    return kOk;
}

int VexEffectProcessor::setRecordingSurface(JNIEnv* env, jobject surface) {
    ALOGD("%s:", "setRecordingSurface");
    setRecordingSurface(JavaSurfaces::producerOf(env, surface));
    return kOk;
}

int VexEffectProcessor::setRecordingSurface(const android::sp<android::IGraphicBufferProducer>& producer) {
    return mPipeline.setRecordingSurface(producer);
}

void VexEffectProcessor::setCameraSize(int width, int height) {
    mPipeline.setCameraSize(width, height);
}

void VexEffectProcessor::setPreviewSize(int width, int height) {
    mPipeline.setPreviewSize(width, height);
}

int VexEffectProcessor::setCameraSource() {
    // The render thread attaches the camera input at its next pass.
    mPipeline.reattachCamera();
    return kOk;
}

int VexEffectProcessor::flushCameraSource() {
    mPipeline.flushCamera();
    return kOk;
}

void VexEffectProcessor::requestRender() {
    mPipeline.requestRender();
}

void VexEffectProcessor::previewRequestRender() {
    mPipeline.wakeCamera();
}

// --- Captures ---------------------------------------------------------------------------------------

void VexEffectProcessor::onTakePicture(CaptureMode mode) {
    if (mode != CAPTURE_MODE_SNAPSHOT && mode != CAPTURE_MODE_SNAP_CAPTURE) return;
    const int arg = mPipeline.previewArg();
    {
        std::lock_guard<std::mutex> lock(mLock);
        mLastCaptureMode = mode;
        mLastCaptureArg = arg;
    }
    mPipeline.captures().requestPreview(mode, arg);
}

int VexEffectProcessor::applyToPicture(PxImage* picture) {
    std::unique_ptr<CaptureOrder> order(new CaptureOrder());
    order->mode = CAPTURE_MODE_PICTURE;
    order->picture.reset(picture);
    return requestPicture(std::move(order));
}

int VexEffectProcessor::requestPicture(std::unique_ptr<CaptureOrder> order) {
    ALOGD("%s : %p", "applyToPicture", static_cast<void*>(order->picture.get()));
    if (order->picture == nullptr) return kErrorIncomplete;
    if (!PictureRequests::admitted(kName, mPipeline.stopped(), mListener.has())) return kErrorIncomplete;
    {
        std::lock_guard<std::mutex> lock(mLock);
        mLastCaptureMode = CAPTURE_MODE_PICTURE;
        mLastCaptureArg = order->arg;
    }
    mPipeline.captures().requestPicture(std::move(order));
    return kOk;
}

void VexEffectProcessor::onFrameProcessed(const PxImage& image, long long) {
    CaptureOrder order;
    {
        std::lock_guard<std::mutex> lock(mLock);
        order.mode = mLastCaptureMode;
        order.arg = mLastCaptureArg;
    }
    if (order.mode == CAPTURE_MODE_SNAPSHOT) {
        mPipeline.cameraSize(&order.resultWidth, &order.resultHeight);
    } else {
        mPipeline.previewSize(&order.resultWidth, &order.resultHeight);
    }
    if (order.mode == CAPTURE_MODE_NONE) order.mode = CAPTURE_MODE_SNAPSHOT;
    mFinisher->finishCapture(order, image);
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
