// Turns an option string into an overlay placement and draws a frame with two programs: the camera
// picture first, then one blended quad. The placement is parsed on the caller's thread and stored
// under the slot's lock; the draw works on a copy, which geometryFor turns into a matrix and
// texture coordinates using signs chosen from the manager's camera state. load has to succeed
// before drawCamera or drawOverlay, since neither checks the programs itself. handTo and
// releaseNow are the two ways the programs leave, and both leave null members behind.
#define LOG_TAG "VEXIMAGING"
#include "filter/stamp/OverlayDraw.h"

#include <cmath>
#include <cstdint>
#include <string>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <log/log.h>

#include "egl/EglImage.h"
#include "egl/EglProgram.h"
#include "egl/EglProgramManager.h"
#include "egl/ProgramBuilder.h"
#include "filter/stamp/stamp_copy.frag.h"
#include "filter/stamp/stamp_overlay.frag.h"
#include "filter/stamp/stamp_overlay.vert.h"
#include "platform/Status.h"
#include "platform/math/GLMath.h"
#include "platform/text/StringHelper.h"

namespace {

// Default that marks an absent key. A key given as exactly -10000 reads as absent too, and parse
// then refuses the string.
constexpr int kMissing = -10000;
constexpr int kFullTurn = 360;
constexpr char kShaderSamplerName[] = "stampSampler";

constexpr float kQuad[] = {-1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f, -1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f};

// One row of the placement rule: the signs of the angle and of the translation, and the texture
// coordinates of the quad's four vertices.
struct PlacementRule {
    float angleSign;
    float txSign;
    float tySign;
    float texcoords[8];
};

// The fields of a row have to change together. kUpright puts texture coordinate t = 0 at the
// quad's top. Compared with it, kNormal flips the picture vertically, so tySign and angleSign
// change; kFrontUnflipped flips it horizontally, so txSign and angleSign change; kFrontSnapshot
// turns it by 180 degrees, which negates both translations but keeps the sense of rotation.
constexpr PlacementRule kUpright = {-1.0f, 1.0f, 1.0f, {0, 1, 1, 1, 0, 0, 1, 0}};
constexpr PlacementRule kFrontSnapshot = {-1.0f, -1.0f, -1.0f, {1, 0, 0, 0, 1, 1, 0, 1}};
constexpr PlacementRule kFrontFlipped = {1.0f, 1.0f, -1.0f, {0, 0, 1, 0, 0, 1, 1, 1}};
constexpr PlacementRule kFrontUnflipped = {1.0f, -1.0f, 1.0f, {1, 1, 0, 1, 1, 0, 0, 0}};
constexpr PlacementRule kNormal = {1.0f, 1.0f, -1.0f, {0, 0, 1, 0, 0, 1, 1, 1}};

// Camera mode, draw type and the save-as-flipped setting matter for GEOMETRY_TYPE_NORMAL alone. An
// unlisted type gives null, and the overlay is then left out of the frame.
const PlacementRule* ruleFor(EglProgramManager& manager) {
    switch (manager.getCameraGeometryType(0)) {
        case EglProgramManager::GEOMETRY_TYPE_FLIP:
        case EglProgramManager::GEOMETRY_TYPE_ROTATE_180:
        case EglProgramManager::GEOMETRY_TYPE_MIRROR:
            return &kUpright;
        case EglProgramManager::GEOMETRY_TYPE_NORMAL:
            break;
        default:
            return nullptr;
    }
    if (manager.getCameraMode() != EglProgramManager::CAMERA_MODE_SINGLE_FRONT) return &kNormal;
    if (manager.getDrawType() == EglProgramManager::DRAW_TYPE_SNAPSHOT) return &kFrontSnapshot;
    return manager.getSaveAsFlipped() ? &kFrontFlipped : &kFrontUnflipped;
}

std::string overlayFragment(const char* samplerName) {
    std::string text = kStampOverlayFrag;
    const std::string from = kShaderSamplerName;
    // Searching on from pos + 1 ends the loop even when the new name equals the old one, as with
    // Stamp's "stampSampler".
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + 1)) {
        text.replace(pos, from.size(), samplerName);
    }
    return text;
}

void releaseProgram(android::sp<EglProgram>& program) {
    if (program != nullptr) program->release();
    program = nullptr;
}

