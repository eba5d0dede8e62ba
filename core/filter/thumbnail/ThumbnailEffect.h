// One effect drawn into one thumbnail cell of the caller's own GL context: pass-through, a tone-curve
// colour table, the smart filter or the fragment shader of an external filter library, each with a
// program of its own built on the thumbnail vertex shader (caller-supplied model-view-projection and
// texture matrices). No program manager and no context of its own.
// Thread: initialize, onDrawFrame and release on the thread whose GL context is current (the same
// context for all three); setOption on any thread.
// The virtual slots are in the order native callers compile against; do not reorder them.
#pragma once

#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

class ThumbnailEffect : public virtual android::RefBase {
  public:
    /// Size in bytes of the smart-filter record that setOption takes.
    static constexpr int kSmartFilterRecordSize = 52;

    /// A new effect with its catalogues made; nothing is built until initialize.
    static android::sp<ThumbnailEffect> create();

    /// Drops what the effect holds without releasing GL objects or libraries: call release first, on
    /// the GL thread.
    virtual ~ThumbnailEffect() {}
    /// Chooses the kind by name (null: pass-through; a thumbnail catalogue name: built-in; any other
    /// name: an external library, package says where it lives) and builds its program, releasing what
    /// an earlier initialize built. 0 in every case; a failure is logged and leaves nothing usable
    /// behind, so that drawing draws nothing.
    virtual int initialize(const char* name, const char* package) = 0;
    /// Frees the program, the colour table and an external library. Safe to call twice.
    virtual void release() = 0;
    /// A smart-filter record of size bytes (52, little-endian fields) becomes the values every smart-
    /// filter thumbnail of the process draws with from its next draw on. 1; 0 for a null record or one
    /// shorter than 52 bytes (ignored).
    virtual int setOption(const unsigned char* record, int size) = 0;
    /// Draws one cell with the camera texture bound on unit 0. mvpMatrix and stMatrix: 16 floats,
    /// column-major; vertices: 4 x (x, y, z); texcoords: 4 x (s, t); two triangles 0-1-2 and 0-2-3.
    /// surfaceWidth and surfaceHeight (pixels) reach only an external library. Nothing is drawn
    /// without a program.
    virtual void onDrawFrame(int surfaceWidth, int surfaceHeight, float* mvpMatrix, float* vertices, float* texcoords,
                             float* stMatrix) = 0;
};
