// What the sticker filter (5011-5014) and the makeup filter (5015) share: the face data, the package
// object and its switch, the three face-slot groups, the draw context, the colour table of the
// package's "effect" and the face-warp data that "faceinfo" records write.
//
// Call order: the constructor makes the objects (no GL); options at any time; on the render thread
// beginSetUp(), the subclass's own GL objects, finishSetUp(); every frame switchPackage() first;
// releaseCommon() from the subclass's releaseGL(). Face records are dropped until finishSetUp() has run.
//
// Thread: options on callers' threads; set-up and frames on the render thread; releaseGL on the thread
// that replaces the filter, under the program manager's lock. The pending specification, the warp data
// and the loaded package's transforms are guarded by mLock.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include <utils/String8.h>
#include <utils/StrongPointer.h>

#include "egl/EglImage.h"
#include "egl/EglProgram.h"
#include "egl/EglProgramManager.h"
#include "filter/VexFilter.h"
#include "filter/tone/EffectTable.h"
#include "filter/tone/ModernEffects.h"
#include "sticker/draw/ComponentDrawInfo.h"
#include "egl/DeferredRelease.h"
#include "sticker/face/FaceInfo.h"
#include "sticker/group/SequenceGroup.h"
#include "sticker/package/StickerInfo.h"

/// The filter ids of the sticker engine.
enum StickerFilterId : int {
    kFilterStickerFirst = 5011,
    kFilterStickerFullSize = 5011,  // works at the full preview size; draws straight into the target
    kFilterStickerPackage = 5014,   // the id a "sticker" package selects
    kFilterStickerLast = 5014,
    kFilterMakeup = 5015,
};

class StickerFilterBase : public VexFilter {
  public:
    static constexpr int kSlotCount = FaceInfo::MAX_FACE_NUM;  // face slots 0, 1, 2
    static constexpr int kColourTableWidth = tone::kLevels;    // the colour table is 256 x 1 RGBA

    /// The face-warp data of the last "faceinfo" record: faceCount blocks of 52 floats, and the number
    /// of transforms per block the shader may read (at most FaceInfo::MAX_POINT_NUM).
    struct Warp {
        int faceCount = 0;
        int transformCount = 0;
        float data[FaceInfo::FACE_DATA_SIZE] = {};
    };

    int getFilterType() const override { return mFilterId; }

  protected:
    /// descriptionFile: the package's JSON file inside its folder ("sticker.json", "arbeauty.json").
    StickerFilterBase(int filterId, const char* descriptionFile);
    /// Frees what releaseGL did not take (through the manager while it lives), empties the face data
    /// and the package.
    ~StickerFilterBase() override;

    // Options (any thread).
    /// The package specification "<package>,<folder>[,...]" to load at the next frame. Null is ignored.
    void setPendingSpecification(const char* value);
    /// A face record of size bytes (negative counts as 0), decoded now into the face data and the warp
    /// data with the loaded package's transforms. Dropped (false) before finishSetUp().
    bool takeFaceRecord(const unsigned char* data, int size);
    /// True once finishSetUp() has run: face records are taken.
    bool acceptsRecords() const { return mAcceptsRecords.load(); }
    Warp getWarp() const;
    android::String8 getPendingSpecification() const;

    // GL set-up (render thread).
    /// Preview size and ratio from the manager, the draw context's fresh caches. 0, or -4 (nothing
    /// changed) when the preview size is not positive.
    int beginSetUp(EglProgramManager& manager);
    /// The colour-table image (made anew and filled with the current table), the face data's camera
    /// mode and preview size; face records are taken from now on. 0, or the image's failure.
    int finishSetUp(EglProgramManager& manager);

    // Frames (render thread).
    /// Loads the pending specification when it differs from the current one (byte-wise), then the
    /// effect, the face data's scene settings and the colour table follow the package. True when it did.
    bool switchPackage();
    /// Called by switchPackage() with the package just loaded (also a partial one).
    virtual void onPackageLoaded(const StickerInfo::Package& package) {}
    /// Binds the colour table on unit (as GL_TEXTURE0 + unit) and sets "colorSampler", "u_saturate",
    /// "u_fade" and "u_level" of program.
    void setColourUniforms(EglProgram& program, int unit);
    /// Sets "u_face_num", "u_transform_size", "u_preview_ratio" and "u_face_data" of program from warp.
    void setWarpUniforms(EglProgram& program, const Warp& warp) const;

    // Release.
    /// The colour-table image to the manager's deferred release, every group's components leave, the
    /// draw context's caches to the manager.
    void releaseCommon(EglProgramManager& manager);
    /// image to the manager's deferred release and dropped (null: nothing).
    void releaseImage(EglProgramManager& manager, android::sp<EglImage>& image);
    void releaseProgram(EglProgramManager& manager, android::sp<EglProgram>& program);

    /// The colour table of the loaded effect: identity rows (i, i, i, 255) for table 400.
    const tone::ColourTable& getColourTable() const { return mColourTable; }
    const EffectTableParms& getEffect() const { return mEffect; }

    const int mFilterId;
    const android::String8 mDescriptionFile;
    android::sp<FaceInfo> mFaceInfo;
    android::sp<StickerInfo> mStickerInfo;
    android::sp<SequenceGroup> mGroups[kSlotCount];
    ComponentDrawInfo mDrawInfo;
    DeferredRelease mDeferred;  // for what the destructor finds left
    android::sp<EglImage> mColourTableImage;
    int mPreviewWidth = 0;
    int mPreviewHeight = 0;
    float mPreviewRatio = 0.75f;
    android::String8 mPackageName;
    android::String8 mDescriptionPath;

  private:
    void makeColorTable();

    mutable std::mutex mLock;  // guards the fields below
    android::String8 mPendingSpecification;
    android::String8 mCurrentSpecification;  // render thread only, kept here beside the pending one
    std::shared_ptr<const StickerInfo::Package> mLoaded;
    Warp mWarp;

    std::atomic<bool> mAcceptsRecords{false};
    EffectTableParms mEffect;
    tone::ColourTable mColourTable{};
};
