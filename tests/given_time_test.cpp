// SPDX-License-Identifier: MIT
// The times of --since and --until: every form with the instant it gives, and texts that are
// no time.
#include "given_time.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The run's start in every case: 1992-03-10 07:35:44 UTC.
constexpr std::int64_t now = 700212944;
constexpr std::uint64_t half = 500000000000000000u;  // 0.5 s in 10^-18 s

TEST(GivenTime, EveryFormGivesItsInstant) {
    const struct {
        const char* text;
        std::int64_t seconds;
        std::uint64_t fraction;
    } cases[] = {
        {"1992", 694224000, 0},
        {"1992-03", 699408000, 0},
        {"1992-03-10", 700185600, 0},
        {"1992-03-10Z", 700185600, 0},
        {"1992-03-10T07", 700210800, 0},
        {"1992-03-10 07:00", 700210800, 0},
        {"1992-03-10T07:30:15", 700212615, 0},
        {"1992-03-10T07:30:15Z", 700212615, 0},
        {"1992-03-10T07:00:00.5", 700210800, half},
        {"1992-03-10T07:00:00,25Z", 700210800, half / 2},
        {"1992-03-10T07:00:00.000Z", 700210800, 0},
        {"1992-03-10T07:00:00.000000000000000001", 700210800, 1},
        {"1992-03-10T07:00+02:00", 700203600, 0},
        {"1992-03-10 07:00+0200", 700203600, 0},
        {"1992-03-10T07:00-05:30", 700230600, 0},
        {"1992-03-10T07:00-05", 700228800, 0},
        {"1969-12-31T23:59:59", -1, 0},
        {"@700212944", 700212944, 0},
        {"@700212944.5", 700212944, half},
        {"@-1.25", -2, 3 * half / 2},
        {"@0", 0, 0},
        {"now", now, 0},
        {"NOW", now, 0},
        {"today", 700185600, 0},
        {"yesterday", 700099200, 0},
        {"Tomorrow", 700272000, 0},
        {"-2h", 700205744, 0},
        {"+30min", 700214744, 0},
        {"-3d", 699953744, 0},
        {"-1w", 699608144, 0},
        {"2 hours ago", 700205744, 0},
        {"3 days ago", 699953744, 0},
        {"1 week ago", 699608144, 0},
        {"90 s ago", 700212854, 0},
        {"5 Minutes ago", 700212644, 0},
        {"1 second ago", 700212943, 0},
        {"2h ago", 700205744, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        given_time time;
        ASSERT_TRUE(parse_given_time(c.text, now, time));
        EXPECT_EQ(c.seconds, time.seconds);
        EXPECT_EQ(c.fraction, time.fraction);
    }
}

TEST(GivenTime, TextsThatAreNoTime) {
    for (const char* text : {"",
                             "1992-3-10",
                             "1992-03-10T7",
                             "1992-02-30",
                             "2100-02-29",
                             "10/03/92",
                             "19920310",
                             "1992-13",
                             "1992-00",
                             "1992-03Z",
                             "1992Z",
                             "1992-03-10T24:00",
                             "1992-03-10T07:60",
                             "1992-03-10T07:00:60",
                             "1992-03-10Z07",
                             "1992-03-10 ",
                             "1992-03-10T",
                             "1992-03-10T07:00.5",
                             "1992-03-10T07:00:00.",
                             "1992-03-10T07:00:00.1234567890123456789",
                             "1992-03-10T07:00+24:00",
                             "1992-03-10T07:00+02:60",
                             "1992-03-10T07:00+02:",
                             "1992-03-10T07:00+2",
                             "@",
                             "@1.",
                             "@x",
                             "@1992-03-10",
                             "2 hours",
                             "-2",
                             "-2 fortnights",
                             "2 hours ago now",
                             "1234567890 s ago",
                             "-2h ago",
                             "yesterday ",
                             "now+1h"}) {
        SCOPED_TRACE(text);
        given_time time;
        EXPECT_FALSE(parse_given_time(text, now, time));
    }
}

TEST(GivenTime, ComparesExactlyAndBoundsAtWholeSeconds) {
    given_time record_time;
    given_time half_past;
    ASSERT_TRUE(parse_given_time("1992-03-10T07:00:00", now, record_time));
    ASSERT_TRUE(parse_given_time("1992-03-10T07:00:00.5", now, half_past));
    EXPECT_TRUE(before(record_time, half_past));
    EXPECT_FALSE(before(half_past, record_time));
    EXPECT_FALSE(before(record_time, record_time));
    // A record of 07:00:00 lies before 07:00:00.5: the bound is 07:00:01.
    EXPECT_EQ(700210800, first_second_from(record_time));
    EXPECT_EQ(700210801, first_second_from(half_past));
    given_time before_1970;
    ASSERT_TRUE(parse_given_time("@-1.25", now, before_1970));
    EXPECT_EQ(-1, first_second_from(before_1970));
}

}  // namespace
