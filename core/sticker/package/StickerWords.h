// The JSON words of the sticker enumerations, one row per word. Constant tables; any thread.
#pragma once

#include "sticker/package/StickerInfo.h"

namespace sticker {

// Pairs the words of the package JSON with the values of the engine's enumerations. One row
// template serves all the tables, and the parse methods of StickerInfo turn a word into its value
// by exact comparison, falling back to a default when no row matches. A new enumerator can
// therefore be named in a package only once it has a row here.
template <typename E>
struct WordRow {
    const char* word;
    E value;
};

using S = StickerInfo;

// Each Category value has one row. Case matters: "3d_model" does not match "3D_model" and would
// become CATEGORY_FACE.
inline constexpr WordRow<S::Category> kCategoryWords[] = {
    {"hair", S::CATEGORY_HAIR},
    {"face", S::CATEGORY_FACE},
    {"face_mask", S::CATEGORY_FACE_MASK},
    {"eyebrow", S::CATEGORY_EYEBROW},
    {"eyebrow_left", S::CATEGORY_EYEBROW_LEFT},
    {"eyebrow_right", S::CATEGORY_EYEBROW_RIGHT},
    {"eye", S::CATEGORY_EYE},
    {"eye_left", S::CATEGORY_EYE_LEFT},
    {"eye_right", S::CATEGORY_EYE_RIGHT},
    {"nose", S::CATEGORY_NOSE},
    {"cheek", S::CATEGORY_CHEEK},
    {"cheek_left", S::CATEGORY_CHEEK_LEFT},
    {"cheek_right", S::CATEGORY_CHEEK_RIGHT},
    {"mustache", S::CATEGORY_MUSTACHE},
    {"mouth", S::CATEGORY_MOUTH},
    {"teeth_up", S::CATEGORY_TEETH_UP},
    {"teeth_down", S::CATEGORY_TEETH_DOWN},
    {"chin", S::CATEGORY_CHIN},
    {"3D_model", S::CATEGORY_3D_MODEL},
    {"3D_avatar", S::CATEGORY_3D_AVATAR},
    {"3D_character", S::CATEGORY_3D_CHARACTER},
    {"face_makeup", S::CATEGORY_FACE_MAKEUP},
    {"overlay_frame", S::CATEGORY_OVERLAY_FRAME},
    {"gesture", S::CATEGORY_GESTURE},
};

// Serves three places in the file: the type of a scene, the scene of a trigger and the package's
// "sound". SCENE_NONE has no row; the reader sets it itself when there is no sound.
inline constexpr WordRow<S::SceneType> kSceneWords[] = {
    {"default", S::SCENE_DEFAULT},
    {"shake_face_vertical", S::SCENE_SHAKE_FACE_VERTICAL},
    {"shake_face_horizon", S::SCENE_SHAKE_FACE_HORIZON},
    {"wink", S::SCENE_WINK},
    {"raise_eyebrow", S::SCENE_RAISE_EYEBROW},
    {"open_mouth", S::SCENE_OPEN_MOUTH},
    {"like", S::SCENE_LIKE},
    {"unlike", S::SCENE_UNLIKE},
    {"surprise", S::SCENE_SURPRISE},
    {"thumbup", S::SCENE_THUMBUP},
    {"victory", S::SCENE_VICTORY},
    {"fist", S::SCENE_FIST},
    {"pointer", S::SCENE_POINTER},
    {"heart", S::SCENE_HEART},
};

// A "morphing" trigger on any component also raises the load's morphing flag.
inline constexpr WordRow<S::TriggerType> kTriggerWords[] = {
    {"animation", S::TRIGGER_ANIMATION},
    {"morphing", S::TRIGGER_MORPHING},
};

// The reader passes "top" when the key is missing, so that row must stay.
inline constexpr WordRow<S::Layer> kLayerWords[] = {
    {"bottom", S::LAYER_BOTTOM},
    {"top", S::LAYER_TOP},
};

// The chosen value also decides which face limits readCamera reads.
inline constexpr WordRow<S::CameraType> kCameraWords[] = {
    {"enable", S::CAMERA_ENABLE},
    {"disable", S::CAMERA_DISABLE},
    {"adaptive_face", S::CAMERA_ADAPTIVE_FACE},
};

// The first three kinds take numbered light slots; the two IBL kinds set separate intensity
// fields.
inline constexpr WordRow<S::LightType> kLightWords[] = {
    {"directional", S::LIGHT_DIRECTIONAL},
    {"point", S::LIGHT_POINT},
    {"spot", S::LIGHT_SPOT},
    {"ibl_irradiance", S::LIGHT_IBL_IRRADIANCE},
    {"ibl_specular", S::LIGHT_IBL_SPECULAR},
};

inline constexpr WordRow<S::FrameType> kFrameWords[] = {
    {"plane", S::FRAME_PLANE},
    {"skybox", S::FRAME_SKYBOX},
};

}  // namespace sticker
