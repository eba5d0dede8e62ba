// Placeholder until the animator lands.
#include "model/animation/glTFAnimator.h"

glTFAnimator::glTFAnimator() = default;
glTFAnimator::~glTFAnimator() = default;
