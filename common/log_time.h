// The log time shared by the three logs, the little-endian field readers, and the calendar text.
#pragma once

#include <cstddef>
#include <cstdint>

// Seconds since 1970-01-01 00:00:00 UTC, as every record of the three logs stamps its events.
using log_time = std::uint32_t;

inline std::uint16_t read_u16le(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline std::uint32_t read_u32le(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
}

inline std::int16_t read_s16le(const unsigned char* bytes) {
    return static_cast<std::int16_t>(read_u16le(bytes));
}

inline std::int32_t read_s32le(const unsigned char* bytes) {
    return static_cast<std::int32_t>(read_u32le(bytes));
}

// A UTC instant broken into its calendar fields, counted as the C library counts them.
struct civil_time {
    int second;   // 0-59
    int minute;   // 0-59
    int hour;     // 0-23
    int day;      // day of the month, 1-31
    int month;    // 0 = January ... 11 = December
    int year;     // years since 1900
    int weekday;  // 0 = Sunday ... 6
    int yearday;  // 0-365
};

// Days from 1970-01-01 to the given proleptic-Gregorian date (month 1-12); negative before 1970.
std::int64_t days_from_civil(std::int64_t year, int month, int day);

// The UTC calendar fields of a count of seconds since 1970-01-01 00:00:00 (negative before it).
// Pure arithmetic: no time zone, no platform time_t.
civil_time utc_civil_time(std::int64_t seconds_since_1970);

constexpr std::size_t calendar_text_length = 24;

// "Www Mmm DD hh:mm:ss YYYY" of the log time in UTC, NUL-terminated, no line end.
void calendar_text(log_time time, char (&text)[calendar_text_length + 1]);
