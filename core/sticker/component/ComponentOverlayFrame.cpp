/*
 * Lays an image sequence over the full frame as one textured quad. setFrameSize() rebuilds the
 * corners when a size arrives, while mFrames decides whether there is a frame to draw and supplies
 * the program. The size and the quad outlive release() and reset(), which act on the sequence.
 */
#include "sticker/component/ComponentOverlayFrame.h"

#include <cstring>

#include <log/log.h>

#include "platform/math/GLMath.h"

using android::sp;
using android::String8;

namespace {

// Texture coordinates of the corners (0, 0), (fw, 0), (0, fh), (fw, fh): a quarter turn.
constexpr float kTexcoords[8] = {1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace

ComponentOverlayFrame::ComponentOverlayFrame(const char* package, const char* name, int zOrder,
                                             const StickerInfo::Component& record)
    : IComponent(package, String8::format("%s/overlay_frame_%d", name ? name : "", record.index), record, zOrder),
      mFrames(package, mAssetPath, record, FrameSequence::INTRO_IGNORED) {
    ALOGD("ComponentOverlayFrame");
    GLMath::setIdentityM(mModelMatrix);
    GLMath::setIdentityM(mMVPMatrix);
    // Gives the quad valid corners before the first DATA_FRAME_SIZE.
    setFrameSize(1.0f, 1.0f);
}

ComponentOverlayFrame::~ComponentOverlayFrame() = default;  // the frame sequence gives its texture back

int ComponentOverlayFrame::initialize() {
    mInitialized = true;
    return 0;
}

int ComponentOverlayFrame::release() {
    mFrames.release();
    mInitialized = false;
    return 0;
}

int ComponentOverlayFrame::reset() {
    mFrames.reset();
    return 0;
}

void ComponentOverlayFrame::setData(DataType code, float a, float b, void*) {
    if (code == DATA_FRAME_SIZE) setFrameSize(a, b);
}

void ComponentOverlayFrame::setFrameSize(float width, float height) {
    mFrameSize[0] = width;
    mFrameSize[1] = height;
    // Strip order, which must match kTexcoords entry by entry: in a 720 x 1280 frame the third
    // corner (0, 1280) takes texture place (0, 0).
    const float corners[12] = {0.0f, 0.0f, 0.0f, width, 0.0f, 0.0f, 0.0f, height, 0.0f, width, height, 0.0f};
    std::memcpy(mVertices, corners, sizeof(mVertices));
}

int ComponentOverlayFrame::onDrawFrame(EglProgramManager& manager, const ComponentDrawInfo& info, float*) {
    sp<EglProgram> program;
    // On false there is nothing to draw, and program may still be null.
    if (!mFrames.beginDraw(manager, info, program)) return 0;
    GLMath::setIdentityM(mModelMatrix);
    float projection[16];
    std::memcpy(projection, info.mProjection2D, sizeof(projection));
    // With an identity model the product equals the projection, so corners stay in preview pixels.
    GLMath::multiplyMM(mMVPMatrix, projection, mModelMatrix);
    FrameSequence::drawStrip(*program, mMVPMatrix, mVertices, kTexcoords, 4);
    return 0;
}
