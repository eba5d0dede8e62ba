// The beauty filter 446: skin smoothing. Every frame the camera picture is blurred at a quarter of the
// preview size with a separable Gaussian of one of four strengths, and the blur is mixed into the camera
// picture inside an ellipse around the caller's face rectangle, only where the colour lies inside the
// caller's skin-tone range. Logs at info priority.
// Thread: construction, options, releaseGL and deletion on any thread; loadPartialShader and onDrawFrame
// on the render thread.
#pragma once
#include <array>
#include <mutex>

#include <utils/String8.h>
#include <utils/StrongPointer.h>

#include "filter/VexFilter.h"

class EglImage;
class EglProgram;

class Beauty : public VexFilter {
  public:
    static constexpr int kFilterBeauty = 446;
    /// Face slots; only slot 0 is smoothed.
    static constexpr int kFaceSlots = 3;
    /// Blur taps per direction (the centre and nine pairs).
    static constexpr int kTaps = 10;
    static constexpr int kMaxLevel = 4;

    enum BLUR_TYPE : int {
        BLUR_TYPE_EXTERNAL = 1,   // blur reading the camera's external texture
        BLUR_TYPE_2D = 2,         // blur reading a 2D pass image
        BLUR_TYPE_COMPOSITE = 3,  // skin composite
    };

    /// The options the next frame is drawn with.
    struct Face {
        int count = 0;
        int level = 1;                                         // 0..4; 0 copies the camera picture
        std::array<std::array<float, 4>, kFaceSlots> coord{};  // centre x, centre y, scale x, scale y
        std::array<std::array<float, 3>, kFaceSlots> toneMin{};
        std::array<std::array<float, 3>, kFaceSlots> toneMax{{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}};
    };

    Beauty();
    /// Releases programs and images still held directly (needs the render thread's context then).
    ~Beauty() override;

    int getFilterType() const override;
    /// Builds the copy, external blur, 2D blur and composite programs (releasing earlier ones first).
    /// 0; -5 a program cannot be made; -1 a shader does not compile; otherwise the link result.
    int loadPartialShader(EglProgramManager& manager) override;
    /// Copies the camera picture while there is no face, the level is 0 or the preview is smaller than
    /// 4 x 4; otherwise blurs and composites into the frame buffer bound when the draw began. Leaves the
    /// caller's GL state as it found it. Always 0 (nothing drawn while a program is missing).
    int onDrawFrame(EglProgramManager& manager) override;
    /// Hands programs and images to the manager. 0.
    int releaseGL(EglProgramManager& manager) override;

    using VexFilter::setOption;
    /// Logs the value; key "parameter" reads an option string: "intensity" the level (clamped to 0..4,
    /// default 1); "face" N (default 0) the face count, whose data goes to slot N - 1; "width", "height"
    /// the frame of the rectangle "left", "top", "right", "bottom" (pixels); "tonemin", "tonemax" the
    /// skin-tone range as 0xRRGGBB, taken only when it spans less than 181 in some channel, and per bound
    /// only when every channel moves by more than 0.1. Returns 1 for every key. A "face" above 3 changes
    /// no face data; a frame size below 1 or an empty rectangle sets the face count but leaves every
    /// slot as it was.
    int setOption(const char* key, const char* value) override;

    /// Clears out and writes the shader text of type; empty for an unknown type.
    static void getFragmentShader(BLUR_TYPE type, android::String8& out);
    /// vsnprintf into at most 4094 characters (longer results are cut).
    static android::String8 stringFormatA(const char* format, ...) __attribute__((format(printf, 1, 2)));

    /// The options the next frame is drawn with.
    Face face() const;
    /// The weights (10) and the tap distances in blur pixels (10) of a level 0..4.
    static const float* blurRow(int level);

  private:
    bool prepareImages(EglProgramManager& manager, int blurWidth, int blurHeight);

    android::sp<EglImage> mHorizontalImage;
    android::sp<EglImage> mVerticalImage;
    android::sp<EglProgram> mCopyProgram;
    android::sp<EglProgram> mExternalBlurProgram;
    android::sp<EglProgram> mBlurProgram;
    android::sp<EglProgram> mCompositeProgram;
    bool mPrepared = false;
    mutable std::mutex mLock;  // guards mFace
    Face mFace;
};
