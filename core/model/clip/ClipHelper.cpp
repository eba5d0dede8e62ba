// Placeholder until the clipping mask lands.
#include "model/clip/ClipHelper.h"

ClipHelper::ClipHelper() : mBlur(new BlurHelper()) {}
ClipHelper::~ClipHelper() = default;
int ClipHelper::clippingFace(EglProgramManager&, float*, float*, float) { return 0; }
void ClipHelper::bindTexture() {}
void ClipHelper::release(EglProgramManager&) {}
