// Smart-filter records decoded into the shader's values.
#include <vector>

#include <gtest/gtest.h>

#include "ToneReference.h"
#include "filter/tone/SmartFilter.h"
#include "filter/tone/SmartFilterRecord.h"

using tonetest::SmartFields;
using tonetest::smartRecord;

namespace {

// Builds smart-filter records from plain fields and checks what the decoder makes of them. A
// record goes from smartRecord's little-endian bytes through smart::readRecord into a
// SmartFilterRecord, and smart::toValues scales that into the numbers the shader takes; valuesOf
// runs the whole chain. The last test covers refusal, both by readRecord and by
// SmartFilter::setOption, which take a size along with the bytes.
SmartFilterValues valuesOf(const SmartFields& fields, float divisor = smart::kFilterHueDivisor) {
    const std::vector<unsigned char> bytes = smartRecord(fields);
    SmartFilterRecord record{};
    // An ASSERT cannot be used in a function that returns a value, so the record is zeroed first
    // and a failed read still yields defined numbers.
    EXPECT_TRUE(smart::readRecord(bytes.data(), static_cast<int>(bytes.size()), &record));
    return smart::toValues(record, divisor);
}

}  // namespace

TEST(SmartRecord, DecodesEveryFieldLittleEndian) {
    SmartFields f;
    f.saturation = -12.5f;
    f.contrast = 3.0f;
    f.highlight = 7.0f;
    f.shadow = -9.0f;
    f.faceExists = 0.75f;
    f.faceHueMean = 123456;
    f.splitToning = 0.5f;
    // 256 and 65536 have their single set byte in different places, so a wrong byte order would
    // swap them, and -3 shows that the sign survives.
    f.lowlight[0] = 1, f.lowlight[1] = 256, f.lowlight[2] = -3;
    f.highlight3[0] = 65536, f.highlight3[1] = 2, f.highlight3[2] = 255;
    const std::vector<unsigned char> bytes = smartRecord(f);
    // Thirteen fields of 4 bytes each.
    ASSERT_EQ(52u, bytes.size());
    SmartFilterRecord r{};
    ASSERT_TRUE(smart::readRecord(bytes.data(), 52, &r));
    EXPECT_EQ(-12.5f, r.saturation);
    EXPECT_EQ(3.0f, r.contrast);
    EXPECT_EQ(7.0f, r.highlight);
    EXPECT_EQ(-9.0f, r.shadow);
    EXPECT_EQ(0.75f, r.faceExists);
    EXPECT_EQ(123456, r.faceHueMean);
    EXPECT_EQ(0.5f, r.splitToningStrength);
    EXPECT_EQ(256, r.lowlightRGB[1]);
    EXPECT_EQ(-3, r.lowlightRGB[2]);
    EXPECT_EQ(65536, r.highlightRGB[0]);
    EXPECT_EQ(255, r.highlightRGB[2]);
}

