/*
 * Exercises the property store, the log capture and the manual clock, partly through the vexhost
 * hooks. Properties and clock mode are process-wide, so keys set here stay set, and the clock test
 * must turn manual mode off again.
 */
#include <gtest/gtest.h>

#include <cutils/properties.h>
#include <log/log.h>
#include <utils/SystemClock.h>
#include <utils/Timers.h>
#include "vexhost/TestHooks.h"

namespace {

TEST(Properties, UnsetKeyGivesDefaultAndSetValueIsReturnedTruncated) {
    char value[PROPERTY_VALUE_MAX];
    EXPECT_EQ(3, property_get("test.unset.key", value, "abc"));
    EXPECT_STREQ("abc", value);
    property_set("test.key", "sm8150");
    EXPECT_EQ(6, property_get("test.key", value, ""));
    EXPECT_STREQ("sm8150", value);
    std::string longValue(PROPERTY_VALUE_MAX + 100, 'x');
    property_set("test.long", longValue.c_str());
    // The buffer size includes the terminating zero, so a value 100 characters over it comes back
    // one short of PROPERTY_VALUE_MAX.
    EXPECT_EQ(PROPERTY_VALUE_MAX - 1, property_get("test.long", value, ""));
    property_set("test.key", "");
    // With an empty default, 0 fits both an empty value and an unset key.
    EXPECT_EQ(0, property_get("test.key", value, ""));
}

TEST(Properties, DeviceRootIsPublishedForFixedDevicePaths) {
    char value[PROPERTY_VALUE_MAX];
    ASSERT_GT(property_get("vexlo.device.root", value, ""), 0);
    EXPECT_EQ(vexhost::deviceRoot(), value);
}

TEST(Log, CaptureSeesFormattedLinesWithPriorityAndTag) {
    vexhost::LogCapture capture;
    __android_log_print(ANDROID_LOG_DEBUG, "VEXIMAGING", "value %d of %s", 7, "x");
    // A null tag must be recorded as an empty one, and 3000 characters must arrive uncut.
    __android_log_print(ANDROID_LOG_DEBUG, nullptr, "%s", std::string(3000, 'y').c_str());
    auto entries = capture.entries();
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(ANDROID_LOG_DEBUG, entries[0].priority);
    EXPECT_EQ("VEXIMAGING", entries[0].tag);
    EXPECT_EQ("value 7 of x", entries[0].text);
    EXPECT_EQ(3000u, entries[1].text.size());
    EXPECT_EQ("", entries[1].tag);
}

TEST(Clocks, ManualClockMovesOnlyWhenAdvanced) {
    vexhost::setManualClock(true, 5000000000LL);
    EXPECT_EQ(5000000000LL, systemTime(SYSTEM_TIME_BOOTTIME));
    vexhost::advanceClock(450000000LL);
    // 5,000,000,000 ns plus 450,000,000 ns is 5,450,000,000 ns, or 5450 ms.
    EXPECT_EQ(5450, android::uptimeMillis());
    EXPECT_EQ(5450000000LL, android::elapsedRealtimeNano());
    vexhost::setManualClock(false);
    EXPECT_NE(5450000000LL, systemTime(SYSTEM_TIME_MONOTONIC));
}

}  // namespace
