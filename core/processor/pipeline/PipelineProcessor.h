// What the two VexImagingProcessor facades over the camera pipeline (the effect and preview
// processors) share: the listener, the lifecycle, the camera settings and the capture entry points. A
// facade adds its inputs, its effects and parameters, the results that reach it directly, and how a
// capture request is recorded (onTakePicture, requestPicture).
// Thread: as VexImagingProcessor.
#pragma once
#include <jni.h>

#include <cstdint>
#include <memory>

#include <veximaging/OnFrameListener.h>
#include <veximaging/VexImagingProcessor.h>

#include "processor/loop/CapturePath.h"
#include "processor/loop/ListenerFinisher.h"
#include "processor/loop/ListenerSlot.h"
#include "processor/pipeline/CameraPipeline.h"

class PipelineProcessor : public VexImagingProcessor, public OnFrameListener {
  public:
    int setListener(VexImagingProcessorListener* listener) override;
    int initialize() override;
    /// Releases the pipeline, then what the facade keeps (onReleased). 0.
    int release() override;
    int startRenderThread() override;
    void stopPreview() override;
    void startSnapshot() override;
    void startSnapCapture() override;
    void startImageCapture(JNIEnv* env, jobject directBuffer, int size) override;
    void startBufferCapture(JNIEnv* env, jbyteArray jpeg) override;
    void setSaveAsFlipped(bool flipped) override;
    void setCameraMode(int mode) override;
    void onProcessingError(int code, const char* message) override;
    int requiredFormat() const override;

    /// 10 while the preview surface type is 1, else the stored camera mode.
    int getCameraMode();
    /// A JPEG of size bytes for a picture capture; fromDirectBuffer is the listener's argument.
    void startPictureCapture(const unsigned char* jpeg, int64_t size, bool fromDirectBuffer);
    /// A capture request of mode: snapshots and snap captures are requested here; a prepared picture
    /// was requested by requestPicture.
    virtual void onTakePicture(CaptureMode mode) = 0;

  protected:
    /// feed: as CameraPipeline's.
    PipelineProcessor(const char* name, const CameraPipeline::Policy& policy, CameraPipeline::CameraFeed* feed);

    /// Makes order (a decoded picture) the pending picture capture; 0, or why it was refused.
    virtual int requestPicture(std::unique_ptr<CaptureOrder> order) = 0;
    /// After the pipeline's release: what the facade keeps for its render thread goes.
    virtual void onReleased() {}

    ListenerSlot<VexImagingProcessorListener> mListener;
    CameraPipeline mPipeline;
    const std::shared_ptr<ListenerFinisher> mFinisher;  // also held by the captures on their way
};
