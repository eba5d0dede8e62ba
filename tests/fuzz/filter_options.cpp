// Options as callers send them, to every filter the factory makes: text, numbers and byte records
// (face, expression, gesture and rotation records, depth maps, smart-filter records, pictures) under
// every key the filters read. The first bytes pick the filter, the key and the kind; the rest is the value.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "filter/VexFilter.h"
#include "factory/VexFilterFactory.h"

namespace {

constexpr const char* kKeys[] = {
    "parameter",           "sticker",  "arbeauty", "faceinfo",    "expressioninfo",       "gestureinfo",
    "rotationvector",      "mute",     "depth",    "smartfilter", "coordinates",          "layerorder",
    "orientation",         "capture",  "preview",  "stamp",       "readyeffectrecording", "rotationduration",
    "visibleforrecording", "location", "",
};
constexpr int kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);
constexpr int kLastFilterId = 6000;

struct ReleasedFilter {
    void operator()(VexFilter* filter) const {
        filter->release();
        delete filter;
    }
};
using FilterList = std::vector<std::unique_ptr<VexFilter, ReleasedFilter>>;

// One of each filter the factory makes, for the whole run.
FilterList& filters() {
    static FilterList all = [] {
        FilterList made;
        for (int id = 0; id <= kLastFilterId; ++id)
            if (VexFilter* f = VexFilterFactory::create(id, nullptr)) made.emplace_back(f);
        return made;
    }();
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    FilterList& all = filters();
    VexFilter* filter = all[data[0] % all.size()].get();
    const char* key = kKeys[data[1] % kKeyCount];
    const uint8_t kind = data[2] % 4;
    const uint8_t* value = data + 3;
    const size_t length = size - 3;
    switch (kind) {
        case 0: {
            const std::string text(reinterpret_cast<const char*>(value), length);
            filter->setOption(key, text.c_str());
            break;
        }
        case 1: {
            int number = 0;
            std::memcpy(&number, value, length < sizeof(number) ? length : sizeof(number));
            filter->setOption(key, number);
            break;
        }
        case 2: {
            float number = 0;
            std::memcpy(&number, value, length < sizeof(number) ? length : sizeof(number));
            filter->setOption(key, number);
            break;
        }
        default: {
            // A copy of exactly the given length, so that a read past it is caught.
            std::vector<uint8_t> bytes(value, value + length);
            filter->setOption(key, bytes.data(), static_cast<int>(bytes.size()), 0);
            break;
        }
    }
    filter->getOptionS(key, android::String8());
    return 0;
}
