// The picture-in-picture base: one camera fills the target, the other is shown in a masked inset.
#pragma once
#include <cstdint>
#include <mutex>

#include <utils/RefBase.h>
#include <utils/String8.h>
#include <utils/StrongPointer.h>

#include "filter/VexFilter.h"

class EglImage;
class EglProgram;
class PxImage;

/// Draws camera unit 0 (or 1, "layerorder") full screen and the other camera in an inset rectangle shaped
/// by the rear mask's red channel under the front mask's overlay. Options and vexImagingSetCallback: any
/// thread. loadPartialShader, onDrawFrame, releaseGL: render thread.
class PipEffect : public VexFilter {
  public:
    /// Turn length in milliseconds when "rotationduration" was never given.
    static constexpr int kDefaultRotationDurationMs = 330;
    /// Frames counted after loading; the first orientation may animate from the 10th on.
    static constexpr int kFrameCountLimit = 20;
    static constexpr int kFirstTurnFrame = 10;

    PipEffect();
    ~PipEffect() override;

    int getFilterType() const override;
    /// Makes both programs and both mask images (a missing mask becomes an opaque shape or an empty
    /// overlay). 0; -4 for a preview without size; -5 / -1 / bind results for GL failures.
    int loadPartialShader(EglProgramManager& manager) override;
    /// The full-screen pass, then the inset (skipped while there is no rectangle). Always 0.
    int onDrawFrame(EglProgramManager& manager) override;
    int releaseGL(EglProgramManager& manager) override;
    /// "layerorder", "readyeffectrecording", "visibleforrecording", "rotationduration" (ms), "orientation"
    /// (0-3; -1 ignored): 1. Any other key: 0.
    int setOption(const char* key, int value) override;
    /// "coordinates": "x1=..,y1=..,x2=..,y2=..[,surfaceWidth=..,surfaceHeight=..]" in surface pixels,
    /// origin top left: 1; 0 when a corner is missing. Any other key: 0.
    int setOption(const char* key, const char* value) override;
    void vexImagingSetCallback(void (*callback)(const char*, void*), void* user) override;

    virtual const char* loadBackCameraFragmentCode();
    virtual const char* loadFrontCameraFragmentCode();
    virtual const char* loadFrontCameraVertexCode();
    virtual void setAspectRatio(float ratio);
    virtual unsigned int getRearMaskTextureId();
    virtual unsigned int getFrontMaskTextureId();
    virtual void setEnableRotation(bool enable);
    /// Device paths of the overlay (front) and shape (rear) PNGs; null becomes "".
    virtual void setMaskImagePaths(const char* front, const char* rear);
    virtual int updateLayerOrder(int order);
    virtual int updateVisibleForRecording(int visible);
    virtual int updateReadyEffectRecording(int ready);
    /// Stores the rectangle (ignored when x2 == x1); the inset geometry follows while drawing.
    virtual int updateFrontCamCoords(int x1, int y1, int x2, int y2, int surfaceWidth, int surfaceHeight, bool flip);
    virtual void setFrontCameraTexVertices();
    /// Loads the front mask path into image as RGBA; the loader's result.
    virtual int loadFrontMaskImage(PxImage& image);
    virtual int loadRearMaskImage(PxImage& image);
    virtual float rotateFrontCamCoords(int dest);

  protected:
    float getCurrentOrientationAngle(int dest);
    const android::String8& frontMaskPath() const { return mFrontMaskPath; }

    // For layouts that draw with programs of their own. The lock guards every option value; hold it
    // while reading them.
    std::recursive_mutex& optionLock() { return mLock; }
    bool rearOnBottom() const { return mRearOnBottom; }
    bool isVisibleForRecording() const { return mIsVisibleForRecording; }
    /// Keeps a weak reference to the manager being drawn with; never promoted by an option.
    void keepManager(EglProgramManager& manager);

    // The manager being drawn with; set only inside loadPartialShader and onDrawFrame, so geometry is
    // computed on the render thread and an option never holds the manager.
    EglProgramManager* mDrawing = nullptr;

  private:
    bool hasRectangle() const { return mX2 != mX1 && mY2 != mY1; }
    void surfaceSize(int* width, int* height, bool camera) const;
    int loadMask(bool front, android::sp<EglImage>* out);

    bool mRearOnBottom = true;
    bool mIsVisibleForRecording = true;
    android::sp<EglProgram> mBackground;
    android::sp<EglProgram> mInset;
    android::sp<EglImage> mRearMask;
    android::sp<EglImage> mFrontMask;
    bool mStartupFade = true;
    bool mFirstTurnPending = false;
    int32_t mFrameCount = 0;
    android::wp<EglProgramManager> mManager;
    float mVertices[4 * 3] = {};
    float mTexCoords[4 * 2] = {};
    float mAspectRatio = 1.0f;
    int32_t mSurfaceWidth = 0;
    int32_t mSurfaceHeight = 0;
    int32_t mX1 = 0;
    int32_t mX2 = 0;
    int32_t mY1 = 0;
    int32_t mY2 = 0;
    android::String8 mRearMaskPath;
    android::String8 mFrontMaskPath;
    bool mRotating = false;
    int64_t mTurnStartUs = 0;
    int32_t mCurrentOrientation = -1;
    int32_t mTargetOrientation = 0;
    bool mRotationEnabled = false;
    float mBlendFactor = 0.0f;
    int32_t mRotationDurationMs = kDefaultRotationDurationMs;
    std::recursive_mutex mLock;
    void (*mCallback)(const char*, void*) = nullptr;
    void* mCallbackUser = nullptr;
};