int buildOverlayProgram(const char* samplerName, android::sp<EglProgram>* out) {
    const std::string fragmentText = overlayFragment(samplerName);
    return buildProgram(kStampOverlayVert, fragmentText.c_str(),
                        {{"u_MVPMatrix", EglProgram::INDEXER_UNIFORM, GL_FLOAT_MAT4},
                         {"u_STMatrix", EglProgram::INDEXER_UNIFORM, GL_FLOAT_MAT4},
                         {"a_position", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
                         {"a_texcoord", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
                         {samplerName, EglProgram::INDEXER_UNIFORM, GL_SAMPLER_2D}},
                        out);
}

}  // namespace

bool OverlayPlacement::parse(const char* value, OverlayPlacement* out) {
    if (value == nullptr) return false;
    const char* const keys[] = {"left", "top", "right", "bottom", "rotate"};
    int read[5] = {};
    for (int i = 0; i < 5; ++i) {
        read[i] = StringHelper::parseStringI(value, keys[i], kMissing, ',');
        if (read[i] == kMissing) return false;
    }
    const int64_t left = read[0], top = read[1], right = read[2], bottom = read[3];
    OverlayPlacement p;
    // A missing surface size does not fail the parse: it becomes 0, the centre stays at 0 and
    // drawable() turns the placement down.
    p.surfaceWidth = StringHelper::parseStringI(value, "surfaceWidth", 0, ',');
    p.surfaceHeight = StringHelper::parseStringI(value, "surfaceHeight", 0, ',');
    // Differences and sums in 64 bits: option values may be any int.
    const int64_t width = right - left;
    const int64_t height = bottom - top;
    // A difference outside int becomes 0, which drawable() treats as an empty rectangle: left
    // -2000000000 and right 2000000000 would differ by 4000000000.
    p.width = width > INT32_MAX || width < INT32_MIN ? 0 : static_cast<int>(width);
    p.height = height > INT32_MAX || height < INT32_MIN ? 0 : static_cast<int>(height);
    p.rotation = static_cast<float>(read[4] % kFullTurn);
    if (p.surfaceWidth > 0 && p.surfaceHeight > 0) {
        // The sum of two edges is twice the centre, so dividing by the full size and subtracting 1
        // gives device coordinates. On a 1000 x 2000 surface, left 100 and right 300 give 400 /
        // 1000 - 1 = -0.6; top 200 and bottom 600 give -0.6, negated to 0.6 because GL's y axis
        // points up.
        p.centreX = static_cast<float>(static_cast<double>(right + left) / p.surfaceWidth - 1.0);
        p.centreY = static_cast<float>(-(static_cast<double>(bottom + top) / p.surfaceHeight - 1.0));
    }
    *out = p;
    return true;
}

// A negative width or height passes: right < left gives a negative scale, which mirrors the quad.
bool OverlayPlacement::drawable() const {
    return surfaceWidth > 0 && surfaceHeight > 0 && width != 0 && height != 0 && std::isfinite(centreX) &&
           std::isfinite(centreY);
}

int OverlayPlacementSlot::setFromOption(const char* value) {
    OverlayPlacement p;
    // Parsing into a local before locking means a refused string leaves the stored placement
    // alone.
    if (!OverlayPlacement::parse(value, &p)) return 0;
    std::lock_guard<std::mutex> lock(mLock);
    mPlacement = p;
    return 1;
}

OverlayPlacement OverlayPlacementSlot::get() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mPlacement;
}

OverlayDraw::OverlayDraw(const char* samplerName) : mSamplerName(samplerName) {}

OverlayDraw::~OverlayDraw() {
    releaseNow();
}

