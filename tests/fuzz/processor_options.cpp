// Option texts that callers give the processors themselves: the OpenGL manager's options ("location",
// "orientation", "layerorder", "maxfilesize"), the processor parameters of the effect and stream
// processors ("clipmovie,...", "exif,orientation=...", "sticker,mute=..."), and the key=value parser they
// all read them with. The first byte picks the receiver; the rest is the text.
#include <cstdint>
#include <string>

#include <veximaging/KelFilterStreamProcessor.h>
#include <veximaging/OpenGLManager.h>
#include <veximaging/VexImagingProcessor.h>

#include "platform/text/StringHelper.h"
#include "processor/effect/VexEffectProcessor.h"

namespace {

constexpr const char* kManagerKeys[] = {"location", "orientation", "layerorder", "maxfilesize", "other"};
constexpr int kManagerKeyCount = sizeof(kManagerKeys) / sizeof(kManagerKeys[0]);
constexpr const char* kParserKeys[] = {"latitude", "longitude", "orientation", "mute", "ratio", "maxfilesizeh", ""};
constexpr int kParserKeyCount = sizeof(kParserKeys) / sizeof(kParserKeys[0]);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const android::sp<OpenGLManager> manager = new OpenGLManager();
    static VexImagingProcessor* const effect = VexEffectProcessor::create();
    static KelFilterStreamProcessor* const stream = KelFilterStreamProcessor::create();
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const uint8_t pick = data[0];
    switch (pick % 4) {
        case 0:
            manager->setOption(kManagerKeys[(pick / 4) % kManagerKeyCount], text.c_str());
            break;
        case 1:
            effect->setProcessorParameter(text.c_str());
            break;
        case 2:
            stream->setProcessorParameter(text.c_str());
            break;
        default: {
            const char* key = kParserKeys[(pick / 4) % kParserKeyCount];
            StringHelper::parseStringI(text.c_str(), key, -1, ',');
            StringHelper::parseStringL(text.c_str(), key, -1, ',');
            StringHelper::parseStringF(text.c_str(), key, -1.0f, ',');
            break;
        }
    }
    return 0;
}
