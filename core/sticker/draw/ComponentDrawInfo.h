// The draw context of one sticker or makeup filter, shared by every component it draws: the first
// texture unit a component may take, the 2D projection (preview pixels, for flat components), the 3D
// projection (for models and sky boxes), the shader-program cache, the model cache, the face clipping
// mask and the package's camera type. The
// filter holds it by value, fills it before drawing, and hands it to the components by const reference.
//
// Call order: initialize() at the filter's GL set-up; attachRelease(manager) on every frame before the
// components draw; enableClipHelper() on every frame that asks for face clipping; release(manager) from
// the filter's GL release. Before initialize() (and after release()) there are no caches: components
// then draw nothing. The clipping mask is the filter's to release.
//
// Thread: the render thread; release() also on the thread that replaces the filter, under the program
// manager's lock, where it only queues GL objects with the manager.
#pragma once

#include <utils/StrongPointer.h>

#include "egl/EglProgramManager.h"
#include "model/AssetModel.h"
#include "model/clip/ClipHelper.h"
#include "model/program/AssetProgram.h"
#include "sticker/package/StickerInfo.h"

class ComponentDrawInfo {
  public:
    /// Texture units 0 and 1 hold the camera; components start at 2 until the filter says otherwise.
    static constexpr int kFirstComponentTextureUnit = 2;

    /// Unit 2, camera type enable, no caches, no mask, both projections the identity.
    ComponentDrawInfo();
    /// Releases the model cache (its GL objects go to the deferred release), then drops the mask and
    /// both caches; the programs were handed to the manager by release().
    ~ComponentDrawInfo();

    /// A new, initialized program cache and model cache in place of those held before (dropped
    /// unreleased).
    void initialize();
    /// The manager whose deferred release frees the models' GL objects.
    void attachRelease(EglProgramManager& manager);
    /// The cache's programs and the models' GL objects go to the manager's deferred release and both
    /// caches are dropped; nothing without caches. The clipping mask is left alone.
    void release(EglProgramManager& manager);
    /// Makes the clipping mask on the first call, then draws it for this frame from faceMatrix (16 floats,
    /// column-major) and the 3D projection.
    void enableClipHelper(EglProgramManager& manager, float* faceMatrix);

    int mTextureUnit;
    float mProjection2D[16];  // column-major
    float mProjection3D[16];  // column-major
    android::sp<AssetProgram> mAssetProgram;
    android::sp<AssetModel> mAssetModel;
    android::sp<ClipHelper> mClipHelper;
    StickerInfo::CameraType mCameraType;
};
