// The food filter 450: keeps an ellipse around the dish sharp and blurs the rest of the picture, with an
// "enhanced" look that eases in and out and a short focus animation, both counted in drawn frames.
// Thread: construction, options, releaseGL and deletion on any thread; loadPartialShader and onDrawFrame
// on the render thread.
#pragma once
#include <mutex>

#include <utils/StrongPointer.h>

#include "filter/VexFilter.h"

class BlurHelper;
class EglProgram;

class Food : public VexFilter {
  public:
    static constexpr int kFilterFood = 450;

    /// Food modes of the option "FOOD".
    enum Mode : int {
        kModeCamera = 0,  // the plain camera picture
        kModeFocus = 1,   // the dish rectangle sharp, the rest blurred
    };

    /// Focus animation states.
    enum FocusState : int {
        kFocusIdle = 0,
        kFocusFadingIn = 101,
        kFocusHolding = 102,
        kFocusFadingOut = 103,
    };

    /// What the next frame is drawn with; fade and enhanced level run from 0 to 0.1.
    struct State {
        int mode = kModeCamera;
        int focus = kFocusIdle;
        bool enhanced = false;
        float fadeLevel = 0.0f;
        float enhancedLevel = 0.0f;
        float centreX = 0.5f;
        float centreY = 0.5f;
        float widthTerm = 0.0f;   // (w / 2)^2, w the dish width as a fraction of the picture
        float heightTerm = 0.0f;  // (h / 2)^2
        float size = 0.0f;        // max(w, h) / 2
    };

    /// The uniforms of one draw of the focus shader.
    struct Uniforms {
        float enhancedLevel;
        float fadeLevel;
        float focusMin;
        float focusMax;
        float centreX;
        float centreY;
        float circleWidth;
        float circleHeight;
    };

    Food();
    /// Releases programs still held directly (needs the render thread's context then).
    ~Food() override;

    int getFilterType() const override;
    /// Builds the focus and copy programs (releasing earlier ones first) and the blur. 0; -5 a program
    /// cannot be made; -1 a shader does not compile; otherwise the link result.
    int loadPartialShader(EglProgramManager& manager) override;
    /// Mode 0: the camera picture. Mode 1: the focus effect. Other modes: the blur is updated and nothing
    /// is drawn. A mode-1 rectangle of zero width or height draws the camera picture. 0, also without
    /// programs (then nothing is drawn).
    int onDrawFrame(EglProgramManager& manager) override;
    /// Hands the blur's GL objects and both programs to the manager. 0.
    int releaseGL(EglProgramManager& manager) override;

    using VexFilter::setOption;
    /// Key "parameter": value is an option string with "FOOD", "LE", "TO", "RI", "BO" (0..1000 across the
    /// picture), "ENHANCED" and "FOCUS"; a missing key leaves its value. Returns 1. Other keys: 0.
    int setOption(const char* key, const char* value) override;

    /// Advances the easing and the focus animation by one frame (onDrawFrame calls it).
    void setAnimationParameter();

    /// The state the next frame is drawn with.
    State state() const;

    /// The focus shader's uniforms for a state and draw type (0 preview, else a capture); pure.
    static Uniforms uniformsFor(const State& s, int drawType);
    /// One frame of the easing and the animation applied to s; pure.
    static void advance(State& s);

  private:
    android::sp<EglProgram> mFoodProgram;
    android::sp<EglProgram> mCopyProgram;
    android::sp<BlurHelper> mBlur;
    mutable std::mutex mLock;  // guards mState
    State mState;
};
