// Filters 447 and 448: correct the perspective distortion of a face away from the centre of a
// wide-angle picture. From the face rectangle of option "parameter" ("FA" present, "LE", "TO", "RI",
// "BO" from -1000 to 1000 with 0 at the centre, "PP" 1 for no easing, "DT" 0 arctangent or other
// tangent profile) it derives a correction level and a tilt; each frame draws the camera picture through
// a radial warp on a tilted quad, zoomed in by the level. Level and tilt ease over frames. Filter 448
// also loads the correction library at /system/lib/libHalocast.camera.vexlo.so (under the device root)
// and splices its shader snippets in; without the library it behaves as 447.
// Thread: construction, options, releaseGL and deletion on callers' threads; loadPartialShader and
// onDrawFrame on the render thread.
#pragma once
#include <array>
#include <atomic>
#include <mutex>

#include <utils/String8.h>
#include <utils/StrongPointer.h>

#include "filter/VexFilter.h"

class EglProgram;
class HalocastCorrection;
class LowPassFilter;

class DistortionCorrection : public VexFilter {
  public:
    static constexpr int kFilterTypeOwn = 447;
    static constexpr int kFilterTypeLibrary = 448;
    static constexpr const char* kLibraryPath = "/system/lib/libHalocast.camera.vexlo.so";

    /// filterType 448 opens the correction library; any other value works with the own shader alone.
    explicit DistortionCorrection(int filterType);
    ~DistortionCorrection() override;

    int getFilterType() const override { return mFilterType; }
    /// "parameter": reads the face (see the class comment); 1. Other keys: 0. Every key goes to the
    /// library first.
    int setOption(const char* key, const char* value) override;
    using VexFilter::setOption;
    /// Builds the program. 0; -5 the program cannot be made; -1 a shader does not compile; the binding
    /// result otherwise.
    int loadPartialShader(EglProgramManager& manager) override;
    /// Eases level and tilt one step and draws the warped camera picture; nothing without a program or
    /// while the preview size is empty. 0.
    int onDrawFrame(EglProgramManager& manager) override;
    /// Hands the program, and every texture the library reports, to the manager. 0.
    int releaseGL(EglProgramManager& manager) override;

    /// Eases the rotation one step toward (rotationX, rotationY) degrees and computes the MVP matrix for
    /// the target level (0..1). Render thread.
    void calcPerspectiveDistortion(float rotationX, float rotationY, float level, EglProgramManager& manager);
    /// Clears text and writes the fragment shader, with the library's snippets when it is loaded.
    void buildFragmentShader(android::String8& text);

    /// True when the correction library is loaded and made its object.
    bool hasCorrectionLibrary() const { return mCorrection != nullptr; }
    /// Target and eased levels, target tilt and eased rotation (degrees), for inspection.
    float targetLevel() const;
    float currentLevel() const { return mCurrentLevel; }
    float tiltX() const;
    float tiltY() const;
    float rotationX() const { return mRotationX; }
    float rotationY() const { return mRotationY; }
    /// The last MVP matrix, column-major.
    const std::array<float, 16>& mvpMatrix() const { return mMvp; }

  private:
    android::sp<EglProgram> mProgram;
    HalocastCorrection* mCorrection = nullptr;  // made and destroyed by the library
    void* mLibrary = nullptr;
    const int mFilterType;

    mutable std::mutex mLock;  // guards the option values below and the smoother
    android::sp<LowPassFilter> mSmoother;
    bool mEnabled = false;
    float mDistortionLevel = 0.0f;
    float mTiltX = 0.0f;
    float mTiltY = 0.0f;
    int mDistortionType = 0;
    int mImmediate = 0;

    std::atomic<float> mRatio{0.0f};  // written by the render thread, read by options
    // Render thread only.
    float mCurrentLevel = 0.0f;
    float mRotationX = 0.0f;
    float mRotationY = 0.0f;
    std::array<float, 16> mView{};
    std::array<float, 16> mProjection{};
    std::array<float, 16> mRotation{};
    std::array<float, 16> mMvp{};
    std::array<float, 8> mCropped{};
};
