// The live effect processor for native callers: camera frames from a Java SurfaceTexture are drawn
// through the current effect into a preview Surface (and a recording Surface) on the processor's own
// render thread, and every still capture comes back as one JPEG (quality 98, with an EXIF Orientation
// tag) through the processor's listener.
// Thread: configuration from callers' threads (one call at a time per processor); results reach the
// listener on the processor's converter thread. Calling order: create, setListener, setPreviewSource,
// setPreviewTarget, setCameraMode, an effect, startRenderThread, then the rest, finally release and
// StreamProcessor_Destroy (deletion also releases a processor that still runs).
// The virtual slots are in the order native callers compile against; do not reorder them.
#pragma once
#include <jni.h>

#include <veximaging/Export.h>

class VEX_EXPORT KelFilterStreamProcessor {
  public:
    /// Receives each capture as a complete JPEG file, on the processor's converter thread (a thread that
    /// may call Java), one result at a time.
    class KelFilterProcessorListener {
      public:
        virtual ~KelFilterProcessorListener() {}
        /// jpeg: size bytes, a malloc block. Return 0 to hand it back (the processor frees it after the
        /// call; do not touch it afterwards); any other value keeps it: the listener frees it with free().
        virtual int onFrameProcessed(unsigned char* jpeg, unsigned int size) = 0;
    };

    /// A new processor without the factory's log line.
    static KelFilterStreamProcessor* create();

    /// Releases a processor whose render thread still runs, then frees everything.
    virtual ~KelFilterStreamProcessor() {}
    /// Stops and joins the render thread (at most about 2.5 s for its GL release), then frees the
    /// filter, the pending picture and the converter. 0. Safe to call twice, before the start and from
    /// inside the listener. Captures need a new processor afterwards.
    virtual int release() = 0;
    /// Sets nothing up; 0.
    virtual int initialize() = 0;
    /// Not owned; null clears it (waits for a delivery in progress on another thread). 0.
    virtual int setListener(KelFilterProcessorListener* listener) = 0;
    /// A new filter of filterId, even when it is the current one; an id that makes no filter selects the
    /// no-effect filter 400. 0.
    virtual int setEffect(int filterId) = 0;
    /// name (not null): a built-in name selects its filter (kept when it is the current one), any other
    /// name an external filter library of that name, falling back to 400. 0.
    virtual int setEffect(const char* name) = 0;
    /// The option string to the current filter (its option "parameter"). 0.
    virtual int setEffectParameter(const char* text) = 0;
    /// The camera input: an android.graphics.SurfaceTexture. -3 for null or a released one (the old
    /// input stays); else 0.
    virtual int setPreviewSource(JNIEnv* env, jobject surfaceTexture) = 0;
    /// The preview output: an android.view.Surface; null is ignored. 0.
    virtual int setPreviewTarget(JNIEnv* env, jobject surface) = 0;
    /// A Surface starts (or replaces) the recording at that Surface's size; null stops it. A recording
    /// needs the preview window and a running render thread (logged otherwise). Always 0.
    virtual int setRecordingSurface(JNIEnv* env, jobject surface) = 0;
    /// Starts the render thread "KelFilterStreamProcessor" (priority 0). 0; a second call logs and
    /// starts nothing (its result carries no meaning).
    virtual int startRenderThread() = 0;
    /// A JPEG of the rendered preview at the preview size; served on the next pass once a listener is set.
    virtual void startSnapshot() = 0;
    /// The first size bytes of a direct buffer hold a JPEG; it is re-rendered through the effect at its
    /// own size. A buffer shorter than size, undecodable data, no listener or a stopped thread: logged,
    /// nothing requested.
    virtual void startImageCapture(JNIEnv* env, jobject directBuffer, int size) = 0;
    /// As startImageCapture for the whole byte array.
    virtual void startBufferCapture(JNIEnv* env, jbyteArray jpeg) = 0;
    /// Copies the camera frame the SurfaceTexture holds into the direct buffer as tight NV21 (width x
    /// height luma bytes, then the interleaved V/U rows, chroma rounded up), without rendering. surface
    /// may be null; its window's format names the pixels of an implementation-defined camera buffer. A
    /// destination smaller than the NV21 picture, or any failure, leaves it untouched (logged).
    virtual void getGraphicBuffer(JNIEnv* env, jobject surfaceTexture, jobject surface, jobject directBuffer) = 0;
    /// After the first passes and while not recording: the next pass starts now.
    virtual void requestRender() = 0;
    /// Irreversible: the preview is no longer swapped; captures and recording go on.
    virtual void stopPreview() = 0;
    /// As startSnapshot, drawn as a snap capture (filters may draw it otherwise; mirrored for a front
    /// camera saved as flipped).
    virtual void startSnapCapture() = 0;
    /// 0: one camera (10); any other value: one front camera (11).
    virtual void setCameraMode(int frontCamera) = 0;
    /// With the front camera: captures and recordings are saved mirrored.
    virtual void setSaveAsFlipped(bool flipped) = 0;
    /// spec: "<package>,<item>,<kind>[,...]"; kind "sticker" selects 5014, "stamp" 5001, any other 400;
    /// assetManager may be null (the package is then a folder). -2 for a null spec or an asset manager
    /// that cannot be converted, -3 when spec cannot be copied, -7 without package or kind; else 0.
    virtual int setEffect(const char* spec, JNIEnv* env, jobject assetManager) = 0;
    /// A byte record of size bytes, read during the call: type 0 "depth", 1 "faceinfo", 4 "smartfilter".
    /// 0; -2 without a filter; -6 for other types.
    virtual int setEffectParameter(int type, unsigned char* data, unsigned int size) = 0;
    /// "exif,orientation=<degrees>" sets the Orientation of later captures (90: 6, 180: 3, 270: 8, any
    /// other: 1); "sticker,mute=<0|1>" the sticker sound. Null is ignored. 0.
    virtual int setProcessorParameter(const char* text) = 0;
};

extern "C" {
/// Logs and returns a new processor.
VEX_EXPORT KelFilterStreamProcessor* StreamProcessor_Create();
/// Logs and deletes processor (a running one is released first by its destructor); null is ignored.
VEX_EXPORT void StreamProcessor_Destroy(KelFilterStreamProcessor* processor);
/// 2.
VEX_EXPORT int StreamProcessor_GetVersion();
}
