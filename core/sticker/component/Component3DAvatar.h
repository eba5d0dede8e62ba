// A glTF avatar (category 3D_avatar, 120) or character (3D_character, 121) riding on a tracked face:
// drawn by its model with the avatar program (physically based shading, type 111), lit by up to three
// directional lights of the package and by image-based light, placed by the face's 3D matrix smoothed
// over time, turned by the in-plane head angle, fed to the avatar mapper (which may give morph weights
// and an eye angle), and told by the package's triggers when a scene starts a gesture animation or the
// alpha sequences.
//
// Data the sequence group sends every frame, in this order: DATA_PREVIEW, DATA_FACE, DATA_HEAD_ANGLES,
// DATA_SCENE, then the draw with the face's 3D matrix; DATA_AVATAR_RESET when the tracking restarts.
//
// Image-based light: the BRDF table "/system/cameradata/ibl/brdfLUT.png" (x = NdotV, y = 1 - roughness,
// red the scale and green the bias of the split sum), the irradiance cube "ibl_irradiance.jpg" and the
// pre-filtered specular cube "ibl_specular_0.jpg" .. "ibl_specular_8.jpg" (256 px faces down to 1 px,
// roughness level / 8), each cube six square faces +X, -X, +Y, -Y, +Z, -Z stacked top to bottom; the
// cubes come from the package's "<name>/<asset path>/ibl/" folder when the record asks for customised
// ones, else from "/system/cameradata/ibl/". initialize() decodes them; the first draw uploads them.
// A picture that is missing or not six squares makes no texture (its light is then zero); a specular
// level of the wrong size ends the mip chain before it.
//
// Texture units, from the draw context's unit u: the face mask (only with a ClipHelper), then the
// irradiance cube, the specular cube and the BRDF table, one unit each whether or not the picture
// exists (a missing one gets the empty texture, so that no sampler is left on a unit of another kind);
// the model takes the units after these.
//
// GL objects: the three textures go to the program manager's deferred release (DeferredRelease).
//
// Thread: the render thread of the sticker filter; release() also on the thread that replaces it
// (never during a frame). mMapperLock serialises the mapper calls and the landmark buffers.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <glm/vec4.hpp>
#include <utils/String8.h>
#include <utils/StrongPointer.h>

#include "egl/DeferredRelease.h"
#include "egl/EglImage.h"
#include "model/IModel.h"
#include "platform/avatar/AvatarHelper.h"
#include "platform/image/PxImagePtr.h"
#include "sticker/component/IComponent.h"

class Component3DAvatar : public IComponent {
  public:
    static constexpr const char* kBrdfFile = "/system/cameradata/ibl/brdfLUT.png";
    static constexpr const char* kIrradianceFile = "/system/cameradata/ibl/ibl_irradiance.jpg";
    static constexpr const char* kSpecularFileFormat = "/system/cameradata/ibl/ibl_specular_%d.jpg";
    static constexpr const char* kCustomIrradianceFile = "/ibl/ibl_irradiance.jpg";       // after name/asset path
    static constexpr const char* kCustomSpecularFileFormat = "/ibl/ibl_specular_%d.jpg";  // after name/asset path
    static constexpr int kSpecularLevels = 9;                                             // mip levels 0 to 8
    static constexpr int kCubeFaces = 6;
    static constexpr int kLights = StickerInfo::kLightSlots;  // 3 directional lights
    static constexpr int kLightIntensities = kLights + 2;     // + irradiance, specular
    static constexpr int kReinitFrames = 5;                   // faces the mapper skips after a reset
    static constexpr float kEyeDistance = 500.0f;             // the eye at (0, 0, 500); V steps back 500
    static constexpr float kNearMin = 20.0f;
    static constexpr float kDepthSpan = 3000.0f;    // far = near + 3000
    static constexpr float kTrackedZMin = -350.0f;  // z clamp of the face matrix outside camera type enable
    static constexpr float kTrackedZMax = 160.0f;
    static constexpr float kSmoothingEnable = 0.1f;  // share of the last matrix, camera type enable
    static constexpr float kSmoothingOther = 0.4f;

    Component3DAvatar(const char* package, const char* name, int zOrder, const StickerInfo::Component& record);
    ~Component3DAvatar() override;

