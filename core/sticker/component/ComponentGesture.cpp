/*
 * Places an image sequence at a hand. setData() fixes the anchor inherited from ComponentCommon,
 * and each drawing call rebuilds the model matrix around it before drawQuad() draws the frame that
 * mFrames has prepared.
 */
#include "sticker/component/ComponentGesture.h"

#include "platform/math/GLMath.h"
#include "sticker/face/FaceInfo.h"

using android::sp;
using android::String8;

namespace {

constexpr float kHandScale = 2.0f;
constexpr float kQuarterTurn = 90.0f;  // degrees about z

}  // namespace

ComponentGesture::ComponentGesture(const char* package, const char* name, int zOrder,
                                   const StickerInfo::Component& record)
    : ComponentCommon(package, String8::format("%s/gesture_%d", name ? name : "", record.index), kUnsetAnchor,
                      kUnsetAnchor, zOrder, record) {}

void ComponentGesture::setData(DataType code, float, float, void* p) {
    if (code != DATA_POSITION || p == nullptr) return;
    // The anchor is settled once neither coordinate equals -1; from then on rectangles are
    // ignored.
    if (mAnchor[0] != kUnsetAnchor && mAnchor[1] != kUnsetAnchor) return;
    const auto* hand = static_cast<const FaceInfo::FaceRect*>(p);
    // A rectangle without area is no hand: the groups send one before any gesture record arrived.
    if (!(hand->right > hand->left && hand->bottom > hand->top)) return;
    // Edges 100 and 300 give 200.
    mAnchor[0] = (hand->left + hand->right) / 2.0f;
    mAnchor[1] = (hand->top + hand->bottom) / 2.0f;
}

int ComponentGesture::onDrawFrame(EglProgramManager& manager, const ComponentDrawInfo& info, float*) {
    sp<EglProgram> program;
    if (!mFrames.beginDraw(manager, info, program)) return 0;
    float translation[16];
    float scale[16];
    float turn[16];
    GLMath::setTranslateM(translation, mAnchor[0], mAnchor[1], 0.0f);
    GLMath::setScaleM(scale, kHandScale, kHandScale, 1.0f);
    GLMath::setRotateQuaternionM(turn, 0.0f, 0.0f, kQuarterTurn);
    // Factors apply from right to left: turn, scale, then move. Moving has to come last, or the
    // anchor itself would be doubled and turned.
    GLMath::multiplyMM(mModelMatrix, translation, scale);
    GLMath::multiplyMM(mModelMatrix, mModelMatrix, turn);
    drawQuad(info, *program);
    return 0;
}
