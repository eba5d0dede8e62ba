// Keeps the state that the sticker filters share and carries two kinds of input from option
// threads to the render thread. A specification is only stored when it arrives; the next
// switchPackage() loads it and passes the result to the effect, the face data and the colour
// table. A face record is decoded at once with the transforms of mLoaded, and drawing fetches the
// result through getWarp(). mLock covers both hand-overs. The colour table exists as bytes from
// construction on and as an image once finishSetUp() has made it, so makeColorTable() works with
// or without the image.
#define LOG_TAG "VEXIMAGING"
#include "sticker/filter/StickerFilterBase.h"

#include <algorithm>
#include <cstdlib>

#include <GLES2/gl2.h>
#include <log/log.h>

#include "PxImage.h"
#include "filter/FilterIds.h"
#include "platform/Status.h"
#include "platform/text/StringTokenizer.h"

using android::sp;

namespace {

// The colour table is filled on a unit of the filter's own, never on the camera's unit 0.
constexpr int kUploadUnit = 2;

}  // namespace

StickerFilterBase::StickerFilterBase(int filterId, const char* descriptionFile)
    : mFilterId(filterId), mDescriptionFile(descriptionFile), mEffect(StickerInfo::noEffect()) {
    mFaceInfo = new FaceInfo();
    mFaceInfo->initialize();
    mStickerInfo = new StickerInfo(filterId);
    for (sp<SequenceGroup>& group : mGroups) group = new SequenceGroup(mStickerInfo);
    // takeFaceRecord() reads the transforms through this pointer, so it is set before any
    // specification has been loaded.
    mLoaded = mStickerInfo->getPackage();
    // There is no image yet, so this fills only the bytes; finishSetUp() uploads them.
    makeColorTable();
}

StickerFilterBase::~StickerFilterBase() {
    // No manager is passed in here, so the image goes through mDeferred. After releaseCommon() the
    // member is null and nothing is released twice.
    if (mColourTableImage != nullptr) mDeferred.releaseImage(mColourTableImage);
    // Components still held (the filter was never released) give their GL objects back themselves.
    for (sp<SequenceGroup>& group : mGroups) {
        group->clearComponent();
        group->release();
        group = nullptr;
    }
    mFaceInfo->clearFaceInfo();
    mFaceInfo = nullptr;
    mStickerInfo->release();
    mStickerInfo = nullptr;
}

// Only the last value before a frame counts: of two calls between frames, the first is never
// loaded.
void StickerFilterBase::setPendingSpecification(const char* value) {
    if (value == nullptr) return;
    std::lock_guard<std::mutex> lock(mLock);
    mPendingSpecification.setTo(value);
}

bool StickerFilterBase::takeFaceRecord(const unsigned char* data, int size) {
    if (!mAcceptsRecords.load() || data == nullptr) return false;
    const uint32_t bytes = size > 0 ? static_cast<uint32_t>(size) : 0u;
    // Held through the decoding, because switchPackage() may replace mLoaded and getWarp() must
    // not copy half-written data.
    std::lock_guard<std::mutex> lock(mLock);
    mFaceInfo->setFaceInfo(mWarp.faceCount, mWarp.data, mLoaded->transforms, data, bytes);
    // Both counts are limited before they are uploaded. setWarpUniforms() multiplies faceCount
    // into the number of floats it reads from data, so a larger count would read past the array.
    mWarp.faceCount = std::min(std::max(mWarp.faceCount, 0), FaceInfo::MAX_FACE_NUM);
    mWarp.transformCount = static_cast<int>(std::min<size_t>(mLoaded->transforms.size(), FaceInfo::MAX_POINT_NUM));
    return true;
}

// Returns a copy, so a draw can upload it without holding mLock while new records arrive.
StickerFilterBase::Warp StickerFilterBase::getWarp() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mWarp;
}

android::String8 StickerFilterBase::getPendingSpecification() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mPendingSpecification;
}

int StickerFilterBase::beginSetUp(EglProgramManager& manager) {
    const int width = manager.getPreviewWidth();
    const int height = manager.getPreviewHeight();
    if (width < 1 || height < 1) {
        ALOGE("sticker filter: no preview size (%dx%d)", width, height);
        return kErrorInvalidPreviewSize;
    }
    mDeferred.attach(manager);
    mPreviewWidth = width;
    mPreviewHeight = height;
    // Height over width: a 1280x720 preview gives 0.5625.
    mPreviewRatio = static_cast<float>(height) / static_cast<float>(width);
    // A second set-up without a release in between must not leave the first cache's programs behind.
    mDrawInfo.release(manager);
    mDrawInfo.initialize();
    return 0;
}

