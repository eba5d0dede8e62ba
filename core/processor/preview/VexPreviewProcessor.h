// The preview processor for fed frames: the caller hands it each NV21 camera frame (with its key and
// size) and each frame's face record; it keeps the newest few of both, pairs them by key, and its render
// thread copies the chosen frame into the caller's SurfaceTexture queue, latches it and draws it through
// the current filter with the face record of that very frame. Recording and captures as the effect
// processor's.
// Thread: configuration and feeds from callers' threads (feeds may come from several at once); the
// render thread and the converter's thread are its own. Calling order: create, setListener,
// setPreviewSource, setPreviewTarget, setCameraMode, an effect by package, startRenderThread, then feeds
// and the rest, finally release and deletion (deletion releases a running one).
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <gui/GLConsumer.h>
#include <gui/IGraphicBufferProducer.h>
#include <system/window.h>
#include <utils/StrongPointer.h>

#include "platform/window/SurfaceWrapper.h"
#include <veximaging/OnFrameListener.h>
#include <veximaging/VexImagingProcessor.h>
#include "processor/loop/CapturePath.h"
#include "processor/loop/ListenerFinisher.h"
#include "processor/loop/ListenerSlot.h"
#include "processor/pipeline/PipelineProcessor.h"

class VexPreviewProcessor : public PipelineProcessor, private CameraPipeline::CameraFeed {
  public:
    // Results besides 0 are the engine's (platform/Status.h): kErrorBadArgument for a wrong type, no
    // filter, or a frame, metadata or face record that is malformed; kErrorInvalidSize when the
    // SurfaceTexture gives no consumer or producer; kErrorUnsupported for selection by id or name, bitmaps
    // and processor parameters; kErrorIncomplete for a frame while stopped or releasing, and a picture
    // while stopped or without a listener.
    /// Typed parameters of the feeds.
    enum : int {
        TYPE_PARM_FACE = 1,
        TYPE_PARM_PREVIEW = 7,
    };
    /// Sizes of the fed records, in bytes.
    enum : unsigned int {
        kMetaBytes = 16,      // {key, (not read), width, height}, 32-bit integers in native order
        kFaceKeyOffset = 20,  // the face record's key: a little-endian 32-bit integer here
        kFaceMinBytes = 24,   // a face record carries at least its key
    };
    /// Frames and face records kept after every feed.
    static constexpr size_t kKeptFrames = 3;
    static constexpr size_t kKeptFaces = 5;

    /// Makes the filter of a selection (id, argument as VexFilter::create takes them).
    using FilterMaker = VexFilter* (*)(int filterId, void* arg);

    static VexImagingProcessor* create();

    VexPreviewProcessor();
    /// Every selection's filter comes from makeFilter (a caller that draws with filters of its own).
    explicit VexPreviewProcessor(FilterMaker makeFilter);

    ~VexPreviewProcessor() override;
    int setEffect(int filterId) override;
    int setEffect(const char* name) override;
    int setEffect(const char* spec, JNIEnv* env, jobject assetManager) override;
    int setEffectParameter(const char* text) override;
    /// The face-record feed (type 1): size bytes, at least 24; the key is the integer at byte 20.
    int setEffectParameter(int type, unsigned char* data, unsigned int size) override;
    int setEffectParameter(int type, unsigned char* pixels, int width, int height) override;
    /// The frame feed (type 7): capacity bytes of NV21 (width x height luma, then the rounded-up
    /// interleaved chroma plane) with metaLength bytes of metadata (at least 16).
    int setEffectParameter(int type, unsigned char* frame, long capacity, unsigned char* meta,
                           unsigned int metaLength) override;
    int setProcessorParameter(const char* text) override;
    int setPreviewSource(JNIEnv* env, jobject surfaceTexture) override;
    int setPreviewTarget(JNIEnv* env, jobject surface, int previewSurfaceType) override;
    int setRecordingSurface(JNIEnv* env, jobject surface) override;

    void onFrameProcessed(const PxImage& image, long long timestamp) override;

    /// The SurfaceTexture's queue the frames are copied into (the render thread makes the camera input
    /// once it knows the frame size). -3 when either is null.
    int setPreviewSource(const android::sp<android::GLConsumer>& consumer,
                         const android::sp<android::IGraphicBufferProducer>& producer);
    /// The preview window and its surface type (null clears the window; the render thread then idles).
    int setPreviewTarget(const android::sp<ANativeWindow>& window, int previewSurfaceType = 0);
    /// A recording surface's producer starts or replaces the recording, null stops it; the render thread
    /// applies it at its next pass (and retries while there is no preview window or program). 0.
    int setRecordingSurface(const android::sp<android::IGraphicBufferProducer>& producer);

    /// Records a capture request (modes 2 and 3; a prepared picture is mode 1), pairs the newest key
    /// held in both maps and wakes the render thread.
    void onTakePicture(CaptureMode mode) override;

  private:
    /// One fed frame: its own size and bytes.
    struct Frame {
        int width;
        int height;
        std::vector<unsigned char> bytes;
    };
    using FramePtr = std::shared_ptr<const Frame>;
    using FacePtr = std::shared_ptr<const std::vector<unsigned char>>;

    /// A picture admitted is requested, and paired as onTakePicture pairs.
    int requestPicture(std::unique_ptr<CaptureOrder> order) override;
    void onReleased() override;
    /// Under mPairLock: the newest key held in both maps becomes the current key, its record the one
    /// to hand to the filter. False when no key is in both.
    bool pairNewestLocked();

    // The camera feed: render thread.
    bool prepareCamera() override;
    void takeUpCameraSource() override;
    bool latchFedFrame(float* transform) override;
    android::sp<SurfaceWrapper> fedCameraWindow() override { return mCameraInput; }
    void releaseCamera() override;
    bool makeCameraInput(int width, int height);
    /// Copies the frame of the current key into the camera window; true when one was uploaded now.
    bool updateCameraSource();

    std::mutex mLock;      // guards the members up to mSourceChanged
    int mCameraWidth = 0;  // the size the newest frame feed stated
    int mCameraHeight = 0;
    android::sp<android::GLConsumer> mCameraConsumer;
    android::sp<android::IGraphicBufferProducer> mCameraProducer;
    bool mSourceChanged = false;

    // The feeds' maps and the pairing; the render thread reads them in every pass.
    std::mutex mPairLock;
    std::map<int32_t, FramePtr> mFrames;
    std::map<int32_t, FacePtr> mFaces;
    int32_t mCurrentKey = 0;
    bool mHasCurrentKey = false;  // a first frame of key 0 is shown too
    FacePtr mPendingFace;         // the paired record, handed to the filter with its frame

    // Render thread only.
    android::sp<SurfaceWrapper> mCameraInput;
    int mInputWidth = 0;  // the frame size the camera input was made for
    int mInputHeight = 0;
    bool mHasUploaded = false;
    int32_t mLastUploadedKey = 0;
};
