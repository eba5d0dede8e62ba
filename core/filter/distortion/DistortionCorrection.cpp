// Turns a reported face position into a warp level and a tilt, and draws the camera picture with
// both. setOption, on the caller's thread, writes the targets under mLock; onDrawFrame copies them
// under the same lock and moves its own eased values toward them, so the eased state needs no
// lock. The preview ratio travels the other way through the atomic mRatio, because the tilt scale
// depends on it. When the correction library is present, its object takes part at each stage:
// options, shader text, program set-up, drawing and release. Nothing is drawn until
// loadPartialShader has succeeded, nor after releaseGL until it succeeds again.
#define LOG_TAG "VEXIMAGING"
#include "filter/distortion/DistortionCorrection.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <log/log.h>

#include "egl/ProgramBuilder.h"
#include "egl/EglProgram.h"
#include "egl/EglProgramManager.h"
#include "egl/CallerGlState.h"
#include "filter/distortion/HalocastCorrection.h"
#include "filter/distortion/VexFilterInterfaceImpl.h"
#include "filter/distortion/distortion_correction.frag.h"
#include "filter/distortion/distortion_correction.vert.h"
#include "platform/Status.h"
#include "platform/device/DevicePath.h"
#include "platform/math/GLMath.h"
#include "platform/math/LowPassFilter.h"
#include "platform/text/StringHelper.h"

namespace {

constexpr const char* kParameterKey = "parameter";
constexpr const char* kDeclarationMarker = "// @declarations\n";
constexpr const char* kBodyMarker = "// @body\n";

// Doubles as the parse default, so a "parameter" value without "FA" leaves the earlier face state
// as it was.
constexpr int kFaceMissing = -1;
// Face coordinates span -1000..1000: the centre, halved, over the span of 2000.
constexpr double kFaceSpan = 2000.0;
constexpr int kCornerEdge = 334;
constexpr float kCornerLevel = 0.7f;
// Below this level the tilt is dropped while the weak warp stays. With a direction factor of 1
// that means an offset under 0.075: (3 * 0.075 - 0.1) * 0.8 = 0.1.
constexpr float kMinimumLevel = 0.1f;
// Caps each axis before scaling, which bounds the target tilt at 0.275 * 1.75 = 0.48125 degrees,
// or 0.44 for wide previews.
constexpr float kMaxTiltOffset = 0.275f;
constexpr float kWideRatio = 1.7777778f;
constexpr float kStandardRatio = 1.3333334f;
constexpr float kTiltWide = 1.6f;
constexpr float kTiltStandard = 1.75f;
constexpr float kLevelStep = 0.07f;
constexpr float kCropPerLevel = 0.07f;
constexpr float kRotationStep = 0.18f;
constexpr double kPi = 3.14159265358979323846;

// The warp strength per level, by the preview's aspect ratio: wide, standard, narrow.
float strengthFor(float ratio) {
    // The comparisons are strict, so a preview exactly on a limit takes the next branch: 1920x1080
    // gets 1.0 and 1440x1080 gets 1.2238373.
    if (ratio > kWideRatio) return 0.8923124f;
    if (ratio > kStandardRatio) return 1.0f;
    return 1.2238373f;
}

// target when value is less than step away, else value one step toward it.
float stepToward(float value, float target, float step) {
    // The distance is tested before moving, so the last short move takes a frame of its own: from
    // 0 to 0.35 in steps of 0.18 gives 0.18, then 0.35.
    if (std::fabs(target - value) < step) return target;
    return value + (value < target ? step : -step);
}

// value one step toward target; target itself once the distance left is under step.
float easeToward(float value, float target, float step) {
    if (value == target) return value;
    value += value < target ? step : -step;
    // Testing after the move lets the final step and the snap share a frame, and also undoes an
    // overshoot. From 0 to 0.4 in steps of 0.07 the values are 0.07, 0.14, 0.21, 0.28, then 0.35
    // snapped to 0.4.
    if (std::fabs(target - value) < step) value = target;
    return value;
}

// The preview's aspect ratio; 0 for an empty preview.
float previewRatio(const EglProgramManager& manager) {
    const int width = manager.getPreviewWidth();
    const int height = manager.getPreviewHeight();
    // Keeps the division away from a zero height; onDrawFrame takes the 0 as a reason to skip the
    // frame.
    if (width < 1 || height < 1) return 0.0f;
    return static_cast<float>(width) / static_cast<float>(height);
}

// Yields null when the library does not export the name, so callers test the result before calling
// it.
template <typename Function>
Function lookUp(void* library, const char* name) {
    return reinterpret_cast<Function>(dlsym(library, name));
}

}  // namespace

