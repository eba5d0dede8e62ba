// The draw context of one sticker or makeup filter, shared by every component it draws: the first
// texture unit a component may take, the 2D projection (preview pixels, for flat components), the 3D
// projection (for models and sky boxes), the shader-program cache and the package's camera type. The
// filter holds it by value, fills it before drawing, and hands it to the components by const reference.
//
// Call order: initialize() at the filter's GL set-up; release(manager) from the filter's GL release.
// Before initialize() (and after release()) there is no program cache: components then draw nothing.
//
// Thread: the render thread; release() also on the thread that replaces the filter, under the program
// manager's lock, where it only queues GL objects with the manager.
#pragma once

#include <utils/StrongPointer.h>

#include "egl/EglProgramManager.h"
#include "sticker/package/StickerInfo.h"
#include "sticker/program/AssetProgram.h"

class ComponentDrawInfo {
  public:
    /// Texture units 0 and 1 hold the camera; components start at 2 until the filter says otherwise.
    static constexpr int kFirstComponentTextureUnit = 2;

    /// Unit 2, camera type enable, no cache, both projections the identity.
    ComponentDrawInfo();
    /// Drops the cache without handing its programs to a manager: release() has done that.
    ~ComponentDrawInfo();

    /// A new, initialized program cache in place of the one held before (which is dropped unreleased).
    void initialize();
    /// The cache's programs go to the manager's deferred release and the cache is dropped; nothing
    /// without a cache.
    void release(EglProgramManager& manager);

    int mTextureUnit;
    float mProjection2D[16];  // column-major
    float mProjection3D[16];  // column-major
    android::sp<AssetProgram> mAssetProgram;
    StickerInfo::CameraType mCameraType;
};
