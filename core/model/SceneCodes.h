// The scene and trigger codes of sticker packages, which the 3D models also speak: a model is told which
// scene is on (a gesture names its animation) and what the package's trigger for it asks (an animation,
// or the start of the alpha sequences). StickerInfo takes them over, so that they are named
// StickerInfo::SceneType and StickerInfo::TriggerType wherever a package is at hand.
#pragma once

struct SceneCodes {
    /// The situation a scene, trigger or sound applies to; default SCENE_DEFAULT. SCENE_NONE has no word:
    /// it is the sound of a package without a usable "sound" and means the package has no sound.
    enum SceneType : int {
        SCENE_NONE = 301,
        SCENE_DEFAULT = 302,
        SCENE_SHAKE_FACE_VERTICAL = 303,
        SCENE_SHAKE_FACE_HORIZON = 304,
        SCENE_WINK = 305,
        SCENE_RAISE_EYEBROW = 306,
        SCENE_OPEN_MOUTH = 307,
        SCENE_LIKE = 308,
        SCENE_UNLIKE = 309,
        SCENE_SURPRISE = 310,
        SCENE_THUMBUP = 311,
        SCENE_VICTORY = 312,
        SCENE_FIST = 313,
        SCENE_POINTER = 314,
        SCENE_HEART = 315,
    };

    /// What a model does in a scene; default TRIGGER_ANIMATION.
    enum TriggerType : int {
        TRIGGER_ANIMATION = 401,
        TRIGGER_MORPHING = 402,
    };
};