    /// Once: decodes the three lighting pictures (the textures are made at the first draw) and marks the
    /// component initialized. 0.
    int initialize() override;
    /// Only when initialized: gives the mapper up for good, the textures go to the deferred release,
    /// the landmark buffers are freed; not initialized. 0.
    int release() override;
    /// Camera type enable: the smoothing starts again from zero. Otherwise nothing. 0.
    int reset() override;
    /// DATA_FACE (face count, face version, const FaceInfo::Face*), DATA_HEAD_ANGLES (camera mode, UI
    /// orientation in degrees, float[3] clamped yaw, pitch, roll in degrees), DATA_SCENE (scene type),
    /// DATA_PREVIEW (surface type, width, height as the pointer value), DATA_AVATAR_RESET (0, face
    /// version). Other codes and null pointers are ignored.
    void setData(DataType code, float a, float b, void* p) override;
    /// Draws the model of the draw context's model cache (nothing when there is none). faceMatrix: the
    /// face's 3D matrix (16 floats, column-major); outside camera type enable its z translation is
    /// clamped in place. Always 0.
    int onDrawFrame(EglProgramManager& manager, const ComponentDrawInfo& info, float* faceMatrix) override;
    /// onDrawFrame with the model given: everything after the model cache. A null model draws nothing
    /// and changes no GL state.
    int drawModel(EglProgramManager& manager, const ComponentDrawInfo& info, float* faceMatrix,
                  const android::sp<IModel>& model);

    /// The head angle of DATA_HEAD_ANGLES folded with the UI orientation: (degrees, -180..180).
    static float avatarYaw(int previewSurfaceType, int cameraMode, int uiOrientation, float roll);

    // Read access for tests and tools: what the last calls left.
    IModel::ModelType modelType() const;
    float getAvatarYaw() const { return mAvatarYaw; }
    int getSceneType() const { return mSceneType; }
    int getReinitFrames() const { return mReinitFrames; }
    bool isMapperInitialized() const { return mMapperInitialized; }
    int getLandmarkCount() const { return static_cast<int>(mPoints3D.size() / 3); }
    const float* getLastModelMatrix() const { return mLastModelMatrix; }
    const float* getLastProjection() const { return mLastProjection; }
    const float* getLastLights() const { return &mLastLights[0][0]; }
    bool hasIrradianceTexture() const { return mIrradianceImage != nullptr; }
    bool hasSpecularTexture() const { return mSpecularImage != nullptr; }
    bool hasBrdfTexture() const { return mBrdfImage != nullptr; }
    /// The number of specular mip levels the last upload made (0 without a texture).
    int getSpecularLevels() const { return mSpecularLevelCount; }

  private:
    void loadPictures();
    PxImagePtr loadCubePicture(bool custom, const android::String8& customFile, const std::string& deviceFile) const;
    void uploadPictures(int unit);
    void faceData(int faceCount, int faceVersion, const void* face);
    void resetMapper(int faceVersion);

    const android::String8 mStickerName;
    const int mModelFormat;
    float mLightPositions[kLights][3];
    float mLightIntensities[kLightIntensities];
    const bool mCustomIrradiance;
    const bool mCustomSpecular;
    float mHeadAngles[3] = {0.0f, 0.0f, 0.0f};
    android::sp<AvatarHelper> mAvatarHelper;
    android::sp<EglImage> mIrradianceImage;
    android::sp<EglImage> mSpecularImage;
    android::sp<EglImage> mBrdfImage;
    bool mMapperInitialized = false;
    std::map<std::string, float> mAvatarWeights;
    int mSceneType = StickerInfo::SCENE_NONE;
    int mPreviewSurfaceType = 1;
    int mPreviewWidth = 0;
    int mPreviewHeight = 0;
    glm::vec4 mAvatarAngle{0.0f, 0.0f, 0.0f, 0.0f};
    float mAvatarYaw = 0.0f;
    const std::map<StickerInfo::SceneType, StickerInfo::TriggerType> mTriggers;
    bool mTrackingValid = false;
    int mReinitFrames = 0;
    std::mutex mMapperLock;
    int mCameraType = StickerInfo::CAMERA_ENABLE;
    float mLastModelMatrix[16] = {};
    std::vector<float> mLandmarks;  // N x 2, N of the largest face version seen
    std::vector<float> mPoints3D;   // N x 3

    // Decoded pictures waiting for the first draw's upload.
    PxImagePtr mBrdfPicture;
    PxImagePtr mIrradiancePicture;
    std::vector<PxImagePtr> mSpecularPictures;
    int mSpecularLevelCount = 0;
    float mLastProjection[16] = {};
    float mLastLights[kLights][3] = {};
    DeferredRelease mRelease;
};
