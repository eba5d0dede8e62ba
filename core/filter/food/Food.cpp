// Draws the camera picture with an elliptical dish area kept sharp against a blurred copy, and
// fades the effect in and out. setOption writes the wanted mode, area and focus state under mLock;
// each frame in a mode other than the camera mode advances the levels by one step, copies the
// state and turns the copy into shader uniforms. The fades therefore count drawn frames, not time.
// loadPartialShader must have built both programs before onDrawFrame draws anything, and releaseGL
// returns the filter to that undrawn state.
#define LOG_TAG "VEXIMAGING"
#include "filter/food/Food.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <log/log.h>

#include "egl/BlurHelper.h"
#include "egl/EglProgram.h"
#include "egl/EglProgramManager.h"
#include "egl/ProgramBuilder.h"
#include "egl/CallerGlState.h"
#include "filter/food/food_copy.frag.h"
#include "filter/food/food_focus.frag.h"
#include "platform/Status.h"
#include "platform/text/StringHelper.h"

namespace {

// Also the default given to the parser, so an option written as -1 is treated like one that was
// left out.
constexpr int kMissing = -1;
constexpr float kFullLevel = 0.1f;
constexpr float kLevelStep = 0.015f;
// The hold has no counter: the level itself sinks by this tiny step until it is below kHoldEnd.
// From 0.1 down to 0.09976 that takes about 25 frames.
constexpr float kHoldStep = 0.00001f;
constexpr float kHoldEnd = 0.09976f;
constexpr float kCoordinateScale = 1000.0f;

// Focus bounds at rest and in captures.
constexpr float kRestFocusMin = 0.5f;
constexpr float kRestFocusMax = 1.8f;

// The two quadratic Bezier segments of the preview's easing curve.
constexpr float kEaseRows[2][3] = {{0.0f, 0.05f, 0.495f}, {0.495f, 0.94f, 1.0f}};

// Returns the bounds themselves at either end, which is what lets advance compare levels with ==
// against 0 and kFullLevel.
float clampLevel(float v) {
    return std::min(std::max(v, 0.0f), kFullLevel);
}

// Maps a level from 0 to 0.1 onto the same range along a slow-start curve. Level 0.025 gives x =
// 0.25, segment 0, t = 0.5 and b = 0.14875, so the result is about 0.0149; level 0.05 starts
// segment 1 with t = 0 and gives 0.0495. Both segments share the point 0.495, so the curve has no
// jump between them.
float ease(float strength) {
    const float x = strength / kFullLevel;
    // At full level 2x is 2, and there is no third row; the cap keeps segment 1 with t = 1, which
    // ends exactly at the last point.
    const int segment = std::min(static_cast<int>(std::floor(2.0f * x)), 1);
    const float t = 2.0f * x - static_cast<float>(segment);
    const float* p = kEaseRows[std::max(segment, 0)];
    const float b = (1.0f - t) * (1.0f - t) * p[0] + 2.0f * t * (1.0f - t) * p[1] + t * t * p[2];
    return std::min(std::max(kFullLevel * std::min(std::max(b, 0.0f), 1.0f), 0.0f), kFullLevel);
}

// A mode-1 rectangle with no area has no ellipse to keep sharp.
bool hasEllipse(const Food::State& s) {
    // The two terms are squares and lose the sign, so a rectangle with both sides reversed shows
    // only in size: w = -0.2 and h = -0.4 give size -0.1.
    return s.widthTerm > 0.0f && s.heightTerm > 0.0f && s.size > 0.0f;
}

}  // namespace

Food::Food() : mBlur(new BlurHelper()) {}

Food::~Food() {
    // Only programs that releaseGL has not already handed over are left here, since it sets both
    // pointers to null.
    if (mFoodProgram != nullptr) mFoodProgram->release();
    if (mCopyProgram != nullptr) mCopyProgram->release();
}

int Food::getFilterType() const {
    return kFilterFood;
}

// Returns a copy, so a frame can work on one consistent set of values without holding the lock
// while it draws.
Food::State Food::state() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mState;
}

