#define LOG_TAG "VEXIMAGING"
#include "processor/pipeline/PipelineProcessor.h"

#include <log/log.h>

#include "PxImage.h"
#include "platform/Status.h"
#include "processor/loop/PictureRequests.h"

namespace {

const char* boolText(bool value) {
    return value ? "true" : "false";
}

}  // namespace

PipelineProcessor::PipelineProcessor(const char* name, const CameraPipeline::Policy& policy,
                                     CameraPipeline::CameraFeed* feed)
    : mPipeline(policy, feed), mFinisher(new ListenerFinisher(name, mPipeline.thread(), mListener)) {
    mPipeline.setFinisher(mFinisher, mListener);
}

int PipelineProcessor::setListener(VexImagingProcessorListener* listener) {
    ALOGD("%s : %p", "setListener", listener);
    mListener.set(listener);
    return kOk;
}

int PipelineProcessor::initialize() {
    ALOGD("%s", "initialize");
    return kOk;
}

int PipelineProcessor::release() {
    ALOGD("%s", "release");
    mPipeline.release();
    onReleased();
    return kOk;
}

int PipelineProcessor::startRenderThread() {
    return mPipeline.start();
}

void PipelineProcessor::stopPreview() {
    mPipeline.stopPreview();
}

void PipelineProcessor::setSaveAsFlipped(bool flipped) {
    ALOGD("%s : %s", "setSaveAsFlipped", boolText(flipped));
    mPipeline.setSaveAsFlipped(flipped);
}

void PipelineProcessor::setCameraMode(int mode) {
    ALOGD("%s", "setCameraMode");
    mPipeline.setCameraMode(mode);
}

int PipelineProcessor::getCameraMode() {
    return mPipeline.reportedCameraMode();
}

void PipelineProcessor::onProcessingError(int, const char*) {}

int PipelineProcessor::requiredFormat() const {
    return static_cast<int>(kPxFourccRGBA);
}

// --- Captures ---------------------------------------------------------------------------------------

void PipelineProcessor::startSnapshot() {
    onTakePicture(CAPTURE_MODE_SNAPSHOT);
}

void PipelineProcessor::startSnapCapture() {
    onTakePicture(CAPTURE_MODE_SNAP_CAPTURE);
}

void PipelineProcessor::startImageCapture(JNIEnv* env, jobject directBuffer, int size) {
    if (env == nullptr || directBuffer == nullptr) return;
    const unsigned char* jpeg = PictureRequests::directBufferJpeg(env, directBuffer, size);
    if (jpeg != nullptr) startPictureCapture(jpeg, size, true);
}

void PipelineProcessor::startBufferCapture(JNIEnv* env, jbyteArray jpeg) {
    const int read = PictureRequests::withByteArray(env, jpeg, [this](const unsigned char* bytes, int64_t size) {
        startPictureCapture(bytes, size, false);
        return kOk;
    });
    if (read != kErrorBadArgument) env->DeleteLocalRef(jpeg);  // with no env or array there is none
}

void PipelineProcessor::startPictureCapture(const unsigned char* jpeg, int64_t size, bool fromDirectBuffer) {
    std::unique_ptr<CaptureOrder> order;
    if (mPipeline.captures().preparePicture(jpeg, size, fromDirectBuffer ? 1 : 0, &order) != kOk) return;
    requestPicture(std::move(order));
}
