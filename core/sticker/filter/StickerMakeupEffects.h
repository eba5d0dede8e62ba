// The makeup filter (id 5015): draws the camera frame through the package's colour table into a
// working image of the preview's size, the package's face makeup (and any other face components) of
// up to three faces over it, and then the working image to the target through a contour warp that
// reshapes the face outline by the package's transforms, as strongly as the caller asks.
//
// Packages are "<package>,<folder>" specifications whose "<folder>/arbeauty.json"
// (docs/sticker-packages.md) is read on the render thread at the next frame; faces come as "faceinfo"
// records (docs/face-records.md). The "parameter" option string carries "arbeauty=1,CON=<1..8>" (the
// contour level (CON - 1) / 7; without CON it is -1/7) or "arbeauty=0,OVERLAY=..,CH=..,..." (the makeup
// layers' levels, handed once to each face slot's makeup).
//
// Options: any thread. loadPartialShader, onDrawFrame: the render thread. releaseGL: the thread that
// replaces the filter, under the program manager's lock.
#pragma once

#include <atomic>
#include <mutex>

#include <utils/String8.h>

#include "sticker/filter/StickerFilterBase.h"

class StickerMakeupEffects : public StickerFilterBase {
  public:
    /// The contour level is (CON - kContourBase) / kContourSteps.
    static constexpr int kContourBase = 1;
    static constexpr float kContourSteps = 7.0f;
    /// The "arbeauty" values of a "parameter" string.
    static constexpr int kParameterContour = 1;
    static constexpr int kParameterMakeup = 0;
    /// The working-image size that the log line names, as the sticker filter would choose it.
    static constexpr int kLoggedLines = 540;
    static constexpr int kLoggedLinesTall = 720;
    static constexpr int kTallPreview = 1000;

    /// No GL work; the face data, the package and the groups are made here.
    explicit StickerMakeupEffects(int filterId);
    ~StickerMakeupEffects() override;

    /// 0; -4 without a preview size; -5 the warp program cannot be made; -1 its shader does not
    /// compile; the link result otherwise; a working or colour-table image's failure.
    int loadPartialShader(EglProgramManager& manager) override;
    /// Package switch, colour pass, scene update, makeup, contour warp. Always 0.
    int onDrawFrame(EglProgramManager& manager) override;
    /// Every GL object to the manager's deferred release; the groups' components leave. 0.
    int releaseGL(EglProgramManager& manager) override;
    /// "arbeauty": the package specification to load at the next frame; "parameter": see above. 1 for
    /// these keys (0 when value is null), 0 for others.
    int setOption(const char* key, const char* value) override;
    /// "faceinfo": decoded now, reading at most size bytes; dropped before the GL set-up. Always 0.
    int setOption(const char* key, const unsigned char* data, int size, int extra) override;
    using VexFilter::setOption;

    /// For tests.
    float getContourLevel() const { return mContourLevel.load(); }
    android::String8 getMakeupParameters() const;
    int getWorkingWidth() const { return mWorkingImage != nullptr ? mWorkingImage->getWidth() : 0; }
    int getWorkingHeight() const { return mWorkingImage != nullptr ? mWorkingImage->getHeight() : 0; }
    SequenceGroup& getSequenceGroup(int slot) const { return *mGroups[slot]; }

  private:
    void colourPass(EglProgramManager& manager, const android::sp<EglProgram>& program);
    void sceneUpdate(int previewSurfaceType);
    void updateProjection(EglProgramManager& manager);
    void contourPass(EglProgramManager& manager, GLint target);

    android::sp<EglProgram> mWarpProgram;
    android::sp<EglImage> mWorkingImage;
    std::atomic<float> mContourLevel{0.0f};
    mutable std::mutex mMakeupLock;  // guards mMakeupParameters and its hand-over to the groups
    android::String8 mMakeupParameters;
};
