// The 3D model component (category 3D_model, 119): a lit OBJ model fixed to a tracked face. Each draw
// takes the model of the folder "3D_model_<index>" from the draw context's model cache, smooths the
// face's 3D matrix over time (M = F + 0.1 (L - F), so the first draw after construction or reset() uses
// 0.9 F), and draws every sub-mesh with the lit program type the model picks (105 to 108), clipped
// against the face mask when the draw context has one.
//
// Matrices (4x4, column-major, column vectors): MVP = P x V x M with P the draw context's 3D projection
// and V the step back of 500 along z; clip matrix K = GLMath::setRotateQuaternionM(a1, a0, 0); reflection
// R = V x Rz(a2 + 180 degrees) x M; M0 = M without its translation, normal matrix transpose(inverse(M0)).
// The light of slot 0 turns by (360 - a2) degrees about z; the eye is at (0, 0, 500). a0, a1, a2: the head
// angles of DATA_HEAD_ANGLES in degrees (a2 the roll).
//
// Texture units: every sub-mesh binds its maps from the draw context's unit + 1 upward and the face
// mask on the unit the model leaves free; a unit at or beyond the GL limit is never bound (that
// sub-mesh is drawn as without a mask). A draw context whose first unit is not usable, a projection
// that is all zero or not finite, or a missing face matrix draws nothing and changes no GL state.
//
// GL objects: none of its own; the model belongs to the cache of the draw context.
//
// Thread: the render thread (setData too); release() also on the thread that replaces the filter.
#pragma once

#include <utils/String8.h>

#include "model/IModel.h"
#include "sticker/component/IComponent.h"

class Component3DModel : public IComponent {
  public:
    /// The fixed view: a step back of 500 along z; the eye sits at (0, 0, kViewDistance).
    static constexpr float kViewDistance = 500.0f;
    /// Weight of the previous matrix in the smoothing of the face matrix.
    static constexpr float kSmoothing = 0.1f;

    /// name: the sticker's folder in the package (the model cache's dir); the model folder is
    /// "3D_model_<record.index>". Reads the record's version (model format), light slot 0, clip type and
    /// clip factor. Makes no GL object.
    Component3DModel(const char* package, const char* name, int zOrder, const StickerInfo::Component& record);
    ~Component3DModel() override;

    /// Marks the component initialized; loads nothing (the cache loads the model at the first draw). 0.
    int initialize() override;
    /// Clears the initialized flag; the model stays in the draw context's cache. 0.
    int release() override;
    /// The next draw starts the smoothing again (0.9 F). 0.
    int reset() override;
    /// DATA_HEAD_ANGLES (0, 0, float[3]* a0, a1, a2 in degrees): copies the angles. Other codes and a null
    /// pointer are ignored.
    void setData(DataType code, float a, float b, void* p) override;
    /// Draws the model with faceMatrix (16 floats, column-major); always 0. No model (a version that names
    /// no model kind, no cache) draws nothing and changes no GL state. Leaves depth test and culling off,
    /// the depth function GL_LEQUAL and the front faces counter-clockwise.
    int onDrawFrame(EglProgramManager& manager, const ComponentDrawInfo& info, float* faceMatrix) override;

    /// The smoothed face matrix of the last draw (column-major).
    const float* getLastModelMatrix() const { return mLastModelMatrix; }

  private:
    const android::String8 mStickerName;
    const int mModelFormat;
    const int mLightType;
    float mLightPosition[3];
    float mHeadAngles[3] = {0.0f, 0.0f, 0.0f};
    const int mClipType;
    float mClipFactor[4];
    float mLastModelMatrix[16] = {};
    int mMaxTextureUnits = 0;  // GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, read at the first draw
};
