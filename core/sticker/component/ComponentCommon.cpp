/*
 * Works out the sprite's quad once, in the constructor, and afterwards changes just its placement.
 * An anchor sent through setData waits in mAnchor until the next draw, which joins it with the
 * caller's matrix in mModelMatrix and leaves the rest to drawQuad. The picture itself comes from
 * mFrames, which release() and reset() act on as well.
 */
#include "sticker/component/ComponentCommon.h"

#include <cstring>

#include "platform/math/GLMath.h"
#include "sticker/package/StickerWords.h"

using android::sp;
using android::String8;

namespace {

// Texture coordinates of q1..q4: the first pixel row of a frame lies along q1-q2.
constexpr float kTexcoords[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};

const char* wordOf(StickerInfo::Category category) {
    for (const auto& row : sticker::kCategoryWords) {
        if (row.value == category) return row.word;
    }
    return "";
}

String8 assetPathOf(const char* name, const StickerInfo::Component& record) {
    // With the name "cat", the word "hair" and index 2 the path is "cat/hair_2".
    return String8::format("%s/%s_%d", name ? name : "", wordOf(record.category), record.index);
}

}  // namespace

ComponentCommon::ComponentCommon(const char* package, const char* name, int zOrder,
                                 const StickerInfo::Component& record)
    : ComponentCommon(package, assetPathOf(name, record), 0.0f, 0.0f, zOrder, record) {}

// The base class is built before mFrames, so mAssetPath is already set when the sequence receives
// it.
ComponentCommon::ComponentCommon(const char* package, const String8& assetPath, float anchorX, float anchorY,
                                 int zOrder, const StickerInfo::Component& record)
    : IComponent(package, assetPath, record, zOrder),
      mSize{record.size[0], record.size[1]},
      mAnchor{anchorX, anchorY},
      mFrames(package, mAssetPath, record, FrameSequence::INTRO_PLAYED) {
    GLMath::setIdentityM(mModelMatrix);
    GLMath::setIdentityM(mMVPMatrix);
    const float w = record.size[0];
    const float h = record.size[1];
    const float ox = record.offset[0];
    const float oy = record.offset[1];
    // The offset counts in quad sizes: size 200 x 100 with offset (0.25, 0) gives x from -50 to
    // 150 and y from -50 to 50. The corner order must match kTexcoords.
    const float vertices[12] = {w * (ox - 0.5f), h * (oy - 0.5f), 0.0f, w * (ox + 0.5f), h * (oy - 0.5f), 0.0f,
                                w * (ox - 0.5f), h * (oy + 0.5f), 0.0f, w * (ox + 0.5f), h * (oy + 0.5f), 0.0f};
    std::memcpy(mVertices, vertices, sizeof(mVertices));
}

ComponentCommon::~ComponentCommon() = default;  // the frame sequence gives its texture back

int ComponentCommon::initialize() {
    mInitialized = true;
    return 0;
}

int ComponentCommon::release() {
    mFrames.release();
    mInitialized = false;
    return 0;
}

int ComponentCommon::reset() {
    mFrames.reset();
    return 0;
}

void ComponentCommon::setData(DataType code, float a, float b, void*) {
    if (code != DATA_POSITION) return;
    mAnchor[0] = a;
    mAnchor[1] = b;
}

int ComponentCommon::onDrawFrame(EglProgramManager& manager, const ComponentDrawInfo& info, float* matrix) {
    sp<EglProgram> program;
    // When the sequence refuses the draw, both matrices keep the values of the last drawn frame.
    if (!mFrames.beginDraw(manager, info, program)) return 0;
    float translation[16];
    GLMath::setTranslateM(translation, mAnchor[0], mAnchor[1], 0.0f);
    if (matrix != nullptr) {
        // The caller's matrix acts first, about the origin, and the shift comes last, so scaling
        // or turning the quad does not move its anchor.
        GLMath::multiplyMM(mModelMatrix, translation, matrix);
    } else {
        std::memcpy(mModelMatrix, translation, sizeof(mModelMatrix));
    }
    drawQuad(info, *program);
    return 0;
}

void ComponentCommon::drawQuad(const ComponentDrawInfo& info, EglProgram& program) {
    float projection[16];
    std::memcpy(projection, info.mProjection2D, sizeof(projection));
    // Reads mModelMatrix, which the caller must have set for this frame.
    GLMath::multiplyMM(mMVPMatrix, projection, mModelMatrix);
    FrameSequence::drawStrip(program, mMVPMatrix, mVertices, kTexcoords, 4);
}
