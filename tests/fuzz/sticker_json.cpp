// Package descriptions as authors write them: "sticker.json" read through the package's asset path.
#include <cstdint>

#include "FuzzSupport.h"
#include "sticker/package/StickerInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::ScratchPackage package;
    package.write("sample/sticker.json", data, size);
    android::sp<StickerInfo> info = new StickerInfo(5011);
    info->initialize(package.name(), "sample/sticker.json");
    info->getPackage();
    info->release();
    return 0;
}
