// Draws face, hand and frame stickers over the camera picture. Option calls store a requested
// package, face and hand records and the mute flag. Each frame then switches package if needed,
// and sceneUpdate chooses what the sticker groups show, which sound loops and how far the adaptive
// stickers are faded out. After the projections and the clip mask are set, one of two passes
// draws. The colour pass paints stickers straight over the camera, while the adaptive pass gathers
// them in a transparent layer and lets a shader mix that with the camera. sceneUpdate must run
// first, because the passes read its slot limit and opacity.
#define LOG_TAG "VEXIMAGING"
#include "sticker/filter/StickerEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <log/log.h>
#include <utils/SystemClock.h>

#include "PxImage.h"
#include "egl/ProgramBuilder.h"
#include "egl/CallerGlState.h"
#include "platform/asset/AssetHelper.h"
#include "platform/math/GLMath.h"
#include "sticker/filter/sticker_copy.frag.h"

using android::sp;

namespace {

constexpr const char* kDescriptionFile = "sticker.json";
constexpr const char* kSoundFormat = "%s/sound_0/sound.ogg";  // the package's "name" for %s
// An adaptive_face package updates face slot 0 alone, whatever number of faces is in the snapshot.
constexpr int kSlotsToUpdateAdaptive = 1;
constexpr float kMaxRollLimit = 180.0f;
// Outside the preview and copy draws a running fade is cut to one end: an opacity of 0.5 becomes 0
// and 0.51 becomes 1.
constexpr float kCaptureOpacityThreshold = 0.5f;

// The copy pass: the full-screen quad and the working image's coordinates, row 0 at the bottom.
constexpr float kQuad[12] = {-1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f, -1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f};
constexpr float kImageCoordinates[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};

// The fixed settings give both offscreen images RGBA texels, clamped edges and linear filtering,
// so the copy can scale smoothly. The caller must still call initialize() and drop the image if
// that fails.
sp<EglImage> makeImage(EglImage::IMAGE_TYPE type, int width, int height) {
    return EglImage::create(type, width, height, kPxFourccRGBA, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR,
                            GL_LINEAR);
}

}  // namespace

// A four-state ramp driven once per adaptive frame; now and duration are in milliseconds. The
// condition is read only in the two resting states, so a fade that has begun runs to its end even
// if the condition flips back. The call that starts a fade still returns the old resting value.
float StickerEffects::Fade::step(bool condition, int64_t now) {
    const float t = static_cast<float>(now - start);
    switch (state) {
        case kShown:
            if (!condition) {
                state = kFadingOut;
                start = now;
            }
            return 1.0f;
        case kFadingOut:
            // This test comes before the division, so a duration of 0 ends the fade here and never
            // divides by zero.
            if (t >= duration) {
                state = kHidden;
                return 0.0f;
            }
            // With a duration of 200 ms, 50 ms after the start this gives 1 - 50 / 200 = 0.75.
            return 1.0f - t / duration;
        case kHidden:
            if (condition) {
                state = kFadingIn;
                start = now;
            }
            return 0.0f;
        case kFadingIn:
        default:
            // Like the fade out, a zero duration finishes on the first call in this state. At 50
            // of 200 ms the rising value is 0.25.
            if (t >= duration) {
                state = kShown;
                return 1.0f;
            }
            return t / duration;
    }
}

StickerEffects::StickerEffects(int filterId) : StickerFilterBase(filterId, kDescriptionFile) {
    mBottomGroup = new OverlayFrameGroup(mStickerInfo, StickerInfo::LAYER_BOTTOM);
    mTopGroup = new OverlayFrameGroup(mStickerInfo, StickerInfo::LAYER_TOP);
}

// The copy program, if still held, needs a current context to be freed, whereas the two images are
// handed to mDeferred and need none here. The sound is stopped too, since no later sceneUpdate
// would do it.
StickerEffects::~StickerEffects() {
    // What releaseGL did not take: the program is freed here only where its context is current.
    if (mCopyProgram != nullptr && eglGetCurrentContext() != EGL_NO_CONTEXT) mCopyProgram->release();
    mCopyProgram = nullptr;
    mDeferred.releaseImage(mWorkingImage);
    mDeferred.releaseImage(mStickerImage);
    for (sp<OverlayFrameGroup>* group : {&mBottomGroup, &mTopGroup}) {
        (*group)->clearComponent();
        (*group)->release();
        *group = nullptr;
    }
    AssetHelper::getInstance()->stopSoundFile();
}

