// The face clipping mask: the mean face mesh ("system/cameradata/face_mean.obj", in the face model space
// of the tracking data), placed by a face's model matrix and drawn in solid red into an image of the
// viewport's size, then blurred, so that its red channel falls off softly at the face outline. The lit
// model programs address it by window position and hide the parts of a model that lie behind the face.
//
// Call order: clippingFace() every frame that a package asks for face clipping; bindTexture() while
// drawing models; release() when clipping turns off and from the filter's GL release. After release()
// the next clippingFace() builds everything anew.
//
// The mask is drawn with back faces culled: front faces are those that face the camera, counter-
// clockwise in the window unless the projection mirrors the picture (a capture's flipped projection),
// where they are clockwise.
//
// Thread: the render thread; release() also on the thread that replaces the filter, where every GL
// object goes to the manager's deferred release.
#pragma once

#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

#include "egl/BlurHelper.h"
#include "egl/DeferredRelease.h"
#include "egl/EglImage.h"
#include "egl/EglProgram.h"
#include "egl/EglProgramManager.h"
#include "model/IModel.h"

class ClipHelper : public virtual android::RefBase {
  public:
    /// The mean face mesh file, a fixed device path.
    static constexpr const char* kFaceMeshFile = "/system/cameradata/face_mean.obj";

    /// Makes the blur; no GL work.
    ClipHelper();

    /// Draws and blurs this frame's mask into an image of the current viewport's size (the size of the
    /// first call, kept until release()). faceMatrix: a face's model matrix, projection: the 3D
    /// projection (16 floats each, column-major); clipFactor scales the mesh in x and y about the face's
    /// origin. The caller's frame buffer, viewport and clear colour are restored; the active texture unit
    /// is 0 afterwards and the manager's texture units start again. 0; -2 for a null matrix; -3 for a
    /// viewport without area (nothing made); -5 when the mask program cannot be made, -1 when a shader
    /// does not compile, the attach or link result otherwise (built again on the next call); a failure
    /// of the mask image. After a failure the blurred mask keeps what the last good call left.
    int clippingFace(EglProgramManager& manager, float* faceMatrix, float* projection, float clipFactor);
    /// Binds the blurred mask to the active texture unit; before the first clippingFace() and after
    /// release() it binds texture 0 there, which reads as a mask of 0 (clips nothing).
    void bindTexture();
    /// Hands the mesh's buffer, the program, the mask image and the blur's objects to the manager's
    /// deferred release (no GL call here); the next clippingFace() builds everything anew.
    void release(EglProgramManager& manager);

    /// For tests: what the last clippingFace() made; null before it and after release().
    const android::sp<EglImage>& getMaskImage() const { return mMaskImage; }
    const android::sp<EglProgram>& getMaskProgram() const { return mMaskProgram; }
    const android::sp<IModel>& getFaceModel() const { return mFaceModel; }

  protected:
    /// What release() did not take goes to the manager of the last clippingFace() while it lives;
    /// otherwise it is freed at once where a GL context is current.
    ~ClipHelper() override;

  private:
    android::sp<IModel> mFaceModel;
    android::sp<EglProgram> mMaskProgram;
    android::sp<EglImage> mMaskImage;
    android::sp<BlurHelper> mBlur;
    bool mBlurReady = false;                  // the blur's initialize() ran since the last release()
    bool mBlurred = false;                    // the blur holds a mask since the last release()
    DeferredRelease mRelease;                 // the manager of the last call, for the face model
    android::wp<EglProgramManager> mManager;  // the same, for the destructor
};