int StickerFilterBase::finishSetUp(EglProgramManager& manager) {
    if (mColourTableImage != nullptr) mColourTableImage->release();
    mColourTableImage = EglImage::create(EglImage::IMAGE_TYPE_TEXTURE, kColourTableWidth, 1, kPxFourccRGBA,
                                         GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
    const int made = mColourTableImage->initialize();
    if (made != 0) {
        mColourTableImage = nullptr;
        return made;
    }
    // The table of the package loaded so far: a second set-up finds no package switch to fill it.
    makeColorTable();
    mFaceInfo->setCameraMode(manager.getCameraMode());
    mFaceInfo->setPreviewSize(mPreviewWidth, mPreviewHeight);
    // Comes last, so a first set-up that fails above still takes no records, and the face data
    // knows its camera mode and preview size before one is decoded.
    mAcceptsRecords.store(true);
    return 0;
}

bool StickerFilterBase::switchPackage() {
    android::String8 specification;
    {
        std::lock_guard<std::mutex> lock(mLock);
        // The new specification is marked as current before it is loaded, so a package that fails
        // to load is tried once and not at every frame. Sending the same string again loads
        // nothing.
        if (mPendingSpecification == mCurrentSpecification) return false;
        mCurrentSpecification = mPendingSpecification;
        specification = mPendingSpecification;
    }
    // Token 0 names the package, token 1 its folder; a missing token keeps the previous value.
    sp<StringTokenizer> tokens = StringTokenizer::create(specification.c_str(), ",");
    char* token = nullptr;
    if (tokens->nextTokenS(&token)) {
        mPackageName.setTo(token);
        free(token);
        token = nullptr;
        if (tokens->nextTokenS(&token)) {
            // With "sticker.json" as the description file, "pkg,face" gives the name "pkg" and the
            // path "face/sticker.json".
            mDescriptionPath = android::String8::format("%s/%s", token, mDescriptionFile.c_str());
            free(token);
        }
    }

    mStickerInfo->initialize(mPackageName.c_str(), mDescriptionPath.c_str());
    const std::shared_ptr<const StickerInfo::Package> package = mStickerInfo->getPackage();
    mEffect = package->effect;
    mFaceInfo->setSequenceInfo(package->sequences);
    mFaceInfo->setStickerType(package->stickerType);
    {
        // The package was read without the lock, so option threads do not wait for the file; only
        // the pointer changes under it. Records decoded from here on use the new transforms.
        std::lock_guard<std::mutex> lock(mLock);
        mLoaded = package;
    }
    // Follows the change of mEffect, from which the table is built, and precedes the hook, so a
    // subclass finds the new table in place.
    makeColorTable();
    onPackageLoaded(*package);
    return true;
}

void StickerFilterBase::makeColorTable() {
    if (mEffect.filterId == kFilterNoEffect) {
        // Each level maps to itself: level 200 is stored at byte 800 as 200, 200, 200, 255.
        for (int i = 0; i < tone::kLevels; ++i) {
            for (int c = 0; c < 3; ++c) mColourTable[i * 4 + c] = static_cast<uint8_t>(i);
            mColourTable[i * 4 + 3] = 255;
        }
    } else {
        mColourTable = tone::buildColourTable(mEffect);
    }
    if (mColourTableImage != nullptr) {
        glActiveTexture(GL_TEXTURE0 + kUploadUnit);
        mColourTableImage->setImageData(mColourTable.data(), 0);
        glActiveTexture(GL_TEXTURE0);
    }
}

// Leaves unit as the active texture unit; the caller has to go back to unit 0 when it has
// finished.
void StickerFilterBase::setColourUniforms(EglProgram& program, int unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    if (mColourTableImage != nullptr) mColourTableImage->bindTexture();
    program.setUniformi("colorSampler", unit);
    // A bw of exactly 1 overrides the effect's own saturate value with 1.
    program.setUniformf("u_saturate", mEffect.bw == 1.0f ? 1.0f : mEffect.saturate);
    program.setUniformf("u_fade", mEffect.fade);
    program.setUniformf("u_level", mEffect.filterId == kFilterNoEffect ? 0.0f : 1.0f);
}

void StickerFilterBase::setWarpUniforms(EglProgram& program, const Warp& warp) const {
    program.setUniformi("u_face_num", warp.faceCount);
    program.setUniformi("u_transform_size", warp.transformCount);
    program.setUniformf("u_preview_ratio", mPreviewRatio);
    // Only the blocks of present faces are uploaded. Without a face the program keeps its old
    // u_face_data, and u_face_num is 0.
    if (warp.faceCount > 0) {
        program.setUniformfv("u_face_data", 1, warp.faceCount * FaceInfo::FACE_TRANSFORM_SIZE, warp.data);
    }
}

// Clears the caller's reference as well, so a repeated release or the destructor finds null and
// does nothing.
void StickerFilterBase::releaseImage(EglProgramManager& manager, sp<EglImage>& image) {
    if (image != nullptr) manager.releaseEglImage(image);
    image = nullptr;
}

void StickerFilterBase::releaseProgram(EglProgramManager& manager, sp<EglProgram>& program) {
    if (program != nullptr) manager.releaseEglProgram(program);
    program = nullptr;
}

void StickerFilterBase::releaseCommon(EglProgramManager& manager) {
    releaseImage(manager, mColourTableImage);
    for (const sp<SequenceGroup>& group : mGroups) group->clearComponent();
    mDrawInfo.release(manager);
}
