// Blurs the camera picture or a given image by drawing it back and forth between two off-screen
// images, one pass along x and one along y. initialize() builds one program for the camera's
// external texture and one for ordinary 2D textures, and sizes the images for the preview.
// updateBlurTexture() then sets the tap offsets, resizes the images when needed and runs the
// passes, and bindBlurTexture() offers the outcome. The result is in the vertical image, since
// each pair of passes ends there. All of it needs the GL context current.
#define LOG_TAG "VEXIMAGING"
#include "egl/BlurHelper.h"

#include <algorithm>

#include <GLES2/gl2ext.h>
#include <log/log.h>

#include "PxImage.h"
#include "egl/ProgramBuilder.h"
#include "egl/impl/blur_2d.frag.h"
#include "egl/impl/blur_external.frag.h"
#include "platform/Status.h"

namespace {

// The first weight belongs to the centre tap. 0.176197 + 2 x 0.411880 is about 0.99996, so
// brightness holds when taps 1 to 4 are sampled on both sides.
constexpr float kWeights[BlurHelper::kTaps] = {0.176197f, 0.280313f, 0.110893f, 0.019406f, 0.001268f};
// Distances of taps 1 to 4 in source pixels.
constexpr float kTapDistances[BlurHelper::kTaps - 1] = {1.428571f, 3.333333f, 5.238095f, 7.142857f};
constexpr int kFullHdPixels = 1920 * 1080;
constexpr float kPreviewStrengthSpread = 5.0f;
constexpr float kPreviewStrengthIterations = 15.0f;

int buildBlurProgram(const char* source, int samplerType, android::sp<EglProgram>* out) {
    return buildProgram(source,
                        {{"a_position", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
                         {"a_texcoord", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC2},
                         {"texSampler", EglProgram::INDEXER_UNIFORM, samplerType},
                         {"u_offset", EglProgram::INDEXER_UNIFORM, GL_FLOAT_VEC2},
                         {"u_weight", EglProgram::INDEXER_UNIFORM, GL_FLOAT}},
                        out);
}

void releaseProgram(android::sp<EglProgram>& program) {
    if (program != nullptr) program->release();
    program = nullptr;
}

}  // namespace

BlurHelper::BlurHelper() {
    std::copy(kWeights, kWeights + kTaps, mWeights);
}

// Releases directly what is still held; after release(mgr) the members are null and nothing is
// left to do here.
BlurHelper::~BlurHelper() {
    releaseProgram(mExternalProgram);
    releaseProgram(m2DProgram);
    releaseImages();
}

void BlurHelper::releaseImages() {
    if (mHorizontalImage != nullptr) mHorizontalImage->release();
    if (mVerticalImage != nullptr) mVerticalImage->release();
    mHorizontalImage = nullptr;
    mVerticalImage = nullptr;
    mReady = false;
}

int BlurHelper::initialize(EglProgramManager& mgr) {
    releaseProgram(mExternalProgram);
    releaseProgram(m2DProgram);
    int result = buildBlurProgram(kBlurExternalFrag, GL_SAMPLER_EXTERNAL_OES, &mExternalProgram);
    if (result != kOk) return result;
    result = buildBlurProgram(kBlur2dFrag, GL_SAMPLER_2D, &m2DProgram);
    if (result != kOk) {
        // Drops the first program too, so that a failed start leaves both null and
        // updateBlurTexture() returns without drawing.
        releaseProgram(mExternalProgram);
        return result;
    }
    mWidth = mgr.getPreviewWidth();
    mHeight = mgr.getPreviewHeight();
    prepareBlurImage(mWidth, mHeight);
    return kOk;
}

// Uses mScale, which has to be set before the call. With mScale 0.5 and 1920 x 1080 the horizontal
// image is 960 x 270 and the vertical one 480 x 540.
void BlurHelper::prepareBlurImage(int width, int height) {
    ALOGD("%s with resolution %dx%d", "prepareBlurImage", width, height);
    releaseImages();
    // Each pass halves the other axis, in whole pixels.
    const int halfWidth = width / 2;
    const int halfHeight = height / 2;
    const int horizontalWidth = static_cast<int>(mScale * width);
    const int horizontalHeight = static_cast<int>(mScale * halfHeight);
    const int verticalWidth = static_cast<int>(mScale * halfWidth);
    const int verticalHeight = static_cast<int>(mScale * height);
    mHorizontalImage = EglImage::create(EglImage::IMAGE_TYPE_FRAMEBUFFER, horizontalWidth, horizontalHeight,
                                        kPxFourccRGBA, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
    mVerticalImage = EglImage::create(EglImage::IMAGE_TYPE_FRAMEBUFFER, verticalWidth, verticalHeight, kPxFourccRGBA,
                                      GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
    mHorizontalImage->initialize();
    mVerticalImage->initialize();
    mReady = true;
}

// A null source means the camera's external texture, measured by the preview size. Without both
// programs it draws nothing and still returns kOk.
int BlurHelper::updateBlurTexture(EglProgramManager& mgr, float strength, const android::sp<EglImage>& source,
                                  float scale, int repeat) {
    if (mExternalProgram == nullptr || m2DProgram == nullptr) return kOk;
    // Starts the manager's unit allocation afresh, so a unit taken before this call can be handed
    // out again. A negative answer is raised to unit 0.
    mgr.resetAvailableTextures();
    const int unit = std::max(mgr.getNextAvailableTexture(), 0);
    GLint savedFrameBuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &savedFrameBuffer);

    const int w = source != nullptr ? source->getWidth() : mgr.getPreviewWidth();
    const int h = source != nullptr ? source->getHeight() : mgr.getPreviewHeight();
    // The images are rebuilt only when the scale or the source size differs from the last call.
    // Alternating between two sizes therefore allocates anew on each call.
    if (!(mReady && scale == mScale && w == mWidth && h == mHeight)) {
        mScale = scale;
        mWidth = w;
        mHeight = h;
        prepareBlurImage(w, h);
    }

    const bool preview = mgr.getDrawType() == EglProgramManager::DRAW_TYPE_PREVIEW;
    // Only the preview widens the taps with strength: 0.4 gives 1 + 5 x 0.4 = 3, so each tap lies
    // three times as far out. Other draw types use the plain distances.
    const float spread = preview ? 1.0f + kPreviewStrengthSpread * strength : 1.0f;
    // Starts at 1 because pair 0 is the centre tap, which is left as it is. Dividing by the source
    // size turns pixels into texture coordinates: tap 1 at width 1000 is 1.428571 / 1000, about
    // 0.00143. A size of 0 gives offset 0 instead of a division by zero.
    for (size_t i = 1; i < kTaps; ++i) {
        mHorizontalOffsets[i * 2] = w > 0 ? kTapDistances[i - 1] / w * spread : 0.0f;
        mHorizontalOffsets[i * 2 + 1] = 0.0f;
        mVerticalOffsets[i * 2] = 0.0f;
        mVerticalOffsets[i * 2 + 1] = h > 0 ? kTapDistances[i - 1] / h * spread : 0.0f;
    }

    // A source image goes on the filter unit: unit 0 keeps the camera's external texture.
    makeBlurImage(DIRECTION_HORIZONTAL, source, mHorizontalImage, source != nullptr ? unit : 0);
    makeBlurImage(DIRECTION_VERTICAL, mHorizontalImage, mVerticalImage, unit);

    int extra;
    if (!preview) {
        // Outside the preview the picture's area decides: 3840 x 2160 is 4 times full HD, so
        // repeat 2 gives 8 extra rounds, and anything below full HD gives none. The area factor is
        // capped at 10 before repeat multiplies it, and the 64-bit product keeps large sizes from
        // overflowing.
        extra = std::min(std::max(static_cast<int>(static_cast<long long>(w) * h / kFullHdPixels), 0), 10) * repeat;
    } else {
        // The product is cut to a whole number before repeat applies: strength 0.5 gives 7.5,
        // hence 7 rounds per repeat.
        extra = static_cast<int>(strength * kPreviewStrengthIterations) * repeat;
    }
    // A negative strength or repeat ends as 0 extra rounds, which leaves just the first pair of
    // passes.
    extra = std::min(std::max(extra, 0), kMaxExtraIterations);
    mLastExtraIterations = extra;
    for (int i = 0; i < extra; ++i) {
        // Each round reads the previous result and overwrites the horizontal image, so a round
        // must stay a complete pair for the result to land in mVerticalImage.
        makeBlurImage(DIRECTION_HORIZONTAL, mVerticalImage, mHorizontalImage, unit);
        makeBlurImage(DIRECTION_VERTICAL, mHorizontalImage, mVerticalImage, unit);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, savedFrameBuffer);
    // The viewport is set to the preview size and not to the caller's earlier one, unlike the
    // frame buffer. A caller that draws at another size has to set its viewport again.
    glViewport(0, 0, mgr.getPreviewWidth(), mgr.getPreviewHeight());
    return kOk;
}

// Draws source into target as one full quad. The two must be different images, because GL leaves
// reading a texture while rendering into it undefined.
void BlurHelper::makeBlurImage(int direction, const android::sp<EglImage>& source, const android::sp<EglImage>& target,
                               unsigned unit) {
    target->bindFrameBuffer();
    // The two targets differ in size, so the viewport has to follow the target on every pass.
    glViewport(0, 0, target->getWidth(), target->getHeight());
    glClear(GL_COLOR_BUFFER_BIT);
    EglProgram& program = source != nullptr ? *m2DProgram : *mExternalProgram;
    program.bindProgram();
    if (source != nullptr) {
        glActiveTexture(GL_TEXTURE0 + unit);
        source->bindTexture();
        program.setUniformi("texSampler", unit);
    } else {
        // Nothing is bound in this branch: the camera texture must already be on its unit when the
        // blur starts.
        glActiveTexture(GL_TEXTURE0);
        program.setUniformi("texSampler", EglProgramManager::TEXTURE_UNIT_CAMERA);
    }
    program.setUniformfv("u_offset", 2, kTaps, direction == DIRECTION_VERTICAL ? mVerticalOffsets : mHorizontalOffsets);
    program.setUniformfv("u_weight", 1, kTaps, mWeights);
    program.bindVertexAttrib("a_position", 3, EglProgramManager::getQuadVertices());
    // Each pass turns the picture upside down: two passes give it back in the source's own orientation,
    // whatever the camera's geometry type.
    program.bindVertexAttrib("a_texcoord", 2,
                             EglProgramManager::getGeometryTable(EglProgramManager::GEOMETRY_TYPE_FLIP));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    program.unBindVertexAttrib("a_position");
    program.unBindVertexAttrib("a_texcoord");
    glActiveTexture(GL_TEXTURE0);
}

// Binds on whichever unit is active, so the caller selects the unit first. Without an image it
// returns kOk and leaves the binding alone.
int BlurHelper::bindBlurTexture() {
    return mVerticalImage != nullptr ? mVerticalImage->bindTexture() : kOk;
}

// Hands the objects to the manager rather than releasing them directly as the destructor does. The
// cleared members make updateBlurTexture() do nothing until initialize() runs again.
int BlurHelper::release(EglProgramManager& mgr) {
    mgr.releaseEglProgram(mExternalProgram);
    mgr.releaseEglProgram(m2DProgram);
    mgr.releaseEglImage(mHorizontalImage);
    mgr.releaseEglImage(mVerticalImage);
    mExternalProgram = nullptr;
    m2DProgram = nullptr;
    mHorizontalImage = nullptr;
    mVerticalImage = nullptr;
    mReady = false;
    return kOk;
}
