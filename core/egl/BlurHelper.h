// Separable nine-tap Gaussian blur (five weights) of the camera texture or of an image: a horizontal
// pass into one RGBA frame-buffer image (width x height/2) and a vertical pass into a second
// (width/2 x height), both scaled by one factor, optionally repeated. The result lines up with the
// source in texture coordinates: a filter samples it at the same coordinate as the camera.
// Thread: the render thread that owns the manager's GL context (no lock).
#pragma once
#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

#include "egl/EglImage.h"
#include "egl/EglProgram.h"
#include "egl/EglProgramManager.h"

class BlurHelper : public virtual android::RefBase {
  public:
    static constexpr int kTaps = 5;
    /// Extra horizontal+vertical iterations are capped at this count whatever strength and repeat say.
    static constexpr int kMaxExtraIterations = 10;

    BlurHelper();

    /// Builds both programs and the pass images for the manager's preview size. Call from
    /// loadPartialShader. 0, -5 when a program cannot be made, -1 when a shader does not compile, or the
    /// non-zero link result.
    int initialize(EglProgramManager& mgr);
    /// Blurs source, or the camera texture bound on unit 0 when source is null, into the result image.
    /// strength widens the taps in preview (offsets times 1 + 5 x strength) and adds iterations;
    /// scale (0..1] sizes the pass images; repeat multiplies the extra iterations. Restores the caller's
    /// frame buffer and sets the viewport to the preview size. Always 0; draws nothing before
    /// initialize(). Resets the manager's texture units and takes one.
    int updateBlurTexture(EglProgramManager& mgr, float strength, const android::sp<EglImage>& source, float scale,
                          int repeat);
    /// Binds the result on the active unit; 0 and nothing bound when there is no result image yet.
    int bindBlurTexture();
    /// Hands programs and images to the manager's deferred release. Always 0. initialize() may run again.
    int release(EglProgramManager& mgr);

    /// The offsets of the last update, 5 (x, y) pairs in texture coordinates; entry 0 is (0, 0).
    const float* horizontalOffsets() const { return mHorizontalOffsets; }
    const float* verticalOffsets() const { return mVerticalOffsets; }
    /// Extra iterations of the last update (after the first two passes).
    int lastExtraIterations() const { return mLastExtraIterations; }
    /// The pass images; null before initialize().
    android::sp<EglImage> horizontalImage() const { return mHorizontalImage; }
    android::sp<EglImage> verticalImage() const { return mVerticalImage; }

  protected:
    /// Releases directly what release() did not take; owners off the render thread call release() first.
    ~BlurHelper() override;

  private:
    enum Direction { DIRECTION_HORIZONTAL = 0, DIRECTION_VERTICAL = 1 };

    void prepareBlurImage(int width, int height);
    void makeBlurImage(int direction, const android::sp<EglImage>& source, const android::sp<EglImage>& target,
                       unsigned unit);
    void releaseImages();

    android::sp<EglProgram> mExternalProgram;
    android::sp<EglProgram> m2DProgram;
    android::sp<EglImage> mHorizontalImage;
    android::sp<EglImage> mVerticalImage;
    float mWeights[kTaps];
    float mHorizontalOffsets[kTaps * 2] = {};
    float mVerticalOffsets[kTaps * 2] = {};
    int mWidth = 0;
    int mHeight = 0;
    float mScale = 1.0f;
    bool mReady = false;
    int mLastExtraIterations = 0;
};
