// SPDX-License-Identifier: MIT
// Times as operators type them for --since and --until. Every time is UTC, as every log time
// is: a date and time of day with a UTC offset is converted to UTC, and today and yesterday
// are UTC days.
//
//   1992, 1992-03, 1992-03-10        the first instant of the year, month or day
//   1992-03-10T07, ...T07:30, ...T07:30:15, ...T07:30:15.5 (or ,5)
//                                    a time of day, with a blank in place of the T too
//   ...Z, ...+02:00, ...+0200, ...-05, ...-05:30
//                                    UTC, or a UTC offset (east positive), behind a day
//   @700212944, @700212944.5         seconds since 1970-01-01 00:00:00 UTC
//   now, today, yesterday, tomorrow  the run's start, and the start of a UTC day
//   -2h, +30min, -3d, 2 hours ago    a span before (or, with +, after) the run's start, in
//                                    s, min, h, d or w, or the words second, minute, hour,
//                                    day and week, singular or plural
// Words are taken in any case. A date or time that does not exist is no time.
#pragma once

#include <cstdint>

// An instant: whole seconds since 1970 (negative before it), and the fraction of a second
// after them in units of 10^-18 s, so that 07:00:00 is before 07:00:00.5 as typed.
struct given_time {
    std::int64_t seconds = 0;
    std::uint64_t fraction = 0;
};

// Reads a time as above; now is the run's start in seconds since 1970. False for any other
// text, a date or time that does not exist, or one too far from 1970 to count.
bool parse_given_time(const char* text, std::int64_t now, given_time& time);

// Whether a lies before b.
inline bool before(const given_time& a, const given_time& b) {
    return a.seconds < b.seconds || (a.seconds == b.seconds && a.fraction < b.fraction);
}

// The first whole second at or after the instant: log times are whole seconds, so a bound of
// a range of them is.
inline std::int64_t first_second_from(const given_time& time) {
    return time.seconds + (time.fraction != 0 ? 1 : 0);
}
