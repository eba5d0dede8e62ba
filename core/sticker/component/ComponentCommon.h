// The image-sequence sprite at a face point: hair (101) and the face parts eyebrow to chin (104 to 118).
// A quad of the record's "size" (preview pixels before the group's face matrix scales it), centred on
// the anchor the group sends (DATA_POSITION) and shifted by "offset" times its size, shows the current
// frame of "<name>/<category>_<index>/frame_<n>.png". Frame timing, decoding and upload are the
// FrameSequence's.
//
// Placement: MVP = 2D projection x T(anchor) x group matrix; a quad that would land on a non-finite
// position is not drawn.
//
// Thread: the render thread; release() also on the thread that replaces the filter (never during a
// frame).
#pragma once

#include <chrono>
#include <cstdint>

#include <utils/String8.h>

#include "sticker/component/IComponent.h"
#include "sticker/sequence/FrameSequence.h"

class ComponentCommon : public IComponent {
  public:
    ComponentCommon(const char* package, const char* name, int zOrder, const StickerInfo::Component& record);
    ~ComponentCommon() override;

    /// Marks the component initialized; its texture is made on the first drawing call. 0.
    int initialize() override;
    /// Finishes the decoding queue, drops decoded frames, gives the texture back; not initialized.
    int release() override;
    int reset() override;
    /// DATA_POSITION sets the anchor to (a, b); other codes are ignored.
    void setData(DataType code, float a, float b, void* p) override;
    /// matrix: the group's 2D face matrix (null counts as the identity). Always 0.
    int onDrawFrame(EglProgramManager& manager, const ComponentDrawInfo& info, float* matrix) override;

    /// The frame-timing step alone (onDrawFrame runs it once per drawn call).
    void requestNewImage() { mFrames.requestNewImage(); }
    /// See FrameSequence::waitForDecodes.
    bool waitForDecodes(uint64_t count, std::chrono::milliseconds timeout) {
        return mFrames.waitForDecodes(count, timeout);
    }
    /// The last model and MVP matrices drawn (column-major).
    const float* getModelMatrix() const { return mModelMatrix; }
    const float* getMVPMatrix() const { return mMVPMatrix; }

  protected:
    /// For variants: their own asset folder and starting anchor.
    ComponentCommon(const char* package, const android::String8& assetPath, float anchorX, float anchorY, int zOrder,
                    const StickerInfo::Component& record);

    /// Draws the quad with mModelMatrix: MVP = the draw context's 2D projection x model.
    void drawQuad(const ComponentDrawInfo& info, EglProgram& program);

    float mModelMatrix[16];
    float mMVPMatrix[16];
    float mVertices[12];
    float mSize[2];
    float mAnchor[2];
    FrameSequence mFrames;
};
