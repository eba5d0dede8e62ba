// Draws a cube map around the viewer, turned by the latest device rotation. initialize() decodes
// and checks the stacked picture, and the next drawing call turns it into a cube texture. Each
// draw then derives a fresh matrix in computeMVP() from the 3D projection, the stored rotation,
// the draw type and the preview size. The rotation is kept apart from the picture, so it survives
// release() and reset().
#define LOG_TAG "VEXIMAGING"
#include "sticker/component/ComponentSkyBox.h"

#include <cmath>
#include <cstring>

#include <GLES2/gl2.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <log/log.h>

#include "platform/asset/AssetHelper.h"
#include "sticker/sequence/FrameSequence.h"

using android::sp;
using android::String8;

namespace {

// The cotangent of half the field of view, 30 degrees.
constexpr float kCot30 = 1.7320509f;     // a 60-degree vertical field of view
// (1000 + 100) / (100 - 1000) = -1.2222; the next constant is 2 x 1000 x 100 / (100 - 1000) =
// -222.22.
constexpr float kDepth10 = -1.2222222f;  // near 100, far 1000
constexpr float kDepth14 = -222.22223f;
constexpr float kStepBack = 1.0f;  // along z, after the quarter turn

// Must fit the depth range: the cube's surface lies 500 to about 866 units from its centre, inside
// 100 .. 1000 even after the step back.
constexpr float S = ComponentSkyBox::kHalfSide;  // short, for the table below

// Two triangles per face: z = -S, x = -S, x = +S, z = +S, y = +S, y = -S.
constexpr float kCube[ComponentSkyBox::kCubeVertices * 3] = {
    -S, S,  -S, -S, -S, -S, S,  -S, -S, S,  -S, -S, S,  S,  -S, -S, S,  -S,  // z = -S
    -S, -S, S,  -S, -S, -S, -S, S,  -S, -S, S,  -S, -S, S,  S,  -S, -S, S,   // x = -S
    S,  -S, -S, S,  -S, S,  S,  S,  S,  S,  S,  S,  S,  S,  -S, S,  -S, -S,  // x = +S
    -S, -S, S,  -S, S,  S,  S,  S,  S,  S,  S,  S,  S,  -S, S,  -S, -S, S,   // z = +S
    -S, S,  -S, S,  S,  -S, S,  S,  S,  S,  S,  S,  -S, S,  S,  -S, S,  -S,  // y = +S
    -S, -S, -S, -S, -S, S,  S,  -S, -S, S,  -S, -S, -S, -S, S,  S,  -S, S,   // y = -S
};

bool allFinite(const float* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) return false;
    }
    return true;
}

}  // namespace

ComponentSkyBox::ComponentSkyBox(const char* package, const char* name, int zOrder,
                                 const StickerInfo::Component& record)
    : IComponent(package, String8::format("%s/overlay_frame_%d", name ? name : "", record.index), record, zOrder) {
    __android_log_print(ANDROID_LOG_DEBUG, nullptr, "ComponentSkyBox");
}

ComponentSkyBox::~ComponentSkyBox() {
    mRelease.releaseImage(mTexture);
}

int ComponentSkyBox::initialize() {
    if (mInitialized) return 0;
    // The old texture and picture go first, so a refused picture leaves nothing drawn, not the
    // previous sky.
    mRelease.releaseImage(mTexture);
    mPicture = nullptr;
    const String8 path = String8::format("%s%s", mAssetPath.c_str(), kPictureFile);
    PxImagePtr picture(PxImage_createEmpty(0, 0, kPxFourccRGBA));
    if (picture != nullptr && AssetHelper::getInstance()->loadImageFile(mPackage.c_str(), path.c_str(), *picture) &&
        picture->data != nullptr) {
        // 64 bits keep the byte count below from overflowing: a side of 9500 would need 2166000000
        // bytes, beyond a signed 32-bit integer. A side of 512 needs a height of 3072 and 6291456
        // bytes.
        const int64_t w = picture->width;
        const bool sixSquares = w >= 1 && w <= FrameSequence::kMaxSide && picture->height == kCubeFaces * w &&
                                picture->fourcc == kPxFourccRGBA && picture->size >= kCubeFaces * w * w * 4;
        if (sixSquares) {
            mPicture = std::move(picture);
        } else {
            ALOGW("sky box %s is %dx%d, not six squares stacked: not drawn", path.c_str(), picture->width,
                  picture->height);
        }
    } else {
        ALOGW("sky box %s has no picture", path.c_str());
    }
    mInitialized = true;
    return 0;
}

int ComponentSkyBox::release() {
    mRelease.releaseImage(mTexture);
    mPicture = nullptr;
    mInitialized = false;
    return 0;
}

int ComponentSkyBox::reset() {
    return 0;
}

void ComponentSkyBox::setData(DataType code, float, float, void* p) {
    if (code != DATA_DEVICE_ROTATION || p == nullptr) return;
    std::memcpy(mRotation, p, sizeof(mRotation));
}