TEST(SmartRecord, ConvertsEachChangeIntoItsUniform) {
    const SmartFilterValues zeros = valuesOf(SmartFields{});
    EXPECT_EQ(1.0f, zeros.contrast);
    // Equal input and output levels cancel out, so with both shadows at 0 an empty record leaves
    // colours as they are.
    EXPECT_EQ(0.5f, zeros.inputLevel);
    EXPECT_EQ(0.5f, zeros.outputLevel);
    EXPECT_EQ(0.0f, zeros.saturate + zeros.faceHue + zeros.existsFace + zeros.inputShadow + zeros.outputShadow +
                        zeros.splitToningStrength + zeros.lowlight[0] + zeros.highlight[2]);

    struct Case {
        const char* name;
        SmartFields fields;
        float contrast, inputShadow, outputShadow, inputLevel, outputLevel;
    };
    SmartFields more, less, bright, dull, lift, deepen;
    more.contrast = 100;
    less.contrast = -100;
    bright.highlight = 100;
    dull.highlight = -100;
    lift.shadow = 100;
    deepen.shadow = -100;
    // The two directions are not mirror images: contrast 100 adds 0.5 but -100 takes away 0.25. A
    // positive highlight raises the output level and a negative one the input level. A shadow
    // change moves one offset by 0.125 and lowers the matching level by as much, so their sum
    // stays 0.5.
    const Case cases[] = {
        {"contrast 100", more, 1.5f, 0, 0, 0.5f, 0.5f},   {"contrast -100", less, 0.75f, 0, 0, 0.5f, 0.5f},
        {"highlight 100", bright, 1, 0, 0, 0.5f, 0.625f}, {"highlight -100", dull, 1, 0, 0, 0.625f, 0.5f},
        {"shadow 100", lift, 1, 0.125f, 0, 0.375f, 0.5f}, {"shadow -100", deepen, 1, 0, 0.125f, 0.5f, 0.375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SmartFilterValues v = valuesOf(c.fields);
        EXPECT_FLOAT_EQ(c.contrast, v.contrast);
        EXPECT_FLOAT_EQ(c.inputShadow, v.inputShadow);
        EXPECT_FLOAT_EQ(c.outputShadow, v.outputShadow);
        EXPECT_FLOAT_EQ(c.inputLevel, v.inputLevel);
        EXPECT_FLOAT_EQ(c.outputLevel, v.outputLevel);
    }

    SmartFields colours;
    // A saturation of -50 becomes -50 / 200 = -0.25 and a hue of 180 degrees becomes 180 / 360 =
    // 0.5. The face value passes through without a clamp, and colour channels are divided by 255.
    colours.saturation = -50;
    colours.faceHueMean = 180;
    colours.faceExists = 2.0f;
    colours.lowlight[0] = 255, colours.lowlight[2] = 128;
    const SmartFilterValues v = valuesOf(colours);
    EXPECT_FLOAT_EQ(-0.25f, v.saturate);
    EXPECT_FLOAT_EQ(0.5f, v.faceHue);
    EXPECT_EQ(2.0f, v.existsFace);
    EXPECT_FLOAT_EQ(1.0f, v.lowlight[0]);
    EXPECT_EQ(0.0f, v.lowlight[1]);
    EXPECT_NEAR(0.50196f, v.lowlight[2], 1e-5f);

    SmartFields hue;
    hue.faceHueMean = 255;
    EXPECT_NEAR(0.708f, valuesOf(hue).faceHue, 1e-3f);
    // The same stored hue depends on the divisor: 255 / 360 = 0.708 for the filter, but exactly 1
    // for thumbnails.
    EXPECT_EQ(1.0f, valuesOf(hue, smart::kThumbnailHueDivisor).faceHue);
}

TEST(SmartRecord, NullShortOrForeignRecordsAreRefused) {
    SmartFields f;
    f.contrast = 100;
    const std::vector<unsigned char> bytes = smartRecord(f);
    SmartFilterRecord r{};
    // A marker that differs from the 100 in the bytes: a refused read must leave the caller's
    // record untouched.
    r.contrast = -1;
    EXPECT_FALSE(smart::readRecord(nullptr, 52, &r));
    EXPECT_FALSE(smart::readRecord(bytes.data(), 51, &r));
    // A negative size has to be refused as a signed number; seen as unsigned it would look large
    // enough.
    EXPECT_FALSE(smart::readRecord(bytes.data(), -52, &r));
    EXPECT_EQ(-1, r.contrast);

    SmartFilter filter;
    EXPECT_EQ(509, filter.getFilterType());
    EXPECT_EQ(0, filter.setOption("smartfilter", nullptr, 52, 0));
    EXPECT_EQ(0, filter.setOption("smartfilter", bytes.data(), 51, 0));
    EXPECT_EQ(0, filter.setOption("faceinfo", bytes.data(), 52, 0));
    EXPECT_EQ(0, filter.setOption(nullptr, bytes.data(), 52, 0));
    // The last argument does not affect acceptance: 7 works here as 0 does below.
    EXPECT_EQ(1, filter.setOption("smartfilter", bytes.data(), 52, 7));
    // A longer buffer is read for its first 52 bytes.
    std::vector<unsigned char> longer = bytes;
    longer.resize(80, 0xff);
    EXPECT_EQ(1, filter.setOption("smartfilter", longer.data(), 80, 0));
}
