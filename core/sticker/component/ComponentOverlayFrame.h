// The overlay frame sequence (category overlay_frame, 123, frame type plane): an image sequence laid
// over the whole frame, independent of any face. The overlay-frame group sends the frame size
// (DATA_FRAME_SIZE, preview pixels); the quad spans (0, 0) .. (fw, fh) in the 2D projection, (1, 1)
// until a size arrives. The picture lies on it turned by a quarter turn: texture v runs along x
// (v = x / fw) and u against y (u = 1 - y / fh), so the frame image's first row lies along x = 0, its
// first pixel at y = fh. Frames "<name>/overlay_frame_<index>/frame_<n>.png", decoding and upload are
// the FrameSequence's; intro frames play no part (the loop is the whole sequence). A quad with a
// non-finite corner is not drawn.
//
// Thread: the render thread; release() also on the thread that replaces the filter (never during a
// frame).
#pragma once

#include <chrono>
#include <cstdint>

#include "sticker/component/IComponent.h"
#include "sticker/sequence/FrameSequence.h"

class ComponentOverlayFrame : public IComponent {
  public:
    ComponentOverlayFrame(const char* package, const char* name, int zOrder, const StickerInfo::Component& record);
    ~ComponentOverlayFrame() override;

    /// Marks the component initialized; its texture is made on the first drawing call. 0.
    int initialize() override;
    /// Finishes the decoding queue, drops decoded frames, gives the texture back; not initialized.
    int release() override;
    int reset() override;
    /// DATA_FRAME_SIZE: the frame size := (a, b) and the quad follows; other codes are ignored.
    void setData(DataType code, float a, float b, void* p) override;
    /// MVP = the 2D projection (the model matrix is the identity); matrix is not used. Always 0.
    int onDrawFrame(EglProgramManager& manager, const ComponentDrawInfo& info, float* matrix) override;

    /// The frame-timing step alone (onDrawFrame runs it once per drawn call).
    void requestNewImage() { mFrames.requestNewImage(); }
    /// See FrameSequence::waitForDecodes.
    bool waitForDecodes(uint64_t count, std::chrono::milliseconds timeout) {
        return mFrames.waitForDecodes(count, timeout);
    }
    int getCurrentFrame() const { return mFrames.getCurrentFrame(); }
    /// The quad: 4 (x, y, z) corners in strip order.
    const float* getQuadVertices() const { return mVertices; }

  private:
    void setFrameSize(float width, float height);

    float mModelMatrix[16];
    float mMVPMatrix[16];
    float mVertices[12];
    float mFrameSize[2] = {1.0f, 1.0f};
    FrameSequence mFrames;
};
