// Filter 5001: the camera picture with a stamp image from a package over it. Options: "stamp" names
// the package and the stamp ("package,name[,...]"; a package whose name contains "TypeE" holds one
// picture named by the stamp itself, others hold name/name_01.png for the preview and name/name_02.png
// for captures); "parameter" places it (see OverlayPlacement).
// Thread: construction, setOption and releaseGL on callers' threads; loadPartialShader, onDrawFrame and
// loadMaskImage on the render thread.
#pragma once
#include <mutex>

#include <utils/String8.h>
#include <utils/StrongPointer.h>

#include "filter/VexFilter.h"
#include "filter/stamp/OverlayDraw.h"

class EglImage;

class Stamp : public VexFilter {
  public:
    enum MaskBits : int { kMaskPreview = 1, kMaskCapture = 16 };
    static constexpr int kFilterId = 5001;

    Stamp();
    ~Stamp() override;

    int getFilterType() const override { return kFilterId; }
    /// "parameter": 1 when all five placement keys are present, else 0 and nothing changes. "stamp": 1;
    /// both images are loaded again at their next draw. Other keys: 0.
    int setOption(const char* key, const char* value) override;
    using VexFilter::setOption;
    /// Builds both programs. 0; -5 a program cannot be made; -1 a shader does not compile.
    int loadPartialShader(EglProgramManager& manager) override;
    /// The camera picture, then the stamp of the draw type (preview image for draw type 0, the capture
    /// image for the others) when it is loaded and the placement is drawable. 0.
    int onDrawFrame(EglProgramManager& manager) override;
    /// Hands the programs and images to the manager. 0.
    int releaseGL(EglProgramManager& manager) override;
    /// Loads the images whose bit of MaskBits is set; a failed load keeps the older image.
    void loadMaskImage(int which);

  private:
    std::mutex mLock;
    OverlayDraw mDraw{"stampSampler"};
    android::sp<EglImage> mStampPreviewImage;
    android::sp<EglImage> mStampCaptureImage;
    OverlayPlacementSlot mPlacement;
    android::String8 mPackage;
    android::String8 mFileName;
    bool mPreviewPending = false;
    bool mCapturePending = false;
};