// Returns 0 until loadPartialShader has made the working image, and again after releaseGL.
int StickerEffects::getWorkingWidth() const {
    return mWorkingImage != nullptr ? mWorkingImage->getWidth() : 0;
}

int StickerEffects::getWorkingHeight() const {
    return mWorkingImage != nullptr ? mWorkingImage->getHeight() : 0;
}

// Only "mute" has an effect. The flag is atomic and takes hold at the next sceneUpdate, which
// stops or restarts the sound.
int StickerEffects::setOption(const char* key, int value) {
    if (key != nullptr && strcmp(key, "mute") == 0) mMuted.store(value != 0);
    return 0;
}

// Returns 1 only when a sticker specification was stored; another key or a null argument gives 0.
// The value is merely left pending here, and onDrawFrame calls switchPackage before it draws.
int StickerEffects::setOption(const char* key, const char* value) {
    if (key == nullptr || value == nullptr || strcmp(key, "sticker") != 0) return 0;
    // An adaptive_face package shows the camera alone until a face of the new package appears.
    if (mFaceInfo->getSnapshot()->faces.empty() && !getPendingSpecification().isEmpty() &&
        mCameraType.load() == StickerInfo::CAMERA_ADAPTIVE_FACE) {
        // Hiding the groups makes sceneUpdate read a visibility of 1 for them, which lifts
        // mOpacity to 1 and so leaves just the camera. The slot limit is capped because the
        // package's face count may exceed the number of groups.
        const int slots = std::min(mFaceSlotsToDraw.load(), kSlotCount);
        for (int i = 0; i < slots; ++i) mGroups[i]->setComponentVisibility(false);
    }
    setPendingSpecification(value);
    return 1;
}

// Routes a binary record by its key; unknown keys are ignored and the result is 0 in every case.
// Records are dropped while acceptsRecords() is false.
int StickerEffects::setOption(const char* key, const unsigned char* data, int size, int extra) {
    if (key == nullptr || data == nullptr || !acceptsRecords()) return 0;
    // A negative size would turn into a huge unsigned length, so it is passed on as 0.
    const uint32_t bytes = size > 0 ? static_cast<uint32_t>(size) : 0u;
    if (strcmp(key, "faceinfo") == 0) {
        takeFaceRecord(data, size);
    } else if (strcmp(key, "expressioninfo") == 0) {
        mFaceInfo->setExpressionInfo(data, bytes);
    } else if (strcmp(key, "gestureinfo") == 0) {
        mFaceInfo->setGestureInfo(data, bytes);
    } else if (strcmp(key, "rotationvector") == 0) {
        mFaceInfo->setRotationVector(data, bytes);
    }
    return 0;
}

