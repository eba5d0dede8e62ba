/*
 * Draws a picture as a strip of three stacked bands, of which the middle one takes its height from
 * outside. The constructor fixes the texture rows from the record, while setData merely stores the
 * stretch and the anchor. Each draw that the frame sequence lets through rebuilds the vertex rows
 * from the stored stretch, so texture rows and vertex rows must keep the same order.
 */
#include "sticker/component/ComponentFace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/math/GLMath.h"

using android::sp;
using android::String8;

namespace {

// A face-band fraction as used: inside 0..1, and 0 or 1 (as given by default) when not a number.
float fractionOf(float value, float fallback) {
    // The NaN test has to come first, because std::clamp hands a NaN back unchanged.
    return std::isnan(value) ? fallback : std::clamp(value, 0.0f, 1.0f);
}

}  // namespace

ComponentFace::ComponentFace(const char* package, const char* name, int zOrder, const StickerInfo::Component& record)
    : IComponent(package, String8::format("%s/face_%d", name ? name : "", record.index), record, zOrder),
      mSize{record.size[0], record.size[1]},
      mFrames(package, mAssetPath, record, FrameSequence::INTRO_PLAYED) {
    GLMath::setIdentityM(mModelMatrix);
    GLMath::setIdentityM(mMVPMatrix);
    const float b0 = fractionOf(record.face_bound[0], 0.0f);
    const float b1 = fractionOf(record.face_bound[1], 1.0f);
    // A reversed pair such as (0.8, 0.3) is used as 0.3 to 0.8.
    mBound[0] = std::min(b0, b1);
    mBound[1] = std::max(b0, b1);
    // (0, 0), (1, 0), (0, b0), (1, b0), (0, b1), (1, b1), (0, 1), (1, 1)
    const float rows[4] = {0.0f, mBound[0], mBound[1], 1.0f};
    for (int r = 0; r < 4; ++r) {
        mTexcoords[4 * r + 0] = 0.0f;
        mTexcoords[4 * r + 1] = rows[r];
        mTexcoords[4 * r + 2] = 1.0f;
        mTexcoords[4 * r + 3] = rows[r];
    }
    // Gives getStripVertices() a defined strip before the first draw, with the initial stretch of
    // 1.
    computeStrip();
}

ComponentFace::~ComponentFace() = default;  // the frame sequence gives its texture back

int ComponentFace::initialize() {
    mInitialized = true;
    return 0;
}

int ComponentFace::release() {
    mFrames.release();
    mInitialized = false;
    return 0;
}

int ComponentFace::reset() {
    mFrames.reset();
    return 0;
}

void ComponentFace::setData(DataType code, float a, float b, void*) {
    if (code == DATA_POSITION) {
        mAnchor[0] = a;
        mAnchor[1] = b;
    } else if (code == DATA_FACE_STRETCH) {
        mStretch = a;
    }
}

void ComponentFace::computeStrip() {
    const float halfWidth = mSize[0] / 2.0f;
    const float height = mSize[1];
    // With height 300, bounds 0.2 and 0.7 and a stretch of 180, the rows lie at -150, -90, 90 and
    // 180: the outer bands keep 60 and 90, whatever the stretch.
    const float ys[4] = {-mStretch / 2.0f - height * mBound[0], -mStretch / 2.0f, mStretch / 2.0f,
                         mStretch / 2.0f + height * (1.0f - mBound[1])};
    for (size_t r = 0; r < 4; ++r) {
        float* left = &mVertices[6 * r];
        left[0] = -halfWidth;
        left[1] = ys[r];
        left[2] = 0.0f;
        left[3] = halfWidth;
        left[4] = ys[r];
        left[5] = 0.0f;
    }
}

int ComponentFace::onDrawFrame(EglProgramManager& manager, const ComponentDrawInfo& info, float* matrix) {
    sp<EglProgram> program;
    if (!mFrames.beginDraw(manager, info, program)) return 0;
    float translation[16];
    GLMath::setTranslateM(translation, mAnchor[0], mAnchor[1], 0.0f);
    if (matrix != nullptr) {
        GLMath::multiplyMM(mModelMatrix, translation, matrix);
    } else {
        std::memcpy(mModelMatrix, translation, sizeof(mModelMatrix));
    }
    float projection[16];
    std::memcpy(projection, info.mProjection2D, sizeof(projection));
    GLMath::multiplyMM(mMVPMatrix, projection, mModelMatrix);
    // setData does not touch the vertices, so a new stretch takes effect here.
    computeStrip();
    FrameSequence::drawStrip(*program, mMVPMatrix, mVertices, mTexcoords, kStripVertices);
    return 0;
}
