// Filter 400: the camera picture unchanged; the fallback whenever another filter cannot be made.
// Thread: as ClassicalEffects.
#pragma once
#include "filter/FilterIds.h"
#include "filter/classical/ClassicalEffects.h"

class NoEffect : public ClassicalEffects {
  public:
    int getFilterType() const override { return kFilterNoEffect; }
    const char* getFragmentShader() const override;
};