// Builds the GL objects in order and returns the first non-zero result, leaving the later steps
// undone. Old objects are released before their replacements are made, so the method can run again
// after a size change.
int StickerEffects::loadPartialShader(EglProgramManager& manager) {
    manager.setUsePrimaryProgram(false);
    const int ready = beginSetUp(manager);
    if (ready != 0) return ready;

    if (mCopyProgram != nullptr) mCopyProgram->release();
    mCopyProgram = nullptr;
    const int built = buildProgram(kStickerCopyFrag,
                                   {
                                       {"a_position", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
                                       {"a_texcoord", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC2},
                                       {"texSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_2D},
                                   },
                                   &mCopyProgram);
    if (built != 0) return built;

    if (mWorkingImage != nullptr) mWorkingImage->release();
    mWorkingImage = nullptr;
    int width = mPreviewWidth;
    int height = mPreviewHeight;
    // Only the full-size filter works at preview size. Others use a fixed number of lines and keep
    // the aspect ratio, rounding the width up: if the line count were 960, a 1080 x 1920 preview
    // would get 960 * 1080 / 1920 = 540 columns.
    if (mFilterId != kFilterStickerFullSize) {
        height = mPreviewHeight > kTallPreview ? kWorkingLinesTall : kWorkingLines;
        width = static_cast<int>(std::ceil(static_cast<float>(height) * static_cast<float>(mPreviewWidth) /
                                           static_cast<float>(mPreviewHeight)));
    }
    ALOG(LOG_DEBUG, nullptr, "Sticker Preview : %dx%d -> %dx%d", mPreviewWidth, mPreviewHeight, width, height);
    mWorkingImage = makeImage(EglImage::IMAGE_TYPE_FRAMEBUFFER, width, height);
    const int made = mWorkingImage->initialize();
    if (made != 0) {
        // A null image makes onDrawFrame skip the indirect path, so a half-made framebuffer is
        // never bound.
        mWorkingImage = nullptr;
        return made;
    }
    return finishSetUp(manager);
}

// Gives up the GL objects while the manager is at hand. The two overlay groups are only cleared,
// not dropped, because they are created once in the constructor and drawn again after a new
// set-up.
int StickerEffects::releaseGL(EglProgramManager& manager) {
    releaseProgram(manager, mCopyProgram);
    releaseImage(manager, mWorkingImage);
    releaseImage(manager, mStickerImage);
    releaseCommon(manager);
    mBottomGroup->clearComponent();
    mTopGroup->clearComponent();
    releaseClipping(manager);
    return 0;
}

// Copies what the frame code needs from the package. The camera type is kept twice: setOption
// reads the atomic copy, the draw code reads mCamera.
void StickerEffects::onPackageLoaded(const StickerInfo::Package& package) {
    mCamera = package.camera;
    mCameraType.store(package.camera.type);
    mSoundScene = package.sound;
    // Clearing first matters: a package without a sound scene would otherwise keep the last
    // package's path. An empty path makes sceneUpdate stop the sound.
    mSoundPath.clear();
    if (mSoundScene != StickerInfo::SCENE_NONE)
        mSoundPath = android::String8::format(kSoundFormat, package.name.c_str());
    mStickerType = package.stickerType;
    mFaceInfo->setOverlayFrameInfo(package.overlayFrames);
}

int StickerEffects::onDrawFrame(EglProgramManager& manager) {
    // A named local, so it lives until the method returns, through each of the early exits below.
    const CallerGlState caller;
    if (mDrawInfo.mAssetProgram == nullptr || mColourTableImage == nullptr) return 0;
    mDeferred.attach(manager);
    mDrawInfo.attachRelease(manager);
    switchPackage();
    // Direct means the camera is drawn right into the target that is bound already. 3D morphing
    // packages go through the working image even in the full-size filter. mStickerType changes
    // with the package, so the choice is made anew each frame.
    const bool direct = mFilterId == kFilterStickerFullSize && mStickerType != StickerInfo::STICKER_3D_MORPHING;
    if (!direct && (mCopyProgram == nullptr || mWorkingImage == nullptr)) return 0;
    // Must come before the passes: it sets mFaceSlotsToDraw, which both read, and mOpacity, which
    // the adaptive pass hands to the shader.
    sceneUpdate(manager.getPreviewSurfaceType());
    mDrawInfo.mCameraType = mCamera.type;
    updateProjectionMatrix(manager, mDrawInfo);
    updateClipping(manager);
    if (mCamera.type == StickerInfo::CAMERA_ADAPTIVE_FACE) {
        adaptivePass(manager);
    } else {
        colourPass(manager, direct);
    }
    return 0;
}

// Keeps the clip mask in step with the package. Only the first face of the snapshot drives it, and
// a package without face clipping gives the helper up.
void StickerEffects::updateClipping(EglProgramManager& manager) {
    if (mCamera.face_clipping.set) {
        // Without a face the mask keeps what the last face left.
        const std::shared_ptr<const FaceInfo::Snapshot> snapshot = mFaceInfo->getSnapshot();
        if (snapshot->faces.empty()) return;
        float matrix[16];
        std::copy(snapshot->faces.front().matrix, snapshot->faces.front().matrix + 16, matrix);
        mDrawInfo.enableClipHelper(manager, matrix);
    } else {
        releaseClipping(manager);
    }
}

// Does nothing when there is no helper, so updateClipping can call it on every frame and releaseGL
// can call it at any time.
void StickerEffects::releaseClipping(EglProgramManager& manager) {
    if (mDrawInfo.mClipHelper == nullptr) return;
    mDrawInfo.mClipHelper->release(manager);
    mDrawInfo.mClipHelper = nullptr;
}

// Draws the camera through the colour and warp shader, then blends the sticker groups over it.
// When not direct, the camera goes to the working image first and is then scaled up or down onto
// the caller's framebuffer; the stickers are drawn after that copy, at full preview resolution.
void StickerEffects::colourPass(EglProgramManager& manager, bool direct) {
    GLint previous = 0;
    if (!direct) {
        // The caller's target need not be framebuffer 0, so its binding is read here and put back
        // before the copy.
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        mWorkingImage->bindFrameBuffer();
        glViewport(0, 0, mWorkingImage->getWidth(), mWorkingImage->getHeight());
        glClear(GL_COLOR_BUFFER_BIT);
    }
    manager.resetAvailableTextures();
    const sp<EglProgram> camera = mDrawInfo.mAssetProgram->getProgram(AssetProgram::PROGRAM_TYPE_CAMERA);
    if (camera != nullptr) {
        EglProgramManager::beginDraw(camera);
        const int unit = manager.getNextAvailableTexture();
        mDrawInfo.mTextureUnit = unit;
        // A negative unit means no texture unit was available, and the texture uniforms are then
        // left alone.
        if (unit >= 0) setColourUniforms(*camera, unit);
        setWarpUniforms(*camera, getWarp());
        EglProgramManager::endDraw(camera, manager);
    }
    if (!direct) {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        glViewport(0, 0, manager.getPreviewWidth(), manager.getPreviewHeight());
        mCopyProgram->bindProgram();
        // The copy samples from unit 1, which must match the value given to texSampler below. Unit
        // 0 is made active again afterwards.
        glActiveTexture(GL_TEXTURE1);
        mWorkingImage->bindTexture();
        mCopyProgram->setUniformi("texSampler", 1);
        mCopyProgram->bindVertexAttrib("a_position", 3, kQuad);
        mCopyProgram->bindVertexAttrib("a_texcoord", 2, kImageCoordinates);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        mCopyProgram->unBindVertexAttrib("a_position");
        mCopyProgram->unBindVertexAttrib("a_texcoord");
        glActiveTexture(GL_TEXTURE0);
    }
    // Taken after the camera has claimed its unit, so the sticker groups get a different one.
    mDrawInfo.mTextureUnit = manager.getNextAvailableTexture();

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Drawing order is stacking order: bottom overlay, face stickers, top overlay.
    mBottomGroup->drawComponent(manager, mDrawInfo);
    drawSequenceGroups(manager, mFaceSlotsToDraw.load() >= 2);
    mTopGroup->drawComponent(manager, mDrawInfo);
    glDisable(GL_BLEND);
}

// Reversed order draws every slot from the last to the first, so slot 0 ends on top, and applies
// no limit. Forward order stops once the wanted number of groups has drawn.
void StickerEffects::drawSequenceGroups(EglProgramManager& manager, bool reversed) {
    if (reversed) {
        for (int i = kSlotCount - 1; i >= 0; --i) mGroups[i]->drawComponent(manager, mDrawInfo);
        return;
    }
    const int limit = mFaceSlotsToDraw.load();
    int drawn = 0;
    for (int i = 0; i < kSlotCount; ++i) {
        // Only groups that really drew something are counted. With a limit of 1, an idle slot 0
        // leaves the count at 0 and slot 1 is tried. Slot 0 itself is tried even when the limit is
        // 0.
        if (i > 0 && drawn >= limit) break;
        if (mGroups[i]->drawComponent(manager, mDrawInfo)) ++drawn;
    }
}

// Draws the stickers alone into a transparent layer, then draws the camera once with a program
// that samples both and mixes them by mOpacity. This lets the stickers fade as one picture instead
// of each fading separately.
void StickerEffects::adaptivePass(EglProgramManager& manager) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    const int width = manager.getPreviewWidth();
    const int height = manager.getPreviewHeight();
    // The layer is made on first use and remade when the preview size changes. If that fails, the
    // method returns before any framebuffer is bound, so the caller's binding is untouched.
    if (mStickerImage == nullptr || mStickerImage->getWidth() != width || mStickerImage->getHeight() != height) {
        if (mStickerImage != nullptr) mStickerImage->release();
        mStickerImage = makeImage(EglImage::IMAGE_TYPE_FRAMEBUFFER_DEPTH, width, height);
        if (mStickerImage->initialize() != 0) {
            mStickerImage = nullptr;
            return;
        }
    }
    mStickerImage->bindFrameBuffer();
    glViewport(0, 0, width, height);
    // The layer starts uncovered, whatever colour the caller clears its own targets to.
    GLfloat callerClear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, callerClear);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(callerClear[0], callerClear[1], callerClear[2], callerClear[3]);
    manager.resetAvailableTextures();
    mDrawInfo.mTextureUnit = manager.getNextAvailableTexture();

    // Colours are weighted by their alpha as usual; the layer's alpha collects their cover, so that the
    // layer can lie over the camera frame.
    glEnable(GL_BLEND);
    // Alpha needs its own factors. A sticker of alpha 0.5 over a cover of 0.5 gives 0.5 + 0.5 *
    // 0.5 = 0.75; with the colour factors it would be 0.25 + 0.25 = 0.5, and the cover would not
    // grow.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mBottomGroup->drawComponent(manager, mDrawInfo);
    drawSequenceGroups(manager, false);
    mTopGroup->drawComponent(manager, mDrawInfo);
    glDisable(GL_BLEND);

    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glViewport(0, 0, width, height);
    const sp<EglProgram> p = mDrawInfo.mAssetProgram->getProgram(AssetProgram::PROGRAM_TYPE_CAMERA_STICKER);
    if (p == nullptr) return;
    EglProgramManager::beginDraw(p);
    // The unit reserved for the groups is reused for the camera now that they are done, and the
    // sticker layer takes the one above it.
    const int unit = mDrawInfo.mTextureUnit;
    if (unit >= 0) {
        setColourUniforms(*p, unit);
        glActiveTexture(GL_TEXTURE0 + unit + 1);
        mStickerImage->bindTexture();
        p->setUniformi("stickerSampler", unit + 1);
    }
    setWarpUniforms(*p, getWarp());
    const float texel[2] = {1.0f / static_cast<float>(mPreviewWidth), 1.0f / static_cast<float>(mPreviewHeight)};
    p->setUniformfv("u_texelDelta", 2, 1, texel);
    const EglProgramManager::DrawType drawType = manager.getDrawType();
    float opacity = mOpacity;
    if (drawType != EglProgramManager::DRAW_TYPE_PREVIEW && drawType != EglProgramManager::DRAW_TYPE_COPY) {
        opacity = mOpacity > kCaptureOpacityThreshold ? 1.0f : 0.0f;
    }
    p->setUniformf("u_opacity", opacity);
    p->bindVertexAttrib("a_sticker_texcoord", 2, kImageCoordinates);
    EglProgramManager::endDraw(p, manager);
    p->unBindVertexAttrib("a_sticker_texcoord");
    glActiveTexture(GL_TEXTURE0);
}

