// SPDX-License-Identifier: MIT
// The forms of a given time that are read character by character: numbers and fractions,
// seconds since 1970, the named instants, spans, and calendar times with their offsets.
#include "time/given_time.h"

#include <cstddef>
#include <cstring>

#include "base/ascii.h"
#include "base/count_of.h"
#include "time/log_time.h"

namespace given_time_forms {

constexpr std::uint64_t fraction_scale = 1000000000000000000u;  // 10^18: a second
constexpr std::size_t fraction_digits = 18;

// The words of a span, each with the seconds it counts.
struct span_unit {
    const char* name;
    std::int64_t seconds;
};
constexpr span_unit span_units[] = {
    {"s", 1},
    {"sec", 1},
    {"secs", 1},
    {"second", 1},
    {"seconds", 1},
    {"m", 60},
    {"min", 60},
    {"mins", 60},
    {"minute", 60},
    {"minutes", 60},
    {"h", seconds_per_hour},
    {"hour", seconds_per_hour},
    {"hours", seconds_per_hour},
    {"d", seconds_per_day},
    {"day", seconds_per_day},
    {"days", seconds_per_day},
    {"w", 7 * seconds_per_day},
    {"week", 7 * seconds_per_day},
    {"weeks", 7 * seconds_per_day},
};

// The named instants: the run's start, or the start of a UTC day from the run's.
struct named_instant {
    const char* name;
    bool start_of_day;
    int days_on;
};
constexpr named_instant named_instants[] = {
    {"now", false, 0},
    {"today", true, 0},
    {"yesterday", true, -1},
    {"tomorrow", true, 1},
};

// Whether the length bytes at text are the word, in any case.
bool same_word(const char* text, std::size_t length, const char* word) {
    if (std::strlen(word) != length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (ascii_lower(text[i]) != word[i]) {
            return false;
        }
    }
    return true;
}

// Reads from fewest to most decimal digits at text into value.
bool read_number(const char*& text, std::size_t fewest, std::size_t most, std::int64_t& value) {
    value = 0;
    std::size_t count = 0;
    for (; count < most && is_digit(*text); ++count, ++text) {
        value = value * 10 + (*text - '0');
    }
    return count >= fewest && !is_digit(*text);
}

// Reads exactly count digits.
bool read_digits(const char*& text, std::size_t count, std::int64_t& value) {
    const char* start = text;
    value = 0;
    for (; static_cast<std::size_t>(text - start) < count; ++text) {
        if (!is_digit(*text)) {
            return false;
        }
        value = value * 10 + (*text - '0');
    }
    return true;
}

// A fraction of a second after its point ("." or ","), at most 18 digits, in 10^-18 s.
bool read_fraction(const char*& text, std::uint64_t& fraction) {
    fraction = 0;
    if (*text != '.' && *text != ',') {
        return true;
    }
    ++text;
    std::uint64_t scale = fraction_scale;
    std::size_t count = 0;
    for (; is_digit(*text); ++text, ++count) {
        if (count == fraction_digits) {
            return false;
        }
        scale /= 10;
        fraction += static_cast<std::uint64_t>(*text - '0') * scale;
    }
    return count > 0;
}

// "@SECONDS[.FRACTION]", with a sign before 1970.
bool read_epoch_seconds(const char* text, given_time& time) {
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        ++text;
    }
    std::int64_t seconds = 0;
    if (!read_number(text, 1, 18, seconds) || !read_fraction(text, time.fraction) ||
        *text != '\0') {
        return false;
    }
    time.seconds = negative ? -seconds : seconds;
    if (negative && time.fraction != 0) {
        // -1.25 is -2 and three quarters.
        time.seconds -= 1;
        time.fraction = fraction_scale - time.fraction;
    }
    return true;
}

bool read_named_instant(const char* text, std::int64_t now, given_time& time) {
    for (const named_instant& named : named_instants) {
        if (same_word(text, std::strlen(text), named.name)) {
            const std::int64_t day_start =
                now - ((now % seconds_per_day) + seconds_per_day) % seconds_per_day;
            time.seconds = named.start_of_day ? day_start + named.days_on * seconds_per_day : now;
            return true;
        }
    }
    return false;
}

