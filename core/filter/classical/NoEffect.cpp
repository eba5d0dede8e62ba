/*
 * Returns the stored snippet; loading and drawing come from ClassicalEffects.
 */
#include "filter/classical/NoEffect.h"

#include "filter/classical/no_effect.glsl.h"

const char* NoEffect::getFragmentShader() const {
    return kNoEffectGlsl;
}