// Builds this frame's 2D and 3D projections, with flips that depend on the target and the camera.
// Each flip is made twice, by swapping a pair of bounds in 2D and by a -1 scale in 3D, and the two
// must agree or flat and solid stickers would drift apart.
void StickerEffects::updateProjectionMatrix(EglProgramManager& manager, ComponentDrawInfo& info) {
    const std::shared_ptr<const FaceInfo::Snapshot> snapshot = mFaceInfo->getSnapshot();
    // Face points are in pixels of the size they were mapped to; a picture or recording of another
    // size shows the same face, so the 2D projection spans that size over whatever the viewport is.
    float w = snapshot->mappedSize.x;
    float h = snapshot->mappedSize.y;
    // Written as a negated test so that NaN sizes also fall back to the preview size.
    if (!(w > 0.0f && h > 0.0f)) {
        w = static_cast<float>(mPreviewWidth);
        h = static_cast<float>(mPreviewHeight);
    }
    GLMath::setIdentityM(info.mProjection2D);
    // The scales below change this matrix in place, so it must start from a fresh copy each frame;
    // otherwise the flips would pile up and cancel every second frame.
    std::memcpy(info.mProjection3D, snapshot->projection, sizeof(info.mProjection3D));
    const int cameraMode = manager.getCameraMode();
    const bool front = cameraMode == EglProgramManager::CAMERA_MODE_SINGLE_FRONT;
    const EglProgramManager::DrawType drawType = manager.getDrawType();
    if (drawType != EglProgramManager::DRAW_TYPE_PREVIEW) {
        // Targets other than the preview have y turned over. The front camera is mirrored in x as
        // well, except in a snapshot that is to be saved flipped.
        if (!front || (manager.getSaveAsFlipped() && drawType == EglProgramManager::DRAW_TYPE_SNAP_CAPTURE)) {
            GLMath::orthoM(info.mProjection2D, 0.0f, w, 0.0f, h, -w, w);
            GLMath::scaleM(info.mProjection3D, 1.0f, -1.0f, 1.0f);
        } else {
            GLMath::orthoM(info.mProjection2D, w, 0.0f, 0.0f, h, -w, w);
            GLMath::scaleM(info.mProjection3D, -1.0f, -1.0f, 1.0f);
        }
    } else if (manager.getPreviewSurfaceType() == 1 && front) {
        // Front camera on surface type 1: x is mirrored, while y keeps the preview's direction
        // with h at the bottom.
        GLMath::orthoM(info.mProjection2D, w, 0.0f, h, 0.0f, -w, w);
        GLMath::scaleM(info.mProjection3D, -1.0f, 1.0f, 1.0f);
    } else {
        GLMath::orthoM(info.mProjection2D, 0.0f, w, h, 0.0f, -w, w);
    }
}

