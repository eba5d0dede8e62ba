// The interface of the live processors that Java and native callers drive: camera input, preview
// output, effect, parameters, recording and still captures. The virtual slots are in the order native
// callers compile against; do not reorder them.
// Thread: configuration from callers' threads (one call at a time per processor); results reach the
// listener on the processor's converter thread.
#pragma once
#include <jni.h>

class VexImagingProcessor {
  public:
    /// What a still capture delivers; also the result type given to the listener.
    enum CaptureMode : int {
        CAPTURE_MODE_NONE = 0,
        CAPTURE_MODE_PICTURE = 1,       // a JPEG supplied by the caller, re-rendered; JPEG result
        CAPTURE_MODE_SNAPSHOT = 2,      // the rendered preview; NV21 result at the camera size
        CAPTURE_MODE_SNAP_CAPTURE = 3,  // the rendered preview; JPEG result at the preview size
    };

    /// Receives capture results on the processor's converter thread. The bytes belong to the processor
    /// and are freed when the call returns; the result of the call is not used.
    class VexImagingProcessorListener {
      public:
        virtual ~VexImagingProcessorListener() {}
        /// type: the CaptureMode of the result; arg: 1 for a picture from a direct buffer or a preview
        /// capture with surface type 1, else 0.
        virtual int onFrameProcessed(int type, unsigned char* data, unsigned int size, int arg) = 0;
    };

    /// Not owned; null clears it. A listener may be replaced while results arrive: the call waits for a
    /// delivery in progress on another thread.
    virtual int setListener(VexImagingProcessorListener* listener) = 0;
    /// Deleting a processor releases it first when it still runs.
    virtual ~VexImagingProcessor() {}
    virtual int initialize() = 0;
    /// Stops and joins the render thread (at most about 2.5 s for its GL release), then frees the filter,
    /// the pending picture and the converter. Safe to call twice, before the start, and from inside the
    /// result listener.
    virtual int release() = 0;
    virtual int setEffect(int filterId) = 0;
    /// name must not be null.
    virtual int setEffect(const char* name) = 0;
    /// spec: "<package>,<item>,<kind>[,...]"; assetManager may be null (the package is then a folder).
    virtual int setEffect(const char* spec, JNIEnv* env, jobject assetManager) = 0;
    virtual int setEffectParameter(const char* text) = 0;
    /// A typed byte record of size bytes, read during the call only.
    virtual int setEffectParameter(int type, unsigned char* data, unsigned int size) = 0;
    /// RGBA pixels of width x height, read during the call only.
    virtual int setEffectParameter(int type, unsigned char* pixels, int width, int height) = 0;
    /// A camera frame of capacity bytes with its metadata of metaLength bytes.
    virtual int setEffectParameter(int type, unsigned char* frame, long capacity, unsigned char* meta,
                                   unsigned int metaLength) = 0;
    virtual int setProcessorParameter(const char* text) = 0;
    virtual int startRenderThread() = 0;
    /// Irreversible: the preview is no longer swapped; captures and recording go on.
    virtual void stopPreview() = 0;
    virtual int setPreviewSource(JNIEnv* env, jobject surfaceTexture) = 0;
    virtual int setPreviewTarget(JNIEnv* env, jobject surface, int previewSurfaceType) = 0;
    virtual int setRecordingSurface(JNIEnv* env, jobject surface) = 0;
    virtual void startSnapshot() = 0;
    virtual void startSnapCapture() = 0;
    /// The first size bytes of a direct buffer hold a JPEG.
    virtual void startImageCapture(JNIEnv* env, jobject directBuffer, int size) = 0;
    virtual void startBufferCapture(JNIEnv* env, jbyteArray jpeg) = 0;
    virtual void setSaveAsFlipped(bool flipped) = 0;
    /// 0: one camera (10); any other value: one front camera (11).
    virtual void setCameraMode(int mode) = 0;
};
