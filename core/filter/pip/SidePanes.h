// The two picture-in-picture layouts without masks: the cameras side by side in two panes, drawn with
// programs of their own. Options: any thread (under the base's lock). loadPartialShader, onDrawFrame,
// releaseGL: render thread.
#pragma once
#include <cstdint>

#include <utils/StrongPointer.h>

#include "filter/pip/PipEffect.h"

class EglProgram;

/// Filter 214. The full pane (camera unit 0) spans the width from x1 between the rectangle's top and
/// bottom (down to the bottom when x2 is not half the width); the inset pane (camera unit 1) covers it
/// from x1 to x2 - 1. "layerorder" 1 swaps the cameras and mirrors both; a camera-1 geometry type of 2 or
/// 3 mirrors the inset. Without a rectangle: columns 0 to W/2, rows H/4 to 3H/4 of the surface.
/// "visibleforrecording" 0 leaves only the full pane, over the whole target.
class EffectMultiTrack : public PipEffect {
  public:
    EffectMultiTrack();
    ~EffectMultiTrack() override;

    int getFilterType() const override;
    /// Both programs and the rectangle's panes. 0; -4 for a preview without size ("EGL: width/height
    /// invalid"); -5 / -1 / bind results for GL failures. No mask images.
    int loadPartialShader(EglProgramManager& manager) override;
    /// Full pane, then the inset pane; no blending. Always 0.
    int onDrawFrame(EglProgramManager& manager) override;
    int releaseGL(EglProgramManager& manager) override;

    const char* loadBackCameraFragmentCode() override;
    const char* loadFrontCameraFragmentCode() override;
    /// Stores the rectangle (surface pixels, origin top left) and the nonzero sizes, then recomputes both
    /// panes while drawing. A zero size stands for the preview's; an unusable size leaves empty panes.
    /// Always 0.
    int updateFrontCamCoords(int x1, int y1, int x2, int y2, int surfaceWidth, int surfaceHeight, bool flip) override;

    /// Triangle-strip positions (x, y, z) of the last computed panes.
    const float* insetPane() const { return mInsetPane; }
    const float* fullPane() const { return mFullPane; }

  private:
    android::sp<EglProgram> mFullProgram;
    android::sp<EglProgram> mInsetProgram;
    float mInsetPane[4 * 3] = {};
    float mFullPane[4 * 3] = {};
    int32_t mX1 = -1;
    int32_t mX2 = -1;
    int32_t mY1 = -1;
    int32_t mY2 = -1;
    int32_t mSurfaceWidth = 0;
    int32_t mSurfaceHeight = 0;
};

/// Filter 208. Two panes on black: the left pane (camera unit 1) from x1 to x2 - 1, the right pane
/// (camera unit 0) from x2 + 2 to the right edge, the columns between them black; "layerorder" 1 swaps
/// the cameras and mirrors both, a camera-1 geometry type of 2 or 3 mirrors the left pane. When x2 is not
/// half the width, the right pane keeps the window's aspect ratio. Without a rectangle: columns 0 to W/2,
/// rows H/4 to 3H/4. "visibleforrecording" 0 leaves only the right pane, over the whole target.
class EffectSplitView : public PipEffect {
  public:
    EffectSplitView();
    ~EffectSplitView() override;

    int getFilterType() const override;
    /// The background, front and back programs and the panes. 0; -4 for a preview without size ("EGL
    /// Test: width/height invalid"); -5 / -1 / bind results for GL failures.
    int loadPartialShader(EglProgramManager& manager) override;
    /// Black, the right pane, then the left pane; no blending. Always 0.
    int onDrawFrame(EglProgramManager& manager) override;
    int releaseGL(EglProgramManager& manager) override;

    const char* loadBackCameraFragmentCode() override;
    const char* loadFrontCameraFragmentCode() override;
    const char* loadFrontCameraVertexCode() override;
    /// A new window size with the same four coordinates is ignored (logged); otherwise stores the
    /// rectangle (window pixels, origin top left) and the nonzero sizes. The panes follow while drawing;
    /// an unusable window size leaves them empty. Always 0.
    int updateFrontCamCoords(int x1, int y1, int x2, int y2, int surfaceWidth, int surfaceHeight, bool flip) override;

    /// The black shader drawn under the panes.
    virtual const char* loadBackgroundFragmentCode();

    const float* leftPane() const { return mLeftPane; }
    const float* rightPane() const { return mRightPane; }

  private:
    android::sp<EglProgram> mBackgroundProgram;
    android::sp<EglProgram> mBackProgram;
    android::sp<EglProgram> mFrontProgram;
    int32_t mX1 = -1;
    int32_t mX2 = -1;
    int32_t mY1 = -1;
    int32_t mY2 = -1;
    float mLeftPane[4 * 3] = {};
    float mRightPane[4 * 3] = {};
    int32_t mWindowWidth = 0;
    int32_t mWindowHeight = 0;
};