// "-2h", "+30 min", "3 days ago": a span before (a minus sign, or "ago") or after (a plus
// sign) the run's start.
bool read_span(const char* text, std::int64_t now, given_time& time) {
    int sign = 0;
    if (*text == '-' || *text == '+') {
        sign = *text == '-' ? -1 : 1;
        ++text;
    }
    std::int64_t count = 0;
    if (!read_number(text, 1, 9, count)) {
        return false;
    }
    if (*text == ' ') {
        ++text;
    }
    const char* unit = text;
    while ((*text >= 'a' && *text <= 'z') || (*text >= 'A' && *text <= 'Z')) {
        ++text;
    }
    const span_unit* found = nullptr;
    for (const span_unit& candidate : span_units) {
        if (same_word(unit, static_cast<std::size_t>(text - unit), candidate.name)) {
            found = &candidate;
        }
    }
    if (found == nullptr) {
        return false;
    }
    if (sign == 0) {
        if (!same_word(text, std::strlen(text), " ago")) {
            return false;
        }
        sign = -1;
    } else if (*text != '\0') {
        return false;
    }
    time.seconds = now + sign * count * found->seconds;
    return true;
}

int days_in_month(std::int64_t year, std::int64_t month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// A UTC offset behind a day or time of day: Z, or +HH, +HHMM, +HH:MM (east of UTC) or the same
// with a minus sign; the seconds to add to the local time.
bool read_offset(const char*& text, std::int64_t& offset) {
    offset = 0;
    if (*text == 'Z' || *text == 'z') {
        ++text;
        return true;
    }
    if (*text != '+' && *text != '-') {
        return true;
    }
    const std::int64_t sign = *text++ == '-' ? 1 : -1;  // west of UTC: later in UTC
    std::int64_t hours = 0;
    std::int64_t minutes = 0;
    if (!read_digits(text, 2, hours) || hours > 23) {
        return false;
    }
    const bool colon = *text == ':';
    text += colon ? 1 : 0;
    if ((colon || is_digit(*text)) && (!read_digits(text, 2, minutes) || minutes > 59)) {
        return false;
    }
    offset = sign * (hours * 3600 + minutes * 60);
    return true;
}

// "YYYY[-MM[-DD[(T| )HH[:MM[:SS[.FRACTION]]]][OFFSET]]]".
bool read_calendar_time(const char* text, given_time& time) {
    std::int64_t year = 0;
    std::int64_t month = 1;
    std::int64_t day = 1;
    std::int64_t clock[3] = {0, 0, 0};  // hours, minutes, seconds
    std::int64_t offset = 0;
    if (!read_digits(text, 4, year)) {
        return false;
    }
    // One or two digits of a month, a day and an hour, as date(1) takes them.
    if (*text == '-' && (!read_number(++text, 1, 2, month) || month < 1 || month > 12)) {
        return false;
    }
    const bool whole_day = *text == '-';
    if (whole_day &&
        (!read_number(++text, 1, 2, day) || day < 1 || day > days_in_month(year, month))) {
        return false;
    }
    if (whole_day && (*text == 'T' || *text == 't' || *text == ' ')) {
        ++text;
        constexpr std::int64_t most[] = {23, 59, 59};
        for (std::size_t i = 0; i < 3; ++i) {
            if (i > 0 && *text != ':') {
                break;
            }
            text += i > 0 ? 1 : 0;
            const char* digits = text;
            const bool read = i == 0 ? read_number(text, 1, 2, clock[i])
                                     : read_digits(text, 2, clock[i]);
            // An hour of one digit only before its minutes: "T7" alone is no time.
            if (!read || clock[i] > most[i] || (i == 0 && text - digits == 1 && *text != ':')) {
                return false;
            }
            if (i == 2 && !read_fraction(text, time.fraction)) {
                return false;
            }
        }
    }
    if (whole_day && !read_offset(text, offset)) {
        return false;
    }
    if (*text != '\0') {
        return false;
    }
    time.seconds = seconds_of_date(year, static_cast<int>(month), static_cast<int>(day),
                                   clock[0] * seconds_per_hour + clock[1] * 60 + clock[2] + offset);
    return true;
}

}  // namespace given_time_forms
