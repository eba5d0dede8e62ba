// The byte records of the filters that read them: depth maps and smart-filter records, sent as callers
// send them. The first byte picks the record; the rest is the record, copied to its exact length.
#include <cstdint>
#include <memory>
#include <vector>

#include "filter/VexFilter.h"
#include "factory/VexFilterFactory.h"
#include "filter/depth/Outfocus.h"
#include "filter/tone/EffectTable.h"

namespace {

struct ReleasedFilter {
    void operator()(VexFilter* filter) const {
        filter->release();
        delete filter;
    }
};
using FilterPtr = std::unique_ptr<VexFilter, ReleasedFilter>;

struct Record {
    FilterPtr filter;
    const char* key;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static Record records[] = {
        {FilterPtr(VexFilterFactory::create(Outfocus::kFilterType, nullptr)), "depth"},
        {FilterPtr(VexFilterFactory::create(tone::kSmartFilterId, nullptr)), "smartfilter"},
    };
    Record& record = records[data[0] % 2];
    if (record.filter == nullptr) std::abort();
    const std::vector<uint8_t> bytes(data + 1, data + size);
    record.filter->setOption(record.key, bytes.data(), static_cast<int>(bytes.size()), 0);
    record.filter->getOptionS(record.key, android::String8());
    return 0;
}
