// SPDX-License-Identifier: MIT
// Reading the times of --since and --until: the text split into words, the forms of words
// (times of day, zones, compact dates, month names, weekdays, days with slashes), and the forms
// read character by character (given_time_numbers.cpp) tried on the text as typed.
#include "time/given_time.h"

#include <cstddef>
#include <cstring>

#include "base/ascii.h"
#include "base/count_of.h"
#include "time/log_time.h"

namespace given_time_forms {
namespace {

// The words of a text: at most most_time_words, each a span of the text; blanks (and a comma
// behind a word) between them.
constexpr std::size_t most_time_words = 8;
struct text_words {
    const char* start[most_time_words];
    std::size_t length[most_time_words];
    std::size_t count;
};

bool split_words(const char* text, text_words& words) {
    words.count = 0;
    while (*text != '\0') {
        while (*text == ' ' || *text == '\t') {
            ++text;
        }
        if (*text == '\0') {
            break;
        }
        if (words.count == most_time_words) {
            return false;
        }
        const char* start = text;
        while (*text != '\0' && *text != ' ' && *text != '\t') {
            ++text;
        }
        std::size_t length = static_cast<std::size_t>(text - start);
        if (length > 1 && start[length - 1] == ',') {
            --length;  // "Tue, 10 Mar 2026"
        }
        words.start[words.count] = start;
        words.length[words.count++] = length;
    }
    return true;
}

// The text of the first count words as typed, blanks between them included, NUL-ended in
// text; its length, 0 when it does not fit.
constexpr std::size_t words_room = 128;
std::size_t words_text(const text_words& words, std::size_t count, char (&text)[words_room]) {
    const auto length =
        static_cast<std::size_t>(words.start[count - 1] + words.length[count - 1] - words.start[0]);
    if (length >= words_room) {
        return 0;
    }
    std::memcpy(text, words.start[0], length);
    text[length] = '\0';
    return length;
}

// The English names of the months and the days of the week, in full or in three letters.
constexpr const char* month_names[] = {"january",   "february", "march",    "april",
                                       "may",       "june",     "july",     "august",
                                       "september", "october",  "november", "december"};
constexpr const char* weekday_names[] = {"sunday",   "monday", "tuesday", "wednesday",
                                         "thursday", "friday", "saturday"};

// The number (from 0) of the name the word is, whole or its first three letters; -1 for none.
int name_number(const char* word, std::size_t length, const char* const* names, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t full = std::strlen(names[i]);
        if ((length == 3 || length == full) && length <= full) {
            bool same = true;
            for (std::size_t at = 0; at < length && same; ++at) {
                same = ascii_lower(word[at]) == names[i][at];
            }
            if (same) {
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

bool all_digits(const char* word, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        if (!is_digit(word[i])) {
            return false;
        }
    }
    return length > 0;
}

// "H:MM", "HH:MM", "HH:MM:SS" or "HH:MM:SS.FRACTION" as a word: seconds of the day.
bool read_time_of_day(const char* word, std::size_t length, std::int64_t& seconds,
                      std::uint64_t& fraction) {
    char copy[48];
    if (length >= sizeof copy) {
        return false;
    }
    std::memcpy(copy, word, length);
    copy[length] = '\0';
    const char* text = copy;
    std::int64_t hours = 0;
    std::int64_t minutes = 0;
    std::int64_t secs = 0;
    fraction = 0;
    if (!read_number(text, 1, 2, hours) || hours > 23 || *text++ != ':' ||
        !read_digits(text, 2, minutes) || minutes > 59) {
        return false;
    }
    if (*text == ':' &&
        (!read_digits(++text, 2, secs) || secs > 59 || !read_fraction(text, fraction))) {
        return false;
    }
    seconds = hours * 3600 + minutes * 60 + secs;
    return *text == '\0';
}

// A zone as a word of its own behind a time: UTC, GMT or Z in any case, or an offset
// (+HH, +HHMM, +HH:MM, or with a minus sign); the seconds to add.
bool read_zone_word(const char* word, std::size_t length, std::int64_t& offset) {
    if (same_word(word, length, "utc") || same_word(word, length, "gmt") ||
        same_word(word, length, "z")) {
        offset = 0;
        return true;
    }
    char copy[16];
    if ((word[0] != '+' && word[0] != '-') || length >= sizeof copy) {
        return false;
    }
    std::memcpy(copy, word, length);
    copy[length] = '\0';
    const char* text = copy;
    return read_offset(text, offset) && *text == '\0';
}

// "YYYYMMDD" with "THHMM[SS]" and a zone, or "YYYY/MM/DD": rewritten in the ISO form.
bool read_compact_date(const char* word, std::size_t length, given_time& time) {
    char iso[64];
    const bool slashed = length == 10 && word[4] == '/' && word[7] == '/';
    if (slashed) {
        std::memcpy(iso, word, 10);
        iso[4] = iso[7] = '-';
        iso[10] = '\0';
        return all_digits(word, 4) && read_calendar_time(iso, time);
    }
    if (length < 8 || length > 24 || !all_digits(word, 8)) {
        return false;
    }
    std::size_t at = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        iso[at++] = word[i];
        if (i == 3 || i == 5) {
            iso[at++] = '-';
        }
    }
    std::size_t i = 8;
    if (i < length && (word[i] == 'T' || word[i] == 't')) {
        iso[at++] = 'T';
        ++i;
        std::size_t digits = 0;
        for (; i < length && is_digit(word[i]) && digits < 6; ++i, ++digits) {
            if (digits == 2 || digits == 4) {
                iso[at++] = ':';
            }
            iso[at++] = word[i];
        }
        if (digits != 4 && digits != 6) {
            return false;
        }
    }
    for (; i < length; ++i) {
        iso[at++] = word[i];  // a zone
    }
    iso[at] = '\0';
    return read_calendar_time(iso, time);
}

// The words of a date with an English month name: a day beside the month, a year of four
// digits, a time of day, in the orders people write them ("10 Mar 2026", "Mar 10 2026
// 07:30", the ctime form "Mar 10 07:09:12 1992"), after a weekday that must be the date's.
time_problem read_named_month(const text_words& words, std::size_t count, given_time& time) {
    std::size_t first = 0;
    const int weekday =
        name_number(words.start[0], words.length[0], weekday_names, count_of(weekday_names));
    first += weekday >= 0 ? 1 : 0;
    int month = -1;
    std::int64_t day = 0;
    std::int64_t year = -1;
    std::int64_t clock = 0;
    std::size_t month_at = most_time_words;
    std::size_t day_at = most_time_words;
    for (std::size_t i = first; i < count; ++i) {
        const char* word = words.start[i];
        const std::size_t length = words.length[i];
        const int named = name_number(word, length, month_names, count_of(month_names));
        if (named >= 0 && month < 0) {
            month = named;
            month_at = i;
        } else if (length <= 2 && all_digits(word, length) && day_at == most_time_words) {
            day = (word[0] - '0') * (length == 2 ? 10 : 1) + (length == 2 ? word[1] - '0' : 0);
            day_at = i;
        } else if (length == 4 && all_digits(word, length) && year < 0) {
            year =
                ((word[0] - '0') * 10 + word[1] - '0') * 100 + (word[2] - '0') * 10 + word[3] - '0';
        } else if (!read_time_of_day(word, length, clock, time.fraction)) {
            return time_problem::no_time;
        }
    }
    const bool beside = month_at + 1 == day_at || day_at + 1 == month_at;
    if (month < 0 || day_at == most_time_words || !beside || day < 1) {
        return time_problem::no_time;
    }
    if (year < 0) {
        return time_problem::no_year;
    }
    if (day > days_in_month(year, month + 1)) {
        return time_problem::no_time;
    }
    const std::int64_t days = days_from_civil(year, month + 1, static_cast<int>(day));
    if (weekday >= 0 && ((days % 7 + 11) % 7) != weekday) {
        return time_problem::no_time;  // 1970-01-01 was a Thursday
    }
    time.seconds = days * seconds_per_day + clock;
    return time_problem::none;
}

// "DD/MM/YY" or "DD/MM/YYYY", as castview prints a day, and also a month first to others:
// taken as castview's day/month/year only to name it in the ISO form.
bool read_slashed_day(const char* word, std::size_t length, time_problem_hint& hint) {
    if ((length != 8 && length != 10) || word[2] != '/' || word[5] != '/' || !all_digits(word, 2) ||
        !all_digits(word + 3, 2) || !all_digits(word + 6, length - 6)) {
        return false;
    }
    hint.day = (word[0] - '0') * 10 + word[1] - '0';
    hint.month = (word[3] - '0') * 10 + word[4] - '0';
    std::int64_t year = 0;
    for (std::size_t i = 6; i < length; ++i) {
        year = year * 10 + word[i] - '0';
    }
    // Two digits, as castview prints them: 1970 to 2069.
    hint.year = length == 10 ? year : (year >= 70 ? 1900 + year : 2000 + year);
    if (hint.month < 1 || hint.month > 12 || hint.day < 1 ||
        hint.day > days_in_month(hint.year, hint.month)) {
        hint = time_problem_hint{};  // no such day, whichever way it is read
    }
    return true;
}

// A day from a named instant or a span before or after the run's start, then a time of day
// of that UTC day: "today 07:00", "2 days ago 12:00".
bool read_day_and_time(const text_words& words, std::size_t count, std::int64_t now,
                       given_time& time) {
    std::int64_t clock = 0;
    std::uint64_t fraction = 0;
    if (count < 2 ||
        !read_time_of_day(words.start[count - 1], words.length[count - 1], clock, fraction)) {
        return false;
    }
    char head[words_room];
    if (words_text(words, count - 1, head) == 0) {
        return false;
    }
    given_time day;
    if (!read_named_instant(head, now, day) && !read_span(head, now, day)) {
        return false;
    }
    const std::int64_t start =
        day.seconds - ((day.seconds % seconds_per_day) + seconds_per_day) % seconds_per_day;
    time.seconds = start + clock;
    time.fraction = fraction;
    return true;
}

// The forms of one word and of several, once the zone of the last word (if any) is set apart.
time_problem read_words(const text_words& words, std::size_t count, std::int64_t now,
                        given_time& time, time_problem_hint& hint) {
    char joined[words_room];
    const std::size_t length = words_text(words, count, joined);
    if (length == 0) {
        return time_problem::no_time;
    }
    if (joined[0] == '@') {
        return read_epoch_seconds(joined + 1, time) ? time_problem::none : time_problem::no_time;
    }
    if (read_named_instant(joined, now, time) || read_span(joined, now, time) ||
        read_calendar_time(joined, time) || read_day_and_time(words, count, now, time)) {
        return time_problem::none;
    }
    if (count == 1) {
        std::int64_t clock = 0;
        if (read_time_of_day(joined, length, clock, time.fraction)) {
            time.seconds = now - ((now % seconds_per_day) + seconds_per_day) % seconds_per_day;
            time.seconds += clock;  // of today, UTC
            return time_problem::none;
        }
        if (read_compact_date(joined, length, time)) {
            return time_problem::none;
        }
        if (read_slashed_day(joined, length, hint)) {
            return time_problem::day_first;
        }
    }
    return read_named_month(words, count, time);
}

}  // namespace
}  // namespace given_time_forms

using given_time_forms::read_words;
using given_time_forms::read_zone_word;
using given_time_forms::split_words;
using given_time_forms::text_words;

bool parse_given_time(const char* text, std::int64_t now, given_time& time, time_problem* problem,
                      time_problem_hint* hint) {
    time = given_time{};
    time_problem_hint kept_hint;
    text_words words;
    time_problem found = time_problem::no_time;
    if (split_words(text, words) && words.count > 0) {
        std::size_t count = words.count;
        std::int64_t offset = 0;
        // A zone of its own behind a time, as a mail or date(1) writes it.
        const bool zoned =
            count > 1 && read_zone_word(words.start[count - 1], words.length[count - 1], offset);
        count -= zoned ? 1 : 0;
        found = read_words(words, count, now, time, kept_hint);
        time.seconds += found == time_problem::none ? offset : 0;
    }
    if (problem != nullptr) {
        *problem = found;
    }
    if (hint != nullptr) {
        *hint = kept_hint;
    }
    if (found != time_problem::none) {
        time = given_time{};
    }
    return found == time_problem::none;
}