void ComponentSkyBox::uploadPicture(int unit) {
    if (mPicture == nullptr) return;
    const PxImagePtr picture = std::move(mPicture);  // freed on return, uploaded or not
    // The texture is made anew for each picture, since its side is fixed at creation.
    mRelease.releaseImage(mTexture);
    const int side = picture->width;
    mTexture = EglImage::create(EglImage::IMAGE_TYPE_CUBE_MAP, side, picture->height / kCubeFaces, kPxFourccRGBA,
                                GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
    // As the picture was moved out above, a failure is not retried until initialize() decodes it
    // again.
    if (mTexture->initialize() != 0) {
        mTexture->release();
        mTexture = nullptr;
        return;
    }
    glActiveTexture(GL_TEXTURE0 + unit);
    mTexture->setImageData(*picture, 0);
    // Mipmaps are built from the faces just uploaded, so this has to follow setImageData().
    mTexture->generateMipmap();
    glActiveTexture(GL_TEXTURE0);
}

// Uses no component state; the result depends on the arguments alone.
void ComponentSkyBox::computeMVP(const float* projection, const float* rotation, EglProgramManager::DrawType drawType,
                                 int previewWidth, int previewHeight, float* out) {
    glm::mat4 p = glm::make_mat4(projection);
    const float* raw = projection;
    if (allFinite(raw, 16) && raw[5] != 0.0f) {
        // Dividing by the old vertical scale keeps the ratio of the two: scales 1.7778 and 1
        // become 3.0792 and 1.7321. Entries not overwritten here or below, such as an off-centre
        // shift, stay as in the given projection.
        p[0][0] = raw[0] / raw[5] * kCot30;
    } else {
        // No perspective to keep the aspect of: the centred one of the preview.
        const float aspect =
            previewWidth > 0 && previewHeight > 0 ? static_cast<float>(previewWidth) / previewHeight : 1.0f;
        p = glm::mat4(0.0f);
        // A 720 x 1280 preview has aspect 0.5625, which gives 3.0792; an unknown size counts as
        // square.
        p[0][0] = kCot30 / aspect;
        // Makes clip w equal to -z, which the perspective divide needs.
        p[2][3] = -1.0f;
    }
    p[1][1] = kCot30;
    p[2][2] = kDepth10;
    p[3][2] = kDepth14;

    // glm indexes columns first, so each assignment below says where one axis goes.
    glm::mat4 v(0.0f);
    if (drawType == EglProgramManager::DRAW_TYPE_PREVIEW) {
        v[0] = glm::vec4(0.0f, 1.0f, 0.0f, 0.0f);   // x -> y
        v[1] = glm::vec4(-1.0f, 0.0f, 0.0f, 0.0f);  // y -> -x
    } else {
        v[0] = glm::vec4(0.0f, -1.0f, 0.0f, 0.0f);  // x -> -y
        v[1] = glm::vec4(1.0f, 0.0f, 0.0f, 0.0f);   // y -> x
    }
    v[2] = glm::vec4(0.0f, 0.0f, 1.0f, 0.0f);
    v[3] = glm::vec4(0.0f, 0.0f, -kStepBack, 1.0f);

    // The glm constructor takes w first, while the stored rotation has it last.
    const glm::quat q(rotation[3], rotation[0], rotation[1], rotation[2]);  // w, x, y, z
    // The transpose of a rotation matrix is its inverse; this holds for a quaternion of unit
    // length.
    const glm::mat4 inverseRotation = glm::transpose(glm::mat4_cast(q));

    glm::mat4 x(1.0f);
    x[1] = glm::vec4(0.0f, 0.0f, 1.0f, 0.0f);   // y -> z
    x[2] = glm::vec4(0.0f, -1.0f, 0.0f, 0.0f);  // z -> -y

    // Applied from right to left. With no device rotation, (0, -500, 0) becomes (0, 0, -500), then
    // z = -501 after the step back. With clip w = -z, depth is 390.1 / 501 = 0.78, inside the
    // visible range, so the viewer looks at the y = -S face.
    const glm::mat4 mvp = (p * v) * (inverseRotation * x);
    std::memcpy(out, glm::value_ptr(mvp), 16 * sizeof(float));
}

int ComponentSkyBox::onDrawFrame(EglProgramManager& manager, const ComponentDrawInfo& info, float*) {
    mRelease.attach(manager);
    const int unit = info.mTextureUnit;
    // Comes before the program test, so the texture is made even while no program is available.
    uploadPicture(unit);
    if (mTexture == nullptr) return 0;
    const sp<EglProgram> program =
        info.mAssetProgram != nullptr ? info.mAssetProgram->getProgram(AssetProgram::PROGRAM_TYPE_SKY_BOX) : nullptr;
    if (program == nullptr) return 0;
    computeMVP(info.mProjection3D, mRotation, manager.getDrawType(), manager.getPreviewWidth(),
               manager.getPreviewHeight(), mMVPMatrix);
    // Also catches a non-finite rotation, which the projection fallback does not cover.
    if (!allFinite(mMVPMatrix, 16)) return 0;

    program->bindProgram();
    glActiveTexture(GL_TEXTURE0 + unit);
    mTexture->bindTexture();
    program->setUniformi("texSampler", unit);
    glActiveTexture(GL_TEXTURE0);
    program->setUniformMatrixfv("u_MVPMatrix", 4, 1, mMVPMatrix);
    // kCube is client memory, so a bound array buffer would turn its address into an offset.
    // glDrawArrays() uses no index buffer, so that binding can stay.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    program->bindVertexAttrib("a_position", 3, kCube);
    glDrawArrays(GL_TRIANGLES, 0, kCubeVertices);
    program->unBindVertexAttrib("a_position");
    return 0;
}