int OverlayDraw::load(EglProgramManager& manager) {
    manager.setUsePrimaryProgram(false);
    // A failure in either build leaves ready() false: mOverlay is still null after the first, and
    // releaseNow clears both after the second.
    releaseNow();
    int result = buildProgram(kStampCopyFrag,
                              {
                                  {"a_position", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
                                  {"a_texcoord", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC2},
                                  {"texSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_EXTERNAL_OES},
                              },
                              &mCopy);
    if (result != kOk) return result;
    result = buildOverlayProgram(mSamplerName, &mOverlay);
    if (result != kOk) {
        releaseNow();
        return result;
    }
    const int width = manager.getCameraWidth(0);
    const int height = manager.getCameraHeight(0);
    mCameraRatio = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    return kOk;
}

void OverlayDraw::drawCamera(EglProgramManager& manager) {
    EglProgramManager::beginDraw(mCopy);
    EglProgramManager::endDraw(mCopy, manager);
}

bool OverlayDraw::geometryFor(EglProgramManager& manager, const OverlayPlacement& placement, float ratio,
                              Geometry* out) {
    const PlacementRule* rule = ruleFor(manager);
    if (rule == nullptr) return false;
    const float r = ratio;
    const int drawType = manager.getDrawType();
    const bool mirrored =
        manager.getPreviewSurfaceType() == 1 &&
        manager.getCameraMode() == EglProgramManager::CAMERA_MODE_SINGLE_FRONT &&
        (drawType == EglProgramManager::DRAW_TYPE_PREVIEW || drawType == EglProgramManager::DRAW_TYPE_COPY);
    float projection[16];
    GLMath::setIdentityM(projection);
    // Swapping left and right negates x for the whole overlay, position and picture alike, on top
    // of the signs of the chosen row.
    if (mirrored) {
        GLMath::orthoM(projection, r, -r, -1.0f, 1.0f, -1.0f, 1.0f);
    } else {
        GLMath::orthoM(projection, -r, r, -1.0f, 1.0f, -1.0f, 1.0f);
    }
    const float surfaceHeight = static_cast<float>(placement.surfaceHeight);
    float scale[16];
    // Both sides are divided by the height, so x and y share one unit and the rotation does not
    // skew the picture. With r = 16/9 on a 1920 x 1080 surface, a width of 480 scales to 0.444;
    // the projection divides by r, giving 0.25 = 480 / 1920.
    GLMath::setScaleM(scale, static_cast<float>(placement.width) / surfaceHeight,
                      static_cast<float>(placement.height) / surfaceHeight, 1.0f);
    float rotate[16];
    GLMath::setRotateM(rotate, rule->angleSign * placement.rotation, 0.0f, 0.0f, 1.0f);
    float model[16];
    GLMath::multiplyMM(model, rotate, scale);
    float* mvp = out->mvp.data();
    for (int i = 0; i < 16; ++i) mvp[i] = projection[i];
    // The factor r cancels the projection's division, so the centre lands at centreX. Reading the
    // product from the right, the quad is scaled, turned about its own centre, moved and then
    // projected.
    GLMath::translateM(mvp, rule->txSign * r * placement.centreX, rule->tySign * placement.centreY, 0.0f);
    GLMath::multiplyMM(mvp, mvp, model);
    for (int i = 0; i < 8; ++i) out->texcoords[i] = rule->texcoords[i];
    return true;
}

void OverlayDraw::drawOverlay(EglProgramManager& manager, EglImage& image, const OverlayPlacement& placement) {
    // Has to precede geometryFor, which divides by the surface height.
    if (!placement.drawable()) return;
    Geometry geometry;
    if (!geometryFor(manager, placement, mCameraRatio, &geometry)) return;
    mOverlay->bindProgram();
    manager.resetAvailableTextures();
    bindSampler(manager, *mOverlay, mSamplerName, image);
    float identity[16];
    GLMath::setIdentityM(identity);
    mOverlay->bindVertexAttrib("a_position", 3, kQuad);
    mOverlay->bindVertexAttrib("a_texcoord", 2, geometry.texcoords.data());
    mOverlay->setUniformMatrixfv("u_MVPMatrix", 4, 1, geometry.mvp.data());
    mOverlay->setUniformMatrixfv("u_STMatrix", 4, 1, identity);
    glEnable(GL_BLEND);
    // Colour is mixed by the image's alpha (alpha 0.25 gives a quarter image, three quarters
    // camera), while GL_ZERO, GL_ONE keeps the target's own alpha.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisable(GL_BLEND);
    mOverlay->unBindVertexAttrib("a_position");
    mOverlay->unBindVertexAttrib("a_texcoord");
}

void OverlayDraw::handTo(EglProgramManager& manager) {
    if (mCopy != nullptr) manager.releaseEglProgram(mCopy);
    if (mOverlay != nullptr) manager.releaseEglProgram(mOverlay);
    mCopy = nullptr;
    mOverlay = nullptr;
}

void OverlayDraw::releaseNow() {
    releaseProgram(mCopy);
    releaseProgram(mOverlay);
}
