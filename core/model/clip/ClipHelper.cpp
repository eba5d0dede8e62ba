#define LOG_TAG "VEXIMAGING"
#include "model/clip/ClipHelper.h"

#include <GLES2/gl2.h>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <log/log.h>
#include <utils/String8.h>

#include "PxImage.h"
#include "egl/ProgramBuilder.h"
#include "model/clip/clip_mask.frag.h"
#include "model/clip/clip_mask.vert.h"
#include "model/obj/ObjModel.h"
#include "platform/Status.h"
#include "platform/device/DevicePath.h"
#include "platform/math/GLMath.h"

using android::sp;

namespace {

// The mesh keeps its x and y size (times the clip factor) and is flattened a little in depth.
constexpr float kDepthScale = 0.98f;
// The fixed view: the face model space lies this far along -z.
constexpr float kViewTranslationZ = -500.0f;
// The blur of the mask: strength, scale of its pass images, repeat.
constexpr float kBlurStrength = 0.3f;
constexpr float kBlurScale = 0.25f;
constexpr int kBlurRepeat = 2;
constexpr unsigned int kMaskSubMesh = 0;  // only the mesh's first shape is drawn

// True when the matrix mirrors the picture. A perspective or orthographic projection of an unmirrored
// scene turns view space's right-handed frame into the left-handed frame of clip space, so its
// determinant is negative; a positive one means that one axis was flipped on the way, and the triangles
// that face the camera are wound clockwise in the window.
bool mirrors(const float* mvp) {
    return glm::determinant(glm::make_mat4(mvp)) > 0.0f;
}

// The previous frame buffer, viewport and clear colour, put back when the mask is done.
struct SavedTarget {
    GLint frameBuffer = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    GLfloat clearColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    SavedTarget() {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    }
    void restore() const {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(frameBuffer));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    }
};

}  // namespace

ClipHelper::ClipHelper() : mBlur(new BlurHelper()) {}

ClipHelper::~ClipHelper() {
    const sp<EglProgramManager> manager = mManager.promote();
    if (manager != nullptr) {
        release(*manager);
        return;
    }
    // No manager left: DeferredRelease frees at once where a context is current, else only drops.
    if (mFaceModel != nullptr) {
        mFaceModel->attachRelease(mRelease);
        mFaceModel->release();
    }
    mRelease.releaseProgram(mMaskProgram);
    mRelease.releaseImage(mMaskImage);
    // The blur frees its own objects in its destructor.
}

int ClipHelper::clippingFace(EglProgramManager& manager, float* faceMatrix, float* projection, float clipFactor) {
    if (faceMatrix == nullptr || projection == nullptr) return kErrorBadArgument;
    mRelease.attach(manager);
    mManager = &manager;

    // MVP = projection x T x faceMatrix x S.
    float scale[16], view[16], placed[16], viewed[16], mvp[16];
    GLMath::setScaleM(scale, clipFactor, clipFactor, kDepthScale);
    GLMath::setIdentityM(view);
    view[14] = kViewTranslationZ;
    GLMath::multiplyMM(placed, faceMatrix, scale);
    GLMath::multiplyMM(viewed, view, placed);
    GLMath::multiplyMM(mvp, projection, viewed);

    const SavedTarget saved;
    const int width = saved.viewport[2];
    const int height = saved.viewport[3];
    if (mMaskImage == nullptr && (width < 1 || height < 1)) return kErrorInvalidSize;

    if (mFaceModel == nullptr) {
        mFaceModel = new ObjModel(android::String8(), android::String8(DevicePath::resolve(kFaceMeshFile).c_str()));
        mFaceModel->attachRelease(mRelease);
        mFaceModel->initialize();
    }
    if (!mBlurReady) {
        mBlur->initialize(manager);
        mBlurReady = true;
    }
    if (mMaskImage == nullptr) {
        mMaskImage = EglImage::create(EglImage::IMAGE_TYPE_FRAMEBUFFER, width, height, kPxFourccRGBA, GL_CLAMP_TO_EDGE,
                                      GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
        const int made = mMaskImage->initialize();
        if (made != kOk) {
            ALOGW("face clipping: no mask image of %dx%d (%d)", width, height, made);
            mRelease.releaseImage(mMaskImage);
            saved.restore();
            return made;
        }
    }

    mMaskImage->bindFrameBuffer();
    glViewport(0, 0, mMaskImage->getWidth(), mMaskImage->getHeight());
    // Red 0 wherever the mesh does not cover, whatever clear colour the caller left.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    if (mMaskProgram == nullptr) {
        const int built = buildProgram(kClipMaskVert, kClipMaskFrag,
                                       {
                                           {"u_MVPMatrix", EglProgram::INDEXER_UNIFORM, GL_FLOAT_MAT4},
                                           {"a_position", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
                                       },
                                       &mMaskProgram);
        if (built != kOk) {
            saved.restore();
            return built;
        }
    } else {
        mMaskProgram->bindProgram();
    }

    GLint frontFace = GL_CCW;
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(mirrors(mvp) ? GL_CW : GL_CCW);

    // The sub-mesh protocol with the mask program in place of a lit one: only "a_position" and
    // "u_MVPMatrix" reach it, and no texture the mesh binds is sampled.
    const int subMeshes = mFaceModel->beginDraw();
    if (subMeshes > 0) {
        const int unit = manager.getNextAvailableTexture();
        const unsigned int firstUnit = static_cast<unsigned int>(unit >= 0 ? unit : 0);
        if (mFaceModel->beginSubDraw(kMaskSubMesh, mMaskProgram, AssetProgram::PROGRAM_TYPE_OBJ, firstUnit) >= 0) {
            mMaskProgram->setUniformMatrixfv("u_MVPMatrix", 4, 1, mvp);
            mFaceModel->endSubDraw(kMaskSubMesh, mMaskProgram, AssetProgram::PROGRAM_TYPE_OBJ);
        }
    }
    mFaceModel->endDraw();

    glDisable(GL_CULL_FACE);
    glFrontFace(static_cast<GLenum>(frontFace));
    glActiveTexture(GL_TEXTURE0);
    mMaskImage->unbindFrameBuffer();

    mBlur->updateBlurTexture(manager, kBlurStrength, mMaskImage, kBlurScale, kBlurRepeat);
    mBlurred = true;
    saved.restore();
    return kOk;
}

void ClipHelper::bindTexture() {
    if (mBlurred) {
        mBlur->bindBlurTexture();
    } else {
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

void ClipHelper::release(EglProgramManager& manager) {
    mRelease.attach(manager);
    if (mFaceModel != nullptr) {
        mFaceModel->attachRelease(mRelease);
        mFaceModel->release();
        mFaceModel = nullptr;
    }
    manager.releaseEglProgram(mMaskProgram);
    mMaskProgram = nullptr;
    manager.releaseEglImage(mMaskImage);
    mMaskImage = nullptr;
    mBlur->release(manager);
    mBlurReady = false;
    mBlurred = false;
}
