// Makeup painted onto the face ("face_makeup", 122): up to eight layer pictures, each in a style the
// parameter string picks, drawn on triangle meshes that follow the face every frame. The sequence group
// sends the face (DATA_LANDMARKS: its 2D points) and the 88 makeup mesh points (DATA_MAKEUP with
// a = kMeshPointsPayload), and once the parameter string (DATA_MAKEUP with a = kParametersPayload).
//
// Layers, in drawing order, with the parameter key that sets their level (0 or below: off; the level is
// also the style number in the file name "<name>/face_arbeauty_<index>/<folder>/<file>_<level>.png"):
// face "CH", face hair "FH", face shading "FS" on the face mesh; eyeshadow "SH", eyelash "LA", eyebrow
// "BR" on both eyes or brows; lips "MO" (an upper and a lower picture). "OVERLAY" / 8 is the opacity of
// every layer; before any parameter string all levels are 1, so every layer shows style 1 at 1/8.
//
// GL objects: the program and the textures are made on the first drawing call after initialize() (and
// the pictures reloaded on the first call after a parameter string); release() hands them to the
// program manager's deferred release.
//
// Thread: the render thread; release() also on the thread that replaces the filter (never during a
// frame).
#pragma once

#include <array>
#include <vector>

#include <utils/StrongPointer.h>

#include "egl/EglImage.h"
#include "egl/EglProgram.h"
#include "sticker/component/FaceMakeupMesh.h"
#include "sticker/component/IComponent.h"
#include "egl/DeferredRelease.h"

class ComponentFaceMakeup : public IComponent {
  public:
    /// The value of a in setData(DATA_MAKEUP, a, version, p) that tells the two payloads apart: p is
    /// then float[88][2] mesh points, or a NUL-terminated parameter string.
    static constexpr float kMeshPointsPayload = 0.0f;
    static constexpr float kParametersPayload = 1.0f;

    /// The parameters of the string, in the order of mParameters.
    enum Parameter : int {
        PARAM_OVERLAY = 0,  // opacity x 8
        PARAM_CH,           // face
        PARAM_LA,           // eyelash
        PARAM_SH,           // eyeshadow
        PARAM_BR,           // eyebrow
        PARAM_MO,           // lips
        PARAM_FH,           // face hair
        PARAM_FS,           // face shading
        kParameterCount,
    };
    /// The layer textures.
    enum Texture : int {
        TEXTURE_FACE = 0,
        TEXTURE_FACE_EXT1,  // face hair
        TEXTURE_FACE_EXT2,  // face shading
        TEXTURE_EYELASH,
        TEXTURE_EYESHADOW,
        TEXTURE_EYEBROW,
        TEXTURE_LIP_UP,
        TEXTURE_LIP_DOWN,
        kTextureCount,
    };
    static constexpr int kMakeupPoints = 88;
    static constexpr float kOverlaySteps = 8.0f;

    ComponentFaceMakeup(const char* package, const char* name, int zOrder, const StickerInfo::Component& record);
    ~ComponentFaceMakeup() override;

    /// Marks the component initialized (category 122 only); the display level becomes OVERLAY / 8. 0.
    int initialize() override;
    /// Every texture and the program to the manager's deferred release; the points are dropped. 0.
    int release() override;
    /// The next drawing call draws nothing. 0.
    int reset() override;
    /// DATA_LANDMARKS: p a FaceInfo::Face (b its version: 1 and 2 carry 108 points, others 172);
    /// DATA_MAKEUP: see kMeshPointsPayload. Null p and other codes are ignored.
    void setData(DataType code, float a, float b, void* p) override;
    /// Draws the layers that have a picture and a level of 1 or more; nothing before the face points
    /// arrived, nothing without the program. The matrix is not used. Always 0.
    int onDrawFrame(EglProgramManager& manager, const ComponentDrawInfo& info, float* matrix) override;

    /// For tests.
    int getParameter(Parameter which) const { return mParameters[which]; }
    float getDisplayLevel() const { return mDisplayLevel; }
    int getFacePointCount() const { return mFacePointCount; }
    bool hasTexture(Texture which) const { return mTextures[which] != nullptr; }

  private:
    /// Loads the pictures of the current levels; a picture that does not load keeps the layer's texture.
    void loadImage();
    bool buildProgram();
    void updateMeshes(facemakeup::PointSet set, const float* points, int count);
    void drawMesh(const float* positions, const float* texcoords, const uint8_t* triangles, int triangleCount);
    void releaseGlObjects();

    std::vector<float> mFacePoints;  // (x, y) pairs in preview pixels
    bool mHaveFacePoints = false;
    bool mHaveMakeupPoints = false;
    float mMakeupPoints[kMakeupPoints * 2] = {};
    std::array<std::vector<float>, facemakeup::MESH_COUNT> mMeshPositions;
    std::array<android::sp<EglImage>, kTextureCount> mTextures;
    android::sp<EglProgram> mProgram;
    bool mProgramFailed = false;
    bool mLoaded = false;  // the pictures of the current levels were loaded
    int mSkipCount = 0;
    bool mReload = false;
    int mParameters[kParameterCount];
    float mDisplayLevel = 1.0f / kOverlaySteps;
    int mFacePointCount = facemakeup::kFacePoints172;
    DeferredRelease mDeferred;
};
