// How the depth blur takes its byte blobs: the size header, the ten-map history and its average, maps
// of all zeros, and blobs that do not hold what their header says.
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "DepthBlobs.h"
#include "filter/depth/Outfocus.h"

namespace {

using depthtest::blob;
using depthtest::filled;

int send(Outfocus& filter, const std::vector<unsigned char>& data) {
    return filter.setOption("depth", data.data(), static_cast<int>(data.size()), 0);
}

TEST(DepthMaps, TheFirstMapOfASizeIsItsOwnAverage) {
    Outfocus filter;
    const std::vector<uint8_t> map = {0, 1, 2, 3, 40, 50, 60, 70, 255, 254, 9, 10};
    EXPECT_EQ(0, send(filter, blob(4, 3, map)));
    int width = 0, height = 0;
    EXPECT_EQ(map, filter.averageMap(&width, &height));
    EXPECT_EQ(4, width);
    EXPECT_EQ(3, height);
    // The header is big-endian: 0x0102 x 1 pixels.
    Outfocus wide;
    send(wide, filled(0x0102, 1, 7));
    EXPECT_EQ(std::vector<uint8_t>(0x0102, 7), wide.averageMap(&width, &height));
    EXPECT_EQ(0x0102, width);
}

TEST(DepthMaps, NewValuesRiseByATenthPerMapAndZeroIsAtOnce) {
    Outfocus filter;
    send(filter, blob(2, 1, {0, 200}));
    int width = 0, height = 0;
    for (int n = 1; n <= 12; ++n) {
        send(filter, blob(2, 1, {100, 200}));
        const std::vector<uint8_t> average = filter.averageMap(&width, &height);
        ASSERT_EQ(2u, average.size());
        EXPECT_EQ(std::min(n, 10) * 10, average[0]) << "map " << n;
        EXPECT_EQ(200, average[1]);
    }
    send(filter, blob(2, 1, {0, 200}));
    EXPECT_EQ((std::vector<uint8_t>{0, 200}), filter.averageMap(&width, &height));
    send(filter, blob(2, 1, {100, 200}));
    EXPECT_EQ(90, filter.averageMap(&width, &height)[0]) << "one slot of ten now holds 0";
}

TEST(DepthMaps, AnAllZeroMapClearsTheSizeAndTheNextMapRefillsTheHistory) {
    Outfocus filter;
    send(filter, filled(3, 2, 250));
    send(filter, filled(3, 2, 0));
    int width = -1, height = -1;
    EXPECT_TRUE(filter.averageMap(&width, &height).empty());
    EXPECT_EQ(0, width);
    EXPECT_EQ(0, height);
    // The same size again counts as new: all ten slots start from this map, not from the older 250s.
    send(filter, filled(3, 2, 30));
    EXPECT_EQ(std::vector<uint8_t>(6, 30), filter.averageMap(&width, &height));
}

TEST(DepthMaps, MalformedBlobsAreIgnored) {
    Outfocus filter;
    send(filter, filled(2, 2, 80));
    const std::vector<uint8_t> before(4, 80);
    int width = 0, height = 0;

    std::vector<unsigned char> shortBlob = filled(2, 2, 10);
    shortBlob.pop_back();
    EXPECT_EQ(0, send(filter, shortBlob));
    // 65535 x 65535 would overflow a 32-bit product; the four bytes hold nothing of it.
    EXPECT_EQ(0, send(filter, blob(0xffff, 0xffff, {1, 2, 3, 4})));
    EXPECT_EQ(0, filter.setOption("depth", nullptr, 100, 0));
    const std::vector<unsigned char> header = {0, 2};
    EXPECT_EQ(0, filter.setOption("depth", header.data(), 2, 0));
    const std::vector<unsigned char> good = filled(2, 2, 10);
    EXPECT_EQ(0, filter.setOption("depth", good.data(), -5, 0));
    EXPECT_EQ(0, filter.setOption("other", good.data(), static_cast<int>(good.size()), 0));
    EXPECT_EQ(before, filter.averageMap(&width, &height));
    EXPECT_EQ(2, width);

    // A longer blob is taken: the map is the bytes its header announces.
    std::vector<unsigned char> longer = filled(2, 2, 120);
    longer.push_back(7);
    send(filter, longer);
    EXPECT_EQ(std::vector<uint8_t>(4, 84), filter.averageMap(&width, &height));  // (9 x 80 + 120) / 10

    // A zero width is taken as a size (the history restarts) but stores no map.
    EXPECT_EQ(0, send(filter, blob(0, 5, {})));
    EXPECT_TRUE(filter.averageMap(&width, &height).empty());
}

TEST(DepthMaps, IntensityIsAPercentage) {
    struct Case {
        const char* value;
        float intensity;
        int result;
    };
    const Case cases[] = {
        {"intensity=100", 1.0f, 1}, {"intensity=-1", 1.0f, 1},  // -1 keeps the value
        {"other=3", 1.0f, 1},       {"intensity=40", 0.4f, 1}, {"intensity=0", 0.0f, 1},
    };
    Outfocus filter;
    EXPECT_FLOAT_EQ(0.625f, filter.intensity());
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, filter.setOption("parameter", c.value)) << c.value;
        EXPECT_FLOAT_EQ(c.intensity, filter.intensity()) << c.value;
    }
    EXPECT_EQ(0, filter.setOption("intensity", "intensity=50"));
    EXPECT_FLOAT_EQ(0.0f, filter.intensity());
    EXPECT_EQ(451, filter.getFilterType());
}

}  // namespace

namespace {

TEST(DepthMaps, TheFactoryMakesTheDepthBlur) {
    std::unique_ptr<VexFilter> filter(VexFilter::create(451, nullptr));
    ASSERT_NE(nullptr, dynamic_cast<Outfocus*>(filter.get()));
    EXPECT_EQ(451, filter->getFilterType());
}

}  // namespace
