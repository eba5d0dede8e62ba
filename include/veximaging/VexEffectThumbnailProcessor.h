// Effect thumbnails of the camera picture, drawn into the caller's own GL context: the caller feeds NV21
// frames (latched into an external texture of its context) and, per cell, selects an effect index and
// asks for a draw of the cell's rectangle. No thread, no EGL objects of its own.
// Thread: every call on the one thread whose GL context is current and holds the camera texture
// (initialize and initExternalEffect build programs there too); calls must not overlap. Two processors
// may live on two threads: their draws are serialised.
// Calling order: create, initialize, setSurfaceTexture, initExternalEffect per index, then per frame
// setPreviewData and per cell setEffect, optionally setEffectParameter, and onDrawFrame; release (same
// context current); delete.
// The virtual slots are in the order native callers compile against; do not reorder them.
#pragma once
#include <jni.h>

#include <veximaging/Export.h>

class VexEffectThumbnailProcessor {
  public:
    enum {
        kVersion = 2,
        kErrorNoEffect = -1,    // setEffectParameter: no effect to take the record
        kErrorBadSurface = -3,  // setSurfaceTexture: null, or without consumer or producer
        kMatrixFloats = 16,     // mvpMatrix of onDrawFrame (column-major 4 x 4)
        kRectFloats = 4,        // rect of onDrawFrame: x0, y0, x1, y1
        kTexcoordFloats = 8,    // texcoords of onDrawFrame: four (s, t) pairs
    };

    /// A new VexEffectThumbnailProcessorImpl: no input, no effects.
    VEX_EXPORT static VexEffectThumbnailProcessor* create();

    /// Drops the effects and the input without releasing their GL objects: call release first.
    virtual ~VexEffectThumbnailProcessor() {}
    /// Draws the current effect over the camera frame into rect (x0, y0, x1, y1, in the space of the
    /// column-major mvpMatrix) with the cell's texcoords (s0, t0 .. s3, t3). Nothing without an input or
    /// before initialize. The camera is sampled on texture unit 0; the caller's frame buffer,
    /// viewport, active unit, program and buffers are as they were afterwards. extra is not read.
    virtual void onDrawFrame(float* mvpMatrix, float* rect, float* texcoords, float extra) = 0;
    /// Builds the effect of name (see ThumbnailEffect::initialize) under index, releasing an effect
    /// stored there before. 0 whether or not it could be built (a failed one draws nothing).
    virtual int initExternalEffect(int index, const char* name, const char* package) = 0;
    /// Starts a new table whose default effect (index 0, and every index without an entry) is the
    /// pass-through; releases the effects of an earlier table. value is only logged. 0.
    virtual int initialize(int value) = 0;
    /// Releases the input and every effect's GL objects and libraries; the table keeps its entries. 0.
    virtual int release() = 0;
    /// The index the next draws and parameters use; any value (an index without entry is the default).
    virtual void setEffect(int index) = 0;
    /// A 52-byte smart-filter record (type is not read) for every smart-filter thumbnail of the process.
    /// 0; -1 when there is no effect at all (before initialize).
    virtual int setEffectParameter(int type, const unsigned char* data, int size) = 0;
    /// One NV21 frame of the size given to setSurfaceTexture (a full luma plane, then interleaved V/U
    /// rows, the chroma size rounded up: width x height + 2 x ceil(width / 2) x ceil(height / 2) bytes),
    /// copied into the input queue and latched. Other sizes, no input, or a buffer that cannot be had
    /// skip the frame (logged); the texture keeps the previous one.
    virtual void setPreviewData(unsigned int width, unsigned int height, unsigned char* nv21) = 0;
    /// Attaches the Java SurfaceTexture's queue as the camera input of frames of width x height pixels
    /// (at least 1 each), latched into a new external texture of the current context; replaces an
    /// earlier input. 0; -3 for a null object or one without consumer or producer, and for sizes below 1
    /// (the old input stays).
    virtual int setSurfaceTexture(JNIEnv* env, jobject surfaceTexture, int width, int height) = 0;
};

/// Process-wide arrays of the last cell drawn: four vertices (x, y, 0) and four (s, t) pairs.
extern "C" VEX_EXPORT float mVertices[12];
extern "C" VEX_EXPORT float mTexCoord[8];

extern "C" {
/// Logs and returns a new processor (not initialized).
VEX_EXPORT VexEffectThumbnailProcessor* VexEffectThumbnailProcessor_Create();
/// Deletes processor without releasing it; null is ignored.
VEX_EXPORT void VexEffectThumbnailProcessor_Destroy(VexEffectThumbnailProcessor* processor);
/// 2.
VEX_EXPORT int VexEffectThumbnailProcessor_GetVersion();
}