DistortionCorrection::DistortionCorrection(int filterType) : mFilterType(filterType), mSmoother(new LowPassFilter()) {
    ALOGD("%s[PDK]", "DistortionCorrection");
    // The eye stands 1.1 from the origin and looks at it, which puts the origin between the near
    // plane at 1 and the far plane at 2 set in calcPerspectiveDistortion.
    GLMath::setLookAtM(mView.data(), 0.0f, 0.0f, 1.1f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    if (filterType != kFilterTypeLibrary) return;
    const std::string path = DevicePath::resolve(kLibraryPath);
    mLibrary = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // A library that cannot be opened is no error: mCorrection stays null, and every later use of
    // it is guarded by that test.
    if (mLibrary == nullptr) return;
    const auto create = lookUp<HalocastCreateFunction>(mLibrary, "Halocast_Create");
    mCorrection = create != nullptr ? create() : nullptr;
    // Closing here keeps the rule that an open mLibrary after construction comes with an object in
    // mCorrection.
    if (mCorrection == nullptr) {
        dlclose(mLibrary);
        mLibrary = nullptr;
    }
}

DistortionCorrection::~DistortionCorrection() {
    if (mProgram != nullptr) mProgram->release();
    mProgram = nullptr;
    // The object's code, its virtual functions included, lives in the library, so it must be
    // destroyed before dlclose unmaps that code.
    if (mCorrection != nullptr && mLibrary != nullptr) {
        const auto destroy = lookUp<HalocastDestroyFunction>(mLibrary, "Halocast_Destroy");
        if (destroy != nullptr) destroy(mCorrection);
    }
    mCorrection = nullptr;
    if (mLibrary != nullptr) dlclose(mLibrary);
}

float DistortionCorrection::targetLevel() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mDistortionLevel;
}

float DistortionCorrection::tiltX() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mTiltX;
}

float DistortionCorrection::tiltY() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mTiltY;
}

