#include "sticker/draw/ComponentDrawInfo.h"

#include "platform/math/GLMath.h"

ComponentDrawInfo::ComponentDrawInfo()
    : mTextureUnit(kFirstComponentTextureUnit), mCameraType(StickerInfo::CAMERA_ENABLE) {
    GLMath::setIdentityM(mProjection2D);
    GLMath::setIdentityM(mProjection3D);
}

ComponentDrawInfo::~ComponentDrawInfo() = default;

void ComponentDrawInfo::initialize() {
    mAssetProgram = new AssetProgram();
    mAssetProgram->initialize();
}

void ComponentDrawInfo::release(EglProgramManager& manager) {
    if (mAssetProgram == nullptr) return;
    mAssetProgram->release(manager);
    mAssetProgram = nullptr;
}
