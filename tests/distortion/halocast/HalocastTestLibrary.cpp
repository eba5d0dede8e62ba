// A small correction library for the tests: its snippets declare a gain and multiply the camera colour
// by it, it registers and sets the gain's uniform, makes one texture at its first draw and reports it
// at release, and records every call in a probe.
#include <cstring>

#include <GLES2/gl2.h>

#include "HalocastProbe.h"
#include "filter/distortion/HalocastCorrection.h"
#include "filter/distortion/VexFilterInterfaceImpl.h"

namespace {

HalocastProbe gProbe = {};

class TestCorrection : public HalocastCorrection {
  public:
    const char* getShaderDeclaration() override { return "uniform float u_halocastGain;"; }
    const char* getShaderBody() override { return "new_color.rgb *= u_halocastGain;"; }
    int initialize(VexFilterInterfaceImpl* callbacks) override {
        ++gProbe.initializes;
        callbacks->setIndexer("u_halocastGain", GL_FLOAT);
        return 0;
    }
    int draw(VexFilterInterfaceImpl* callbacks, int unit, int width, int height, int notPreview,
             int saveAsFlipped) override {
        ++gProbe.draws;
        gProbe.lastUnit = unit;
        gProbe.lastWidth = width;
        gProbe.lastHeight = height;
        gProbe.lastNotPreview = notPreview;
        gProbe.lastSaveAsFlipped = saveAsFlipped;
        if (gProbe.texture == 0) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glGenTextures(1, &gProbe.texture);
            glBindTexture(GL_TEXTURE_2D, gProbe.texture);
        }
        callbacks->setUniformf("u_halocastGain", kHalocastGain);
        return 0;
    }
    int setOption(const char* key, const char*) override {
        ++gProbe.options;
        std::strncpy(gProbe.lastKey, key != nullptr ? key : "", sizeof(gProbe.lastKey) - 1);
        return 0;
    }
    int release(VexFilterInterfaceImpl* callbacks) override {
        ++gProbe.releases;
        callbacks->releaseTexture(gProbe.texture);
        callbacks->releaseTexture(gProbe.texture);  // reported twice, released once
        callbacks->releaseTexture(0);
        return 0;
    }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) HalocastCorrection* Halocast_Create() {
    ++gProbe.creates;
    return new TestCorrection();
}

extern "C" __attribute__((visibility("default"))) void Halocast_Destroy(HalocastCorrection* correction) {
    ++gProbe.destroys;
    delete correction;
}

extern "C" __attribute__((visibility("default"))) HalocastProbe* HalocastTest_probe() {
    return &gProbe;
}
