// The image-sequence sprite at the hand (gesture, 124): a ComponentCommon whose anchor is the centre of
// the first hand rectangle it is sent (DATA_POSITION with a FaceInfo::FaceRect*; later ones are ignored
// for the component's life), drawn twice its size and turned by a quarter turn about the view axis, in
// "<name>/gesture_<index>". Until a rectangle arrives it is drawn around (-1, -1).
//
// Thread: as ComponentCommon.
#pragma once

#include "sticker/component/ComponentCommon.h"

class ComponentGesture : public ComponentCommon {
  public:
    static constexpr float kUnsetAnchor = -1.0f;

    ComponentGesture(const char* package, const char* name, int zOrder, const StickerInfo::Component& record);

    void setData(DataType code, float a, float b, void* p) override;
    /// Ignores matrix: model = T(anchor) x S(2, 2, 1) x quarter turn. Always 0.
    int onDrawFrame(EglProgramManager& manager, const ComponentDrawInfo& info, float* matrix) override;
};
