// One overlay layer of a sticker filter (0 bottom, drawn below the face stickers; 1 top, above them):
// each frame it picks the package's overlay frame of its layer and the scene of the gesture slot of the
// same number, keeps exactly that scene's components alive, feeds them the device rotation, the frame
// size and the hand rectangle, and draws them in z-order passes 0 to 5 with the identity matrix.
//
// Thread: the render thread; clearComponent() also on the thread that replaces the filter (under the
// program manager's lock).
#pragma once

#include <functional>

#include <glm/gtc/quaternion.hpp>
#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

#include "sticker/face/FaceInfo.h"
#include "sticker/group/ComponentSet.h"
#include "sticker/package/StickerInfo.h"

class OverlayFrameGroup : public virtual android::RefBase {
  public:
    OverlayFrameGroup(android::sp<StickerInfo> package, StickerInfo::Layer layer);

    /// The per-frame update: rotation the device rotation, scene and hand the gesture slot of this
    /// layer (hand as received), width and height the preview size in pixels.
    void updateComponent(glm::quat rotation, StickerInfo::SceneType scene, FaceInfo::FaceRect hand, float width,
                         float height);
    /// Draws the z-order passes; true.
    bool drawComponent(EglProgramManager& manager, const ComponentDrawInfo& info);
    /// Scene 302, identity matrix, every component leaves.
    void clearComponent();
    void removeAllComponent();
    void removeComponent(StickerInfo::Category category, int index);
    /// Nothing: the group holds no resource of its own.
    void release() {}

    StickerInfo::Layer getLayer() const { return mLayer; }
    StickerInfo::SceneType getScene() const { return mScene; }
    size_t getComponentCount() const { return mComponents.size(); }
    void forEachComponent(const std::function<void(IComponent&)>& fn) const { mComponents.forEach(fn); }

  protected:
    ~OverlayFrameGroup() override;

  private:
    void sendFrameData(IComponent& component, const float* rotation) const;

    const android::sp<StickerInfo> mPackage;
    const StickerInfo::Layer mLayer;
    ComponentSet mComponents;
    StickerInfo::SceneType mScene = StickerInfo::SCENE_DEFAULT;
    float mWidth = 1.0f;
    float mHeight = 1.0f;
    float mMatrix[16];
};
