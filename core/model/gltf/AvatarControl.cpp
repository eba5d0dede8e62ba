/*
 * Seeds the node names that mark an avatar's eyes and head.
 */
#include "model/gltf/ModelRecords.h"

AvatarControl::AvatarControl()
    : mControlTypes{{"l_eye_GEO", CONTROL_TYPE_EYE}, {"r_eye_GEO", CONTROL_TYPE_EYE}, {"head_JNT", CONTROL_TYPE_HEAD}} {
}
