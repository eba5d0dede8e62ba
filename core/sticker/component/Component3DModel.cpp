// Draws an OBJ model on a tracked face, one sub-mesh after another, each with the program that its
// type asks for. setData() stores the head angles, and onDrawFrame() combines them with the
// smoothed face matrix into the transforms, light and mask uniforms that all sub-meshes share.
// Model and programs come from the caches in the draw context, so this class has no GL objects to
// free. The smoothed matrix is carried from frame to frame until reset() clears it.
#define LOG_TAG "VEXIMAGING"
#include "sticker/component/Component3DModel.h"

#include <cmath>
#include <cstring>

#include <GLES2/gl2.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <log/log.h>

#include "platform/math/GLMath.h"

using android::sp;
using android::String8;

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRollOffsetDegrees = 180.0f;  // the reflection frame turns by the roll + 180
constexpr float kFullTurnDegrees = 360.0f;    // the light turns by 360 - the roll

// One NaN or infinite element would spread through the matrix product to every vertex, so a single
// one is enough to refuse the matrix. An all-zero matrix is finite but maps everything to a point
// with w = 0.
bool usableProjection(const float* m) {
    bool nonZero = false;
    for (int i = 0; i < 16; ++i) {
        if (!std::isfinite(m[i])) return false;
        if (m[i] != 0.0f) nonZero = true;
    }
    return nonZero;
}

// Front faces turn clockwise when the camera picture reaches the preview mirrored once: a front camera
// drawn flipped or mirrored, or any other camera drawn as it is or rotated.
bool clockwiseFront(int cameraMode, EglProgramManager::GeometryType g) {
    if (cameraMode == EglProgramManager::CAMERA_MODE_SINGLE_FRONT) {
        return g == EglProgramManager::GEOMETRY_TYPE_FLIP || g == EglProgramManager::GEOMETRY_TYPE_MIRROR;
    }
    return g == EglProgramManager::GEOMETRY_TYPE_NORMAL || g == EglProgramManager::GEOMETRY_TYPE_ROTATE_180;
}

// The type with both features appears here and in hasNormalMap(), so such a sub-mesh gets both
// extra matrices.
bool hasReflection(AssetProgram::ProgramType t) {
    return t == AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION || t == AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION_NORMAL;
}

bool hasNormalMap(AssetProgram::ProgramType t) {
    return t == AssetProgram::PROGRAM_TYPE_OBJ_NORMAL || t == AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION_NORMAL;
}

}  // namespace

Component3DModel::Component3DModel(const char* package, const char* name, int zOrder,
                                   const StickerInfo::Component& record)
    : IComponent(package, String8::format("3D_model_%d", record.index), record, zOrder),
      mStickerName(name ? name : ""),
      mModelFormat(record.version),
      mLightType(record.light_type[0]),
      mClipType(record.clip_type) {
    std::memcpy(mLightPosition, record.light_position[0], sizeof(mLightPosition));
    std::memcpy(mClipFactor, record.clip_factor, sizeof(mClipFactor));
}

Component3DModel::~Component3DModel() = default;

int Component3DModel::initialize() {
    mInitialized = true;
    return 0;
}

int Component3DModel::release() {
    mInitialized = false;
    return 0;
}

int Component3DModel::reset() {
    // The next draw then blends with zeros and yields the face matrix times (1 - kSmoothing). All
    // 16 elements shrink alike, the last one included, so the perspective divide cancels the
    // factor and the model does not appear shrunken.
    std::memset(mLastModelMatrix, 0, sizeof(mLastModelMatrix));
    return 0;
}

void Component3DModel::setData(DataType code, float, float, void* p) {
    // The pointer must refer to three floats. Other codes are dropped here, and the angles stay in
    // use until the next record.
    if (code != DATA_HEAD_ANGLES || p == nullptr) return;
    std::memcpy(mHeadAngles, p, sizeof(mHeadAngles));
}

