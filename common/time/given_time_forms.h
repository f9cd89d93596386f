// SPDX-License-Identifier: MIT
// The readers of a given time's forms that the word forms build on (given_time_numbers.cpp):
// each reads from text on, and is false for a text that is no such form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "time/given_time.h"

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
