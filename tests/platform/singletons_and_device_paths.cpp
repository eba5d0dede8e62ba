// The avatar helper's singleton and do-nothing data operations, and the device-root prefix of fixed paths.
#include <gtest/gtest.h>

#include <cutils/properties.h>
#include <glm/vec4.hpp>

#include "platform/avatar/AvatarHelper.h"
#include "platform/device/DevicePath.h"

namespace {

TEST(AvatarHelper, SingletonLivesUntilReleasedAndOutputsStayUntouched) {
    // An instance left by an earlier test in the same process would spoil the next check, so it is
    // dropped first.
    AvatarHelper::releaseInstance();
    EXPECT_FALSE(AvatarHelper::hasInstance());
    // This strong reference also keeps the first object's address occupied. Without it the second
    // instance could be created at the same address, and the comparison of pointers below would
    // prove nothing.
    android::sp<AvatarHelper> first = AvatarHelper::getInstance();
    EXPECT_TRUE(AvatarHelper::hasInstance());
    EXPECT_EQ(first, AvatarHelper::getInstance());

    AvatarHelper::releaseInstance();
    EXPECT_FALSE(AvatarHelper::hasInstance());
    android::sp<AvatarHelper> second = AvatarHelper::getInstance();
    EXPECT_NE(first, second);  // the old one lives on through "first"

    // The outputs start with recognisable values, so any write to them would show.
    glm::vec4 angle(1, 2, 3, 4);
    second->getAvatarAngle(&angle, true);
    second->getNeutralAvatarAngle(&angle);
    EXPECT_EQ(glm::vec4(1, 2, 3, 4), angle);
    std::map<std::string, float> weights{{"blink", 0.5f}};
    second->getAvatarWeights(&weights, false);
    EXPECT_EQ(1u, weights.size());
    EXPECT_EQ(0.5f, weights["blink"]);
    EXPECT_EQ(0, second->initialize(640, 480));
    EXPECT_EQ(0, second->setData(AvatarHelper::AVATAR_DATA_TYPE_1, nullptr, nullptr, nullptr, 0));
    AvatarHelper::releaseInstance();
}

// The root is a property that outlives a test, so each test saves it and puts it back, whatever
// the cases set in between. An unset root is saved, and later restored, as an empty string.
class DevicePathRoot : public ::testing::Test {
  protected:
    void SetUp() override { property_get("vexlo.device.root", mSaved, ""); }
    void TearDown() override { property_set("vexlo.device.root", mSaved); }
    char mSaved[PROPERTY_VALUE_MAX];
};

TEST_F(DevicePathRoot, FixedPathsArePrefixedWithTheRoot) {
    // The second root ends in a slash, yet the result has a single one where root and path meet.
    const struct {
        const char* root;
        const char* path;
        const char* expected;
    } kCases[] = {
        {"/tmp/dev", "/system/lib/libx.so", "/tmp/dev/system/lib/libx.so"},
        {"/tmp/dev/", "/system/cameradata/a.png", "/tmp/dev/system/cameradata/a.png"},
        {"", "/data/DownFilters/f.vfl", "/data/DownFilters/f.vfl"},  // unset, as on a device
    };
    for (const auto& c : kCases) {
        property_set("vexlo.device.root", c.root);
        EXPECT_EQ(c.expected, DevicePath::resolve(c.path)) << c.root;
    }
    EXPECT_EQ("", DevicePath::resolve(nullptr));
}

}  // namespace