// Works from a single snapshot, so all slots of a frame see the same faces. It updates the overlay
// groups from the hand gestures and the face groups from the faces, then settles the sound, the
// slot limit and, for adaptive packages, the opacity.
void StickerEffects::sceneUpdate(int previewSurfaceType) {
    const std::shared_ptr<const FaceInfo::Snapshot> snapshot = mFaceInfo->getSnapshot();
    const FaceInfo::FaceList& faces = snapshot->faces;
    const glm::vec2 previewSize = mFaceInfo->getPreviewSize();
    const int cameraMode = snapshot->cameraMode;
    const int orientation = mFaceInfo->getUIOrientation();
    const glm::quat rotation = mFaceInfo->getRotationVector();
    const int n = static_cast<int>(faces.size());

    StickerInfo::SceneType scene = StickerInfo::SCENE_DEFAULT;
    FaceInfo::FaceRect hand;
    mFaceInfo->getGesture(StickerInfo::LAYER_BOTTOM, scene, hand);
    mBottomGroup->updateComponent(rotation, scene, hand, previewSize.x, previewSize.y);
    // Cleared so that the bottom layer's hand rectangle cannot carry over into the top layer.
    hand = FaceInfo::FaceRect();
    mFaceInfo->getGesture(StickerInfo::LAYER_TOP, scene, hand);
    mTopGroup->updateComponent(rotation, scene, hand, previewSize.x, previewSize.y);

    const bool adaptive = mCamera.type == StickerInfo::CAMERA_ADAPTIVE_FACE;
    const int slotsToUpdate = adaptive ? kSlotsToUpdateAdaptive : kSlotCount;
    const int faceVersion = snapshot->faceVersion;
    int updated = 0;
    bool soundMatch = false;
    for (int i = 0; i < slotsToUpdate; ++i) {
        SequenceGroup& group = *mGroups[i];
        if (i >= n) {
            group.hideComponent();
            group.noFaceDetect();
            continue;
        }
        for (const FaceInfo::Face& face : faces) {
            // Slots are matched by face id, not by position in the list, so a group stays with its
            // face when the list order changes.
            if (face.getId() != i) continue;
            // An adaptive package still updates a face marked not visible; for the others its
            // group is hidden.
            if (!face.getVisibility() && !adaptive) {
                group.hideComponent();
                continue;
            }
            group.updateComponent(cameraMode, mPreviewWidth, mPreviewHeight, faceVersion, orientation, face,
                                  previewSurfaceType, n);
            soundMatch = soundMatch || face.getSceneType() == mSoundScene;
            ++updated;
        }
    }

    // The sound rule, every frame: loop the package's sound while a face shows its scene.
    if (mSoundScene == StickerInfo::SCENE_NONE) soundMatch = false;
    // A sound tied to the default scene needs no match, so it plays as long as at least one group
    // was updated.
    if (mSoundScene == StickerInfo::SCENE_DEFAULT) soundMatch = true;
    const sp<AssetHelper> assets = AssetHelper::getInstance();
    if (!mMuted.load() && updated >= 1 && !mSoundPath.isEmpty() && soundMatch) {
        assets->playSoundFile(mPackageName.c_str(), mSoundPath.c_str());
    } else {
        assets->stopSoundFile();
    }

    mFaceSlotsToDraw.store(mCamera.face_num);
    if (!adaptive) return;

    const float fade = adaptiveFades(faces, previewSurfaceType, cameraMode, orientation, previewSize);
    bool haveVisibility = false;
    float visibility = 0.0f;
    // face_num comes from the package, so it is capped at the number of groups that exist.
    const int slots = std::min(mCamera.face_num, kSlotCount);
    for (int i = 0; i < slots; ++i) {
        visibility = mGroups[i]->getComponentVisibility() ? 0.0f : 1.0f;
        haveVisibility = true;
    }
    // A hidden face (visibility 1) shows the camera; otherwise the fades decide.
    mOpacity = haveVisibility ? std::max(fade, visibility) : fade;
}

