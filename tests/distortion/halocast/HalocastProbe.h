// What the test correction library records of the calls it gets, read by the tests through
// "HalocastTest_probe" (the library found by dlopen of the same path). Thread: tests read it after the
// calls they wait for.
#pragma once

struct HalocastProbe {
    int creates;
    int destroys;
    int initializes;
    int draws;
    int options;
    int releases;
    int lastUnit;
    int lastWidth;
    int lastHeight;
    int lastNotPreview;
    int lastSaveAsFlipped;
    unsigned texture;  // the texture the library made at its first draw; 0 before
    char lastKey[32];
};

extern "C" {
typedef HalocastProbe* (*HalocastProbeFunction)();
}

/// The gain the library's shader body multiplies the colour by.
constexpr float kHalocastGain = 0.5f;
