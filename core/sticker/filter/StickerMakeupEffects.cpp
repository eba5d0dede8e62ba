// Draws each frame in two passes around one working image. onDrawFrame() switches the package,
// notes the caller's framebuffer and colours the camera frame into the working image, then places
// the face groups, sets their projection and blends them over it. contourPass() finally draws that
// image into the noted framebuffer through the face warp, so the makeup bends together with the
// face below it. Which way up and which way round things are drawn depends on the camera and on
// preview or capture, and colourPass(), updateProjection() and contourCoordinates() each settle a
// part of it, so a change to one has to be checked against the others.
#define LOG_TAG "VEXIMAGING"
#include "sticker/filter/StickerMakeupEffects.h"

#include <cmath>
#include <cstring>

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <log/log.h>

#include "PxImage.h"
#include "egl/ProgramBuilder.h"
#include "egl/CallerGlState.h"
#include "platform/math/GLMath.h"
#include "platform/text/StringHelper.h"
#include "sticker/filter/makeup_contour.frag.h"

using android::sp;

namespace {

constexpr const char* kDescriptionFile = "arbeauty.json";
// Differs from both kParameterContour and kParameterMakeup, so a string without "arbeauty" changes
// neither the contour nor the makeup.
constexpr int kNoParameter = -1;
constexpr int kNoContour = 0;

// The full-screen quad of both passes.
constexpr float kQuad[12] = {-1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f, -1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f};

// The contour pass's texture coordinates, by capture situation.
constexpr float kUpright[8] = {0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
// The strip starts at the lower left corner. That corner reads (0, 0) here, which copies the image
// as it is; in kUpright it reads (0, 1), which turns the image top to bottom.
constexpr float kFlipped[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
// kFlipped with the horizontal coordinate reversed: the lower left corner reads (1, 0).
constexpr float kFlippedMirrored[8] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};

// Only captures with the single front camera leave kUpright. saveAsFlipped counts for
// DRAW_TYPE_SNAP_CAPTURE alone; other front captures take kFlipped whatever the flag says.
const float* contourCoordinates(EglProgramManager::DrawType drawType, int cameraMode, bool saveAsFlipped) {
    if (drawType == EglProgramManager::DRAW_TYPE_PREVIEW) return kUpright;
    if (cameraMode != EglProgramManager::CAMERA_MODE_SINGLE_FRONT) return kUpright;
    if (drawType == EglProgramManager::DRAW_TYPE_SNAP_CAPTURE && saveAsFlipped) return kFlippedMirrored;
    return kFlipped;
}

// Only creates the object; the caller still has to call initialize() and check its result.
sp<EglImage> makeImage(EglImage::IMAGE_TYPE type, int width, int height) {
    return EglImage::create(type, width, height, kPxFourccRGBA, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR,
                            GL_LINEAR);
}

}  // namespace

StickerMakeupEffects::StickerMakeupEffects(int filterId) : StickerFilterBase(filterId, kDescriptionFile) {}

StickerMakeupEffects::~StickerMakeupEffects() {
    // What releaseGL did not take: the program is freed here only where its context is current.
    if (mWarpProgram != nullptr && eglGetCurrentContext() != EGL_NO_CONTEXT) mWarpProgram->release();
    mWarpProgram = nullptr;
    mDeferred.releaseImage(mWorkingImage);
}

android::String8 StickerMakeupEffects::getMakeupParameters() const {
    std::lock_guard<std::mutex> lock(mMakeupLock);
    return mMakeupParameters;
}

int StickerMakeupEffects::setOption(const char* key, const char* value) {
    if (key == nullptr || value == nullptr) return 0;
    if (strcmp(key, "arbeauty") == 0) {
        setPendingSpecification(value);
        return 1;
    }
    if (strcmp(key, "parameter") != 0) return 0;
    const int kind = StringHelper::parseStringI(value, "arbeauty", kNoParameter, ',');
    if (kind == kParameterContour) {
        const int con = StringHelper::parseStringI(value, "CON", kNoContour, ',');
        // "arbeauty=1,CON=1" gives 0, CON=4 gives 3/7 (about 0.43) and CON=8 gives 1. The level is
        // atomic because contourPass() reads it on the render thread.
        mContourLevel.store(static_cast<float>(con - kContourBase) / kContourSteps);
    } else if (kind == kParameterMakeup) {
        std::lock_guard<std::mutex> lock(mMakeupLock);
        // An unchanged string is not handed over again. Comparing, storing and handing over happen
        // under one lock, so two callers cannot leave the groups with a different string from the
        // one stored here.
        if (mMakeupParameters != value) {
            mMakeupParameters.setTo(value);
            for (const sp<SequenceGroup>& group : mGroups) group->updateFaceMakeupParam(value);
        }
    }
    // Reports that the key was recognised, also when the string held neither kind of parameter.
    return 1;
}

int StickerMakeupEffects::setOption(const char* key, const unsigned char* data, int size, int extra) {
    if (key == nullptr || data == nullptr || strcmp(key, "faceinfo") != 0) return 0;
    // The result is ignored, so the caller cannot tell a dropped record from a decoded one.
    takeFaceRecord(data, size);
    return 0;
}

int StickerMakeupEffects::loadPartialShader(EglProgramManager& manager) {
    // Each set-up starts without a contour; a level set earlier does not carry over.
    mContourLevel.store(0.0f);
    manager.setUsePrimaryProgram(false);
    const int ready = beginSetUp(manager);
    if (ready != 0) return ready;

    if (mWorkingImage != nullptr) mWorkingImage->release();
    mWorkingImage = nullptr;
    // These numbers go only into the log line; the working image below takes the full preview
    // size. A 1080x1920 preview logs 405x720, since 720 * 1080 / 1920 = 405, and a 1280x720 one
    // logs 960x540.
    const int lines = mPreviewHeight > kTallPreview ? kLoggedLinesTall : kLoggedLines;
    const int columns = static_cast<int>(
        std::ceil(static_cast<float>(lines) * static_cast<float>(mPreviewWidth) / static_cast<float>(mPreviewHeight)));
    ALOG(LOG_DEBUG, nullptr, "Sticker Preview : %dx%d -> %dx%d", mPreviewWidth, mPreviewHeight, columns, lines);
    mWorkingImage = makeImage(EglImage::IMAGE_TYPE_FRAMEBUFFER, mPreviewWidth, mPreviewHeight);
    const int made = mWorkingImage->initialize();
    if (made != 0) {
        // With the member null, onDrawFrame() returns before it draws anything.
        mWorkingImage = nullptr;
        return made;
    }

    if (mWarpProgram != nullptr) mWarpProgram->release();
    mWarpProgram = nullptr;
    const int built = buildProgram(kMakeupContourFrag,
                                   {
                                       {"a_position", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
                                       {"a_texcoord", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC2},
                                       {"texSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_2D},
                                       {"u_contourLevel", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
                                       {"u_face_num", EglProgram::INDEXER_UNIFORM, GL_INT},
                                       {"u_transform_size", EglProgram::INDEXER_UNIFORM, GL_INT},
                                       {"u_preview_ratio", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
                                       {"u_face_data", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
                                   },
                                   &mWarpProgram);
    if (built != 0) return built;
    // Runs last because it opens the filter to face records, which should wait until the working
    // image and the warp program exist.
    return finishSetUp(manager);
}

// The members are null afterwards, so a later onDrawFrame() returns early until
// loadPartialShader() has made them again.
int StickerMakeupEffects::releaseGL(EglProgramManager& manager) {
    releaseProgram(manager, mWarpProgram);
    releaseImage(manager, mWorkingImage);
    releaseCommon(manager);
    return 0;
}

int StickerMakeupEffects::onDrawFrame(EglProgramManager& manager) {
    const CallerGlState caller;
    if (mDrawInfo.mAssetProgram == nullptr || mColourTableImage == nullptr || mWarpProgram == nullptr ||
        mWorkingImage == nullptr) {
        return 0;
    }
    mDeferred.attach(manager);
    mDrawInfo.attachRelease(manager);
    // Has to precede the colour pass and the groups, which both use what the package sets. It also
    // comes before the check of the camera program, so a new package is taken up even on a frame
    // that draws nothing.
    switchPackage();
    const sp<EglProgram> camera = mDrawInfo.mAssetProgram->getProgram(AssetProgram::PROGRAM_TYPE_CAMERA);
    if (camera == nullptr) return 0;

    // Read before colourPass() binds the working image, or the caller's framebuffer would be lost.
    // It need not be 0, as the caller may be drawing into a framebuffer of its own.
    GLint target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    colourPass(manager, camera);
    sceneUpdate(manager.getPreviewSurfaceType());
    updateProjection(manager);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Slot 2 is drawn first and slot 0 last, so slot 0 lies on top where faces overlap. The
    // texture unit moves on by one after each group, also after a hidden one.
    for (int i = kSlotCount - 1; i >= 0; --i) {
        mGroups[i]->drawComponent(manager, mDrawInfo);
        mDrawInfo.mTextureUnit += 1;
    }
    // The contour pass replaces the whole target. With blending left on, the alpha of the working
    // image would mix it with the cleared background.
    glDisable(GL_BLEND);

    contourPass(manager, target);
    return 0;
}

void StickerMakeupEffects::colourPass(EglProgramManager& manager, const sp<EglProgram>& program) {
    mWorkingImage->bindFrameBuffer();
    glViewport(0, 0, mWorkingImage->getWidth(), mWorkingImage->getHeight());
    glClear(GL_COLOR_BUFFER_BIT);
    EglProgramManager::beginDraw(program);
    manager.resetAvailableTextures();
    const int unit = manager.getNextAvailableTexture();
    if (unit >= 0) {
        setColourUniforms(*program, unit);
        // The components start one unit above the colour table: if the table got unit 3, they
        // begin at 4 and leave its texture bound.
        mDrawInfo.mTextureUnit = unit + 1;
    } else {
        mDrawInfo.mTextureUnit = ComponentDrawInfo::kFirstComponentTextureUnit;
    }
    program->setUniformi("u_face_num", 0);  // the warp belongs to the contour pass

    // The camera's coordinates through the manager's preview transform; the identity gives the
    // vertically flipped quad. Captures are read back top row first: for them the rear camera is drawn
    // the other way up, as the layers' projection is (the front camera's contour pass turns both).
    float m[16];
    manager.getPreviewTransformMatrix(m);
    const auto at = [&m](float s, float t, float* out) {
        out[0] = m[0] * s + m[1] * t + m[12];
        out[1] = m[4] * s + m[5] * t + m[13];
    };
    const bool captureUpright = manager.getDrawType() != EglProgramManager::DRAW_TYPE_PREVIEW &&
                                manager.getCameraMode() != EglProgramManager::CAMERA_MODE_SINGLE_FRONT;
    // With the identity matrix, 1 gives the corners (0, 1), (1, 1), (0, 0), (1, 0), the same as
    // kUpright, and 0 gives (0, 0), (1, 0), (0, 1), (1, 1), the same as kFlipped.
    const float first = captureUpright ? 0.0f : 1.0f;
    float coordinates[8];
    at(0.0f, first, coordinates);
    at(1.0f, first, coordinates + 2);
    at(0.0f, 1.0f - first, coordinates + 4);
    at(1.0f, 1.0f - first, coordinates + 6);
    program->bindVertexAttrib("a_position", 3, kQuad);
    program->bindVertexAttrib("a_texcoord", 2, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    program->unBindVertexAttrib("a_position");
    program->unBindVertexAttrib("a_texcoord");
    // setColourUniforms() left the table's unit active.
    glActiveTexture(GL_TEXTURE0);
}

void StickerMakeupEffects::sceneUpdate(int previewSurfaceType) {
    // All slots work from one snapshot, so faces, camera mode and face version belong together
    // even if a record arrives during the loop.
    const std::shared_ptr<const FaceInfo::Snapshot> snapshot = mFaceInfo->getSnapshot();
    const FaceInfo::FaceList& faces = snapshot->faces;
    const int orientation = mFaceInfo->getUIOrientation();
    const int n = static_cast<int>(faces.size());
    // Every face counts as the only one of its slot: three slots are always drawn.
    constexpr int kFacesPerSlot = 1;
    for (int i = 0; i < kSlotCount; ++i) {
        SequenceGroup& group = *mGroups[i];
        if (i >= n) {
            group.hideComponent();
            continue;
        }
        for (const FaceInfo::Face& face : faces) {
            // A face goes to the slot of its id and not of its place in the list, so a reordered
            // list does not swap the makeup of two faces.
            if (face.getId() != i) continue;
            if (face.getVisibility()) {
                group.updateComponent(snapshot->cameraMode, mPreviewWidth, mPreviewHeight, snapshot->faceVersion,
                                      orientation, face, previewSurfaceType, kFacesPerSlot);
            } else {
                group.hideComponent();
            }
        }
    }
}

void StickerMakeupEffects::updateProjection(EglProgramManager& manager) {
    // Face points are in pixels of the size they were mapped to; a target of another size shows the
    // same face, so the projection spans that size.
    const glm::vec2 mapped = mFaceInfo->getSnapshot()->mappedSize;
    // The working image's size serves only until the face data has a mapped size with both sides
    // positive.
    float w = static_cast<float>(mWorkingImage->getWidth());
    float h = static_cast<float>(mWorkingImage->getHeight());
    if (mapped.x > 0.0f && mapped.y > 0.0f) {
        w = mapped.x;
        h = mapped.y;
    }
    GLMath::setIdentityM(mDrawInfo.mProjection2D);
    if (manager.getCameraMode() == EglProgramManager::CAMERA_MODE_SINGLE_FRONT) {
        // x = 0 at the right edge, y = 0 at the bottom.
        GLMath::orthoM(mDrawInfo.mProjection2D, w, 0.0f, 0.0f, h, -w, w);
    } else if (manager.getDrawType() == EglProgramManager::DRAW_TYPE_PREVIEW) {
        // The rear camera's preview is not mirrored, so neither is its makeup: y = 0 at the bottom.
        GLMath::orthoM(mDrawInfo.mProjection2D, 0.0f, w, 0.0f, h, -w, w);
    } else {
        // x = 0 at the left edge, y = 0 at the top.
        GLMath::orthoM(mDrawInfo.mProjection2D, 0.0f, w, h, 0.0f, -w, w);
    }
}

void StickerMakeupEffects::contourPass(EglProgramManager& manager, GLint target) {
    // Also ends drawing into the working image, which this pass samples; GL leaves the result
    // undefined when a texture is read while it is the render target.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(0, 0, manager.getPreviewWidth(), manager.getPreviewHeight());
    glClear(GL_COLOR_BUFFER_BIT);
    mWarpProgram->bindProgram();
    // Continues from the count that the colour pass and the groups advanced.
    const int unit = mDrawInfo.mTextureUnit;
    glActiveTexture(GL_TEXTURE0 + unit);
    mWorkingImage->bindTexture();
    mWarpProgram->setUniformi("texSampler", unit);
    mDrawInfo.mTextureUnit = unit + 1;
    mWarpProgram->setUniformf("u_contourLevel", mContourLevel.load());
    setWarpUniforms(*mWarpProgram, getWarp());
    mWarpProgram->bindVertexAttrib("a_position", 3, kQuad);
    // Under an identity preview transform, a preview is turned top to bottom in both passes and so
    // ends as it began. A capture is turned once: by this pass for the rear camera, by
    // colourPass() for the single front camera.
    mWarpProgram->bindVertexAttrib(
        "a_texcoord", 2,
        contourCoordinates(manager.getDrawType(), manager.getCameraMode(), manager.getSaveAsFlipped()));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    mWarpProgram->unBindVertexAttrib("a_position");
    mWarpProgram->unBindVertexAttrib("a_texcoord");
    glActiveTexture(GL_TEXTURE0);
}
