// The exit line of a scoped timer switches from fractional to whole milliseconds above 5000 us.
#include <gtest/gtest.h>

#include <android/log.h>

#include "platform/text/TimeProfile.h"
#include "vexhost/TestHooks.h"

namespace {

// The manual clock makes the lived times exact to the microsecond. It is switched off after each
// test because the setting is not tied to the fixture.
class TimeProfileLog : public ::testing::Test {
  protected:
    void SetUp() override { vexhost::setManualClock(true); }
    void TearDown() override { vexhost::setManualClock(false); }
};

struct ExitCase {
    int64_t livedUs;
    const char* line;
};

TEST_F(TimeProfileLog, ExitLineFormByDuration) {
    // The limit itself still belongs to the fractional form: 5000 us prints as 5.000ms, and 5001
    // us is the first to print as 5ms.
    const ExitCase kCases[] = {
        {0, "[step]: Exit (0.000ms)"}, {4999, "[step]: Exit (4.999ms)"}, {5000, "[step]: Exit (5.000ms)"},
        {5001, "[step]: Exit (5ms)"},  {12345, "[step]: Exit (12ms)"},   {2500000, "[step]: Exit (2500ms)"},
    };
    for (const ExitCase& c : kCases) {
        vexhost::LogCapture log;
        {
            // The inner block ends the timer's life while the capture is still listening. With
            // false there is no entry line, so the exit line is the only one.
            TimeProfile timer("step", false);
            // The clock is advanced in nanoseconds, hence the factor 1000.
            vexhost::advanceClock(c.livedUs * 1000);
            EXPECT_EQ(c.livedUs, timer());
        }
        const auto entries = log.entries();
        ASSERT_EQ(1u, entries.size()) << c.livedUs;
        EXPECT_EQ(c.line, entries[0].text);
        EXPECT_EQ("VEXIMAGING", entries[0].tag);
        EXPECT_EQ(ANDROID_LOG_DEBUG, entries[0].priority);
    }
}

TEST_F(TimeProfileLog, EntryLineAndSilentTimer) {
    vexhost::LogCapture log;
    {
        TimeProfile timer("load", true);
        EXPECT_EQ(1, log.count("[load]: Entry"));
        // A timer without a name writes neither line, even when the entry line is asked for.
        TimeProfile silent(nullptr, true);
        vexhost::advanceClock(7000 * 1000);
    }
    EXPECT_EQ(2u, log.entries().size());
    EXPECT_TRUE(log.contains("[load]: Exit (7ms)"));
}

TEST_F(TimeProfileLog, UtimeReadsTheElapsedClockInMicroseconds) {
    const int64_t before = TimeProfile::utime();
    vexhost::advanceClock(2500000LL * 1000);
    EXPECT_EQ(before + 2500000, TimeProfile::utime());
}

}  // namespace
