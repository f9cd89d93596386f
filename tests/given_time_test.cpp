// SPDX-License-Identifier: MIT
// The times of --since and --until: every form with the instant it gives, and texts that are
// no time.
#include "time/given_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// The run's start in every case: 1992-03-10 07:35:44 UTC.
constexpr std::int64_t now = 700212944;
// A whole second is 10^18 of these units, which 64 unsigned bits hold. Even 3 * half, as a case
// below uses it, is 1.5 * 10^18 and doesn't wrap.
constexpr std::uint64_t half = 500000000000000000u;  // 0.5 s in 10^-18 s

// The start of the run is passed in rather than read from the clock, so spans and named days have
// fixed results. 1992-03-10 begins at 700185600, and now lies 27344 seconds later, at 07:35:44.
TEST(GivenTime, EveryFormGivesItsInstant) {
    const struct {
        const char* text;
        // Spans count from now, so -2h is 700212944 - 7200 = 700205744. Named days count from
        // midnight UTC: "2 days ago 12:00" is 700185600 - 172800 + 43200 = 700056000. A zone's
        // offset is taken off: 07:00+02:00 is 05:00 UTC, 700203600.
        std::int64_t seconds;
        // Counted forward from seconds, also before 1970: -1.25 is held as -2 and 0.75, so seconds
        // is the instant rounded down.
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
        // The times the programs print: sessview's head, with and without its weekday.
        {"Tue Mar 10 07:09:12 1992", 700211352, 0},
        {"Mar 10 07:09:12 1992", 700211352, 0},
        // A zone as a word of its own; T and Z in any case; blanks around.
        {"1992-03-10 07:00 UTC", 700210800, 0},
        {"1992-03-10 07:00 gmt", 700210800, 0},
        {"1992-03-10 07:00 Z", 700210800, 0},
        {"1992-03-10 07:00 +0200", 700203600, 0},
        {"1992-03-10 07:00:00 -05:30", 700230600, 0},
        {"1992-03-10t07:00z", 700210800, 0},
        {"  1992-03-10  ", 700185600, 0},
        {"yesterday ", 700099200, 0},
        // A time of day of a named day or a span's day, or of today.
        {"today 07:00", 700210800, 0},
        {"yesterday 12:00", 700142400, 0},
        {"2 days ago 12:00", 700056000, 0},
        {"tomorrow 00:30:15.5", 700273815, half},
        {"07:30", 700212600, 0},
        {"7:30", 700212600, 0},
        // Dates without dashes, or with slashes year first.
        {"1992/03/10", 700185600, 0},
        {"19920310", 700185600, 0},
        {"19920310T073015Z", 700212615, 0},
        {"19920310t0730", 700212600, 0},
        // English month names in any case, and the mail form.
        {"10 Mar 1992", 700185600, 0},
        {"Mar 10 1992", 700185600, 0},
        {"10 MARCH 1992 07:30", 700212600, 0},
        {"march 10 1992 07:30", 700212600, 0},
        {"Tue, 10 Mar 1992 07:30:15 +0000", 700212615, 0},
        {"Tuesday, 10 Mar 1992 07:30:15 +0200", 700205415, 0},
        {"31 Mar 1992", 702000000, 0},
        // One digit of a month, a day and an hour, as date(1) takes them.
        {"1992-3-10", 700185600, 0},
        {"1992-03-1", 699408000, 0},
        {"1992-03-10 7:00", 700210800, 0},
        {"1992-3-9T7:05:01", 700124701, 0},
        // A tab is a blank; a time of day alone keeps its fraction and its zone.
        {"10 Mar\t1992", 700185600, 0},
        {"07:30:00.5", 700212600, half},
        {"07:30 UTC", 700212600, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        given_time time;
        // ASSERT leaves the whole test at the first text refused, as there is no result to compare
        // then; the cases behind it don't run.
        ASSERT_TRUE(parse_given_time(c.text, now, time));
        EXPECT_EQ(c.seconds, time.seconds);
        EXPECT_EQ(c.fraction, time.fraction);
    }
}

// Many of these stand one step beside a form taken above, which pins the limits: 18 digits of a
// fraction are read and 19 refused, "1992-03-10 7:00" is read and "1992-03-10T7" refused. "Wed Mar
// 10 07:09:12 1992" fails by its weekday alone, since the same text with Tue is read.
TEST(GivenTime, TextsThatAreNoTime) {
    for (const char* text : {"",
                             "1992-03-10T7",
                             "1992-02-30",
                             "2100-02-29",
                             "1992-13",
                             "1992-00",
                             "1992-03Z",
                             "1992Z",
                             "1992-03-10T24:00",
                             "1992-03-10T07:60",
                             "1992-03-10T07:00:60",
                             "1992-03-10Z07",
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
                             "now+1h",
                             "Wed Mar 10 07:09:12 1992",
                             "Mar 32 1992",
                             "Feb 30 1992",
                             "10 1992 Mar",
                             "Mar 10 1992 25:00",
                             "1992-03-10 07:00 CET",
                             "1992/3/10",
                             "1992031",
                             "19920310T07",
                             "today 7",
                             "07:30 today",
                             "marc 10 1992",
                             "24:00",
                             "Mar 0 1992",
                             "19920310xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                             "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"}) {
        SCOPED_TRACE(text);
        given_time time;
        // Only the refusal is checked; the test expects nothing of what time holds afterwards.
        EXPECT_FALSE(parse_given_time(text, now, time));
    }
}

// Both kinds of text are refused like any other, but the caller learns why, and for a day with
// slashes also which date was probably meant.
TEST(GivenTime, DatesWithoutAYearAndDaysWithSlashesSayWhy) {
    const struct {
        const char* text;
        time_problem problem;
        // 10/03/92 is 10 March, not 3 October. Years of two digits fall in both centuries: 92 is
        // 1992 and 70 is 1970, but 05 is 2005. The zeros in the other rows are not compared.
        std::int64_t year, month, day;  // of a day with slashes, read day first
    } cases[] = {
        {"Mon Mar 02 03:14:07", time_problem::no_year, 0, 0, 0},  // washview's upset time
        {"Mar 10", time_problem::no_year, 0, 0, 0},
        {"10/03/92", time_problem::day_first, 1992, 3, 10},  // castview's day
        {"10/03/1992", time_problem::day_first, 1992, 3, 10},
        {"01/02/05", time_problem::day_first, 2005, 2, 1},
        {"01/01/70", time_problem::day_first, 1970, 1, 1},
        {"1992-03-32", time_problem::no_time, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        given_time time;
        // No case expects none, so a call that leaves problem untouched fails the comparison.
        time_problem problem = time_problem::none;
        time_problem_hint hint;
        EXPECT_FALSE(parse_given_time(c.text, now, time, &problem, &hint));
        EXPECT_EQ(c.problem, problem);
        if (c.problem == time_problem::day_first) {
            EXPECT_EQ(c.year, hint.year);
            EXPECT_EQ(c.month, hint.month);
            EXPECT_EQ(c.day, hint.day);
        }
    }
}

// Every text beside GNU date -u -d, where the machine has it: the same instant where both
// take it, and where they differ, why (the table says so, and the test sees that they do).
TEST(GivenTime, AgreesWithGnuDateOrSaysWhy) {
    // popen starts a shell and can succeed even where there is no date command, so a stream alone
    // proves nothing; the first line of the output has to name GNU coreutils.
    std::FILE* version = popen("date --version 2>/dev/null", "r");
    char line[256] = {};
    const bool gnu = version != nullptr && std::fgets(line, sizeof line, version) != nullptr &&
                     std::strstr(line, "GNU coreutils") != nullptr;
    // Closed before the skip below, which returns from the test, so the shell is waited for on
    // both paths.
    if (version != nullptr) {
        pclose(version);
    }
    if (!gnu) {
        GTEST_SKIP() << "no GNU date here";
    }
    const struct {
        const char* text;
        // A reason is checked as strictly as an agreement: a row with one fails as soon as both
        // give the same instant, so the table can't go stale unnoticed.
        const char* differs;  // why date(1) gives another instant or none; nullptr: the same
    } cases[] = {
        {"1992-03-10", nullptr},
        {"1992-03-10Z", nullptr},
        {"1992-03-10 07:00", nullptr},
        {"1992-3-10", nullptr},
        {"1992-03-10 7:00", nullptr},
        {"1992-03-10T07:30:15Z", nullptr},
        {"1992-03-10T07:00:00.5", nullptr},
        {"1992-03-10T07:00+02:00", nullptr},
        {"1992-03-10 07:00+0200", nullptr},
        {"1992-03-10T07:00-05:30", nullptr},
        {"1992-03-10T07:00-05", nullptr},
        {"@700212944", nullptr},
        {"@-1.25", nullptr},
        {"now", nullptr},
        {"+30min", nullptr},
        {"2 hours ago", nullptr},
        {"3 days ago", nullptr},
        {"5 Minutes ago", nullptr},
        {"Tue Mar 10 07:09:12 1992", nullptr},
        {"Mar 10 07:09:12 1992", nullptr},
        {"1992-03-10 07:00 UTC", nullptr},
        {"1992-03-10 07:00 GMT", nullptr},
        {"1992-03-10 07:00 Z", nullptr},
        {"1992-03-10 07:00 +0200", nullptr},
        {"1992-03-10t07:00z", nullptr},
        {"  1992-03-10  ", nullptr},
        {"today 07:00", nullptr},
        {"yesterday 12:00", nullptr},
        {"2 days ago 12:00", nullptr},
        {"07:30", nullptr},
        {"2026/03/10", nullptr},
        {"20260310", nullptr},
        {"10 Mar 2026", nullptr},
        {"Mar 10 2026", nullptr},
        {"10 March 2026 07:30", nullptr},
        {"Tue, 10 Mar 2026 07:30:15 +0000", nullptr},
        {"1992", "a year alone is its first instant; date reads no time"},
        {"1992-03", "a month alone is its first instant; date reads no time"},
        {"1992-03-10T07", "an hour behind a T; date reads no time"},
        {"today", "the start of the UTC day; date gives the present instant"},
        {"yesterday", "the start of yesterday; date gives 24 hours before now"},
        {"tomorrow", "the start of tomorrow; date gives 24 hours after now"},
        {"-2h", "a span in letters; date reads no time"},
        {"-3d", "a span in letters; date reads no time"},
        {"90 s ago", "s for seconds; date reads no time"},
        {"20260310T073015Z", "the compact form of ISO 8601; date reads no time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // date reads the machine's clock, so the fixed now can't serve here. The time is taken
        // before date starts, which leaves date's own at the same second or a little later.
        const std::int64_t before_date = static_cast<std::int64_t>(std::time(nullptr));
        char command[160];
        // The single quotes keep a text with blanks as one word for the shell, so a text in the
        // table must not contain one itself. %%s becomes %s, which asks date for seconds since
        // 1970.
        std::snprintf(command, sizeof command, "date -u -d '%s' +%%s 2>/dev/null", c.text);
        std::FILE* date = popen(command, "r");
        ASSERT_NE(nullptr, date);
        char output[64] = {};
        // When date refuses a text, its message is thrown away and nothing reaches the pipe, so
        // fgets gives null.
        const bool took = std::fgets(output, sizeof output, date) != nullptr;
        pclose(date);
        given_time time;
        const bool ours = parse_given_time(c.text, before_date, time);
        // Times from the run's start may be a second or two apart: date asks the clock itself.
        const bool same = took && ours && std::llabs(std::atoll(output) - time.seconds) <= 2;
        // Only whole seconds are compared, as %s prints no fraction. That suits @-1.25 too, as
        // both sides round it down to -2.
        if (c.differs == nullptr) {
            EXPECT_TRUE(same) << "date gives " << output;
        } else {
            EXPECT_FALSE(same) << c.differs;
            // Without this, a row with a reason would also pass when both refuse the text.
            EXPECT_TRUE(ours);
        }
    }
}

// Records carry whole seconds while a given time may have a fraction, so a bound has to be rounded
// up to the first second that isn't before it.
TEST(GivenTime, ComparesExactlyAndBoundsAtWholeSeconds) {
    given_time record_time;
    given_time half_past;
    ASSERT_TRUE(parse_given_time("1992-03-10T07:00:00", now, record_time));
    ASSERT_TRUE(parse_given_time("1992-03-10T07:00:00.5", now, half_past));
    EXPECT_TRUE(before(record_time, half_past));
    EXPECT_FALSE(before(half_past, record_time));
    // The order is strict: a record at exactly the given time is not before it.
    EXPECT_FALSE(before(record_time, record_time));
    // A record of 07:00:00 lies before 07:00:00.5: the bound is 07:00:01.
    EXPECT_EQ(700210800, first_second_from(record_time));
    EXPECT_EQ(700210801, first_second_from(half_past));
    given_time before_1970;
    ASSERT_TRUE(parse_given_time("@-1.25", now, before_1970));
    // The time is held as -2 and 0.75, and a fraction above zero moves the bound one second on, to
    // -1. Cutting off the fraction would give -2, which lies before the given time.
    EXPECT_EQ(-1, first_second_from(before_1970));
}

}  // namespace
