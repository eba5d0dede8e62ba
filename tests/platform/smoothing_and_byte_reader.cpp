// The low-pass filter's sequence, worked out from its formula, and little-endian reads past the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/math/ByteBuffer.h"
#include "platform/math/LowPassFilter.h"

namespace {

TEST(LowPassFilter, SequenceOfMeansWithExtrapolation) {
    android::sp<LowPassFilter> filter = new LowPassFilter();
    float x = 0.1f, y = 0.4f;
    filter->putPassedData(&x, &y);  // the first sample comes back as it is
    EXPECT_FLOAT_EQ(0.1f, x);
    EXPECT_FLOAT_EQ(0.4f, y);

    x = 0.3f, y = 0.2f;
    filter->putPassedData(&x, &y);  // one stored before: no extrapolation, the mean of both
    EXPECT_FLOAT_EQ(0.2f, x);
    EXPECT_FLOAT_EQ(0.3f, y);

    x = 0.5f, y = 0.0f;
    filter->putPassedData(&x, &y);  // c + 0.75 (c - b) joins a and b
    EXPECT_NEAR((0.1f + 0.3f + (0.5f + 0.75f * (0.5f - 0.3f))) / 3, x, 1e-6f);
    EXPECT_NEAR((0.4f + 0.2f + (0.0f + 0.75f * (0.0f - 0.2f))) / 3, y, 1e-6f);
}

TEST(LowPassFilter, KeepsEightSamplesAndForgetsTheOldest) {
    android::sp<LowPassFilter> filter = new LowPassFilter();
    // A constant input is never extrapolated away from itself, whatever the window holds.
    for (int i = 0; i < 9; ++i) {
        float x = 0.25f, y = -0.5f;
        filter->putPassedData(&x, &y);
        EXPECT_FLOAT_EQ(0.25f, x);
        EXPECT_FLOAT_EQ(-0.5f, y);
    }
    EXPECT_EQ(8u, filter->size());
    // Now a step: the mean covers the seven old samples and the extrapolated new one.
    float x = 1.25f, y = -0.5f;
    filter->putPassedData(&x, &y);
    EXPECT_EQ(8u, filter->size());
    EXPECT_NEAR((7 * 0.25f + (1.25f + 0.75f * 1.0f)) / 8, x, 1e-6f);

    for (int i = 0; i < 8; ++i) filter->removeFrontItem();
    EXPECT_EQ(0u, filter->size());
    filter->removeFrontItem();  // nothing left: nothing happens
    EXPECT_EQ(0u, filter->size());
    x = 0.7f;
    filter->putPassedData(&x, &y);
    EXPECT_FLOAT_EQ(0.7f, x);
}

TEST(ByteBuffer, LittleEndianValuesAtAnyOffset) {
    const uint8_t bytes[] = {0xFE, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0x78, 0x56, 0x34, 0x12,
                             0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x07};
    ByteBuffer b(bytes, sizeof(bytes));
    EXPECT_EQ(-2, b.getShort());
    EXPECT_EQ(1.0f, b.getFloat());  // 00 00 80 3F at the unaligned offset 2
    EXPECT_EQ(0x12345678, b.getInt());
    EXPECT_EQ(static_cast<int64_t>(0xFFFFFFFF00000001ULL), b.getInt64());  // low word first
    EXPECT_EQ(18u, b.position());
    EXPECT_EQ(0, b.getShort());  // one byte left
    EXPECT_EQ(18u, b.position());
}

TEST(ByteBuffer, ShortReadsGiveZeroAndKeepThePosition) {
    const uint8_t six[] = {1, 2, 3, 4, 0x05, 0x80};
    ByteBuffer b(six, sizeof(six));
    EXPECT_EQ(0x04030201, b.getInt());
    EXPECT_EQ(0, b.getInt());
    EXPECT_EQ(4u, b.position());
    EXPECT_EQ(0, b.getInt64());
    EXPECT_EQ(0.0f, b.getFloat());
    EXPECT_EQ(static_cast<int16_t>(0x8005), b.getShort());

    const uint8_t ten[10] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    ByteBuffer skipped(ten, sizeof(ten));
    skipped.skipBytes(3);
    EXPECT_EQ(3u, skipped.position());
    skipped.skipBytes(100);
    EXPECT_EQ(10u, skipped.position());
    EXPECT_EQ(0, skipped.getShort());
    EXPECT_EQ(0, skipped.getInt());

    ByteBuffer empty(nullptr, 0);
    EXPECT_EQ(0, empty.getShort());
    EXPECT_EQ(0, empty.getInt());
    EXPECT_EQ(0, empty.getInt64());
    EXPECT_EQ(0.0f, empty.getFloat());
    ByteBuffer nullData(nullptr, 16);  // no bytes behind a null pointer, whatever the size says
    EXPECT_EQ(0, nullData.getInt());
}

}  // namespace
