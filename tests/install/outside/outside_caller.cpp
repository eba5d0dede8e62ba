// Every processor an outside caller can make through the factory functions: made, initialised where the
// processor has a set-up, given an effect, released and destroyed.
#include <cstdio>

#include <veximaging/Processors.h>

namespace {

// Failures are counted and do not end the run, so one run reports each step that went wrong; main
// turns a count above zero into exit status 1.
int failures = 0;

void expect(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "outside caller: %s\n", what);
        ++failures;
    }
}

}  // namespace

int main() {
    int made = 0;

    VexImagingProcessor* effect = VexEffectProcessor_Create();
    expect(effect != nullptr, "no effect processor");
    // A failed creation has already been counted, so the remaining steps are skipped rather than
    // run on a null pointer.
    if (effect != nullptr) {
        expect(effect->initialize() == 0, "effect processor: initialize");
        expect(effect->setEffect(401) == 0, "effect processor: setEffect");
        expect(effect->release() == 0, "effect processor: release");
        // Each object goes back through the Destroy function that pairs with its Create, and only
        // after its release.
        VexEffectProcessor_Destroy(effect);
        ++made;
    }

    // This processor is set up and released without being given an effect.
    VexImagingProcessor* preview = VexPreviewProcessor_Create();
    expect(preview != nullptr, "no preview processor");
    if (preview != nullptr) {
        expect(preview->initialize() == 0, "preview processor: initialize");
        expect(preview->release() == 0, "preview processor: release");
        VexPreviewProcessor_Destroy(preview);
        ++made;
    }

    KelFilterStreamProcessor* stream = StreamProcessor_Create();
    expect(stream != nullptr, "no stream processor");
    if (stream != nullptr) {
        expect(stream->initialize() == 0, "stream processor: initialize");
        expect(stream->setEffect(402) == 0, "stream processor: setEffect");
        expect(stream->release() == 0, "stream processor: release");
        StreamProcessor_Destroy(stream);
        ++made;
    }

    KelFilterBufferedProcessor* buffered = BufferedProcessor_Create();
    expect(buffered != nullptr, "no offline processor");
    if (buffered != nullptr) {
        expect(buffered->initialize() == 0, "offline processor: initialize");
        expect(buffered->setEffect(403) == 0, "offline processor: setEffect");
        expect(buffered->release() == 0, "offline processor: release");
        BufferedProcessor_Destroy(buffered);
        ++made;
    }

    // Only creation and destruction are exercised here; there is no initialize or release step.
    VexEffectThumbnailProcessor* thumbnails = VexEffectThumbnailProcessor_Create();
    expect(thumbnails != nullptr, "no thumbnail processor");
    if (thumbnails != nullptr) {
        VexEffectThumbnailProcessor_Destroy(thumbnails);
        ++made;
    }

    // made also counts processors whose steps failed, so the failures are looked at first. The
    // success line is therefore reached only with all five made.
    if (failures != 0) return 1;
    std::printf("processors made and released: %d\n", made);
    return 0;
}
