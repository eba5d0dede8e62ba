// The sky box (category overlay_frame, 123, frame type skybox): a cube map seen from its centre through
// a 60-degree perspective, turned against the device rotation that the overlay-frame group sends
// (DATA_DEVICE_ROTATION, quaternion x, y, z, w), so the picture stays put as the phone turns.
//
// Picture: "<name>/overlay_frame_<index>/frame_skybox_0.png", the six faces +X, -X, +Y, -Y, +Z, -Z as
// squares of side w stacked top to bottom in one w x 6w image. A picture of any other shape (or larger
// than a texture may be) is refused: the sky box then draws nothing. It is decoded by initialize() and
// becomes a cube texture at the first drawing call.
//
// MVP = Psky x V x R^T x X (column-major): Psky is the draw context's 3D projection with a 60-degree
// vertical field of view (its aspect ratio kept) and the depth range 100 .. 1000; V turns a quarter
// turn about the view axis and steps back 1 unit (live preview: (x, y, z) -> (-y, x, z - 1), captures:
// (y, -x, z - 1)); R is the device rotation; X turns y into z (90 degrees about x). A 3D projection
// without a usable vertical scale (zero, not finite, as before the first face record with one) is
// replaced by the centred perspective of the preview's aspect ratio.
//
// GL objects: the texture goes to the program manager's deferred release (DeferredRelease).
//
// Thread: the render thread; release() also on the thread that replaces the filter (never during a
// frame).
#pragma once

#include <memory>

#include <utils/StrongPointer.h>

#include "egl/DeferredRelease.h"
#include "egl/EglImage.h"
#include "platform/image/PxImagePtr.h"
#include "sticker/component/IComponent.h"

class ComponentSkyBox : public IComponent {
  public:
    static constexpr const char* kPictureFile = "/frame_skybox_0.png";
    static constexpr int kCubeFaces = 6;
    static constexpr int kCubeVertices = 36;
    static constexpr float kHalfSide = 500.0f;  // the cube's corners are at +-500 on every axis

    ComponentSkyBox(const char* package, const char* name, int zOrder, const StickerInfo::Component& record);
    ~ComponentSkyBox() override;

    /// Once: decodes and checks the picture (a refused or missing one leaves the sky box empty) and marks
    /// the component initialized. 0.
    int initialize() override;
    /// The texture goes to the deferred release, the picture is dropped; not initialized. 0.
    int release() override;
    /// Nothing: the rotation and the texture stay. 0.
    int reset() override;
    /// DATA_DEVICE_ROTATION (0, 0, float[4]* x, y, z, w): copies the rotation. Other codes are ignored.
    void setData(DataType code, float a, float b, void* p) override;
    /// Always 0; matrix is not used.
    int onDrawFrame(EglProgramManager& manager, const ComponentDrawInfo& info, float* matrix) override;

    /// The MVP of the last draw (column-major).
    const float* getMVPMatrix() const { return mMVPMatrix; }
    /// True once a cube texture was made from the picture.
    bool hasTexture() const { return mTexture != nullptr; }
    /// out := the MVP for the 3D projection, the device rotation, the draw type and the preview size
    /// (pixels, used only when the projection has no usable vertical scale).
    static void computeMVP(const float* projection, const float* rotation, EglProgramManager::DrawType drawType,
                           int previewWidth, int previewHeight, float* out);

  private:
    void uploadPicture(int unit);

    float mRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float mMVPMatrix[16] = {};
    PxImagePtr mPicture;  // decoded, not yet a texture
    android::sp<EglImage> mTexture;
    DeferredRelease mRelease;
};
