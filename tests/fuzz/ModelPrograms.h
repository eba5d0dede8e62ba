// The model programs the 3D components draw with, made once for a fuzz run in its GL context.
#pragma once
#include "model/program/AssetProgram.h"

namespace fuzz {

inline const android::sp<AssetProgram>& modelPrograms() {
    static const android::sp<AssetProgram> programs = [] {
        android::sp<AssetProgram> cache = new AssetProgram();
        cache->initialize();
        return cache;
    }();
    return programs;
}

}  // namespace fuzz
