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
//   today 07:00, 2 days ago 12:00    a time of day of the day of a named instant or span
//   07:30                            a time of day of today
//   20260310, 20260310T073015Z, 2026/03/10
//   10 Mar 2026, Mar 10 2026 07:30, Tue Mar 10 07:09:12 1992, Tue, 10 Mar 2026 07:30:15 +0000
//                                    English month names and weekdays (the weekday must be
//                                    the date's), a year of four digits
//   ... UTC, ... GMT, ... Z, ... +0200
//                                    a zone as a word of its own behind any of them
// Words are taken in any case, blanks around the text are left out. A date or time that does
// not exist is no time. A date without a year, and a day with slashes (10/03/92, day first as
// castview prints it, month first to others), are refused with their own problem.
#pragma once

#include <cstddef>
#include <cstdint>

// An instant: whole seconds since 1970 (negative before it), and the fraction of a second
// after them in units of 10^-18 s, so that 07:00:00 is before 07:00:00.5 as typed.
struct given_time {
    std::int64_t seconds = 0;
    std::uint64_t fraction = 0;
};

// Why a text is no time: none of the forms, a date without its year, or a day written with
// slashes, which castview prints day first and others read month first.
enum class time_problem { none, no_time, no_year, day_first };
// The date a day written with slashes is, read day first as castview prints it; all 0 when
// there is no such day.
struct time_problem_hint {
    std::int64_t year = 0;
    std::int64_t month = 0;
    std::int64_t day = 0;
};

// Reads a time as above; now is the run's start in seconds since 1970. False for any other
// text, a date or time that does not exist, or one too far from 1970 to count; problem and
// hint, where given, say why.
bool parse_given_time(const char* text, std::int64_t now, given_time& time,
                      time_problem* problem = nullptr, time_problem_hint* hint = nullptr);

// Whether a lies before b.
inline bool before(const given_time& a, const given_time& b) {
    return a.seconds < b.seconds || (a.seconds == b.seconds && a.fraction < b.fraction);
}

// The first whole second at or after the instant: log times are whole seconds, so a bound of
// a range of them is.
inline std::int64_t first_second_from(const given_time& time) {
    return time.seconds + (time.fraction != 0 ? 1 : 0);
}

// The readers of the forms read character by character (given_time_numbers.cpp), which the
// word forms build on: each reads from text on, and is false for a text that is no such form.
namespace given_time_forms {

// Whether the length bytes at text are the word, in any case.
bool same_word(const char* text, std::size_t length, const char* word);
// From fewest to most decimal digits at text into value, no digit behind them.
bool read_number(const char*& text, std::size_t fewest, std::size_t most, std::int64_t& value);
// Exactly count digits.
bool read_digits(const char*& text, std::size_t count, std::int64_t& value);
// A fraction of a second after its point ("." or ","), at most 18 digits, in 10^-18 s.
bool read_fraction(const char*& text, std::uint64_t& fraction);
// "@SECONDS[.FRACTION]" after its "@".
bool read_epoch_seconds(const char* text, given_time& time);
// "now", "today", "yesterday", "tomorrow".
bool read_named_instant(const char* text, std::int64_t now, given_time& time);
// "-2h", "+30min", "3 days ago".
bool read_span(const char* text, std::int64_t now, given_time& time);
int days_in_month(std::int64_t year, std::int64_t month);
// A zone offset: "Z", "+02:00", "+0200", "-05".
bool read_offset(const char*& text, std::int64_t& offset);
// An ISO 8601 calendar time, its parts from the year on.
bool read_calendar_time(const char* text, given_time& time);

}  // namespace given_time_forms
