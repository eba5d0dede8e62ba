// The face mask (category face_mask, 103): one still picture laid over the face on a triangle mesh whose
// vertices are the face's 2D points in preview pixels (FaceMaskMesh: 108 points for face-data versions
// 1 and 2, 172 for the others), each carrying a fixed place in the picture. The picture is
// "<name>/face_mask_<index>/frame_0.png"; it is decoded by initialize() and becomes a texture of its
// own size at the first drawing call.
//
// Drawing: MVP = the 2D projection itself (the points are already preview pixels); the group's matrix
// is not used. Nothing is drawn before landmarks arrive, without a picture (missing, undecodable,
// larger than a texture may be), without program 104, on the drawing call after reset(), or while a
// point or the projection is not finite. DATA_LANDMARKS without a face is ignored.
//
// GL objects: the texture goes to the program manager's deferred release (DeferredRelease), so
// release() and the destructor are safe on the thread that replaces the filter.
//
// Thread: the render thread; release() also on the thread that replaces the filter (never during a
// frame).
#pragma once

#include <memory>
#include <vector>

#include <utils/StrongPointer.h>

#include "egl/DeferredRelease.h"
#include "egl/EglImage.h"
#include "platform/image/PxImagePtr.h"
#include "sticker/component/FaceMaskMesh.h"
#include "sticker/component/IComponent.h"

class ComponentFaceMask : public IComponent {
  public:
    static constexpr const char* kPictureFile = "/frame_0.png";

    ComponentFaceMask(const char* package, const char* name, int zOrder, const StickerInfo::Component& record);
    ~ComponentFaceMask() override;

    /// Once: decodes the picture (a failure leaves the mask without one) and marks the component
    /// initialized. 0.
    int initialize() override;
    /// The texture goes to the deferred release, points and picture are dropped; not initialized. 0.
    int release() override;
    /// The next drawing call draws nothing. 0.
    int reset() override;
    /// DATA_LANDMARKS (0, face version, FaceInfo::Face*): copies the face's first 108 points (versions
    /// 1 and 2) or 172 points (other versions). Other codes are ignored.
    void setData(DataType code, float a, float b, void* p) override;
    /// Always 0; matrix is not used.
    int onDrawFrame(EglProgramManager& manager, const ComponentDrawInfo& info, float* matrix) override;

    /// Decodes the picture below the asset path; the decoded picture waits for the next drawing call.
    void loadImage();

    /// Points per face of the current layout (172 until landmarks arrive).
    int getPointCount() const { return mMesh->pointCount; }
    /// Triangles the next draw uses (164 or 283).
    int getTriangleCount() const { return mMesh->triangleCount; }
    bool hasPoints() const { return !mPoints.empty(); }
    int getSkipCount() const { return mSkip; }

  private:
    void uploadPicture(int unit);

    const facemask::Mesh* mMesh;
    std::vector<float> mPoints;  // (x, y) pairs in preview pixels; empty until landmarks arrive
    PxImagePtr mPicture;         // decoded, not yet a texture
    android::sp<EglImage> mTexture;
    int mSkip = 0;
    DeferredRelease mRelease;
};
