// Draws a still picture on a triangle mesh pinned to the face points. The picture passes through
// two holders: loadImage() decodes it into mPicture without touching GL, and the next drawing call
// that has a program moves it into mTexture. Separately, setData() replaces the mesh and the
// points together, so the indices of the chosen mesh fit the points stored beside it.
// onDrawFrame() joins both paths and draws once texture and points are there.
#define LOG_TAG "VEXIMAGING"
#include "sticker/component/ComponentFaceMask.h"

#include <cmath>
#include <cstring>

#include <GLES2/gl2.h>
#include <log/log.h>

#include "platform/asset/AssetHelper.h"
#include "sticker/face/FaceInfo.h"
#include "sticker/sequence/FrameSequence.h"

using android::sp;
using android::String8;

namespace {

// Stops at the first NaN or infinity; an empty range counts as finite, so the caller tests for
// missing points separately.
bool allFinite(const float* values, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) return false;
    }
    return true;
}

}  // namespace

ComponentFaceMask::ComponentFaceMask(const char* package, const char* name, int zOrder,
                                     const StickerInfo::Component& record)
    : IComponent(package, String8::format("%s/face_mask_%d", name ? name : "", record.index), record, zOrder),
      mMesh(&facemask::mesh165()) {}

ComponentFaceMask::~ComponentFaceMask() {
    mRelease.releaseImage(mTexture);
}

// The flag is set even when loading fails, so a missing picture is not searched for again until
// release() clears it.
int ComponentFaceMask::initialize() {
    if (mInitialized) return 0;
    loadImage();
    mInitialized = true;
    return 0;
}

void ComponentFaceMask::loadImage() {
    const String8 path = String8::format("%s%s", mAssetPath.c_str(), kPictureFile);
    PxImagePtr picture(PxImage_createEmpty(0, 0, kPxFourccRGBA));
    if (picture == nullptr || !AssetHelper::getInstance()->loadImageFile(mPackage.c_str(), path.c_str(), *picture) ||
        picture->data == nullptr) {
        ALOGW("face mask %s has no picture", path.c_str());
        return;
    }
    // The upload trusts width and height, so a buffer shorter than they require would be read past
    // its end; a required size of 0 or less is refused as well.
    const int32_t needed = PxImage_requiredSize(picture->width, picture->height, kPxFourccRGBA);
    if (picture->fourcc != kPxFourccRGBA || picture->width > FrameSequence::kMaxSide ||
        picture->height > FrameSequence::kMaxSide || needed <= 0 || picture->size < needed) {
        ALOGW("face mask %s is %dx%d: not drawn", path.c_str(), picture->width, picture->height);
        return;
    }
    mPicture = std::move(picture);
}

// Runs on each drawing call but returns at once unless a decoded picture is waiting, so one decode
// leads to one upload.
void ComponentFaceMask::uploadPicture(int unit) {
    if (mPicture == nullptr) return;
    const PxImagePtr picture = std::move(mPicture);  // freed on return, uploaded or not
    if (mTexture == nullptr) {
        mTexture = EglImage::create(EglImage::IMAGE_TYPE_TEXTURE, picture->width, picture->height, kPxFourccRGBA,
                                    GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
        // The picture has already left mPicture, so a failed texture is not retried on the next
        // frame; it takes another loadImage().
        if (mTexture->initialize() != 0) {
            mTexture->release();
            mTexture = nullptr;
            return;
        }
    }
    // The upload is done on the component's own unit, then unit 0 is made active again, as it is
    // after drawing.
    glActiveTexture(GL_TEXTURE0 + unit);
    mTexture->setImageData(*picture, 0);
    glActiveTexture(GL_TEXTURE0);
}

int ComponentFaceMask::release() {
    mRelease.releaseImage(mTexture);
    mPicture = nullptr;
    mPoints.clear();
    mPoints.shrink_to_fit();
    mInitialized = false;
    return 0;
}

// Sets the count instead of adding to it: two resets before a drawing call still skip a single
// one.
int ComponentFaceMask::reset() {
    mSkip = 1;
    return 0;
}

void ComponentFaceMask::setData(DataType code, float, float version, void* p) {
    if (code != DATA_LANDMARKS || p == nullptr) return;
    const auto* face = static_cast<const FaceInfo::Face*>(p);
    mMesh = &facemask::meshForVersion(version);
    static_assert(facemask::kPoints165 <= FaceInfo::kMaxPoints2D, "a face record holds every mesh point");
    // The copy length follows the mesh just chosen: 108 points give 216 floats, 172 give 344.
    mPoints.resize(static_cast<size_t>(mMesh->pointCount) * 2);
    std::memcpy(mPoints.data(), face->points, mPoints.size() * sizeof(float));
}

int ComponentFaceMask::onDrawFrame(EglProgramManager& manager, const ComponentDrawInfo& info, float*) {
    const sp<EglProgram> program = info.mAssetProgram != nullptr
                                       ? info.mAssetProgram->getProgram(AssetProgram::PROGRAM_TYPE_TEXTURED_QUAD)
                                       : nullptr;
    // Leaving here comes before the upload and the skip count, so without a program the picture
    // keeps waiting and a pending skip is not used up.
    if (program == nullptr) return 0;
    mRelease.attach(manager);
    const int unit = info.mTextureUnit;
    // Uploading before the skip test lets the skipped call after reset() already prepare the
    // texture.
    uploadPicture(unit);
    if (mSkip >= 1) {
        --mSkip;
        return 0;
    }
    if (mTexture == nullptr || mPoints.empty()) return 0;
    if (!allFinite(mPoints.data(), mPoints.size()) || !allFinite(info.mProjection2D, 16)) return 0;

    program->bindProgram();
    glActiveTexture(GL_TEXTURE0 + unit);
    mTexture->bindTexture();
    program->setUniformi("texSampler", unit);
    glActiveTexture(GL_TEXTURE0);
    program->setUniformMatrixfv("u_MVPMatrix", 4, 1, info.mProjection2D);
    // The points and indices are client memory: no buffer object may be bound meanwhile.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    program->bindVertexAttrib("a_position", 2, mPoints.data());
    program->bindVertexAttrib("a_texcoord", 2, mMesh->texcoords);
    // Byte indices reach 255, enough for 172 points; 283 triangles read 849 of them.
    glDrawElements(GL_TRIANGLES, mMesh->triangleCount * 3, GL_UNSIGNED_BYTE, mMesh->indices);
    program->unBindVertexAttrib("a_position");
    program->unBindVertexAttrib("a_texcoord");
    return 0;
}
