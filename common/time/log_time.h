// SPDX-License-Identifier: MIT
// The log time shared by the three logs, its UTC calendar fields and its calendar text.
#pragma once

#include <cstddef>
#include <cstdint>

// Seconds since 1970-01-01 00:00:00 UTC, as every record of the three logs stamps its events.
using log_time = std::uint32_t;

constexpr std::int64_t seconds_per_day = 86400;
constexpr std::int64_t seconds_per_hour = 3600;

// The UTC day of a log time (days since 1970-01-01) and its second of that day, in the log
// time's own 32 bits.
constexpr std::uint32_t day_of(log_time time) {
    return time / static_cast<std::uint32_t>(seconds_per_day);
}
constexpr std::uint32_t second_of_day(log_time time) {
    return time % static_cast<std::uint32_t>(seconds_per_day);
}

// An instant broken into its calendar fields, counted as the C library counts them.
struct civil_time {
    int second;   // 0-59
    int minute;   // 0-59
    int hour;     // 0-23
    int day;      // day of the month, 1-31
    int month;    // 0 = January ... 11 = December
    int year;     // years since 1900
    int weekday;  // 0 = Sunday ... 6
};

// Days from 1970-01-01 to the given proleptic-Gregorian date (month 1-12); negative before 1970.
std::int64_t days_from_civil(std::int64_t year, int month, int day);
// Seconds from 1970-01-01 00:00:00 to a date (month 1-12) and a second of its day.
inline std::int64_t seconds_of_date(std::int64_t year, int month, int day,
                                    std::int64_t second_of_the_day) {
    return days_from_civil(year, month, day) * seconds_per_day + second_of_the_day;
}

// The UTC calendar fields of a count of seconds since 1970-01-01 00:00:00 (negative before it).
// Pure arithmetic: no time zone, no platform time_t.
civil_time utc_civil_time(std::int64_t seconds_since_1970);

constexpr std::size_t calendar_text_length = 24;

// "Www Mmm DD hh:mm:ss YYYY" of the log time in UTC, NUL-terminated, no line end.
void calendar_text(log_time time, char (&text)[calendar_text_length + 1]);

// "YYYY-MM-DDThh:mm:ssZ" of the log time, NUL-terminated.
constexpr std::size_t iso_time_length = 20;
void iso_time_text(log_time time, char (&text)[iso_time_length + 1]);

// A range of log times: since <= time < until, either bound open. A bound that was given makes
// a range, whatever its value: a record without a time lies outside it.
struct time_range {
    std::int64_t since = 0;
    std::int64_t until = std::int64_t{1} << 32;
    bool bounded = false;
    bool limited() const { return bounded; }
    bool contains(log_time time) const { return since <= time && time < until; }
};