// Only the key "parameter" is handled (1); other keys give 0. FOOD, ENHANCED and FOCUS are
// independent, and one that is absent leaves its part of the state as it was. The coordinates are
// read only together with FOOD, and a missing one counts as 0.
int Food::setOption(const char* key, const char* value) {
    if (key == nullptr || std::strcmp(key, "parameter") != 0) return 0;
    const int mode = StringHelper::parseStringI(value, "FOOD", kMissing, ',');
    const int enhanced = StringHelper::parseStringI(value, "ENHANCED", kMissing, ',');
    const int focus = StringHelper::parseStringI(value, "FOCUS", kMissing, ',');
    std::lock_guard<std::mutex> lock(mLock);
    if (mode != kMissing) {
        mState.mode = mode;
        // Sums and differences in 64 bits: no pair of int coordinates overflows.
        const int64_t left = StringHelper::parseStringI(value, "LE", 0, ',');
        const int64_t top = StringHelper::parseStringI(value, "TO", 0, ',');
        const int64_t right = StringHelper::parseStringI(value, "RI", 0, ',');
        const int64_t bottom = StringHelper::parseStringI(value, "BO", 0, ',');
        if (mode == kModeFocus) {
            // Coordinates come in thousandths. LE 200, RI 600, TO 300 and BO 500 give w = 0.4, h =
            // 0.2, centre (0.4, 0.4), widthTerm 0.04, heightTerm 0.01 and size 0.2. The terms are
            // the squared half sides; size is half the longer side.
            const float w = static_cast<float>(right - left) / kCoordinateScale;
            const float h = static_cast<float>(bottom - top) / kCoordinateScale;
            mState.centreX = static_cast<float>(left + right) * 0.5f / kCoordinateScale;
            mState.centreY = static_cast<float>(top + bottom) * 0.5f / kCoordinateScale;
            mState.widthTerm = (w / 2.0f) * (w / 2.0f);
            mState.heightTerm = (h / 2.0f) * (h / 2.0f);
            mState.size = std::max(w, h) * 0.5f;
        } else {
            mState.centreX = 0.5f;
            mState.centreY = 0.5f;
            mState.widthTerm = 0.0f;
            mState.heightTerm = 0.0f;
            mState.size = 0.0f;
        }
    }
    if (enhanced != kMissing) mState.enhanced = enhanced == 1;
    // Restarting the focus keeps the current fadeLevel, so the fade continues from there without a
    // jump. Any value other than 1 goes to idle, where advance lets the remaining level run out.
    if (focus != kMissing) mState.focus = focus == 1 ? kFocusFadingIn : kFocusIdle;
    return 1;
}

// Moves both levels by one frame. They are independent: enhancedLevel follows its switch, while
// fadeLevel runs through fade in, hold, fade out and idle. When s is the shared state, the caller
// must hold mLock.
void Food::advance(State& s) {
    const float target = s.enhanced ? kFullLevel : 0.0f;
    if (s.enhancedLevel != target) {
        const bool rising = s.enhancedLevel < target;
        float level = s.enhancedLevel + (rising ? kLevelStep : -kLevelStep);
        // Ends the rise on the exact target: after 0.075 the next step gives 0.09, which is less
        // than a step from 0.1 and becomes 0.1. On the way down clampLevel does the same at 0.
        if (rising && std::fabs(target - level) < kLevelStep) level = target;
        s.enhancedLevel = clampLevel(level);
    }
    switch (s.focus) {
        case kFocusIdle:
            // Lets the rest of a fade that was interrupted by an option sink to 0.
            if (s.fadeLevel > 0.0f) s.fadeLevel = clampLevel(s.fadeLevel - kLevelStep);
            break;
        case kFocusFadingIn:
            s.fadeLevel = clampLevel(s.fadeLevel + kLevelStep);
            // Reached on the seventh frame from 0, when 0.09 + 0.015 is clamped to kFullLevel.
            if (s.fadeLevel == kFullLevel) s.focus = kFocusHolding;
            break;
        case kFocusHolding:
            s.fadeLevel = clampLevel(s.fadeLevel - kHoldStep);
            if (s.fadeLevel < kHoldEnd) s.focus = kFocusFadingOut;
            break;
        case kFocusFadingOut:
            s.fadeLevel = clampLevel(s.fadeLevel - kLevelStep);
            if (s.fadeLevel == 0.0f) s.focus = kFocusIdle;
            break;
        default:
            break;
    }
}

void Food::setAnimationParameter() {
    std::lock_guard<std::mutex> lock(mLock);
    advance(mState);
}

// Works only from its arguments. In the preview, a full level of 0.1 with size 0.2 gives
// enhancedLevel 1.1, fadeLevel 0.175, focusMin 0.725 and focusMax 1.45.
Food::Uniforms Food::uniformsFor(const State& s, int drawType) {
    Uniforms u{};
    u.centreX = s.centreX;
    u.centreY = s.centreY;
    // Captures ignore the animation, so a picture taken in the middle of a fade does not depend on
    // how far the fade had come.
    if (drawType != EglProgramManager::DRAW_TYPE_PREVIEW) {
        u.enhancedLevel = 1.0f;
        u.fadeLevel = 0.0f;
        u.focusMin = kRestFocusMin;
        u.focusMax = kRestFocusMax;
        u.circleWidth = s.widthTerm;
        u.circleHeight = s.heightTerm;
        return u;
    }
    const float strength = std::max(s.enhancedLevel, s.fadeLevel);
    const float e = ease(strength);
    u.enhancedLevel = 1.0f + e;
    u.fadeLevel = 1.75f * e;
    // A size of 0 would divide by zero below, so the resting bounds are used.
    if (strength == 0.0f || s.size <= 0.0f) {
        u.focusMin = kRestFocusMin;
        u.focusMax = kRestFocusMax;
    } else {
        u.focusMin = 1.0f - 5.5f / (100.0f * s.size);
        u.focusMax = 1.0f + 9.0f / (100.0f * s.size);
    }
    // Widens the ellipse terms while the effect is weak: g is 1.375 at level 0 and shrinks to 1 at
    // full level.
    const float g = 1.0f + 3.75f * (kFullLevel - e);
    u.circleWidth = g * s.widthTerm;
    u.circleHeight = g * s.heightTerm;
    return u;
}

