// Lights, poses and draws a face-tracked 3D model. Its state reaches the draw by two paths:
// setData() stores head angles, scene and preview size and runs the face mapper, while
// initialize() decodes lighting pictures that the first drawModel() with a usable projection turns
// into textures. drawModel() hands the mapper's weights to the model, blends the face matrix with
// the one of the frame before, rebuilds the depth range and binds the lighting units ahead of the
// model's own. The mapper calls and the landmark buffers share mMapperLock. After release() the
// mapper is gone for this object, so later face data is dropped even if initialize() runs again.
#define LOG_TAG "VEXIMAGING"
#include "sticker/component/Component3DAvatar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <GLES3/gl3.h>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <log/log.h>

#include "platform/asset/AssetHelper.h"
#include "platform/device/DevicePath.h"
#include "platform/math/GLMath.h"
#include "sticker/face/FaceInfo.h"

using android::sp;
using android::String8;

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr int kFullTurn = 360;

// The largest face side a lighting cube may have: six of them stacked must fit a picture.
constexpr int64_t kMaxCubeSide = kPxMaxSide / Component3DAvatar::kCubeFaces;

// Versions other than 1 and 2, unknown ones included, count as the 165-landmark layout. The result
// sizes the buffers and also bounds the copy loop in faceData(), so both have to come from this
// one function.
int landmarkCount(int faceVersion) {
    return faceVersion == 1 || faceVersion == 2 ? FaceInfo::kLandmarks101 : FaceInfo::kLandmarks165;
}

// A float from a data code as an int; NaN and values outside int give 0.
int toInt(float value) {
    // The test is written as a negation because a comparison with NaN is false, which sends NaN to
    // the 0 branch. 2147483648.0f is the first float above the int range, and casting it would be
    // undefined. The lower bound is exclusive, so -2147483648 gives 0 too. In range the cast
    // truncates: 7.9 gives 7 and -7.9 gives -7.
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
    return static_cast<int>(value);
}

// A 256 px cube has to arrive as 256 x 1536 RGBA with at least 6 * 256 * 256 * 4 = 1572864 bytes.
// The width is widened to 64 bits and bounded first, so the products cannot overflow whatever size
// the decoder reports.
bool isSixSquares(const PxImage& image) {
    const int64_t w = image.width;
    return image.data != nullptr && w >= 1 && w <= kMaxCubeSide && image.height == Component3DAvatar::kCubeFaces * w &&
           image.fourcc == kPxFourccRGBA && image.size >= Component3DAvatar::kCubeFaces * w * w * 4;
}

bool allFinite(const float* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) return false;
    }
    return true;
}

// A picture of a fixed device path decoded as RGBA; null when it cannot be read.
PxImagePtr loadDeviceFile(const std::string& devicePath) {
    // The 0 x 0 picture is a container that the loader fills. Its format is checked again by
    // isSixSquares() for cubes, while the BRDF table gets just a size check in loadPictures().
    PxImagePtr image(PxImage_createEmpty(0, 0, kPxFourccRGBA));
    const std::string path = DevicePath::resolve(devicePath.c_str());
    if (image == nullptr || PxImage_loadFromFile(image.get(), path.c_str()) != kPxOk || image->data == nullptr) {
        ALOGW("avatar lighting picture %s cannot be read", devicePath.c_str());
        return nullptr;
    }
    return image;
}

}  // namespace

Component3DAvatar::Component3DAvatar(const char* package, const char* name, int zOrder,
                                     const StickerInfo::Component& record)
    : IComponent(
          package,
          String8::format(record.category == StickerInfo::CATEGORY_3D_AVATAR ? "3D_avatar_%d" : "3D_character_%d",
                          record.index),
          record, zOrder),
      mStickerName(name ? name : ""),
      mModelFormat(record.version),
      mCustomIrradiance(record.customized_irradiance),
      mCustomSpecular(record.customized_specular),
      mAvatarHelper(AvatarHelper::getInstance()),
      mTriggers(record.triggers) {
    // Copies kLights positions of three floats, so the record's array must hold at least that
    // many.
    std::memcpy(mLightPositions, record.light_position, sizeof(mLightPositions));
    for (int i = 0; i < kLights; ++i) mLightIntensities[i] = record.light_intensity[i];
    // The two image-based intensities follow the directional ones in the same array, at indices 3
    // and 4 with three lights. drawModel() sends the array as one uniform, so this order has to
    // match the shader's.
    mLightIntensities[kLights] = record.irradiance_intensity;
    mLightIntensities[kLights + 1] = record.specular_intensity;
    __android_log_print(ANDROID_LOG_DEBUG, nullptr, "Component3DAvatar");
}

