// The face clipping mask: the mean face mesh ("system/cameradata/face_mean.obj", in the face model space
// of the tracking data), placed by a face's model matrix and drawn in solid red into an image of the
// viewport's size, then blurred, so that its red channel falls off softly at the face outline. The lit
// model programs address it by window position and hide the parts of a model that lie behind the face.
//
// Call order: clippingFace() every frame that a package asks for face clipping; bindTexture() while
// drawing models; release() when clipping turns off and from the filter's GL release. After release()
// the next clippingFace() builds everything anew.
//
// Thread: the render thread; release() also on the thread that replaces the filter, where every GL
// object goes to the manager's deferred release.
#pragma once

#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

#include "egl/BlurHelper.h"
#include "egl/EglImage.h"
#include "egl/EglProgram.h"
#include "egl/EglProgramManager.h"
#include "model/IModel.h"

class ClipHelper : public virtual android::RefBase {
  public:
    /// The mean face mesh file, relative to the device root.
    static constexpr const char* kFaceMeshFile = "system/cameradata/face_mean.obj";

    /// Makes the blur; no GL work.
    ClipHelper();

    /// Draws and blurs this frame's mask. faceMatrix: a face's model matrix, projection: the 3D projection
    /// (16 floats each, column-major); clipFactor scales the mesh in x and y. 0; -5 when the mask program
    /// cannot be made, -1 when a shader does not compile, the attach or link result otherwise (the
    /// caller's frame buffer and viewport are restored and the mask keeps what it held).
    int clippingFace(EglProgramManager& manager, float* faceMatrix, float* projection, float clipFactor);
    /// Binds the blurred mask to the active texture unit; nothing before the first clippingFace().
    void bindTexture();
    /// Frees the mesh, program, mask image and the blur's objects through the manager.
    void release(EglProgramManager& manager);

  protected:
    ~ClipHelper() override;

  private:
    android::sp<IModel> mFaceModel;
    android::sp<EglProgram> mMaskProgram;
    android::sp<EglImage> mMaskImage;
    android::sp<BlurHelper> mBlur;
};
