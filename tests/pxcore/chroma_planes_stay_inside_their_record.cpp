// A YUV record whose chroma offset places its chroma bytes past its size is refused by every operation,
// as a source and as a destination, and nothing beyond its size is read or written; one that just fits
// works.
#include <cstring>
#include <functional>

#include "builders.h"

using namespace pxtest;

namespace {

constexpr uint8_t kGuard = 0xA5;

/// size bytes of a graphic-buffer-like record (luma, a gap, chroma at offset), followed by guard bytes that
/// belong to nobody.
struct Buffer {
    std::vector<uint8_t> memory;
    int32_t size;
    Buffer(int32_t bytes, int guard) : memory(size_t(bytes + guard), kGuard), size(bytes) {
        std::fill(memory.begin(), memory.begin() + bytes, uint8_t(100));
    }
    bool guardUntouched() const {
        for (size_t i = size_t(size); i < memory.size(); ++i) {
            if (memory[i] != kGuard) return false;
        }
        return true;
    }
};

using Operation = std::function<int(PxImage& record, int w, int h)>;

struct Named {
    const char* name;
    Operation run;
};

// Each operation with the wrapped record on one side and a compact partner of the same format on the other.
const Named kOperations[] = {
    {"convert from", [](PxImage& r, int w, int h) { return PxImage_convert(&r, newImage(w, h, kPxFourccRGBA).get()); }},
    {"convert into",
     [](PxImage& r, int w, int h) {
         return PxImage_convert(rgbaPicture(w, h, [](int, int) { return Rgb{9, 99, 199}; }).get(), &r);
     }},
    {"scale from", [](PxImage& r, int w, int h) { return PxImage_scale(&r, newImage(w * 2, h * 2, r.fourcc).get()); }},
    {"scale into", [](PxImage& r, int w, int h) { return PxImage_scale(newImage(w / 2, h / 2, r.fourcc).get(), &r); }},
    {"crop from",
     [](PxImage& r, int w, int h) { return PxImage_crop(&r, newImage(w / 2, h / 2, r.fourcc).get(), 2, 2); }},
    {"crop into",
     [](PxImage& r, int w, int h) { return PxImage_crop(newImage(w * 2, h * 2, r.fourcc).get(), &r, 0, 0); }},
    {"clone", [](PxImage& r, int, int) { return own(PxImage_clone(&r)) ? kPxOk : kPxInvalidInput; }},
    {"encode", [](PxImage& r, int, int) { return own(PxImage_encodeToJpeg(&r, 98)) ? kPxOk : kPxInvalidInput; }},
};

}  // namespace

TEST(ChromaPlanes, OffsetsPastTheRecordAreRefusedByEveryOperation) {
    const int w = 10, h = 6, luma = w * h, chroma = 2 * 5 * 3, gap = 8;
    struct Placement {
        const char* name;
        int32_t size;          // the record's byte size
        int64_t chromaOffset;  // where its chroma bytes start
        bool fits;
    };
    const Placement placements[] = {
        {"ends at the size", luma + gap + chroma, luma + gap, true},
        {"one byte past the size", luma + gap + chroma - 1, luma + gap, false},
        {"starts at the size", luma + gap + chroma, luma + gap + chroma, false},
        {"far past the size", luma + chroma, int64_t(1) << 40, false},
        {"at the largest offset", luma + chroma, INT64_MAX, false},
    };
    for (uint32_t fourcc : {kPxFourccNV21, kPxFourccNV12, kPxFourccYV12, kPxFourccYUVP}) {
        for (const Placement& placement : placements) {
            for (const Named& operation : kOperations) {
                Buffer buffer(placement.size, 4096);
                Image record =
                    own(PxImage_createWrap(buffer.memory.data(), w, h, fourcc, placement.size, placement.chromaOffset));
                const std::string what = fourccName(fourcc) + ", chroma " + placement.name + ", " + operation.name;
                const int r = operation.run(*record, w, h);
                if (placement.fits) {
                    EXPECT_EQ(r, kPxOk) << what;
                } else {
                    EXPECT_EQ(r, kPxInvalidInput) << what;
                }
                EXPECT_TRUE(buffer.guardUntouched()) << what;
            }
        }
    }
}