int DistortionCorrection::setOption(const char* key, const char* value) {
    // Runs before mLock is taken, so the library's own handling never holds up a frame waiting for
    // the option values.
    if (mCorrection != nullptr) mCorrection->setOption(key, value);
    if (key == nullptr || std::strcmp(key, kParameterKey) != 0) return 0;
    if (value == nullptr) return 1;
    const int face = StringHelper::parseStringI(value, "FA", kFaceMissing, ',');
    if (face == kFaceMissing) return 1;
    std::lock_guard<std::mutex> lock(mLock);
    // Only the targets are reset; the drawn level and rotation ease back over the next frames.
    // mImmediate keeps its last value, so after "PP" 1 the level drops to 0 in one frame.
    if (face < 1) {
        mEnabled = false;
        mDistortionLevel = 0.0f;
        mTiltX = 0.0f;
        mTiltY = 0.0f;
        ALOGD("mDistortionLevel = %f", static_cast<double>(mDistortionLevel));
        return 1;
    }
    mEnabled = true;
    const int left = StringHelper::parseStringI(value, "LE", 0, ',');
    const int top = StringHelper::parseStringI(value, "TO", 0, ',');
    const int right = StringHelper::parseStringI(value, "RI", 0, ',');
    const int bottom = StringHelper::parseStringI(value, "BO", 0, ',');
    mImmediate = StringHelper::parseStringI(value, "PP", 0, ',');
    mDistortionType = StringHelper::parseStringI(value, "DT", 0, ',');

    // Sums in double: option values may be anything an int holds.
    const float cx = static_cast<float>((static_cast<double>(left) + right) * 0.5 / kFaceSpan);
    const float cy = static_cast<float>((static_cast<double>(top) + bottom) * 0.5 / kFaceSpan);
    // Only the magnitudes go through the smoother, which may replace them in place. The direction
    // of the tilt is taken further down from the signs of the unsmoothed cx and cy.
    float ax = std::fabs(cx);
    float ay = std::fabs(cy);
    mSmoother->putPassedData(&ax, &ay);

    const float dist = std::sqrt(ax * ax + ay * ay);
    // With non-negative ax and ay the angle runs from 90 degrees for a face straight to the side
    // to 180 for one straight above or below.
    const float radians = std::fabs(std::atan2(-ax, -ay));
    const float degrees = static_cast<float>(static_cast<double>(radians * 180.0f) / kPi);
    float factor = 1.0f;
    // Weakens the correction for faces nearly above or below the centre: 0.6 at 180 degrees,
    // rising to 0.6 + 0.8 * 0.5 = 1 at 150, so the factor does not jump where the branch begins.
    if (degrees < 30.0f || degrees > 150.0f) factor = std::min(0.6f + 0.8f * std::sin(radians), 1.0f);
    // For LE 200, RI 600, TO -100, BO 100, and smoothing that changes nothing, cx is 0.2 and cy is
    // 0. The distance is 0.2, the angle 90 degrees and the factor 1, so the level is (0.6 - 0.1) *
    // 0.8 = 0.4. Offsets up to about 0.033 give 0, and the result never exceeds 0.8.
    mDistortionLevel = std::clamp(3.0f * dist - 0.1f, 0.0f, 1.0f) * factor * 0.8f;

    if (mDistortionLevel < kMinimumLevel) {
        mTiltX = 0.0f;
        mTiltY = 0.0f;
    } else {
        // mRatio is 0 until the program is first built, which selects the standard scale. In the
        // example above ax is 0.2, so mTiltY becomes 1.75 * -0.2 = -0.35 and mTiltX is 0.
        const float s = mRatio.load(std::memory_order_relaxed) > kWideRatio ? kTiltWide : kTiltStandard;
        const float bx = std::min(ax, kMaxTiltOffset);
        const float by = std::min(ay, kMaxTiltOffset);
        mTiltX = s * (cy > 0.0f ? by : -by);
        mTiltY = s * (cx > 0.0f ? -bx : bx);
    }
    // Replaces the computed level, even a higher one: 0.8 becomes 0.7. It comes after the tilt was
    // chosen, so the tilt still follows the smoothed offset.
    if ((right >= kCornerEdge || left <= -kCornerEdge) && (top >= kCornerEdge || bottom <= -kCornerEdge)) {
        mDistortionLevel = kCornerLevel;
    }
    ALOGD("mDistortionLevel = %f", static_cast<double>(mDistortionLevel));
    return 1;
}

void DistortionCorrection::buildFragmentShader(android::String8& text) {
    std::string source = kDistortionCorrectionFrag;
    if (mCorrection != nullptr) {
        const char* declaration = mCorrection->getShaderDeclaration();
        const char* body = mCorrection->getShaderBody();
        // Each marker ends in a newline, so a snippet starts on a line of its own right after it.
        // A missing marker or a null snippet leaves the text unchanged.
        const size_t at = source.find(kDeclarationMarker);
        if (at != std::string::npos && declaration != nullptr) {
            source.insert(at + std::strlen(kDeclarationMarker), std::string(declaration) + "\n");
        }
        // Searched only now, because inserting the declarations has moved everything behind them.
        const size_t bodyAt = source.find(kBodyMarker);
        if (bodyAt != std::string::npos && body != nullptr) {
            source.insert(bodyAt + std::strlen(kBodyMarker), std::string(body) + "\n");
        }
    }
    text.setTo(source.c_str());
}