Component3DAvatar::~Component3DAvatar() {
    mRelease.releaseImage(mIrradianceImage);
    mRelease.releaseImage(mSpecularImage);
    mRelease.releaseImage(mBrdfImage);
}

IModel::ModelType Component3DAvatar::modelType() const {
    return mCategory == StickerInfo::CATEGORY_3D_AVATAR ? IModel::MODEL_TYPE_AVATAR : IModel::MODEL_TYPE_CHARACTER;
}

// The custom flag alone picks the source. A custom picture that fails to load or has the wrong
// shape gives null and does not fall back to the device file, so a package that asks for its own
// lighting gets that or none.
PxImagePtr Component3DAvatar::loadCubePicture(bool custom, const String8& customFile,
                                              const std::string& deviceFile) const {
    PxImagePtr image;
    if (custom) {
        // The format has no slash before the last part because the custom file names start with
        // one: name "a" and asset path "b" give "a/b/ibl/ibl_irradiance.jpg".
        const String8 path = String8::format("%s/%s%s", mStickerName.c_str(), mAssetPath.c_str(), customFile.c_str());
        image.reset(PxImage_createEmpty(0, 0, kPxFourccRGBA));
        if (image == nullptr || !AssetHelper::getInstance()->loadImageFile(mPackage.c_str(), path.c_str(), *image) ||
            image->data == nullptr) {
            ALOGW("avatar lighting picture %s cannot be read", path.c_str());
            return nullptr;
        }
    } else {
        image = loadDeviceFile(deviceFile);
        if (image == nullptr) return nullptr;
    }
    if (!isSixSquares(*image)) {
        ALOGW("avatar lighting picture %s is %dx%d, not six squares stacked: not used",
              custom ? customFile.c_str() : deviceFile.c_str(), image->width, image->height);
        return nullptr;
    }
    return image;
}

void Component3DAvatar::loadPictures() {
    mBrdfPicture = loadDeviceFile(kBrdfFile);
    // The table need not be square or stacked, so it skips isSixSquares(). An empty one is dropped
    // here because the upload takes the texture size from the picture.
    if (mBrdfPicture != nullptr && (mBrdfPicture->width < 1 || mBrdfPicture->height < 1)) mBrdfPicture = nullptr;
    mIrradiancePicture = loadCubePicture(mCustomIrradiance, kCustomIrradianceFile, kIrradianceFile);
    // The level's index in this vector is its mip level, so the loop stops at the first gap
    // instead of skipping it.
    mSpecularPictures.clear();
    for (int level = 0; level < kSpecularLevels; ++level) {
        PxImagePtr picture = loadCubePicture(mCustomSpecular, String8::format(kCustomSpecularFileFormat, level),
                                             String8::format(kSpecularFileFormat, level).c_str());
        // Each level is half the one before (at least 1): anything else would leave the cube incomplete.
        const int expected = level == 0 ? 0 : std::max(1, mSpecularPictures[0]->width >> level);
        // The expected width comes from level 0, not from a fixed size: with a 256 px base, level
        // 3 must be 32 px and level 8 must be 1 px. Level 0 sets the base and so has no expected
        // width. A failure there leaves the vector empty and the cube without a texture.
        if (picture == nullptr || (level > 0 && picture->width != expected)) {
            if (picture != nullptr) {
                ALOGW("avatar specular level %d is %d wide, not %d: the levels end before it", level, picture->width,
                      expected);
            }
            break;
        }
        mSpecularPictures.push_back(std::move(picture));
        // A base of 4 px stops here after three levels (4, 2, 1). Going on would accept further 1
        // px files, since the expected width is held at 1, and levels past that one do not belong
        // to a mip chain.
        if (mSpecularPictures.back()->width == 1) break;  // a 1 px level ends the chain
    }
}

