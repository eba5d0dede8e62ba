// Scene events: event bits of the face and hand records become the scene of each face slot and each
// gesture slot, held for a while after the event ends.
#include <algorithm>
#include <cstdint>

#include "sticker/face/FaceInfo.h"

namespace {

using S = StickerInfo;

constexpr int kRecordsPerSecond = 15;  // "faceinfo" records arrive at about 15 per second
constexpr int kDefaultHold = 37;       // records a scene without a duration is held
constexpr int kDefaultMouthHold = 7;   // the same for open_mouth, which is re-armed on every record

struct EventRow {
    int bits;
    S::SceneType scene;
};
constexpr EventRow kEvents[] = {
    {1, S::SCENE_WINK},
    {2, S::SCENE_WINK},
    {4, S::SCENE_WINK},
    {8, S::SCENE_SHAKE_FACE_HORIZON},
    {16, S::SCENE_SHAKE_FACE_VERTICAL},
    {32, S::SCENE_OPEN_MOUTH},
    {64, S::SCENE_RAISE_EYEBROW},
    {128, S::SCENE_LIKE},
    {256, S::SCENE_UNLIKE},
    {512, S::SCENE_SURPRISE},
    {1024, S::SCENE_THUMBUP},
    {2048, S::SCENE_VICTORY},
    {4096, S::SCENE_FIST},
    {8192, S::SCENE_POINTER},
    {16384, S::SCENE_HEART},
};
constexpr int kFirstGestureRow = 10;  // gestures react only to the hand rows

S::SceneType sceneOf(int bits, int firstRow) {
    for (int i = firstRow; i < static_cast<int>(sizeof(kEvents) / sizeof(kEvents[0])); ++i) {
        if (kEvents[i].bits == bits) return kEvents[i].scene;
    }
    return S::SCENE_DEFAULT;
}

// Records that scene s is held in slot; durations in milliseconds, computed wide so none overflows.
int holdFrames(const FaceInfo::SceneCompensation& slot, S::SceneType s) {
    const auto it = slot.durations.find(s);
    const int ms = it == slot.durations.end() ? 0 : it->second;
    if (ms == 0) return s == S::SCENE_OPEN_MOUTH ? kDefaultMouthHold : kDefaultHold;
    const int64_t frames = static_cast<int64_t>(ms) * kRecordsPerSecond / 1000;
    return static_cast<int>(std::clamp<int64_t>(frames, INT32_MIN, INT32_MAX));
}

void decay(FaceInfo::SceneCompensation& slot) {
    if (slot.scene == S::SCENE_DEFAULT) return;
    if (--slot.holdFrames <= 0) {
        slot.scene = S::SCENE_DEFAULT;
        slot.holdFrames = 0;
    }
}

// Durations of every scene of scenes but the none and default ones; later scenes replace earlier ones.
void fillDurations(const std::vector<S::Scene>& scenes, FaceInfo::SceneCompensation& slot) {
    slot.durations.clear();
    for (const S::Scene& scene : scenes) {
        if (scene.type == S::SCENE_NONE || scene.type == S::SCENE_DEFAULT) continue;
        slot.durations[scene.type] = scene.extra_play_time;
    }
}

}  // namespace

void FaceInfo::FaceImpl::setSceneType(int eventBits, SceneCompensation& slot) {
    const S::SceneType s = sceneOf(eventBits, 0);
    if (s != S::SCENE_DEFAULT && slot.durations.count(s)) {
        if (s == S::SCENE_OPEN_MOUTH || slot.scene != s) {  // an open mouth restarts its hold
            slot.scene = s;
            slot.holdFrames = holdFrames(slot, s);
        }
    } else {
        decay(slot);
    }
    mFace.scene = slot.scene;
}

void FaceInfo::setGestureType(int gestureBits) {
    const S::SceneType s = sceneOf(gestureBits, kFirstGestureRow);
    for (SceneCompensation& slot : mGestureSlots) {
        if (s != S::SCENE_DEFAULT && slot.durations.count(s)) {
            if (slot.scene != s) {
                slot.scene = s;
                slot.holdFrames = holdFrames(slot, s);
            }
        } else {
            decay(slot);
        }
    }
}

void FaceInfo::setSequenceInfo(const StickerInfo::SequenceList& sequences) {
    std::lock_guard<std::mutex> lock(mLock);
    if (sequences.empty()) return;
    const int c = static_cast<int>(sequences.size());
    for (int k = 0; k < kFaceIdCount; ++k) {
        // The sequence group shows the first sequence when none has the slot's order; its durations go
        // with it.
        const auto it = std::find_if(sequences.begin(), sequences.end(),
                                     [&](const StickerInfo::Sequence& s) { return s.order == k % c; });
        fillDurations(it != sequences.end() ? it->scene : sequences.front().scene, mFaceSlots[k]);
    }
}

void FaceInfo::setOverlayFrameInfo(const StickerInfo::OverlayFrameList& overlayFrames) {
    std::lock_guard<std::mutex> lock(mLock);
    for (int layer = 0; layer < kGestureSlotCount; ++layer) {
        SceneCompensation& slot = mGestureSlots[layer];
        slot = SceneCompensation();
        // Each layer's group shows the first overlay frame of that layer; its durations go with it.
        const auto it = std::find_if(overlayFrames.begin(), overlayFrames.end(),
                                     [&](const StickerInfo::OverlayFrame& f) { return f.layer == layer; });
        if (it != overlayFrames.end()) fillDurations(it->scene, slot);
    }
}
