// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "castview.h"

namespace {

// Converts log times, counted in seconds from 1970, into UTC fields, serial days and a threshold
// test, and compares each result with fixed values. gtest builds a new fixture for each test, so a
// date_cache is shared by the calls within one test and not between tests. The threshold test
// changes TZ in the process environment; TearDown removes it, also after a failure, so no zone
// reaches the next test.
class TimeConversion : public testing::Test {
  protected:
    void TearDown() override { unsetenv("TZ"); }
    date_cache dates;
};

TEST_F(TimeConversion, UtcFieldsAreTheTrueDate) {
    struct fields_case {
        log_time time;
        int year, month, day, hour, minute;
    };
    const fields_case cases[] = {
        {0, 70, 0, 1, 0, 0},          {694224000, 92, 0, 1, 0, 0},    {699868800, 92, 2, 6, 8, 0},
        {978393600, 101, 0, 2, 0, 0}, {2085892094, 136, 1, 6, 6, 28},
    };
    for (const fields_case& c : cases) {
        SCOPED_TRACE(c.time);
        const civil_time fields = utc_fields(dates, c.time);
        EXPECT_EQ(c.year, fields.year);
        EXPECT_EQ(c.month, fields.month);
        EXPECT_EQ(c.day, fields.day);
        EXPECT_EQ(c.hour, fields.hour);
        EXPECT_EQ(c.minute, fields.minute);
    }
}

TEST_F(TimeConversion, ThresholdFollowsTz) {
    struct zone_case {
        const char* tz;  // nullptr: unset
        log_time threshold;
    };
    // Each threshold is 699840000 plus the zone's seconds west of UTC: EST5EDT gives 699840000 +
    // 18000 = 699858000. Unset and empty TZ count as eight hours west, like PST8PDT. The threshold
    // second itself is not yet after it.
    const zone_case cases[] = {
        {nullptr, 699868800},       {"", 699868800},
        {"GMT0", 699840000},        {"UTC", 699840000},
        {"EST5EDT", 699858000},     {"CET-1CEST", 699836400},
        {"IST-5:30", 699820200},    {"NST3:30NDT", 699852600},
        {"PST8PDT", 699868800},     {"JST-9", 699807600},
        {"XYZ+1:02:03", 699843723},
    };
    for (const zone_case& c : cases) {
        SCOPED_TRACE(c.tz == nullptr ? "unset" : c.tz);
        if (c.tz == nullptr) {
            unsetenv("TZ");
        } else {
            setenv("TZ", c.tz, 1);
        }
        EXPECT_FALSE(after_threshold(c.threshold - 1));
        EXPECT_FALSE(after_threshold(c.threshold));
        EXPECT_TRUE(after_threshold(c.threshold + 1));
    }
}

TEST_F(TimeConversion, UtcFieldsOfEveryLogTime) {
    const civil_time last = utc_fields(dates, 4294967295u);
    EXPECT_EQ(206, last.year);
    EXPECT_EQ(1, last.month);
    EXPECT_EQ(7, last.day);
    EXPECT_EQ(6, last.hour);
    EXPECT_EQ(28, last.minute);
}

TEST_F(TimeConversion, TzOffsets) {
    struct offset_case {
        const char* tz;
        std::int32_t west;
    };
    // West is positive: ABC-12:45 gives -(43200 + 2700) = -45900. An overlong hour count stops at
    // 99999 hours, 359996400 seconds, which still fits 32 bits.
    const offset_case cases[] = {
        {"EST5EDT", 18000}, {"CET-1CEST", -3600},
        {"GMT", 0},         {"<+03>-3", 0},
        {"ABC+10", 36000},  {"ABC-12:45", -45900},
        {"ABC5:", 18000},   {"ABC99999999999999", 359996400},
    };
    for (const offset_case& c : cases) {
        SCOPED_TRACE(c.tz);
        EXPECT_EQ(c.west, tz_west_seconds(c.tz));
    }
}

TEST_F(TimeConversion, SerialDay) {
    struct serial_case {
        log_time time;
        const char* text;
    };
    const serial_case cases[] = {
        {0, "25569.0000"},
        {699840000, "33669.0000"},
        {699868800, "33669.3333"},
        {4294967295u, "75279.2696"},
    };
    for (const serial_case& c : cases) {
        SCOPED_TRACE(c.time);
        char text[32];
        std::snprintf(text, sizeof text, "%8.4f", serial_day(c.time));
        EXPECT_STREQ(c.text, text);
    }
    // The text above rounds to 0.0001 day, about 8.6 seconds, so whole days are also compared as
    // exact doubles.
    EXPECT_EQ(25569.0, serial_day(0));
    EXPECT_EQ(33669.0, serial_day(699840000));
}

}  // namespace