int Component3DModel::onDrawFrame(EglProgramManager& manager, const ComponentDrawInfo& info, float* faceMatrix) {
    if (info.mAssetModel == nullptr || info.mAssetProgram == nullptr || faceMatrix == nullptr) return 0;
    const sp<IModel> model =
        info.mAssetModel->getModel(mModelFormat, mPackage, mStickerName, mAssetPath, IModel::MODEL_TYPE_OBJ);
    if (model == nullptr) return 0;
    // Before the first face record with a 3D block the projection is zero: nothing would land anywhere.
    if (!usableProjection(info.mProjection3D)) return 0;
    // Asked once and kept, since zero marks it as not yet known. With 32 units the first one may
    // be 0 to 31. This test, like those above it, returns before any drawing state is changed.
    if (mMaxTextureUnits == 0) glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &mMaxTextureUnits);
    const int firstUnit = info.mTextureUnit;
    if (firstUnit < 0 || firstUnit >= mMaxTextureUnits) return 0;

    glEnable(GL_DEPTH_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    const bool clockwise = clockwiseFront(manager.getCameraMode(), manager.getCameraGeometryType(0));
    if (clockwise) glFrontFace(GL_CW);

    float m[16];
    for (int i = 0; i < 16; ++i) m[i] = faceMatrix[i] + kSmoothing * (mLastModelMatrix[i] - faceMatrix[i]);
    std::memcpy(mLastModelMatrix, m, sizeof(m));

    float view[16];
    GLMath::setIdentityM(view);
    view[14] = -kViewDistance;
    float projection[16];
    std::memcpy(projection, info.mProjection3D, sizeof(projection));
    float mvp[16];
    GLMath::multiplyMM(mvp, view, m);
    // The result is also an operand, so multiplyMM() has to cope with that overlap. The order
    // matters: model first, then view, then projection.
    GLMath::multiplyMM(mvp, projection, mvp);

    const float a0 = mHeadAngles[0];
    const float a1 = mHeadAngles[1];
    const float roll = mHeadAngles[2];
    float clip[16];
    GLMath::setRotateQuaternionM(clip, a1, a0, 0.0f);

    float reflection[16];
    GLMath::setRotateM(reflection, roll + kRollOffsetDegrees, 0.0f, 0.0f, 1.0f);
    GLMath::multiplyMM(reflection, reflection, m);
    GLMath::multiplyMM(reflection, view, reflection);

    float modelOnly[16];
    std::memcpy(modelOnly, m, sizeof(modelOnly));
    // The translation is cleared before the inverse transpose, which would otherwise carry it into
    // the bottom row. The inverse transpose keeps normals at right angles to the surface when the
    // matrix scales unevenly.
    modelOnly[12] = modelOnly[13] = modelOnly[14] = 0.0f;
    const glm::mat4 normalMatrix = glm::inverseTranspose(glm::make_mat4(modelOnly));

    const float t = (kFullTurnDegrees - roll) * kDegreesToRadians;
    const float c = std::cos(t);
    const float s = std::sin(t);
    const float* l = mLightPosition;
    // Turns the light about the z axis: a roll of 180 degrees moves (1, 2, z) to (-1, -2, z).
    const float light[3] = {l[0] * c - l[1] * s, l[0] * s + l[1] * c, l[2]};
    const float eye[3] = {0.0f, 0.0f, kViewDistance};

    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const float viewSize[2] = {static_cast<float>(viewport[2]), static_cast<float>(viewport[3])};

    const int n = model->beginDraw();
    for (int i = 0; i < n; ++i) {
        const AssetProgram::ProgramType type = model->getSubProgramType(static_cast<unsigned int>(i));
        const sp<EglProgram> program = info.mAssetProgram->getProgram(type);
        // Skipped before beginSubDraw(), so there is no started sub-draw left to end. The other
        // sub-meshes are still drawn.
        if (program == nullptr) continue;
        // The maps of the sub-meshes drawn before are done with: every sub-mesh starts at the first unit.
        const int unit =
            model->beginSubDraw(static_cast<unsigned int>(i), program, type, static_cast<unsigned int>(firstUnit));
        if (unit < 0) continue;
        // Set on every draw, so that nothing of another package's draw stays in the program.
        const bool masked = info.mClipHelper != nullptr && unit < mMaxTextureUnits;
        if (masked) {
            glActiveTexture(GL_TEXTURE0 + unit);
            info.mClipHelper->bindTexture();
            glActiveTexture(GL_TEXTURE0);
        }
        program->setUniformi("faceSampler", unit < mMaxTextureUnits ? unit : firstUnit);
        program->setUniformfv("u_viewSize", 2, 1, viewSize);
        program->setUniformf("u_faceClipping", masked ? 1.0f : 0.0f);

        program->setUniformMatrixfv("u_MVPMatrix", 4, 1, mvp);
        program->setUniformMatrixfv("u_ClipMatrix", 4, 1, clip);
        program->setUniformMatrixfv("u_MMatrix", 4, 1, modelOnly);
        if (hasReflection(type)) program->setUniformMatrixfv("u_ReflMatrix", 4, 1, reflection);
        if (hasNormalMap(type)) program->setUniformMatrixfv("u_NormalMatrix", 4, 1, glm::value_ptr(normalMatrix));
        program->setUniformi("u_clip_type", mClipType);
        program->setUniformfv("u_clip_factor", 4, 1, mClipFactor);
        program->setUniformi("u_light_type", mLightType);
        program->setUniformfv("u_light_pos", 3, 1, light);
        program->setUniformfv("u_view_pos", 3, 1, eye);
        model->endSubDraw(static_cast<unsigned int>(i), program, type);
    }
    model->endDraw();

    // Restores the counter-clockwise default, so that later draws do not inherit the mirrored
    // winding.
    if (clockwise) glFrontFace(GL_CCW);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    return 0;
}
