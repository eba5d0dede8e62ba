// The sticker filter (ids 5011 to 5014): draws the camera frame through the package's colour table and
// face warp, then the package's overlay layers and face stickers over it, and loops the package's sound
// while a face shows the sound's scene. Packages are "<package>,<folder>" specifications whose
// "<folder>/sticker.json" (docs/sticker-packages.md) is read from the package's registered assets on
// the render thread at the next frame; face data come as the tracker's binary records
// (docs/face-records.md).
//
// The id changes three things: the package's frame-rate base (12 for 5014, 24 for the others); 5011
// works at the preview size and draws straight into the target unless the package morphs (sticker
// type 203), the others through a working image of 540 or 720 lines.
//
// Options: any thread. loadPartialShader, onDrawFrame: the render thread. releaseGL: the thread that
// replaces the filter, under the program manager's lock.
#pragma once

#include <atomic>
#include <cstdint>

#include <utils/String8.h>

#include "sticker/filter/StickerFilterBase.h"
#include "sticker/group/OverlayFrameGroup.h"

class StickerEffects : public StickerFilterBase {
  public:
    /// Working images of ids 5012 to 5014 are this many lines high, the taller for previews above
    /// kTallPreview lines.
    static constexpr int kWorkingLines = 540;
    static constexpr int kWorkingLinesTall = 720;
    static constexpr int kTallPreview = 1000;

    /// One fade of an adaptive_face package: 0 shown, 3 fading out, 1 hidden, 2 fading in.
    struct Fade {
        enum State : int { kShown = 0, kHidden = 1, kFadingIn = 2, kFadingOut = 3 };
        int state = kShown;
        int64_t start = 0;        // ms, android::uptimeMillis()
        float duration = 400.0f;  // ms
        /// One frame of the fade at time now (ms) with its condition; the value of this frame, 0..1.
        float step(bool condition, int64_t now);
    };

    /// No GL work; the face data, the package and the groups are made here.
    explicit StickerEffects(int filterId);
    /// Stops the process-wide sticker sound, whoever started it.
    ~StickerEffects() override;

    /// 0; -4 without a preview size; -5 the copy program cannot be made; -1 its shader does not
    /// compile; the link result otherwise; a working or colour-table image's failure.
    int loadPartialShader(EglProgramManager& manager) override;
    /// Package switch, scene update, sound, projections, colour pass, groups. Always 0.
    int onDrawFrame(EglProgramManager& manager) override;
    /// Every GL object to the manager's deferred release; the groups' components leave. 0.
    int releaseGL(EglProgramManager& manager) override;
    /// "mute": the sound stops while value is non-zero. 0 for every key.
    int setOption(const char* key, int value) override;
    /// "sticker": the package specification to load at the next frame; 1. Other keys (and a null
    /// value): 0.
    int setOption(const char* key, const char* value) override;
    /// "faceinfo", "expressioninfo", "gestureinfo", "rotationvector": decoded now, reading at most size
    /// bytes; dropped before the GL set-up. 0 for every key.
    int setOption(const char* key, const unsigned char* data, int size, int extra) override;
    using VexFilter::setOption;

    /// For tests: the adaptive_face opacity of the last frame and the working image's size.
    float getOpacity() const { return mOpacity; }
    int getWorkingWidth() const;
    int getWorkingHeight() const;
    /// For tests: the draw context (its caches and face clipping mask).
    const ComponentDrawInfo& getDrawInfo() const { return mDrawInfo; }
    /// For tests and tools: the group of face slot 0..2, and the overlay group of a layer.
    SequenceGroup& getSequenceGroup(int slot) const { return *mGroups[slot]; }
    OverlayFrameGroup& getOverlayGroup(StickerInfo::Layer layer) const {
        return layer == StickerInfo::LAYER_BOTTOM ? *mBottomGroup : *mTopGroup;
    }

  private:
    void onPackageLoaded(const StickerInfo::Package& package) override;
    void sceneUpdate(int previewSurfaceType);
    void updateProjectionMatrix(EglProgramManager& manager, ComponentDrawInfo& info);
    /// The face clipping mask of this frame from the first face's matrix while the package asks for it
    /// (kept as it was on a frame without a face); released and dropped once it does not.
    void updateClipping(EglProgramManager& manager);
    void releaseClipping(EglProgramManager& manager);
    void colourPass(EglProgramManager& manager, bool direct);
    void adaptivePass(EglProgramManager& manager);
    float adaptiveFades(const FaceInfo::FaceList& faces, int previewSurfaceType, int cameraMode, int orientation,
                        glm::vec2 previewSize);
    /// Draws the sequence groups of the slots to draw; slots 0, 1, 2 while fewer visible groups than
    /// the limit were drawn, or 2, 1, 0 all three when reversed.
    void drawSequenceGroups(EglProgramManager& manager, bool reversed);

    android::sp<EglProgram> mCopyProgram;
    android::sp<EglImage> mWorkingImage;
    android::sp<EglImage> mStickerImage;
    android::sp<OverlayFrameGroup> mBottomGroup;
    android::sp<OverlayFrameGroup> mTopGroup;
    android::String8 mSoundPath;
    StickerInfo::SceneType mSoundScene = StickerInfo::SCENE_NONE;
    StickerInfo::StickerType mStickerType = StickerInfo::STICKER_PLAIN;
    StickerInfo::Camera mCamera;  // render thread; its type is mirrored in mCameraType
    std::atomic<int> mCameraType{StickerInfo::CAMERA_ENABLE};
    std::atomic<int> mFaceSlotsToDraw{3};
    std::atomic<bool> mMuted{false};
    float mOpacity = 1.0f;
    Fade mRollFade;
    Fade mSizeFade;
};
