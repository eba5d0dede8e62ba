// The offline processor: single images (Java ARGB int arrays, NV21 byte arrays, bitmaps, JPEG files and
// JPEG data in direct buffers) run through the current effect, synchronously, on the calling thread. It
// has no render thread: each processing call makes the processor's own 1x1 pbuffer context current,
// draws once and unbinds it again before returning.
// Thread: any, one call at a time per processor (no lock); selection and parameters must not overlap a
// processing call. Calling order: create, initialize, setEffect / setEffectParameter as often as
// wanted, any number of processing calls, release, delete.
// The virtual slots are in the order native callers compile against; do not reorder them.
#pragma once
#include <jni.h>

#include <veximaging/Export.h>

class KelFilterBufferedProcessor {
  public:
    /// A new KelFilterBufferedProcessorImpl; initialize is not called.
    VEX_EXPORT static KelFilterBufferedProcessor* create();

    /// Frees the object; a filter and EGL objects that release() did not take are freed with it. Call it
    /// outside processing calls.
    virtual ~KelFilterBufferedProcessor() {}
    /// Deletes the filter, releases the surface and the environment; 0. Afterwards processing calls fail
    /// and the object may only be deleted.
    virtual int release() = 0;
    /// Creates the EGL environment and its 1x1 pbuffer surface; 0 whatever happened (a failed set-up
    /// shows as failing processing calls).
    virtual int initialize() = 0;
    /// The filter of filterType becomes current (a new one even for the current id); an id that makes
    /// no filter selects the no-effect filter 400. 0.
    virtual int setEffect(int filterType) = 0;
    /// A name containing ".vfl" selects the look-up-table filter of that file; a built-in name its id;
    /// any other name an external filter library of that name, falling back to 400. Null is taken as
    /// "". 0.
    virtual int setEffect(const char* name) = 0;
    /// The option string to the current filter (option "parameter"); ignored without a filter or for
    /// null. 0.
    virtual int setEffectParameter(const char* parameters) = 0;

    // Processing. Sizes are in pixels; every buffer is tightly packed. Each call is synchronous and
    // leaves no EGL context current. On failure nothing is returned or written and, where stated, a Java
    // exception is pending: NullPointerException for a null argument, IllegalArgumentException for sizes
    // or lengths that do not fit, RuntimeException when decoding, drawing or saving failed (including a
    // call before initialize or after release).

    /// argb: width x height Java ARGB pixels (exactly that length). A new int array of the same length
    /// with the filtered pixels, alpha 255; null with a pending exception on failure.
    virtual jintArray processBuffer(JNIEnv* env, jintArray argb, int width, int height) = 0;
    /// An RGBA_8888 bitmap in; a new ARGB_8888 bitmap of the same size out, alpha 255. Null on failure;
    /// a failed info query, a format other than RGBA_8888 or a failed pixel lock is
    /// only logged, other failures leave an exception pending. Padded rows are honoured both ways.
    virtual jobject processBitmap(JNIEnv* env, jobject bitmap) = 0;
    /// Decodes the JPEG at inputPath, filters it and writes it as a JPEG of quality 98 to outputPath.
    /// A pending exception on failure, including a failed write.
    virtual void processFile(JNIEnv* env, jstring inputPath, jstring outputPath) = 0;
    /// The first size bytes of a direct buffer hold a JPEG. A new direct byte buffer (owned by the Java
    /// heap) holding the filtered picture as a JPEG of quality 98, native byte order, position 0; null
    /// on failure (a pending exception, except when encoding failed).
    virtual jobject processImage(JNIEnv* env, jobject directBuffer, int size) = 0;
    /// nv21: width x height NV21 (a full luma plane, then interleaved V/U rows at half size rounded up),
    /// at least width x height + 2 x ceil(width / 2) x ceil(height / 2) bytes. A new byte array of
    /// width x height x 4 bytes, the filtered picture as RGBA with the alpha the filter wrote; null with
    /// a pending exception on failure. extra is not read.
    virtual jbyteArray processBufferArray(JNIEnv* env, jbyteArray nv21, int width, int height, int extra) = 0;
};

extern "C" {
/// Logs and returns a new processor (not initialized).
VEX_EXPORT KelFilterBufferedProcessor* BufferedProcessor_Create();
/// Deletes processor without releasing it; null is ignored.
VEX_EXPORT void BufferedProcessor_Destroy(KelFilterBufferedProcessor* processor);
/// 3.
VEX_EXPORT int BufferedProcessor_GetVersion();
}
