// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "castview.h"

namespace {

// A platform whose time count starts on 1899-12-31 00:00:00, as some C libraries count.
constexpr std::int64_t seconds_1899_to_1970 = 2209075200;

civil_time breakdown_from_1899(std::uint32_t count) {
    return utc_civil_time(static_cast<std::int64_t>(count) - seconds_1899_to_1970);
}

std::uint32_t compose_from_1899(const civil_time& fields) {
    const std::int64_t seconds =
        days_from_civil(fields.year + 1900, fields.month + 1, fields.day) * 86400 +
        fields.hour * 3600 + fields.minute * 60 + fields.second + seconds_1899_to_1970 +
        tz_west_seconds(std::getenv("TZ"));
    return static_cast<std::uint32_t>(seconds);
}

const calendar_platform platform_from_1899 = {breakdown_from_1899, compose_from_1899};

struct platform_case {
    const char* name;
    const calendar_platform* platform;
};

class TimeConversionOnPlatform : public testing::TestWithParam<platform_case> {
  protected:
    void SetUp() override {
        state = std::make_unique<castview_state>();
        state->platform = GetParam().platform;
    }
    void TearDown() override { unsetenv("TZ"); }

    std::unique_ptr<castview_state> state;
};

TEST_P(TimeConversionOnPlatform, UtcFieldsAreTheTrueDate) {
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
        const civil_time fields = utc_fields(*state, c.time);
        EXPECT_EQ(c.year, fields.year);
        EXPECT_EQ(c.month, fields.month);
        EXPECT_EQ(c.day, fields.day);
        EXPECT_EQ(c.hour, fields.hour);
        EXPECT_EQ(c.minute, fields.minute);
    }
}

TEST_P(TimeConversionOnPlatform, ThresholdFollowsTz) {
    struct zone_case {
        const char* tz;  // nullptr: unset
        log_time threshold;
    };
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
        EXPECT_FALSE(after_threshold(*state, c.threshold - 1));
        EXPECT_FALSE(after_threshold(*state, c.threshold));
        EXPECT_TRUE(after_threshold(*state, c.threshold + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Platforms, TimeConversionOnPlatform,
                         testing::Values(platform_case{"CountingFrom1970", &project_calendar},
                                         platform_case{"CountingFrom1899", &platform_from_1899}),
                         [](const testing::TestParamInfo<platform_case>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST(TimeConversion, UtcFieldsOfEveryLogTimeOnTheProjectCalendar) {
    castview_state state;
    const civil_time last = utc_fields(state, 4294967295u);
    EXPECT_EQ(206, last.year);
    EXPECT_EQ(1, last.month);
    EXPECT_EQ(7, last.day);
    EXPECT_EQ(6, last.hour);
    EXPECT_EQ(28, last.minute);
}

TEST(TimeConversion, TzOffsets) {
    struct offset_case {
        const char* tz;
        std::int32_t west;
    };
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

TEST(TimeConversion, SerialDay) {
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
    EXPECT_EQ(25569.0, serial_day(0));
    EXPECT_EQ(33669.0, serial_day(699840000));
}

}  // namespace