int DistortionCorrection::loadPartialShader(EglProgramManager& manager) {
    manager.setUsePrimaryProgram(false);
    // The old program goes before the new one is built, so after a failed build mProgram is null
    // and onDrawFrame draws nothing.
    if (mProgram != nullptr) mProgram->release();
    mProgram = nullptr;

    android::String8 fragmentText;
    buildFragmentShader(fragmentText);
    android::sp<EglProgram> program;
    // The table lists every name that onDrawFrame later sets or binds on the program; a uniform
    // added to the shader needs its entry here too.
    const int result = buildProgram(kDistortionCorrectionVert, fragmentText.c_str(),
                                    {{"u_MVPMatrix", EglProgram::INDEXER_UNIFORM, GL_FLOAT_MAT4},
                                     {"a_position", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
                                     {"a_texcoord", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC2},
                                     {"texSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_EXTERNAL_OES},
                                     {"u_ratio", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
                                     {"u_distortion", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
                                     {"u_distortion_type", EglProgram::INDEXER_UNIFORM, GL_FLOAT}},
                                    &program);
    if (result != kOk) return result;
    mProgram = program;
    if (mCorrection != nullptr) {
        // Gives the library its chance to register its own uniforms through setIndexer before the
        // first draw.
        VexFilterInterfaceImpl callbacks(mProgram);
        mCorrection->initialize(&callbacks);
    }
    mRatio.store(previewRatio(manager), std::memory_order_relaxed);
    return kOk;
}

void DistortionCorrection::calcPerspectiveDistortion(float rotationX, float rotationY, float level,
                                                     EglProgramManager& manager) {
    // The eased rotation is stored without the mirroring below, so a change of geometry or flip
    // flips the sign at once and does not disturb the easing.
    mRotationX = stepToward(mRotationX, rotationX, kRotationStep);
    mRotationY = stepToward(mRotationY, rotationY, kRotationStep);
    float x = mRotationX;
    float y = mRotationY;
    if (manager.getCameraGeometryType(0) == EglProgramManager::GEOMETRY_TYPE_NORMAL) {
        x = -mRotationX;
        y = manager.getSaveAsFlipped() ? mRotationY : -mRotationY;
    }
    // The frustum narrows slightly with the level. At level 0 without tilt its half width is 0.905
    // at the near plane, or 0.9955 at the origin's distance of 1.1; at level 0.4 it is 0.901. The
    // 0.02 terms shift the window sideways in proportion to the tilt.
    const float f = 0.095f + level * 0.01f;
    GLMath::frustumM(mProjection.data(), (f - 1.0f) - 0.02f * y, (1.0f - f) - 0.02f * y, (f - 1.0f) + 0.02f * x,
                     (1.0f - f) + 0.02f * x, 1.0f, 2.0f);
    std::array<float, 16> temp{};
    GLMath::multiplyMM(temp.data(), mProjection.data(), mView.data());
    GLMath::setRotateM(mRotation.data(), x, 1.0f, 0.0f, 0.0f);
    GLMath::rotateM(mRotation.data(), y, 0.0f, 1.0f, 0.0f);
    // The order is projection, view, rotation: the quad is turned about its own centre before the
    // camera looks at it.
    GLMath::multiplyMM(mMvp.data(), temp.data(), mRotation.data());
}

int DistortionCorrection::onDrawFrame(EglProgramManager& manager) {
    const CallerGlState caller;
    float target = 0.0f, tiltX = 0.0f, tiltY = 0.0f;
    int type = 0, immediate = 0;
    {
        // The values are copied out so that no GL work is done under the lock and setOption never
        // waits for a draw. This also runs without a program, so smoothing samples expire then as
        // well.
        std::lock_guard<std::mutex> lock(mLock);
        // One sample forgotten per frame while no face is reported.
        if (!mEnabled) mSmoother->removeFrontItem();
        target = mDistortionLevel;
        tiltX = mTiltX;
        tiltY = mTiltY;
        type = mDistortionType;
        immediate = mImmediate;
    }
    if (mProgram == nullptr) return kOk;
    const float ratio = previewRatio(manager);
    if (ratio <= 0.0f) return kOk;  // nothing to fit the picture to
    mRatio.store(ratio, std::memory_order_relaxed);

    // "PP" 1 skips the easing of the level only; the rotation still moves by at most one step a
    // frame.
    mCurrentLevel = immediate == 1 ? target : std::clamp(easeToward(mCurrentLevel, target, kLevelStep), 0.0f, 1.0f);
    // Pulls the texture coordinates in from the edges, turning 0 into lo and other entries into 1
    // - lo. Level 0.4 gives 0.028 and 0.972.
    const float lo = kCropPerLevel * mCurrentLevel;
    const float* table = EglProgramManager::getGeometryTable(manager.getCameraGeometryType(0));
    for (size_t i = 0; i < mCropped.size(); ++i) mCropped[i] = table[i] == 0.0f ? lo : 1.0f - lo;

    // Takes the target level, not the eased one, so the frustum changes at once while warp and
    // crop follow gradually. The Y tilt is scaled by the ratio: -0.35 becomes about -0.467 at 4:3.
    calcPerspectiveDistortion(tiltX, ratio * tiltY, target, manager);

    mProgram->bindProgram();
    glActiveTexture(GL_TEXTURE0);
    mProgram->setUniformi("texSampler", 0);
    if (mCorrection != nullptr) {
        manager.resetAvailableTextures();
        const int unit = manager.getNextAvailableTexture();
        VexFilterInterfaceImpl callbacks(mProgram);
        const int notPreview = manager.getDrawType() != EglProgramManager::DRAW_TYPE_PREVIEW ? 1 : 0;
        // Called with the program bound and before the filter's own uniforms are set, so the
        // filter's values are the ones in force when the quad is drawn.
        mCorrection->draw(&callbacks, unit, manager.getPreviewWidth(), manager.getPreviewHeight(), notPreview,
                          manager.getSaveAsFlipped() ? 1 : 0);
        // The library may have left another unit active, so unit 0, which texSampler reads, is
        // selected again.
        glActiveTexture(GL_TEXTURE0);
    }
    mProgram->setUniformf("u_ratio", ratio);
    mProgram->setUniformf("u_distortion_type", static_cast<float>(type));
    mProgram->setUniformf("u_distortion", mCurrentLevel * strengthFor(ratio));
    mProgram->setUniformMatrixfv("u_MVPMatrix", 4, 1, mMvp.data());
    mProgram->bindVertexAttrib("a_position", 3, EglProgramManager::getQuadVertices());
    mProgram->bindVertexAttrib("a_texcoord", 2, mCropped.data());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    mProgram->unBindVertexAttrib("a_position");
    mProgram->unBindVertexAttrib("a_texcoord");
    return kOk;
}

int DistortionCorrection::releaseGL(EglProgramManager& manager) {
    if (mProgram != nullptr) manager.releaseEglProgram(mProgram);
    // From here onDrawFrame returns early until loadPartialShader builds a new program.
    mProgram = nullptr;
    if (mCorrection != nullptr) {
        // Made without a program, so uniform calls from the library do nothing here. The listed
        // textures must be handed over before the object goes out of scope, because its destructor
        // does not release them.
        VexFilterInterfaceImpl callbacks;
        mCorrection->release(&callbacks);
        callbacks.deleteTextures(manager);
    }
    return kOk;
}
