// Draws the two cameras as panes placed by a caller's rectangle, either overlapping
// (EffectMultiTrack) or side by side over a background with a gap between them (EffectSplitView).
// A coordinate option merely stores the rectangle; the vertex strips are computed when mDrawing is
// set, which happens during loading and in each drawn frame. Both steps share the option lock, so
// a frame sees one consistent rectangle. loadPartialShader has to build the programs first, as
// onDrawFrame draws nothing while one is null.
#define LOG_TAG "VEXIMAGING"
#include "filter/pip/SidePanes.h"

#include <initializer_list>
#include <utility>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <log/log.h>

#include "egl/EglProgram.h"
#include "egl/EglProgramManager.h"
#include "egl/ProgramBuilder.h"
#include "egl/CallerGlState.h"
#include "filter/pip/PipLayouts.h"
#include "filter/pip/pip_split.vert.h"
#include "filter/pip/pip_split_background.frag.h"
#include "filter/pip/pip_split_camera.frag.h"
#include "filter/pip/pip_track.frag.h"
#include "platform/Status.h"

namespace {

// Strip order is bottom left, bottom right, top left, top right, with three floats per vertex. The
// texture tables below follow the same order, so changing one means changing all.
constexpr float kQuad[] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
// Camera coordinates of the four strip vertices: upright, and mirrored horizontally.
constexpr float kTexUpright[] = {0, 1, 1, 1, 0, 0, 1, 0};
constexpr float kTexMirrored[] = {1, 1, 0, 1, 1, 0, 0, 0};

// Vertical position in device coordinates of v, a fraction of the height from the top.
float deviceY(float v) {
    // Turns the downward axis of surface pixels into the upward one of GL: 0 becomes 1, 0.25
    // becomes 0.5 and 1 becomes -1.
    return 1.0f - 2.0f * v;
}

// A strip of four vertices (x, y, 0).
void setStrip(float* out, float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) {
    const float xy[8] = {x0, y0, x1, y1, x2, y2, x3, y3};
    for (size_t i = 0; i < 4; ++i) {
        out[i * 3] = xy[i * 2];
        out[i * 3 + 1] = xy[i * 2 + 1];
        out[i * 3 + 2] = 0.0f;
    }
}

// All four vertices coincide, so the strip has no area and drawing it leaves no pixels. Used when
// no valid surface size is known.
void clearStrip(float* out) {
    setStrip(out, 0, 0, 0, 0, 0, 0, 0, 0);
}

// Tests one bit of camera unit 1's geometry type, whichever pane that camera is shown in. Both
// effects answer it by swapping the left and right edges of the smaller pane.
bool mirroredGeometry(const EglProgramManager& manager) {
    return (static_cast<int>(manager.getCameraGeometryType(1)) & 2) != 0;
}

void releaseNow(android::sp<EglProgram>* program) {
    // Calls release() directly instead of waiting for the last reference to go; clearing the
    // pointer then makes a repeated call harmless.
    if (*program != nullptr) (*program)->release();
    *program = nullptr;
}

void drawStrip(EglProgram& program, int unit, const float* mirror, const float* positions, const float* texcoords) {
    // Binding comes first because GL uniform calls act on the program in use.
    program.bindProgram();
    program.setUniformi("texSampler", unit);
    // Pass null for programs that do not declare mirror_mode, as those of EffectMultiTrack.
    if (mirror != nullptr) program.setUniformf("mirror_mode", *mirror);
    program.bindVertexAttrib("a_position", 3, positions);
    program.bindVertexAttrib("a_texcoord", 2, texcoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    program.unBindVertexAttrib("a_position");
    program.unBindVertexAttrib("a_texcoord");
}

// The rectangle used when none (or an unusable one) was given: left half, middle half of the height.
void defaultRectangle(int width, int height, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    *x1 = 0;
    *x2 = width / 2;
    *y1 = height / 4;
    *y2 = static_cast<int32_t>(3 * static_cast<int64_t>(height) / 4);
}

}  // namespace

// ---- EffectMultiTrack ----------------------------------------------------------------------------

EffectMultiTrack::EffectMultiTrack() {
    ALOGD("EffectMultiTrack create");
}

EffectMultiTrack::~EffectMultiTrack() {
    releaseNow(&mFullProgram);
    releaseNow(&mInsetProgram);
}

int EffectMultiTrack::getFilterType() const {
    return kFilterMultiTrack;
}

const char* EffectMultiTrack::loadBackCameraFragmentCode() {
    return kPipTrackFrag;
}

const char* EffectMultiTrack::loadFrontCameraFragmentCode() {
    return kPipTrackFrag;
}

int EffectMultiTrack::updateFrontCamCoords(int x1, int y1, int x2, int y2, int surfaceWidth, int surfaceHeight,
                                           bool flip) {
    // onDrawFrame and loadPartialShader already hold this lock when they call in, so the mutex has
    // to be recursive.
    std::lock_guard<std::recursive_mutex> lock(optionLock());
    mX1 = x1;
    mX2 = x2;
    mY1 = y1;
    mY2 = y2;
    // A size of 0 means not given and leaves the stored one in place.
    if (surfaceWidth != 0) mSurfaceWidth = surfaceWidth;
    if (surfaceHeight != 0) mSurfaceHeight = surfaceHeight;
    // Outside a load or a frame there is no manager to ask for sizes or camera geometry, so the
    // values wait for the next frame.
    if (mDrawing == nullptr) return 0;
    const int W = surfaceWidth != 0 ? surfaceWidth : mDrawing->getPreviewWidth();
    const int H = surfaceHeight != 0 ? surfaceHeight : mDrawing->getPreviewHeight();
    mSurfaceWidth = W;
    mSurfaceHeight = H;
    if (W < 1 || H < 1) {
        clearStrip(mInsetPane);
        clearStrip(mFullPane);
        return 0;
    }
    // These defaults serve the hidden inset: its strip has no area, while the full pane runs from
    // -1 to 1 and from top to bottom.
    float L = -1.0f;
    float R = -1.0f;
    float t = 0.0f;
    float b = 0.0f;
    float e = 1.0f;
    if (isVisibleForRecording()) {
        // On a 1920x1080 surface, (0,270)-(960,810) gives L = -1, R = 2 * 959 / 1920 - 1 = -0.001,
        // t = 0.25 and b = 0.75. As x2 is exactly half the width, e is 0.75 as well and both panes
        // end at the same height; otherwise the full pane reaches the bottom edge.
        L = 2.0f * x1 / W - 1.0f;
        R = static_cast<float>(2.0 * (static_cast<int64_t>(x2) - 1) / W - 1.0);
        t = static_cast<float>(y1) / H;
        b = static_cast<float>(y2) / H;
        e = x2 != W / 2 ? 1.0f : static_cast<float>(y2) / H;
    }
    // Mirrors the heights about the middle and turns the picture over: t = 0.25 becomes 0.75, so
    // the vertices meant for the top land at device y -0.5 instead of 0.5.
    if (flip) {
        t = 1.0f - t;
        b = 1.0f - b;
        e = 1.0f - e;
    }
    float insetLeft = L;
    float insetRight = R;
    if (mirroredGeometry(*mDrawing)) std::swap(insetLeft, insetRight);
    // The inset's vertices start at its right edge, the full pane's at its left. With kTexMirrored
    // the two reversals cancel out and s = 1 falls on the right edge, unless the swap above turned
    // the edges round.
    setStrip(mInsetPane, insetRight, deviceY(b), insetLeft, deviceY(b), insetRight, deviceY(t), insetLeft, deviceY(t));
    // The full pane starts at L, not at the inset's right edge, so it lies under the inset and
    // must be drawn before it.
    setStrip(mFullPane, L, deviceY(e), 1.0f, deviceY(e), L, deviceY(t), 1.0f, deviceY(t));
    return 0;
}

int EffectMultiTrack::loadPartialShader(EglProgramManager& manager) {
    keepManager(manager);
    if (manager.getPreviewWidth() < 1 || manager.getPreviewHeight() < 1) {
        ALOGE("EGL: width/height invalid");
        return kErrorInvalidPreviewSize;
    }
    manager.setUsePrimaryProgram(false);
    // Dropping the old programs before building keeps a reload from mixing old and new: if the
    // first build fails, the inset program is null and onDrawFrame returns early.
    releaseNow(&mFullProgram);
    releaseNow(&mInsetProgram);
    const std::initializer_list<ProgramName> names = {
        {"a_position", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
        {"a_texcoord", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
        {"texSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_EXTERNAL_OES}};
    int result = buildProgram(loadBackCameraFragmentCode(), names, &mFullProgram);
    if (result != kOk) return result;
    result = buildProgram(loadFrontCameraFragmentCode(), names, &mInsetProgram);
    if (result != kOk) return result;

    std::lock_guard<std::recursive_mutex> lock(optionLock());
    // An x1 of -1 or another negative corner value counts as no rectangle. The default on
    // 1920x1080 is (0,270)-(960,810).
    if (mX1 == -1 || mY1 < 0 || mX2 < 0 || mY2 < 0) {
        const int W = mSurfaceWidth != 0 ? mSurfaceWidth : manager.getPreviewWidth();
        const int H = mSurfaceHeight != 0 ? mSurfaceHeight : manager.getPreviewHeight();
        defaultRectangle(W, H, &mX1, &mY1, &mX2, &mY2);
    }
    // With mDrawing set, the call computes the strips instead of just storing. It is cleared again
    // under the lock, so an option arriving later finds null.
    mDrawing = &manager;
    updateFrontCamCoords(mX1, mY1, mX2, mY2, mSurfaceWidth, mSurfaceHeight, false);
    mDrawing = nullptr;
    return kOk;
}

int EffectMultiTrack::onDrawFrame(EglProgramManager& manager) {
    const CallerGlState caller;
    // The lock keeps a rectangle arriving on another thread out of the middle of a frame.
    std::lock_guard<std::recursive_mutex> lock(optionLock());
    keepManager(manager);
    if (mFullProgram == nullptr || mInsetProgram == nullptr) return kOk;
    mDrawing = &manager;
    const bool rearBottom = rearOnBottom();
    // Feeding the stored values back in recomputes the strips every frame, which picks up changes
    // of visibility, camera geometry and draw type. Targets other than the preview are drawn
    // flipped.
    updateFrontCamCoords(mX1, mY1, mX2, mY2, mSurfaceWidth, mSurfaceHeight,
                         manager.getDrawType() != EglProgramManager::DRAW_TYPE_PREVIEW);
    // The texture table follows the camera, not the pane: unit 0 uses kTexUpright and unit 1
    // kTexMirrored in either layer order.
    drawStrip(*mFullProgram, rearBottom ? 0 : 1, nullptr, mFullPane, rearBottom ? kTexUpright : kTexMirrored);
    if (isVisibleForRecording()) {
        drawStrip(*mInsetProgram, rearBottom ? 1 : 0, nullptr, mInsetPane, rearBottom ? kTexMirrored : kTexUpright);
    }
    mDrawing = nullptr;
    return kOk;
}

int EffectMultiTrack::releaseGL(EglProgramManager& manager) {
    // Here the programs go back through the manager. The pointers are cleared afterwards, which
    // leaves the destructor nothing to release.
    if (mFullProgram != nullptr) manager.releaseEglProgram(mFullProgram);
    if (mInsetProgram != nullptr) manager.releaseEglProgram(mInsetProgram);
    mFullProgram = nullptr;
    mInsetProgram = nullptr;
    return kOk;
}

// ---- EffectSplitView -----------------------------------------------------------------------------

EffectSplitView::EffectSplitView() = default;

EffectSplitView::~EffectSplitView() {
    releaseNow(&mBackgroundProgram);
    releaseNow(&mBackProgram);
    releaseNow(&mFrontProgram);
}

int EffectSplitView::getFilterType() const {
    return kFilterSplitView;
}

const char* EffectSplitView::loadBackgroundFragmentCode() {
    return kPipSplitBackgroundFrag;
}
const char* EffectSplitView::loadBackCameraFragmentCode() {
    return kPipSplitCameraFrag;
}
const char* EffectSplitView::loadFrontCameraFragmentCode() {
    return kPipSplitCameraFrag;
}
const char* EffectSplitView::loadFrontCameraVertexCode() {
    return kPipSplitVert;
}

int EffectSplitView::updateFrontCamCoords(int x1, int y1, int x2, int y2, int surfaceWidth, int surfaceHeight,
                                          bool flip) {
    std::lock_guard<std::recursive_mutex> lock(optionLock());
    bool ignored = false;
    // Counts as a change only if both the old and the new size are known, so the first size to
    // arrive is not treated as a resize.
    const bool widthChanged = surfaceWidth != 0 && mWindowWidth != 0 && surfaceWidth != mWindowWidth;
    const bool heightChanged = surfaceHeight != 0 && mWindowHeight != 0 && surfaceHeight != mWindowHeight;
    if (widthChanged || heightChanged) {
        ALOGD("SplitView: Window size changed from %dx%d to %dx%d.", mWindowWidth, mWindowHeight, surfaceWidth,
              surfaceHeight);
        ALOGD("SplitView: Coordinates updated from (%d,%d)-(%d,%d) to (%d,%d)-(%d,%d).", mX1, mY1, mX2, mY2, x1, y1, x2,
              y2);
        if (x1 == mX1 && y1 == mY1 && x2 == mX2 && y2 == mY2) {
            // The same coordinates cannot be meant for a window of another size.
            ALOGD("SplitView: Ignoring this coordinates update.");
            // Coordinates and window size are kept together: when 1920x1080 becomes 2400x1080 with
            // unchanged corners, the old size stays too, so the panes keep their proportions until
            // matching corners arrive.
            ignored = true;
        }
    }
    if (!ignored) {
        mX1 = x1;
        mX2 = x2;
        mY1 = y1;
        mY2 = y2;
        if (surfaceWidth != 0) mWindowWidth = surfaceWidth;
        if (surfaceHeight != 0) mWindowHeight = surfaceHeight;
    }
    if (mDrawing == nullptr) return 0;
    // A frame passes in the stored size, which cannot differ from itself, so this branch runs then
    // and fills a missing size from the preview.
    if (!ignored) {
        mWindowWidth = surfaceWidth != 0 ? surfaceWidth : mDrawing->getPreviewWidth();
        mWindowHeight = surfaceHeight != 0 ? surfaceHeight : mDrawing->getPreviewHeight();
    }
    const int W = mWindowWidth;
    const int H = mWindowHeight;
    if (W < 1 || H < 1) {
        clearStrip(mLeftPane);
        clearStrip(mRightPane);
        return 0;
    }
    float L = -1.0f;
    float M = -1.0f;
    float N = -1.0f;
    float t = 0.0f;
    float b = 0.0f;
    float e = 1.0f;
    if (isVisibleForRecording()) {
        L = 2.0f * mX1 / W - 1.0f;
        // Caller values: the pane edges are taken in 64 bits, where they cannot overflow.
        const int64_t inner = static_cast<int64_t>(mX2) - 1;
        // The left pane ends at x2 - 1 and the right one starts at x2 + 2, leaving three pixels
        // where the background stays visible. For x2 = 960 of 1920 the edges are -0.001 and 0.002.
        const int64_t outer = static_cast<int64_t>(mX2) + 2;
        M = static_cast<float>(2.0 * inner / W - 1.0);
        N = static_cast<float>(2.0 * outer / W - 1.0);
        t = static_cast<float>(mY1) / H;
        b = static_cast<float>(mY2) / H;
        if (mX2 == W / 2) {
            e = static_cast<float>(mY2) / H;
        } else {
            // The right pane keeps the window's aspect ratio.
            const double bottom = mY1 + static_cast<double>(H) / W * static_cast<double>(W - outer);
            // The cast drops the fraction so that the edge lies on a whole pixel. On 1920x1080
            // with x2 = 640 and y1 = 270 the pane is 1278 wide and 718.875 high; its bottom,
            // 988.875, becomes 988 and e is 0.915.
            e = static_cast<float>(static_cast<int64_t>(bottom)) / H;
        }
    }
    if (flip) {
        t = 1.0f - t;
        b = 1.0f - b;
        e = 1.0f - e;
    }
    float left = L;
    float right = M;
    if (mirroredGeometry(*mDrawing)) std::swap(left, right);
    // As in EffectMultiTrack, the left pane's vertices begin at its right edge; the right pane's
    // begin at its left edge and are not affected by the swap.
    setStrip(mLeftPane, right, deviceY(b), left, deviceY(b), right, deviceY(t), left, deviceY(t));
    setStrip(mRightPane, N, deviceY(e), 1.0f, deviceY(e), N, deviceY(t), 1.0f, deviceY(t));
    return 0;
}

int EffectSplitView::loadPartialShader(EglProgramManager& manager) {
    keepManager(manager);
    if (manager.getPreviewWidth() < 1 || manager.getPreviewHeight() < 1) {
        ALOGE("EGL Test: width/height invalid");
        return kErrorInvalidPreviewSize;
    }
    manager.setUsePrimaryProgram(false);
    releaseNow(&mBackgroundProgram);
    releaseNow(&mBackProgram);
    releaseNow(&mFrontProgram);
    // The background samples no camera, so it declares neither texSampler nor mirror_mode.
    int result = buildProgram(loadBackgroundFragmentCode(),
                              {{"a_position", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
                               {"a_texcoord", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4}},
                              &mBackgroundProgram);
    if (result != kOk) return result;
    const std::initializer_list<ProgramName> names = {
        {"a_position", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
        {"a_texcoord", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
        {"texSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_EXTERNAL_OES},
        {"mirror_mode", EglProgram::INDEXER_UNIFORM, GL_FLOAT}};
    result = buildProgram(loadFrontCameraVertexCode(), loadFrontCameraFragmentCode(), names, &mFrontProgram);
    if (result != kOk) return result;
    result = buildProgram(loadFrontCameraVertexCode(), loadBackCameraFragmentCode(), names, &mBackProgram);
    if (result != kOk) return result;

    std::lock_guard<std::recursive_mutex> lock(optionLock());
    // Stricter than the check in EffectMultiTrack: a zero in y1, x2 or y2 also selects the default
    // rectangle.
    if (mX1 == -1 || mY1 < 1 || mX2 < 1 || mY2 < 1) {
        const int W = mWindowWidth != 0 ? mWindowWidth : manager.getPreviewWidth();
        const int H = mWindowHeight != 0 ? mWindowHeight : manager.getPreviewHeight();
        defaultRectangle(W, H, &mX1, &mY1, &mX2, &mY2);
    }
    mDrawing = &manager;
    updateFrontCamCoords(mX1, mY1, mX2, mY2, mWindowWidth, mWindowHeight, false);
    mDrawing = nullptr;
    return kOk;
}

int EffectSplitView::onDrawFrame(EglProgramManager& manager) {
    const CallerGlState caller;
    // The lock keeps a rectangle arriving on another thread out of the middle of a frame.
    std::lock_guard<std::recursive_mutex> lock(optionLock());
    keepManager(manager);
    if (mBackgroundProgram == nullptr || mBackProgram == nullptr || mFrontProgram == nullptr) return kOk;
    mDrawing = &manager;
    // The background covers the whole target and therefore has to come before the panes, which
    // leave parts of it uncovered.
    mBackgroundProgram->bindProgram();
    mBackgroundProgram->bindVertexAttrib("a_position", 3, kQuad);
    mBackgroundProgram->bindVertexAttrib("a_texcoord", 2, kTexUpright);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    mBackgroundProgram->unBindVertexAttrib("a_position");
    mBackgroundProgram->unBindVertexAttrib("a_texcoord");

    const bool rearBottom = rearOnBottom();
    // The mirror value belongs to the camera: unit 0 gets 0 and unit 1 gets 1 in either layer
    // order, while both panes use the same texture table.
    const float plain = 0.0f;
    const float mirrored = 1.0f;
    updateFrontCamCoords(mX1, mY1, mX2, mY2, mWindowWidth, mWindowHeight,
                         manager.getDrawType() != EglProgramManager::DRAW_TYPE_PREVIEW);
    // mBackProgram serves the right pane and mFrontProgram the left one, whichever camera the
    // layer order puts there.
    drawStrip(*mBackProgram, rearBottom ? 0 : 1, rearBottom ? &plain : &mirrored, mRightPane, kTexUpright);
    // With the left pane hidden, the right one has been stretched over the whole target, so
    // nothing is missing when this draw is skipped.
    if (isVisibleForRecording()) {
        drawStrip(*mFrontProgram, rearBottom ? 1 : 0, rearBottom ? &mirrored : &plain, mLeftPane, kTexUpright);
    }
    mDrawing = nullptr;
    return kOk;
}

int EffectSplitView::releaseGL(EglProgramManager& manager) {
    if (mBackgroundProgram != nullptr) manager.releaseEglProgram(mBackgroundProgram);
    if (mBackProgram != nullptr) manager.releaseEglProgram(mBackProgram);
    if (mFrontProgram != nullptr) manager.releaseEglProgram(mFrontProgram);
    mBackgroundProgram = nullptr;
    mBackProgram = nullptr;
    mFrontProgram = nullptr;
    return kOk;
}
