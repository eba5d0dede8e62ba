// The stream processor on the shared render loop: a RenderPolicy, an effect selection, a capture path
// and a recorder, each with the stream processor's own table, plus its short render-thread steps.
// Every capture is finished on the converter's thread as a JPEG whose EXIF Orientation comes from the
// request that made it; getGraphicBuffer copies the camera's current buffer without GL.
// Thread: configuration from callers' threads; the render thread and the converter's thread are its
// own. Calling order: as KelFilterStreamProcessor.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include <gui/GLConsumer.h>
#include <gui/IGraphicBufferProducer.h>
#include <system/window.h>
#include <utils/StrongPointer.h>

#include "filter/catalog/VexBuiltInFilterCatalog.h"
#include "platform/Status.h"
#include "platform/image/PxImagePtr.h"
#include "processor/loop/CapturePath.h"
#include "processor/loop/ListenerSlot.h"
#include "processor/pipeline/CameraPipeline.h"
#include <veximaging/KelFilterStreamProcessor.h>
#include <veximaging/OnFrameListener.h>

class VEX_EXPORT KelFilterStreamProcessorImpl : public KelFilterStreamProcessor, public OnFrameListener {
  public:
    /// What a capture request asks for; every kind is delivered as JPEG.
    enum CaptureMode : int {
        CAPTURE_MODE_NONE = 0,
        CAPTURE_MODE_PICTURE = 1,       // a JPEG the caller supplies, re-rendered at its own size
        CAPTURE_MODE_SNAPSHOT = 2,      // the rendered preview at the preview size
        CAPTURE_MODE_SNAP_CAPTURE = 3,  // the same, drawn as a snap capture
    };
    /// Results besides 0 that callers test for; the others are the engine's (platform/Status.h):
    /// kErrorBadArgument for no specification or an asset manager that cannot be converted,
    /// kErrorInvalidSize when the SurfaceTexture gives no consumer or producer.
    enum Status : int {
        // A picture while stopped or without a listener; a recording without a preview window or program.
        kStopped = kErrorIncomplete,
    };

    KelFilterStreamProcessorImpl();
    ~KelFilterStreamProcessorImpl() override;

    int release() override;
    int initialize() override;
    int setListener(KelFilterProcessorListener* listener) override;
    int setEffect(int filterId) override;
    int setEffect(const char* name) override;
    int setEffectParameter(const char* text) override;
    int setPreviewSource(JNIEnv* env, jobject surfaceTexture) override;
    int setPreviewTarget(JNIEnv* env, jobject surface) override;
    int setRecordingSurface(JNIEnv* env, jobject surface) override;
    int startRenderThread() override;
    void startSnapshot() override;
    void startImageCapture(JNIEnv* env, jobject directBuffer, int size) override;
    void startBufferCapture(JNIEnv* env, jbyteArray jpeg) override;
    void getGraphicBuffer(JNIEnv* env, jobject surfaceTexture, jobject surface, jobject directBuffer) override;
    void requestRender() override;
    void stopPreview() override;
    void startSnapCapture() override;
    void setCameraMode(int frontCamera) override;
    void setSaveAsFlipped(bool flipped) override;
    int setEffect(const char* spec, JNIEnv* env, jobject assetManager) override;
    int setEffectParameter(int type, unsigned char* data, unsigned int size) override;
    int setProcessorParameter(const char* text) override;

    /// Converter thread: results reach the capture path's own jobs; a post straight to the processor
    /// finishes as a snapshot with the settings of now.
    void onFrameProcessed(const PxImage& image, long long timestamp) override;
    void onProcessingError(int code, const char* message) override;
    int requiredFormat() const override;

    /// The camera size in pixels (the program's camera geometry follows).
    void setCameraSize(int width, int height);
    /// The preview size in pixels.
    void setPreviewSize(int width, int height);
    /// 10 once setCameraMode was called (the preview surface type is then 1), else the stored mode.
    int getCameraMode();
    /// The camera input: frames queued to producer are latched through consumer, taken up by the
    /// render thread at its next pass. -3 when either is null; else 0.
    int setPreviewSource(const android::sp<android::GLConsumer>& consumer,
                         const android::sp<android::IGraphicBufferProducer>& producer);
    /// The preview window; null drops it (the render thread then idles). 0.
    int setPreviewTarget(const android::sp<ANativeWindow>& window);
    /// A producer starts or replaces the recording; null stops it. -7 without a preview window or
    /// before the render thread has built its program.
    int setRecordingSurface(const android::sp<android::IGraphicBufferProducer>& producer);
    /// The render thread attaches the camera input again at its next pass. 0.
    int setCameraSource();
    /// The camera input catches up on frames at its next latches. 0.
    int flushCameraSource();
    /// Wakes a render thread that waits for the camera's first frame.
    void previewRequestRender();
    /// A capture of mode: 2 and 3 at once; 1 with the picture given to applyToPicture, now or as soon
    /// as one is given. The Orientation of its result is fixed here.
    void onTakePicture(CaptureMode mode);
    /// picture (owned from here, freed with PxImage_destroy) becomes the input of the next picture
    /// capture, replacing one held before; it requests nothing by itself, but serves a picture request
    /// that waits for it. -7 when stopped or without a listener: the caller keeps picture.
    int applyToPicture(PxImage* picture);
    /// A JPEG of size bytes becomes a picture capture, decoded here. 0 once decoded (a request follows
    /// unless the thread is stopped or no listener is set, both logged); the decoder's negative result
    /// (logged) otherwise.
    int startPictureCapture(const unsigned char* jpeg, int64_t size);
    /// Copies the consumer's current camera buffer into destination (capacity bytes) as tight NV21;
    /// fallbackHalFormat names the pixels of an implementation-defined buffer. False, with the
    /// destination untouched, when there is no buffer, it cannot be read, or capacity is too small.
    static bool copyCurrentBuffer(const android::sp<android::GLConsumer>& consumer, int fallbackHalFormat,
                                  uint8_t* destination, int64_t capacity);
    /// The EXIF Orientation value of a capture of mode with the given settings.
    static int orientationFor(int mode, int degrees, int cameraMode, bool saveAsFlipped);

  private:
    class Finisher;
    friend class Finisher;
    friend struct StreamProcessorProbe;  // tests: the current filter's type

    int checkPictureRequest();
    void requestHeldPicture(PxImagePtr picture);
    int orientationNow(int mode);
    void finish(CaptureOrder& order, const PxImage& image);
    bool deliver(unsigned char* jpeg, unsigned int size);  // true: the listener keeps the buffer

    std::mutex mLock;             // guards the members up to mPictureWanted
    PxImagePtr mPictureInput;     // applyToPicture's picture, waiting for its request
    bool mPictureWanted = false;  // a picture request waits for applyToPicture

    std::atomic<int> mExifOrientation{0};  // degrees

    ListenerSlot<KelFilterProcessorListener> mListener;
    android::sp<VexBuiltInFilterCatalog> mCatalog;
    CameraPipeline mPipeline;
    std::shared_ptr<Finisher> mFinisher;  // also held by the captures on their way
};
