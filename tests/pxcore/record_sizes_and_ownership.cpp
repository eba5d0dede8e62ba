// Byte sizes of the formats, allocation limits and who frees which pixels.
#include "builders.h"

using namespace pxtest;

// Covers three things: a table of computed sizes, the refusal of sides beyond the limits, and the
// release of a stack record that borrows its pixels.
TEST(Records, SizesRoundChromaUpAndRefuseOverflow) {
    struct Row {
        int w, h;
        uint32_t fourcc;
        int32_t bytes;
    };
    // For 5x3, NV21 takes 15 luma bytes plus 3 * 2 chroma pairs, 27 in all; YUYV takes 3 pixel
    // pairs of 4 bytes per row, 36 in all. 65536 * 65536 * 4 is 2^34, too large for the int32_t
    // result.
    const Row rows[] = {
        {5, 3, kPxFourccNV21, 15 + 2 * 3 * 2},
        {5, 3, kPxFourccYV12, 15 + 2 * 3 * 2},
        {5, 3, kPxFourccYUYV, 12 * 3},
        {5, 3, kPxFourccRGB8, 45},
        {5, 3, kPxFourccGREY, 15},
        {4, 2, kPxFourccRGBA, 32},
        {0, 0, kPxFourccRGBA, 0},
        {-1, 2, kPxFourccRGBA, kPxInvalidInput},
        {65536, 65536, kPxFourccRGBA, kPxInvalidInput},
        {4, 4, kPxFourccJPEG, kPxUnsupported},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(PxImage_requiredSize(row.w, row.h, row.fourcc), row.bytes)
            << row.w << "x" << row.h << " " << fourccName(row.fourcc);
    }
    EXPECT_EQ(PxImage_createNew(kPxMaxSide + 1, 2, kPxFourccRGBA), nullptr);
    EXPECT_EQ(PxImage_createNew(0, 2, kPxFourccRGBA), nullptr);

    // Owned storage is freed with the record; external storage is left alone.
    std::vector<uint8_t> mine(16, 9);
    // The vector owns these bytes, so external must be set before the record is released.
    PxImage wrapped(kPxFourccGREY);
    wrapped.data = mine.data();
    wrapped.external = 1;
    PxImage_deallocate(&wrapped);
    EXPECT_EQ(wrapped.data, nullptr);
    EXPECT_EQ(mine[0], 9);
    PxImage_destroy(nullptr);
}
