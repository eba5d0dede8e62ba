// One thread loads two packages in turn while another copies the lists, as the makeup filter does from
// its option thread: every copy is one whole package. Run under TSan too.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "PackageFolder.h"
#include "sticker/package/StickerInfo.h"

namespace {

// A description with count transforms at position, and as many components of that index.
std::string description(int count, int position) {
    std::string t, c;
    for (int i = 0; i < count; ++i) {
        t += std::string(i ? ", " : "") + "{\"position\": " + std::to_string(position) + "}";
        c += std::string(i ? ", " : "") + "{\"index\": " + std::to_string(position) + "}";
    }
    return "{\"name\": \"n" + std::to_string(position) + "\", \"transformList\": [" + t + "], \"componentList\": [" +
           c + "]}";
}

TEST(PackageLoads, CopiesTakenDuringLoadsAreWholePackages) {
    PackageFolder folder;
    folder.write("a/sticker.json", description(3, 10));
    folder.write("b/sticker.json", description(5, 20));
    android::sp<StickerInfo> info = new StickerInfo(5015);
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int i = 0; i < 200; ++i) {
            ASSERT_EQ(info->initialize(folder.package(), i % 2 ? "b/sticker.json" : "a/sticker.json"), 0);
        }
        done = true;
    });
    int whole = 0;
    while (!done || whole == 0) {
        StickerInfo::TransformList transforms;
        info->getTransformInfo(transforms);
        const auto package = info->getPackage();
        if (!transforms.empty()) {
            const int position = transforms.front().position;
            ASSERT_EQ(transforms.size(), position == 10 ? 3u : 5u);
            for (const auto& t : transforms) ASSERT_EQ(t.position, position);
            ++whole;
        }
        if (!package->components.empty()) {
            const int index = package->components.front().index;
            ASSERT_EQ(package->components.size(), index == 10 ? 3u : 5u);
            ASSERT_EQ(package->transforms.size(), package->components.size());
            ASSERT_EQ(package->name, android::String8(index == 10 ? "n10" : "n20"));
        }
    }
    loader.join();
    EXPECT_STREQ(info->getName(), "n20");
    EXPECT_GT(whole, 0);
}

}  // namespace