int Food::loadPartialShader(EglProgramManager& manager) {
    manager.setUsePrimaryProgram(false);
    // Loops over the addresses of the members, so that a repeated load releases the old programs
    // and clears the members themselves.
    for (android::sp<EglProgram>* program : {&mFoodProgram, &mCopyProgram}) {
        if (*program != nullptr) (*program)->release();
        *program = nullptr;
    }
    int result = buildProgram(kFoodFocusFrag,
                              {{"a_position", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
                               {"a_texcoord", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC2},
                               {"texSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_EXTERNAL_OES},
                               {"blurSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_2D},
                               {"u_enhanced_level", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
                               {"u_fade_level", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
                               {"u_blur_center", EglProgram::INDEXER_UNIFORM, GL_FLOAT_VEC2},
                               {"u_focus_min", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
                               {"u_focus_max", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
                               {"u_circle_width", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
                               {"u_circle_height", EglProgram::INDEXER_UNIFORM, GL_FLOAT}},
                              &mFoodProgram);
    if (result != kOk) {
        ALOGE("Food: could not build the focus program: %d", result);
        return result;
    }
    result = buildProgram(kFoodCopyFrag,
                          {{"a_position", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
                           {"a_texcoord", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC2},
                           {"texSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_EXTERNAL_OES}},
                          &mCopyProgram);
    if (result != kOk) {
        ALOGE("Food: could not build the copy program: %d", result);
        // Without the copy program the focus program is dropped too: both exist or neither does,
        // and a failed load leaves onDrawFrame with nothing to draw.
        mFoodProgram->release();
        mFoodProgram = nullptr;
        return result;
    }
    mBlur->initialize(manager);
    return kOk;
}

int Food::onDrawFrame(EglProgramManager& manager) {
    const CallerGlState caller;
    if (mFoodProgram == nullptr || mCopyProgram == nullptr) return kOk;
    State s = state();
    // Returns before the animation step, so the levels stand still while this mode is on.
    if (s.mode == kModeCamera) {
        EglProgramManager::beginDraw(mCopyProgram);
        EglProgramManager::endDraw(mCopyProgram, manager);
        return kOk;
    }
    setAnimationParameter();
    // Copied again because the first copy was taken before the step and still has the old levels.
    s = state();
    const float strength = std::max(s.enhancedLevel, s.fadeLevel);
    mBlur->updateBlurTexture(manager, strength, nullptr, 1.0f, 1);
    manager.resetAvailableTextures();
    const int unit = manager.getNextAvailableTexture();
    if (s.mode != kModeFocus) return kOk;
    if (!hasEllipse(s)) {
        // No dish area: nothing to keep sharp and no finite ellipse; the camera picture instead.
        EglProgramManager::beginDraw(mCopyProgram);
        EglProgramManager::endDraw(mCopyProgram, manager);
        return kOk;
    }
    const Uniforms u = uniformsFor(s, manager.getDrawType());
    EglProgramManager::beginDraw(mFoodProgram);
    glActiveTexture(GL_TEXTURE0 + unit);
    mBlur->bindBlurTexture();
    // The sampler takes the plain unit index, while glActiveTexture takes GL_TEXTURE0 plus that
    // index.
    mFoodProgram->setUniformi("blurSampler", unit);
    // Back to unit 0, so that a later texture bind does not replace the blur texture on its own
    // unit.
    glActiveTexture(GL_TEXTURE0);
    mFoodProgram->setUniformf("u_enhanced_level", u.enhancedLevel);
    mFoodProgram->setUniformf("u_fade_level", u.fadeLevel);
    mFoodProgram->setUniformf("u_focus_min", u.focusMin);
    mFoodProgram->setUniformf("u_focus_max", u.focusMax);
    const float centre[2] = {u.centreX, u.centreY};
    mFoodProgram->setUniformfv("u_blur_center", 2, 1, centre);
    mFoodProgram->setUniformf("u_circle_width", u.circleWidth);
    mFoodProgram->setUniformf("u_circle_height", u.circleHeight);
    EglProgramManager::endDraw(mFoodProgram, manager);
    return kOk;
}

int Food::releaseGL(EglProgramManager& manager) {
    mBlur->release(manager);
    if (mFoodProgram != nullptr) manager.releaseEglProgram(mFoodProgram);
    if (mCopyProgram != nullptr) manager.releaseEglProgram(mCopyProgram);
    // With the pointers cleared, onDrawFrame returns without drawing until loadPartialShader has
    // run again, and the destructor does not release the programs a second time.
    mFoodProgram = nullptr;
    mCopyProgram = nullptr;
    return kOk;
}