int Component3DAvatar::initialize() {
    // A repeated call returns before decoding, so the pictures are not read twice. Missing
    // pictures are not an error: the component still counts as initialized and draws without that
    // light.
    if (mInitialized) return 0;
    loadPictures();
    mInitialized = true;
    return 0;
}

// Needs a current GL context. Each waiting picture is moved into a local first, which empties the
// member: later frames return at the top, a failed upload is not retried every frame, and the
// pixels are freed when the block ends. It runs before drawModel() binds its textures, because the
// uploads use the same first unit.
void Component3DAvatar::uploadPictures(int unit) {
    if (mBrdfPicture == nullptr && mIrradiancePicture == nullptr && mSpecularPictures.empty()) return;
    glActiveTexture(GL_TEXTURE0 + unit);
    if (mBrdfPicture != nullptr) {
        const PxImagePtr picture = std::move(mBrdfPicture);
        mRelease.releaseImage(mBrdfImage);
        mBrdfImage = EglImage::create(EglImage::IMAGE_TYPE_TEXTURE, picture->width, picture->height, kPxFourccRGBA,
                                      GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
        if (mBrdfImage->initialize() != 0 || mBrdfImage->setImageData(*picture, 0) != 0) {
            mBrdfImage->release();
            mBrdfImage = nullptr;
        }
    }
    if (mIrradiancePicture != nullptr) {
        const PxImagePtr picture = std::move(mIrradiancePicture);
        mRelease.releaseImage(mIrradianceImage);
        // The stacked picture is six faces high, so the face height is a sixth of it: 1536 / 6 =
        // 256.
        mIrradianceImage = EglImage::create(EglImage::IMAGE_TYPE_CUBE_MAP, picture->width, picture->height / kCubeFaces,
                                            kPxFourccRGBA, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
        if (mIrradianceImage->initialize() != 0 || mIrradianceImage->setImageData(*picture, 0) != 0) {
            mIrradianceImage->release();
            mIrradianceImage = nullptr;
        }
    }
    if (!mSpecularPictures.empty()) {
        const std::vector<PxImagePtr> pictures = std::move(mSpecularPictures);
        mSpecularPictures.clear();
        mRelease.releaseImage(mSpecularImage);
        mSpecularLevelCount = 0;
        const PxImage& base = *pictures[0];
        // The minification filter reads between mip levels, so sampling needs a complete chain.
        // That is why the level count is tracked here and turned into a maximum level below.
        mSpecularImage =
            EglImage::create(EglImage::IMAGE_TYPE_CUBE_MAP, base.width, base.height / kCubeFaces, kPxFourccRGBA,
                             GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
        if (mSpecularImage->initialize() != 0) {
            mSpecularImage->release();
            mSpecularImage = nullptr;
        } else {
            for (const PxImagePtr& picture : pictures) {
                // The counter doubles as the mip level of the next upload and grows after a
                // success, so it ends as the number of usable levels. If level 5 fails, levels 0
                // to 4 stay, the count is 5 and the maximum level becomes 4.
                if (mSpecularImage->setImageData(*picture, mSpecularLevelCount) != 0) break;
                ++mSpecularLevelCount;
            }
            if (mSpecularLevelCount == 0) {
                mSpecularImage->release();
                mSpecularImage = nullptr;
            } else {
                // The chain ends at the last level uploaded, so the cube is complete whatever was missing.
                glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, mSpecularLevelCount - 1);
            }
        }
    }
    glActiveTexture(GL_TEXTURE0);
}

int Component3DAvatar::release() {
    if (!mInitialized) return 0;
    {
        // Taking the lock lets a mapper call in progress finish before the helper is given back.
        // The null pointer left behind is what faceData() and resetMapper() test under the same
        // lock.
        std::lock_guard<std::mutex> lock(mMapperLock);
        if (mAvatarHelper != nullptr) {
            AvatarHelper::releaseInstance();
            mAvatarHelper = nullptr;
        }
        mLandmarks.clear();
        mLandmarks.shrink_to_fit();
        mPoints3D.clear();
        mPoints3D.shrink_to_fit();
    }
    mRelease.releaseImage(mIrradianceImage);
    mRelease.releaseImage(mSpecularImage);
    mRelease.releaseImage(mBrdfImage);
    mBrdfPicture = nullptr;
    mIrradiancePicture = nullptr;
    mSpecularPictures.clear();
    mSpecularLevelCount = 0;
    mMapperInitialized = false;
    mInitialized = false;
    mTrackingValid = false;
    mReinitFrames = 0;
    return 0;
}

int Component3DAvatar::reset() {
    if (mCameraType == StickerInfo::CAMERA_ENABLE)
        std::fill(std::begin(mLastModelMatrix), std::end(mLastModelMatrix), 0.0f);
    return 0;
}

// Worked example: surface type 1, a camera that is not the single front one, UI orientation 0 and
// roll 10 give 180 - 0 + 90 = 270, then 280, folded to -80. The single front camera skips the swap
// of 0 and 180 and gives 90 + 10 = 100. With another surface type, orientation 90 becomes 270 and
// roll -20 gives 250, folded to -110.
float Component3DAvatar::avatarYaw(int previewSurfaceType, int cameraMode, int uiOrientation, float roll) {
    int o = uiOrientation;
    if (previewSurfaceType == 1) {
        if (cameraMode != EglProgramManager::CAMERA_MODE_SINGLE_FRONT && o % 180 == 0) o = 180 - o;
        o += 90;
    } else {
        o = kFullTurn - o;
    }
    o %= kFullTurn;
    float y = roll + static_cast<float>(o);
    // Removes whole turns first, so one correction below is enough for a roll of more than a turn:
    // 670 becomes 310 and then -50.
    y -= std::trunc(y / kFullTurn) * kFullTurn;
    if (y > 180.0f) {
        y -= kFullTurn;
    } else if (y < -180.0f) {
        y += kFullTurn;
    }
    return y;
}

void Component3DAvatar::faceData(int faceCount, int faceVersion, const void* data) {
    if (!mInitialized || data == nullptr) return;
    // After a reset the next kReinitFrames face records are counted and thrown away, so with 5 the
    // sixth is the first to reach the mapper. Calls with null data return earlier and do not
    // count.
    if (mReinitFrames >= 1) {
        --mReinitFrames;
        return;
    }
    const FaceInfo::Face& face = *static_cast<const FaceInfo::Face*>(data);
    std::lock_guard<std::mutex> lock(mMapperLock);
    if (mAvatarHelper == nullptr) return;
    const int n = landmarkCount(faceVersion);
    // Sized for the largest landmark count seen, so a face version with more landmarks never writes past them.
    if (mLandmarks.size() < static_cast<size_t>(n) * 2) mLandmarks.resize(static_cast<size_t>(n) * 2);
    if (mPoints3D.size() < static_cast<size_t>(n) * 3) mPoints3D.resize(static_cast<size_t>(n) * 3);
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
        mLandmarks[2 * i] = face.points[i][0];
        mLandmarks[2 * i + 1] = face.points[i][1];
        for (int k = 0; k < 3; ++k) mPoints3D[3 * i + k] = face.points3D[i][k];
    }
    float headAngles[3] = {0.0f, 0.0f, 0.0f};
    AvatarHelper::AvatarDataType type = AvatarHelper::AVATAR_DATA_TYPE_0;
    // The first record starts the mapper and goes in as type 0 with zero angles; later ones go in
    // as type 1 with the pose. The pose angles are reordered (1, 2, 0) and turned into radians, so
    // 90 degrees becomes about 1.571.
    if (mMapperInitialized) {
        FaceInfo::FacePose pose;
        face.getFacePose(pose);
        headAngles[0] = pose.angle[1] * kDegreesToRadians;
        headAngles[1] = pose.angle[2] * kDegreesToRadians;
        headAngles[2] = pose.angle[0] * kDegreesToRadians;
        type = AvatarHelper::AVATAR_DATA_TYPE_1;
    } else {
        // The preview size is handed over at this one point, so DATA_PREVIEW has to come before
        // the first face; otherwise the mapper would start with 0 x 0.
        if (mAvatarHelper->initialize(mPreviewWidth, mPreviewHeight) != 0) {
            ALOGD("mapper initialize success");
        } else {
            ALOGD("mapper initialize fail");
        }
        mMapperInitialized = true;
    }
    mTrackingValid = mAvatarHelper->setData(type, mLandmarks.data(), mPoints3D.data(), headAngles, faceCount) != 0;
    // When the mapper rejects a record, the last weights stay as they were and just the angle goes
    // to neutral. The model is told through mTrackingValid that they are stale.
    if (mTrackingValid) {
        mAvatarHelper->getAvatarWeights(&mAvatarWeights, false);
        mAvatarHelper->getAvatarAngle(&mAvatarAngle, false);
    } else {
        mAvatarHelper->getNeutralAvatarAngle(&mAvatarAngle);
    }
}

void Component3DAvatar::resetMapper(int faceVersion) {
    std::lock_guard<std::mutex> lock(mMapperLock);
    if (mAvatarHelper == nullptr) return;
    // Starts the countdown that faceData() runs down and that drawModel() reports to the model as
    // a reset in progress.
    mReinitFrames = kReinitFrames;
    mAvatarHelper->getAvatarWeights(&mAvatarWeights, true);
    mAvatarHelper->getAvatarAngle(&mAvatarAngle, true);
    const size_t n = static_cast<size_t>(landmarkCount(faceVersion));
    // The mapper is fed one record of zeros with a face count of 0. Local buffers are used so that
    // the last real landmarks in the members are not overwritten.
    std::vector<float> landmarks(n * 2, 0.0f);
    std::vector<float> points3D(n * 3, 0.0f);
    float headAngles[3] = {0.0f, 0.0f, 0.0f};
    mAvatarHelper->setData(AvatarHelper::AVATAR_DATA_TYPE_1, landmarks.data(), points3D.data(), headAngles, 0);
}

void Component3DAvatar::setData(DataType code, float a, float b, void* p) {
    switch (code) {
        case DATA_FACE:
            faceData(toInt(a), toInt(b), p);
            break;
        case DATA_HEAD_ANGLES:
            if (p == nullptr) return;
            // The pointer must refer to three floats. The yaw is folded right here with the
            // surface type stored so far, so a DATA_PREVIEW that arrives later does not change it
            // until the next head angles.
            std::memcpy(mHeadAngles, p, sizeof(mHeadAngles));
            mAvatarYaw = avatarYaw(mPreviewSurfaceType, toInt(a), toInt(b), mHeadAngles[2]);
            break;
        case DATA_SCENE:
            mSceneType = toInt(a);
            break;
        case DATA_PREVIEW:
            mPreviewSurfaceType = toInt(a);
            mPreviewWidth = toInt(b);
            // The height travels in the pointer's own value and the pointer is not dereferenced,
            // so null here means a height of 0, not missing data.
            mPreviewHeight = static_cast<int>(reinterpret_cast<intptr_t>(p));
            break;
        case DATA_AVATAR_RESET:
            resetMapper(toInt(b));
            break;
        default:
            break;
    }
}

int Component3DAvatar::onDrawFrame(EglProgramManager& manager, const ComponentDrawInfo& info, float* faceMatrix) {
    mCameraType = info.mCameraType;
    sp<IModel> model;
    if (info.mAssetModel != nullptr) {
        model = info.mAssetModel->getModel(mModelFormat, mPackage, mStickerName, mAssetPath, modelType());
    }
    // A null model is still passed on, because drawModel() attaches the deferred release to the
    // manager before it tests the model.
    return drawModel(manager, info, faceMatrix, model);
}

int Component3DAvatar::drawModel(EglProgramManager& manager, const ComponentDrawInfo& info, float* faceMatrix,
                                 const sp<IModel>& model) {
    mRelease.attach(manager);
    mCameraType = info.mCameraType;
    if (model == nullptr || faceMatrix == nullptr) return 0;

    // The model gets its weights and animation before the projection test, so its state keeps up
    // even in frames where nothing is drawn. A scene without a trigger sets no animation.
    model->setAvatarWeights(mAvatarWeights, mAvatarAngle, mAvatarYaw, mTrackingValid, mReinitFrames > 0);
    const auto trigger = mTriggers.find(static_cast<StickerInfo::SceneType>(mSceneType));
    if (trigger != mTriggers.end()) model->setAnimation(trigger->second, trigger->first);

    // Without a perspective (no face record has given one yet) there is nowhere to draw.
    float projection[16];
    std::memcpy(projection, info.mProjection3D, sizeof(projection));
    // Elements 0 and 5 are the perspective's x and y scales. Element 5 is a divisor below for
    // avatars, so zero has to be refused here, before any GL state changes.
    if (!allFinite(projection, 16) || projection[0] == 0.0f || projection[5] == 0.0f) return 0;

    glEnable(GL_DEPTH_TEST);
    // Clears the depth left by earlier draws, which would otherwise hide parts of this model.
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthFunc(GL_LEQUAL);

    const int mode = manager.getCameraMode();
    const EglProgramManager::GeometryType g = manager.getCameraGeometryType(0);
    const bool frontCamera = mode == EglProgramManager::CAMERA_MODE_SINGLE_FRONT;
    const bool windingChanged =
        frontCamera
            ? (g == EglProgramManager::GEOMETRY_TYPE_FLIP || g == EglProgramManager::GEOMETRY_TYPE_MIRROR)
            : (g == EglProgramManager::GEOMETRY_TYPE_NORMAL || g == EglProgramManager::GEOMETRY_TYPE_ROTATE_180);
    // A mirrored picture reverses the order of the corners on screen, so front faces must be taken
    // as clockwise. The default is put back at the end, also when there is no program.
    if (windingChanged) glFrontFace(GL_CW);

    float k = kSmoothingEnable;
    if (mCameraType != StickerInfo::CAMERA_ENABLE) {
        // The clamp comes before the blend, so an outlier of -500 enters the history as -350. It
        // writes to the caller's matrix, which therefore sees the clamped value.
        faceMatrix[14] = std::min(std::max(faceMatrix[14], kTrackedZMin), kTrackedZMax);
        k = kSmoothingOther;
    }
    float m[16];
    // k is the share of the old matrix. With 0.1, a value jumping from 0 to 100 reads 90 and then
    // 99; with 0.4 it reads 60, 84 and 93.6.
    for (int i = 0; i < 16; ++i) m[i] = faceMatrix[i] + k * (mLastModelMatrix[i] - faceMatrix[i]);
    // Saved before the avatar scaling below; saving it later would halve the history again in
    // every frame.
    std::memcpy(mLastModelMatrix, m, sizeof(m));

    if (mCategory == StickerInfo::CATEGORY_3D_AVATAR) {
        // Halves the model and its x and y offsets but keeps its z, since the doubling here
        // cancels the 0.5 of the loop.
        m[14] *= 2.0f;
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 3; ++row) m[column * 4 + row] *= 0.5f;
        }
        // Halves the vertical field of view: a scale of 1 means a half angle of 45 degrees, which
        // becomes 22.5 and gives 2.414. The x scale is multiplied by the same ratio to keep the
        // aspect.
        const float p5 = 1.0f / std::tan(std::atan(1.0f / projection[5]) / 2.0f);
        projection[0] = projection[0] / projection[5] * p5;
        projection[5] = p5;
    }
    // The depth range follows the model: z = -300 gives near 300 and far 3300, so element 10 is
    // -1.2 and element 14 is -660. For z = 100 the near plane stays at kNearMin, because a
    // perspective needs a positive one.
    const float near = std::max(-m[14], kNearMin);
    const float far = near + kDepthSpan;
    projection[10] = (near + far) / (near - far);
    projection[14] = 2.0f * far * near / (near - far);
    std::memcpy(mLastProjection, projection, sizeof(projection));

    const float a0 = mHeadAngles[0];
    const float a1 = mHeadAngles[1];
    const float a2 = mHeadAngles[2];
    float clip[16];
    GLMath::setRotateQuaternionM(clip, a1, -a0, 0.0f);
    const float c = std::cos(a2 * kDegreesToRadians);
    const float s = std::sin(a2 * kDegreesToRadians);
    const float reflection[16] = {c, s, 0.0f, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    // Turns the lights against the head roll, about the z axis: at a roll of 90 degrees a light at
    // (1, 0) moves to (0, -1). The z of the light is kept.
    const float t = (kFullTurn - a2) * kDegreesToRadians;
    const float ct = std::cos(t);
    const float st = std::sin(t);
    for (int i = 0; i < kLights; ++i) {
        const float x = mLightPositions[i][0];
        const float y = mLightPositions[i][1];
        mLastLights[i][0] = x * ct - y * st;
        mLastLights[i][1] = x * st + y * ct;
        mLastLights[i][2] = mLightPositions[i][2];
    }

    int unit = info.mTextureUnit;
    uploadPictures(unit);
    const sp<EglProgram> program =
        info.mAssetProgram != nullptr ? info.mAssetProgram->getProgram(AssetProgram::PROGRAM_TYPE_AVATAR_PBR) : nullptr;
    if (program != nullptr) {
        program->bindProgram();
        if (info.mClipHelper != nullptr) {
            glActiveTexture(GL_TEXTURE0 + unit);
            info.mClipHelper->bindTexture();
            program->setUniformi("faceSampler", unit);
            program->setUniformf("u_faceClipping", 1.0f);
            ++unit;
        } else {
            // Unit 0 holds no cube map, so the unused mask sampler can share no unit with one.
            program->setUniformi("faceSampler", 0);
            program->setUniformf("u_faceClipping", 0.0f);
        }
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        program->setUniformfv(
            "u_viewSize", 2, 1,
            glm::value_ptr(glm::vec2(static_cast<float>(viewport[2]), static_cast<float>(viewport[3]))));
        program->setUniformMatrixfv("u_ClipMatrix", 4, 1, clip);
        program->setUniformMatrixfv("u_ReflMatrix", 4, 1, reflection);
        program->setUniformfv("u_light_pos", 3, kLights, &mLastLights[0][0]);
        program->setUniformfv("u_light_intensity", 1, kLightIntensities, mLightIntensities);
        const float eye[3] = {0.0f, 0.0f, kEyeDistance};
        program->setUniformfv("u_view_pos", 3, 1, eye);

        // Every lighting sampler gets a unit of its own; a missing texture leaves the empty one there.
        struct Slot {
            const sp<EglImage>& image;
            GLenum target;
            const char* sampler;
        };
        // Binding goes on from the unit after the mask. With a first unit of 1 and a mask, the
        // mask has 1, these three have 2, 3 and 4, and the model starts at 5.
        const Slot slots[] = {
            {mIrradianceImage, GL_TEXTURE_CUBE_MAP, "irradianceIBLSampler"},
            {mSpecularImage, GL_TEXTURE_CUBE_MAP, "specularIBLSampler"},
            {mBrdfImage, GL_TEXTURE_2D, "brdfLUTSampler"},
        };
        for (const Slot& slot : slots) {
            glActiveTexture(GL_TEXTURE0 + unit);
            if (slot.image != nullptr) {
                slot.image->bindTexture();
            } else {
                glBindTexture(slot.target, 0);
            }
            program->setUniformi(slot.sampler, unit);
            ++unit;
        }
        glActiveTexture(GL_TEXTURE0);

        float view[16];
        GLMath::setIdentityM(view);
        // The view moves the scene back by the same distance that u_view_pos reports, so the two
        // must change together or highlights would be computed for another eye.
        view[14] = -kEyeDistance;
        const glm::mat4 viewProjection = glm::make_mat4(projection) * glm::make_mat4(view);
        model->onDrawFrame(program, static_cast<unsigned int>(unit), viewProjection, glm::make_mat4(m));
        program->unbindProgram();
    }
    if (windingChanged) glFrontFace(GL_CCW);
    glDisable(GL_DEPTH_TEST);
    return 0;
}
