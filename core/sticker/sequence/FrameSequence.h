// The frame-sequence player of the animated sticker components: it times a numbered sequence of frame
// images ("<asset path>/frame_<n>.png") by drawing calls (FrameClock), decodes the frames on an image
// queue of its own, hands the decoded pixels to the render thread, uploads at most one frame per
// drawing call into one texture, and binds that texture with the textured-quad program for the
// component to draw its geometry.
//
// How a component uses it:
//   - construct it with the package, the component's asset folder and its record (intro frames played
//     or ignored, as the component's timing needs);
//   - in onDrawFrame: if (!mFrames.beginDraw(m, info, program)) return 0; then compute the component's
//     matrices and vertices and call FrameSequence::drawStrip(*program, mvp, positions, texcoords, n);
//   - reset() and release() from the component's operations of the same names.
//
// Frames: each must be exactly the texture's size ("size" of the record, truncated to whole pixels) and
// RGBA; a frame of another size, or one that is missing or does not decode, is skipped (nothing is
// uploaded, the last frame stays on screen). The texture is made on the first drawing call that gets
// past the start delay; a record whose size is not 1 to 16384 pixels, or a texture that cannot be made,
// draws nothing and requests no frames.
//
// GL objects: the texture goes to the program manager's deferred release (DeferredRelease), so
// release() is safe on the thread that replaces the filter.
//
// Thread: the render thread; release() also on the thread that replaces the filter (never during a
// drawing call). The decoded-frame hand-over has its own lock; the queue's worker only decodes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include <utils/String8.h>
#include <utils/StrongPointer.h>

#include "egl/EglImage.h"
#include "egl/EglProgram.h"
#include "egl/EglProgramManager.h"
#include "platform/MallocPtr.h"
#include "sticker/draw/ComponentDrawInfo.h"
#include "egl/DeferredRelease.h"
#include "sticker/package/StickerInfo.h"
#include "sticker/sequence/FrameClock.h"
#include "sticker/sequence/ImageQueue.h"

class FrameSequence {
  public:
    /// Whether the record's intro frames play once before the loop (sprites, face-wide strips) or are
    /// ignored (overlay frames).
    enum Intro { INTRO_PLAYED, INTRO_IGNORED };

    static constexpr int kMaxSide = 16384;  // pixels per texture side

    FrameSequence(const char* package, const android::String8& assetPath, const StickerInfo::Component& record,
                  Intro intro);
    /// Finishes the queue (decodes in flight complete) and frees what is left, as release() does.
    ~FrameSequence();

    /// One drawing call up to the geometry: program 104 from the draw context (none: false, and nothing
    /// moves), the start delay, the texture, the frame timing, the upload of at most one decoded frame.
    /// True when a frame has been shown: program is then in use, the texture bound on the draw context's
    /// texture unit and "texSampler" set to it. False: draw nothing this call.
    bool beginDraw(EglProgramManager& manager, const ComponentDrawInfo& info, android::sp<EglProgram>& program);
    /// The timing step alone: advances the clock and schedules the decode of a newly selected frame
    /// (waiting while two decodes are pending).
    void requestNewImage();
    /// Rewinds the sequence: a one-frame sequence only skips its next drawing call; any other finishes its
    /// queue, drops the decoded frames and shows nothing until a new frame is uploaded.
    void reset();
    /// Finishes and drops the queue, drops the decoded frames and gives the texture back.
    void release();

    /// Waits until count frame decodes have ended since construction (uploaded or not); false after
    /// timeout. For callers that must know a requested frame is ready, such as tests.
    bool waitForDecodes(uint64_t count, std::chrono::milliseconds timeout);
    int getWidth() const { return mWidth; }
    int getHeight() const { return mHeight; }
    int getCurrentFrame() const { return mClock.currentFrame(); }

    /// Draws a textured triangle strip of vertexCount vertices (x, y, z and u, v) with mvp; draws nothing
    /// when mvp or a position is not finite. The program must be the one beginDraw put in use.
    static bool drawStrip(EglProgram& program, const float* mvp, const float* positions, const float* texcoords,
                          int vertexCount);

  private:
    using PixelBuffer = MallocPtr<uint8_t>;

    // Decoded frames waiting for the render thread, oldest first, and the count of decodes that ended.
    struct Decoded {
        std::mutex lock;
        std::condition_variable changed;
        std::vector<PixelBuffer> buffers;
        uint64_t decodes = 0;
    };

    class LoadingImage;

    bool makeTexture();
    void uploadOne(int unit);
    void finishQueue();
    void dropDecoded();

    const android::String8 mPackage;
    const android::String8 mAssetPath;
    const int mWidth;
    const int mHeight;
    FrameClock mClock;
    android::sp<EglImage> mTexture;
    bool mTextureFailed = false;
    bool mLoaded = false;
    DeferredRelease mRelease;
    Decoded mDecoded;
    std::unique_ptr<ImageQueue> mQueue;  // after mDecoded: its units write there until it is finished
};
