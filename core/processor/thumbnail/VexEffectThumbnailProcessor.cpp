// The thumbnail processor's exported entry points and process-wide cell arrays. Logs without a tag.
#include <veximaging/VexEffectThumbnailProcessor.h>

#include <log/log.h>

float mVertices[12] = {};
float mTexCoord[8] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};

extern "C" {

VexEffectThumbnailProcessor* VexEffectThumbnailProcessor_Create() {
    ALOGD("EGL: VexEffectThumbnailProcessor_Create");
    return VexEffectThumbnailProcessor::create();
}

void VexEffectThumbnailProcessor_Destroy(VexEffectThumbnailProcessor* processor) {
    ALOGD("EGL: VexEffectThumbnailProcessor_Destroy");
    delete processor;
}

int VexEffectThumbnailProcessor_GetVersion() {
    return VexEffectThumbnailProcessor::kVersion;
}
}
