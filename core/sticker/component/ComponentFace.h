// The face-wide image sequence (category face, 102): a picture as wide as the record's "size" whose
// middle band, the rows between the record's "face_bound" fractions b0 and b1 of its height, is
// stretched to the face height S that the group sends (DATA_FACE_STRETCH), while the rows before and
// after the band keep their natural height. The strip is centred on the face anchor (DATA_POSITION) and
// turned and scaled by the group's face matrix. Frames "<name>/face_<index>/frame_<n>.png", timing,
// decoding and upload are the FrameSequence's (intro frames play once).
//
// Strip, from the first image row to the last, x = -W/2 .. W/2 with (W, H) the size, in the units of
// the 2D projection before the group matrix: rows 0 .. b0 span y = -S/2 - H b0 .. -S/2, the band
// y = -S/2 .. S/2, rows b1 .. 1 span S/2 .. S/2 + H (1 - b1). Bounds outside 0..1 are clamped and a
// reversed pair is ordered, so the strip never folds. A strip that would land on a non-finite position
// (S, anchor or matrix not finite) is not drawn.
//
// Thread: the render thread; release() also on the thread that replaces the filter (never during a
// frame).
#pragma once

#include <chrono>
#include <cstdint>

#include "sticker/component/IComponent.h"
#include "sticker/sequence/FrameSequence.h"

class ComponentFace : public IComponent {
  public:
    static constexpr int kStripVertices = 8;

    ComponentFace(const char* package, const char* name, int zOrder, const StickerInfo::Component& record);
    ~ComponentFace() override;

    /// Marks the component initialized; its texture is made on the first drawing call. 0.
    int initialize() override;
    /// Finishes the decoding queue, drops decoded frames, gives the texture back; not initialized.
    int release() override;
    /// Rewinds the sequence; S and the anchor stay.
    int reset() override;
    /// DATA_POSITION: the anchor := (a, b); DATA_FACE_STRETCH: S := a; other codes are ignored.
    void setData(DataType code, float a, float b, void* p) override;
    /// matrix: the group's 2D face matrix (null counts as the identity). Always 0.
    int onDrawFrame(EglProgramManager& manager, const ComponentDrawInfo& info, float* matrix) override;

    /// The frame-timing step alone (onDrawFrame runs it once per drawn call).
    void requestNewImage() { mFrames.requestNewImage(); }
    /// See FrameSequence::waitForDecodes.
    bool waitForDecodes(uint64_t count, std::chrono::milliseconds timeout) {
        return mFrames.waitForDecodes(count, timeout);
    }
    int getCurrentFrame() const { return mFrames.getCurrentFrame(); }
    float getFaceStretch() const { return mStretch; }
    /// The face band of the image as used: 0 <= b0 <= b1 <= 1.
    float getBandStart() const { return mBound[0]; }
    float getBandEnd() const { return mBound[1]; }
    /// The strip as last computed: 8 (x, y, z) points in strip order.
    const float* getStripVertices() const { return mVertices; }
    const float* getMVPMatrix() const { return mMVPMatrix; }

  private:
    void computeStrip();

    float mModelMatrix[16];
    float mMVPMatrix[16];
    float mVertices[kStripVertices * 3];
    float mTexcoords[kStripVertices * 2];
    float mSize[2];
    float mBound[2];
    float mStretch = 1.0f;
    float mAnchor[2] = {0.0f, 0.0f};
    FrameSequence mFrames;
};