// Returns how far the camera alone should show, from 0 to 1, as the larger of two fades: one for a
// face tilted too far, one for a face too small. A limit the package does not set adds 0.
float StickerEffects::adaptiveFades(const FaceInfo::FaceList& faces, int previewSurfaceType, int cameraMode,
                                    int orientation, glm::vec2 previewSize) {
    int offset;
    // Finds the angle that makes roll relative to how the device is held. On surface type 1 an
    // orientation of 0 gives 90 for the front camera, but 180 - 0 + 90 = 270 for the others; on
    // other surfaces an orientation of 90 gives 270.
    if (previewSurfaceType == 1) {
        int r = orientation;
        if (r % 180 == 0 && cameraMode != EglProgramManager::CAMERA_MODE_SINGLE_FRONT) r = 180 - r;
        offset = (r + 90) % 360;
    } else {
        offset = (360 - orientation) % 360;
    }
    float maxSize = 0.0f;
    // With no visible face this stays at -180, below any clamped threshold, so the roll condition
    // is false. The size stays 0, which counts as too small for any threshold above 0.
    float maxRoll = -kMaxRollLimit;
    for (const FaceInfo::Face& face : faces) {
        if (!face.getVisibility()) continue;
        const float size = face.size.x;
        const float roll = face.pose.angle[1];
        ALOG(LOG_DEBUG, nullptr, "cameraMode:%d, device orientation:%d, faceRoll:%f, previewSurfaceType:%d", cameraMode,
             orientation, static_cast<double>(roll), previewSurfaceType);
        maxSize = std::max(maxSize, size);
        float a = roll + static_cast<float>(offset);
        // Brings the sum back into the half-turn range. A roll of 10 with an offset of 270 gives
        // 280, then 80; the sign may turn here, but only the magnitude is used.
        if (a > kMaxRollLimit) a = 360.0f - a;
        if (a < -kMaxRollLimit) a += 360.0f;
        maxRoll = std::max(maxRoll, std::fabs(a));
    }
    const int64_t now = android::uptimeMillis();
    float rollValue = 0.0f;
    if (mCamera.face_roll.set) {
        const float threshold = std::min(std::max(mCamera.face_roll.value[0], 0.0f), kMaxRollLimit);
        mRollFade.duration = mCamera.face_roll.value[1];
        rollValue = mRollFade.step(maxRoll > threshold, now);
    }
    float sizeValue = 0.0f;
    if (mCamera.face_size.set) {
        const float shorter = std::min(previewSize.x, previewSize.y);
        // Face width against the shorter preview side: 216 on a 1080-wide preview is 0.2, which
        // starts the fade if the threshold is 0.3. An unknown preview size gives 0 rather than a
        // division by zero.
        const float ratio = shorter > 0.0f ? maxSize / shorter : 0.0f;
        const float threshold = std::min(std::max(mCamera.face_size.value[0], 0.0f), 1.0f);
        mSizeFade.duration = mCamera.face_size.value[1];
        sizeValue = mSizeFade.step(ratio < threshold, now);
    }
    return std::max(rollValue, sizeValue);
}
