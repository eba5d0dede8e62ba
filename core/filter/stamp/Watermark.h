// Filters 5002 and 5003: the camera picture with a caller's RGBA image over it, placed as the stamp is.
// Byte options "preview" and "capture" hand over width x height RGBA pixels (row 0 becomes t = 0);
// 5003 also uses the preview pixels for captures. "parameter" places the image (see OverlayPlacement).
// Thread: construction, setOption and releaseGL on callers' threads; loadPartialShader, onDrawFrame and
// loadMaskImage on the render thread.
#pragma once
#include <memory>
#include <mutex>

#include <utils/StrongPointer.h>

#include "filter/VexFilter.h"
#include "filter/stamp/OverlayDraw.h"
#include "platform/image/PxImagePtr.h"

class EglImage;
class PxImage;

class Watermark : public VexFilter {
  public:
    enum FilterIds : int { kFilterWatermark = 5002, kFilterWatermarkShared = 5003 };
    enum Which : int { kPreview = 0, kCapture = 1 };
    /// Results of the pixel option.
    enum TakeResult : int { kTaken = 0, kRefused = 1 };

    explicit Watermark(int filterType);
    ~Watermark() override;

    int getFilterType() const override { return mFilterType; }
    /// "parameter": as the stamp's placement, 1 or 0. Other keys: 0.
    int setOption(const char* key, const char* value) override;
    /// "preview" or "capture": copies width x height x 4 bytes from pixels. kTaken, or kRefused for null
    /// pixels or a size below 1 or beyond the picture limits (the older buffer stays), or a failed
    /// allocation (no buffer of that kind is left). Other keys: kTaken, nothing changes.
    int setOption(const char* key, const unsigned char* pixels, int width, int height) override;
    using VexFilter::setOption;
    int loadPartialShader(EglProgramManager& manager) override;
    /// The camera picture, then the preview image (draw types 0 and 1) or the capture image. 0.
    int onDrawFrame(EglProgramManager& manager) override;
    /// Hands the programs and images to the manager; the pixel buffers stay. 0.
    int releaseGL(EglProgramManager& manager) override;
    /// Uploads the preview (kPreview) or capture (kCapture) pixels; nothing without them.
    void loadMaskImage(int which);

  private:
    const int mFilterType;
    std::mutex mLock;
    OverlayDraw mDraw{"watermarkSampler"};
    android::sp<EglImage> mPreviewEglImage;
    android::sp<EglImage> mCaptureEglImage;
    OverlayPlacementSlot mPlacement;
    /// A new RGBA record holding width x height pixels copied from pixels; null when it cannot be made.
    static PxImagePtr copyPixels(const unsigned char* pixels, int width, int height);

    PxImagePtr mPreviewImage;
    PxImagePtr mCaptureImage;
    bool mPreviewPending = false;
    bool mCapturePending = false;
};
