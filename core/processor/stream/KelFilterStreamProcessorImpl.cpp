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
#include "processor/loop/JavaSurfaces.h"

// What makes this processor differ from the other streaming processors: the tables below. The
// results (JPEG with an EXIF Orientation) and getGraphicBuffer are in KelFilterStreamResults.cpp.
namespace {

constexpr const char kName[] = "KelFilterStreamProcessor";
// previewSurfaceType once setCameraMode was called
constexpr int kPreviewSurfaceTypeSet = CameraPipeline::kRecordedSurfaceType;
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

// The preview window takes the camera's transform as its sticky transform.
int stickyTransform(int, int, SurfaceWrapper* camera) {
    return camera != nullptr ? camera->getCurrentTransform() : CameraPipeline::kNoStickyTransform;
}

const CameraPipeline::Policy kPipelinePolicy = {
    kRenderPolicy,
    kOutputPolicy,
    kSelectionPolicy,
    kCapturePolicy,
    kRecordingPolicy,
    kRunningThreadLine,
    SurfaceWrapper::WINDOW_TYPE_EXTERNAL_CPU,
    false,  // snapshotAtCameraSize: snapshots come at the preview size
    false,  // recordingTimes: the recording is stepped without the pass's time
    false,  // resetTransformOnRelease: the window keeps its sticky transform
    false,  // nullWindowIsError
    false,  // logGlSteps
    stickyTransform,
};

const char* boolText(bool value) {
    return value ? "true" : "false";
}

// A caller's text for a log line.
const char* logText(const char* text) {
    return text != nullptr ? text : "(null)";
}

}  // namespace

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
    : mCatalog(VexBuiltInFilterCatalog::create(VexBuiltInFilterCatalog::BUILT_IN_FILTER_VEXLO)),
      mPipeline(kPipelinePolicy),
      mFinisher(new Finisher(*this)) {
    mPipeline.setFinisher(mFinisher, mListener);
}

KelFilterStreamProcessorImpl::~KelFilterStreamProcessorImpl() {
    if (mPipeline.running()) release();
    mCatalog.clear();
}

int KelFilterStreamProcessorImpl::release() {
    ALOGD("%s", "release");
    mPipeline.release();
    std::lock_guard<std::mutex> lock(mLock);
    mPictureInput.reset();
    mPictureWanted = false;
    return kOk;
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

// --- Effects and parameters -------------------------------------------------------------------------

int KelFilterStreamProcessorImpl::setEffect(int filterId) {
    ALOGD("%s : %d", "setEffect", filterId);
    return mPipeline.selector().selectById(filterId);
}

int KelFilterStreamProcessorImpl::setEffect(const char* name) {
    ALOGD("%s : %s", "setEffect", logText(name));
    if (name == nullptr) return kOk;
    return mPipeline.selector().selectByName(name, mCatalog.get());
}

int KelFilterStreamProcessorImpl::setEffect(const char* spec, JNIEnv* env, jobject assetManager) {
    ALOGD("%s : %s [%p]", "setEffect", logText(spec), static_cast<void*>(assetManager));
    return PackageUsers::selectPackage(mPipeline.selector(), spec, env, assetManager);
}

int KelFilterStreamProcessorImpl::setEffectParameter(const char* text) {
    ALOGD("%s", "setEffectParameter");
    return mPipeline.selector().setText(text);
}

int KelFilterStreamProcessorImpl::setEffectParameter(int type, unsigned char* data, unsigned int size) {
    ALOGD("%s : type = %d, size = %d", "setEffectParameter", type, static_cast<int>(size));
    return mPipeline.selector().setBytes(type, data, size);
}

int KelFilterStreamProcessorImpl::setProcessorParameter(const char* text) {
    ALOGD("%s : %s", "setProcessorParameter", logText(text));
    char* copy = StringHelper::safestrdup(text);
    if (copy == nullptr) return kOk;
    if (strstr(copy, "exif,") != nullptr) mExifOrientation = StringHelper::parseStringI(copy, "orientation", 0, ',');
    if (strstr(copy, "sticker,") != nullptr)
        mPipeline.selector().setMute(StringHelper::parseStringI(copy, "mute", 0, ','));
    free(copy);
    return kOk;
}

// --- Lifecycle, inputs and outputs ------------------------------------------------------------------

int KelFilterStreamProcessorImpl::startRenderThread() {
    ALOGD("%s", "startRenderThread");
    return mPipeline.start();
}

void KelFilterStreamProcessorImpl::requestRender() {
    mPipeline.requestRender();
}

void KelFilterStreamProcessorImpl::stopPreview() {
    ALOGD("%s", "stopPreview");
    mPipeline.stopPreview();
}

void KelFilterStreamProcessorImpl::setCameraMode(int frontCamera) {
    ALOGD("%s", "setCameraMode");
    mPipeline.setCameraMode(frontCamera);
    mPipeline.setSurfaceType(kPreviewSurfaceTypeSet);
}

int KelFilterStreamProcessorImpl::getCameraMode() {
    return mPipeline.reportedCameraMode();
}

void KelFilterStreamProcessorImpl::setSaveAsFlipped(bool flipped) {
    ALOGD("%s : %s", "setSaveAsFlipped", boolText(flipped));
    mPipeline.setSaveAsFlipped(flipped);
}

void KelFilterStreamProcessorImpl::setCameraSize(int width, int height) {
    mPipeline.setCameraSize(width, height);
}

void KelFilterStreamProcessorImpl::setPreviewSize(int width, int height) {
    mPipeline.setPreviewSize(width, height);
}

int KelFilterStreamProcessorImpl::setPreviewSource(JNIEnv* env, jobject surfaceTexture) {
    ALOGD("%s", "setPreviewSource");
    if (env == nullptr || surfaceTexture == nullptr) return kErrorInvalidSize;
    return setPreviewSource(android::SurfaceTexture_getSurfaceTexture(env, surfaceTexture),
                            android::SurfaceTexture_getProducer(env, surfaceTexture));
}

int KelFilterStreamProcessorImpl::setPreviewSource(const android::sp<android::GLConsumer>& consumer,
                                                   const android::sp<android::IGraphicBufferProducer>& producer) {
    return mPipeline.setCameraSource(consumer, producer);
}

int KelFilterStreamProcessorImpl::setPreviewTarget(JNIEnv* env, jobject surface) {
    ALOGD("%s", "setPreviewTarget");
    if (env == nullptr || surface == nullptr) return kOk;
    return setPreviewTarget(android::android_view_Surface_getNativeWindow(env, surface));
}

int KelFilterStreamProcessorImpl::setPreviewTarget(const android::sp<ANativeWindow>& window) {
    mPipeline.setPreviewWindow(window);
    return kOk;
}

int KelFilterStreamProcessorImpl::setRecordingSurface(JNIEnv* env, jobject surface) {
    ALOGD("%s:", "setRecordingSurface");
    setRecordingSurface(JavaSurfaces::producerOf(env, surface));
    return kOk;
}

int KelFilterStreamProcessorImpl::setRecordingSurface(const android::sp<android::IGraphicBufferProducer>& producer) {
    return mPipeline.setRecordingSurface(producer);
}

int KelFilterStreamProcessorImpl::setCameraSource() {
    // The render thread attaches the camera input at its next pass.
    mPipeline.reattachCamera();
    return kOk;
}

int KelFilterStreamProcessorImpl::flushCameraSource() {
    mPipeline.flushCamera();
    return kOk;
}

void KelFilterStreamProcessorImpl::previewRequestRender() {
    mPipeline.wakeCamera();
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
