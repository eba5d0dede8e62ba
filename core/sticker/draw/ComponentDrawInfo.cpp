/*
 * Keeps the draw state that a filter shares with its components and controls how long the program
 * and model caches live. Both caches exist only between initialize() and release(), so most
 * methods test for null first.
 */
#include "sticker/draw/ComponentDrawInfo.h"

#include "platform/math/GLMath.h"

ComponentDrawInfo::ComponentDrawInfo()
    : mTextureUnit(kFirstComponentTextureUnit), mCameraType(StickerInfo::CAMERA_ENABLE) {
    GLMath::setIdentityM(mProjection2D);
    GLMath::setIdentityM(mProjection3D);
}

ComponentDrawInfo::~ComponentDrawInfo() {
    if (mAssetModel != nullptr) mAssetModel->release();
}

void ComponentDrawInfo::initialize() {
    mAssetProgram = new AssetProgram();
    mAssetProgram->initialize();
    mAssetModel = new AssetModel();
    mAssetModel->initialize();
}

void ComponentDrawInfo::attachRelease(EglProgramManager& manager) {
    if (mAssetModel != nullptr) mAssetModel->attachRelease(manager);
}

void ComponentDrawInfo::release(EglProgramManager& manager) {
    if (mAssetProgram != nullptr) {
        mAssetProgram->release(manager);
        mAssetProgram = nullptr;
    }
    if (mAssetModel != nullptr) {
        // The manager is attached first so that the model cache has somewhere to hand its GL
        // objects when released.
        mAssetModel->attachRelease(manager);
        mAssetModel->release();
        mAssetModel = nullptr;
    }
}

void ComponentDrawInfo::enableClipHelper(EglProgramManager& manager, float* faceMatrix) {
    // Created on first use, so filters without face clipping never make one.
    if (mClipHelper == nullptr) mClipHelper = new ClipHelper();
    mClipHelper->clippingFace(manager, faceMatrix, mProjection3D, 1.0f);
}
