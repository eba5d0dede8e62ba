// The live effect processor: camera frames from a SurfaceTexture's queue are drawn through the current
// effect into the preview window (and a recording surface) on its render thread, and still captures
// reach the result listener on the converter's thread.
// Thread: configuration from callers' threads; the render thread and the converter's thread are its
// own. Calling order: create, setListener, setPreviewSource, setPreviewTarget, setCameraMode, an effect,
// startRenderThread, then the rest, finally release and deletion (deletion releases a running one).
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include <gui/GLConsumer.h>
#include <gui/IGraphicBufferProducer.h>
#include <system/window.h>
#include <utils/StrongPointer.h>

#include "filter/catalog/VexBuiltInFilterCatalog.h"
#include "platform/Status.h"
#include <veximaging/OnFrameListener.h>
#include <veximaging/Processors.h>
#include <veximaging/VexImagingProcessor.h>
#include "processor/loop/CapturePath.h"
#include "processor/loop/ListenerFinisher.h"
#include "processor/loop/ListenerSlot.h"
#include "processor/loop/Recorder.h"
#include "processor/pipeline/PipelineProcessor.h"

class VexEffectProcessor : public PipelineProcessor {
  public:
    /// Results besides 0 that callers test for; the others are the engine's (platform/Status.h):
    /// kErrorUnsupported, and kErrorIncomplete for a picture while stopped or without a listener.
    enum Status : int {
        kBadSpecification = kErrorBadArgument,  // no specification, or an asset manager that cannot be converted
        kNoSource = kErrorInvalidSize,          // the SurfaceTexture gives no consumer or producer
    };

    static VexImagingProcessor* create();

    VexEffectProcessor();

    ~VexEffectProcessor() override;
    int setEffect(int filterId) override;
    int setEffect(const char* name) override;
    int setEffect(const char* spec, JNIEnv* env, jobject assetManager) override;
    int setEffectParameter(const char* text) override;
    int setEffectParameter(int type, unsigned char* data, unsigned int size) override;
    int setEffectParameter(int type, unsigned char* pixels, int width, int height) override;
    int setEffectParameter(int type, unsigned char* frame, long capacity, unsigned char* meta,
                           unsigned int metaLength) override;
    int setProcessorParameter(const char* text) override;
    int setPreviewSource(JNIEnv* env, jobject surfaceTexture) override;
    int setPreviewTarget(JNIEnv* env, jobject surface, int previewSurfaceType) override;
    int setRecordingSurface(JNIEnv* env, jobject surface) override;

    /// A result finished with the latest request's mode and argument (the captures themselves finish
    /// with the request that made their pixels). Converter thread.
    void onFrameProcessed(const PxImage& image, long long timestamp) override;

    /// The camera input: frames queued to producer are latched through consumer. Taken up by the render
    /// thread at its next pass when it runs. 0.
    int setPreviewSource(const android::sp<android::GLConsumer>& consumer,
                         const android::sp<android::IGraphicBufferProducer>& producer);
    /// The preview window (null clears it; the render thread then idles). 0.
    int setPreviewTarget(const android::sp<ANativeWindow>& window);
    /// A recording surface's producer starts or replaces the recording; null stops it. -7 without a
    /// preview window.
    int setRecordingSurface(const android::sp<android::IGraphicBufferProducer>& producer);

    void setCameraSize(int width, int height);
    void setPreviewSize(int width, int height);
    int setCameraSource();
    int flushCameraSource();
    /// After the unpaced first passes and while not recording: ends the current pacing wait.
    void requestRender();
    void previewRequestRender();
    /// pending := mode for modes 2 and 3 (a picture needs applyToPicture).
    void onTakePicture(CaptureMode mode) override;
    /// Makes picture (owned from here) the pending picture capture; -7 when stopped or without listener.
    int applyToPicture(PxImage* picture);

  private:
    int requestPicture(std::unique_ptr<CaptureOrder> order) override;

    std::mutex mLock;  // guards the members up to mLastCaptureArg
    int mLastCaptureMode = CAPTURE_MODE_NONE;
    int mLastCaptureArg = 0;

    android::sp<VexBuiltInFilterCatalog> mCatalog;
    Recorder::Clip mClip;  // caller's thread
};
