// One face slot of a sticker or makeup filter: each frame it takes the face with the slot's id, picks the
// package sequence for that id and the scene of the face's current scene type, keeps exactly that
// scene's components alive, computes the face's placement matrices, feeds every component the face data
// it needs and draws them in z-order passes 0 to 5 (components of one pass in the order they joined).
//
// Call order per frame: updateComponent() (a face of the slot is shown) or hideComponent() (it is not),
// noFaceDetect() when the face list is shorter than the slot, then drawComponent().
//
// Thread: the render thread; clearComponent() also on the thread that replaces the filter (under the
// program manager's lock); setComponentVisibility() and updateFaceMakeupParam() on any thread.
#pragma once

#include <atomic>
#include <mutex>

#include <utils/RefBase.h>
#include <utils/String8.h>
#include <utils/StrongPointer.h>

#include "sticker/face/FaceInfo.h"
#include "sticker/group/ComponentSet.h"
#include "sticker/package/StickerInfo.h"

class SequenceGroup : public virtual android::RefBase {
  public:
    /// The base face width of the 2D face matrix: a face this many pixels wide has scale 1.
    static constexpr float kUnitFaceWidth = 240.0f;
    /// Head yaw (pose angle 2) beyond which the face matrix shrinks, and its limits.
    static constexpr float kYawClamp = 34.0f;

    explicit SequenceGroup(android::sp<StickerInfo> package);

    /// The per-frame update for face (whose id is the slot's). Sizes in pixels; faceVersion the
    /// "faceinfo" version; uiOrientation 0, 90, 180 or 270; previewSurfaceType the manager's;
    /// faceCount the number of faces of the frame. Makes the group visible.
    void updateComponent(int cameraMode, int previewWidth, int previewHeight, int faceVersion, int uiOrientation,
                         const FaceInfo::Face& face, int previewSurfaceType, int faceCount);
    /// The slot's face is not shown this frame: an adaptive_face package restarts its components and
    /// stays visible; any other package keeps them but is not drawn.
    void hideComponent();
    /// adaptive_face packages: DATA_AVATAR_RESET to every component; others: nothing.
    void noFaceDetect();
    /// False (nothing drawn) when invisible; else draws the z-order passes and gives true.
    bool drawComponent(EglProgramManager& manager, const ComponentDrawInfo& info);
    bool getComponentVisibility() const { return mVisible.load(); }
    void setComponentVisibility(bool visible) { mVisible.store(visible); }
    /// Stores the makeup parameter string (copied; null is ignored) for the first face-makeup component
    /// of the next update.
    void updateFaceMakeupParam(const char* parameter);
    /// Back to the start values; every component leaves.
    void clearComponent();
    void removeAllComponent();
    void removeComponent(StickerInfo::Category category, int index);
    /// Nothing: the group holds no resource of its own.
    void release() {}

    /// For tests and the filters: the face id and scene of the last update, the 2D face matrix.
    int getFaceId() const { return mFaceId; }
    StickerInfo::SceneType getScene() const { return mScene; }
    const float* getMatrix2D() const { return mMatrix2D; }
    size_t getComponentCount() const { return mComponents.size(); }
    /// Calls fn for every component in drawing order.
    void forEachComponent(const std::function<void(IComponent&)>& fn) const { mComponents.forEach(fn); }

  protected:
    ~SequenceGroup() override;

  private:
    void resetPose();
    void sendFaceData(IComponent& component, int cameraMode, int previewWidth, int previewHeight, int faceVersion,
                      int uiOrientation, const FaceInfo::Face& face, int previewSurfaceType, int faceCount,
                      float* headAngles, android::String8& makeup);

    const android::sp<StickerInfo> mPackage;
    ComponentSet mComponents;
    int mFaceId = -1;
    StickerInfo::SceneType mScene = StickerInfo::SCENE_DEFAULT;
    float mRoll = 0.0f;
    float mYaw = 0.0f;  // 1.6 x pose angle 2
    float mPitch = 0.0f;
    float mScale = 1.0f;
    std::atomic<bool> mVisible{false};
    float mMatrix2D[16];
    float mMatrix3D[16];
    std::mutex mMakeupLock;  // guards mPendingMakeup
    android::String8 mPendingMakeup;
    int mFaceVersion = 4;
};
