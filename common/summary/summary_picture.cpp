// SPDX-License-Identifier: MIT
// The picture of a summary: the day of each value, the interval that fits the span, and the
// bars, scaled without overflow for any figure.
#include "summary/summary_picture.h"

#include <algorithm>

// Sums a figure by hour, day, month and year of UTC time as records arrive, then turns the sums
// into the bars of a text picture. Adding a record widens the span of days and fills the tallies,
// while the log spans are kept beside them. Drawing picks an interval from that span, folds the
// tallies into bars and marks empty ones that no log covers. It reads the state as it stands, so
// records and log spans must be added first. The row functions separately turn a time into an
// interval key and that key into a label.
void write_day(line_writer& out, std::int64_t day) {
    const civil_time date = utc_civil_time(day * seconds_per_day);
    // The civil date counts years from 1900 and months from 0, while its day of the month already
    // starts at 1.
    out.decimal(date.year + 1900, 4, zero_pad).character('-');
    out.decimal(date.month + 1, 2, zero_pad).character('-');
    out.decimal(date.day, 2, zero_pad);
}

// Keys of one interval rise with time, and row_label reverses them, so the two must change
// together. For 1992-03-10 (day 8104) the week key is 8104 - 8107 % 7 = 8103, the Monday, and the
// month key is 22 * 12 + 2 = 266.
std::int64_t row_key(row_interval interval, log_time time) {
    const std::int64_t day = day_of(time);
    switch (interval) {
        case row_interval::hour:
            return time / seconds_per_hour;
        case row_interval::week:
            return day - (day + 3) % 7;  // 1970-01-01 was a Thursday: back to the Monday
        case row_interval::month: {
            const civil_time date = utc_civil_time(time);
            return (date.year - 70) * std::int64_t{12} + date.month;
        }
        case row_interval::year:
            return utc_civil_time(time).year - 70;
        case row_interval::day:
            break;
    }
    return day;
}

const char* interval_name(row_interval interval) {
    // Indexed by the enumerator's value, so the order here must follow the declaration of
    // row_interval.
    constexpr const char* names[] = {"hour", "day", "week", "month", "year"};
    return names[static_cast<std::size_t>(interval)];
}

const char* row_label(row_interval interval, std::int64_t key, char (&text)[row_label_room]) {
    // One character is held back from the writer for the terminating zero, which is stored by hand
    // at the end.
    line_writer out(nullptr, text, sizeof text - 1);
    switch (interval) {
        case row_interval::hour:
            // An hour key counts hours since 1970: 194503 is day 8104 and hour 7, giving
            // "1992-03-10 07:00".
            write_day(out, key / 24);
            out.character(' ').decimal(key % 24, 2, zero_pad).text(":00");
            break;
        case row_interval::week: {
            // The ISO week: that of its Thursday's year, counted from the week of its first
            // Thursday.
            const std::int64_t thursday = key + 3;
            // The Thursday decides the year, so days around New Year may be labelled with the
            // neighbouring year. Key 8103 has Thursday 8106; 1992 began on day 8035, and 71 / 7 +
            // 1 gives "1992-W11".
            const civil_time date = utc_civil_time(thursday * seconds_per_day);
            const std::int64_t first_day = days_from_civil(date.year + 1900, 1, 1);
            out.decimal(date.year + 1900, 4, zero_pad).text("-W");
            out.decimal((thursday - first_day) / 7 + 1, 2, zero_pad);
            break;
        }
        case row_interval::month:
            // Month key 266 gives 1970 + 22 and 266 % 12 + 1 = 3, so "1992-03".
            out.decimal(1970 + key / 12, 4, zero_pad).character('-');
            out.decimal(key % 12 + 1, 2, zero_pad);
            break;
        case row_interval::year:
            out.decimal(1970 + key, 4, zero_pad);
            break;
        case row_interval::day:
            write_day(out, key);
            break;
    }
    text[out.size()] = '\0';
    return text;
}

// Frees what is kept by day and by hour, but not the month tallies, which longer spans are still
// drawn from. The pointers are nulled because the destructor calls this again, and freeing null
// does nothing.
void summary_picture::release_days() {
    std::free(day_tallies_);
    std::free(hour_values_of_days_);
    std::free(hour_records_of_days_);
    day_tallies_ = nullptr;
    hour_values_of_days_ = nullptr;
    hour_records_of_days_ = nullptr;
}

// Counts one record into its month and year, and into its day and hour while those are kept.
// Records may come in any order, as the span is widened at both ends. On false nothing has been
// counted, and a later call tries the allocation again.
bool summary_picture::add(log_time time, std::int64_t value) {
    const std::int64_t day = day_of(time);
    // The month tallies tell whether the arrays were allocated, because the day arrays become null
    // again once the span grows too long. Testing those instead would allocate them anew.
    if (month_tallies_ == nullptr) {
        // Pages that no day reaches stay untouched.
        day_tallies_ = static_cast<tally*>(std::calloc(day_count, sizeof *day_tallies_));
        month_tallies_ = static_cast<tally*>(std::calloc(month_count, sizeof *month_tallies_));
        hour_values_of_days_ =
            static_cast<std::int64_t*>(std::calloc(day_count * 24, sizeof(std::int64_t)));
        hour_records_of_days_ = static_cast<std::uint8_t*>(std::calloc(day_count * 24, 1));
        if (day_tallies_ == nullptr || month_tallies_ == nullptr ||
            hour_values_of_days_ == nullptr || hour_records_of_days_ == nullptr) {
            // Some of the four allocations may have succeeded, so all are freed and the month
            // pointer is nulled to keep the "not allocated" state true.
            release_days();
            std::free(month_tallies_);
            month_tallies_ = nullptr;
            return false;
        }
    }
    if (!started_) {
        first_day_ = last_day_ = day;
        started_ = true;
    }
    const int hour = static_cast<int>(second_of_day(time) / seconds_per_hour);
    first_day_ = std::min(first_day_, day);
    last_day_ = std::max(last_day_, day);
    // The calendar conversion is done only when the day changes. The initial -1 matches no day
    // from 1970 on, so the first record always fills in the month and year.
    if (day != known_day_) {
        const civil_time date = utc_civil_time(day * seconds_per_day);
        known_day_ = day;
        known_year_ = static_cast<std::size_t>(date.year - 70);
        known_month_ = known_year_ * 12 + static_cast<std::size_t>(date.month);
    }
    month_tallies_[known_month_].value += value;
    ++month_tallies_[known_month_].records;
    year_tallies_[known_year_].value += value;
    ++year_tallies_[known_year_].records;
    // Tested after the span is widened and before the day arrays are written, so released arrays
    // are not touched. Up to 100 week bars span at most 700 days, so a span above 707 is never
    // drawn by day or week. The span only grows, so the days are never needed again.
    if (days_kept_ && last_day_ - first_day_ + 1 > most_days_kept) {
        days_kept_ = false;  // drawn by month or year from now on
        release_days();
    }
    if (days_kept_) {
        day_tallies_[day].value += value;
        ++day_tallies_[day].records;
        hour_values_of_days_[day * 24 + hour] += value;
        hour_records_of_days_[day * 24 + hour] = 1;
    }
    return true;
}

// Only stores the span; whether it covers an interval is worked out when the picture is drawn.
bool summary_picture::add_log_span(log_time first, log_time last) {
    log_span* span = log_spans_.add();
    if (span == nullptr) {
        return false;
    }
    *span = {first, last};
    return true;
}

// Whether a log's span overlaps [start, end). A log's last time belongs to its span but end does
// not: for the hour from 3600 to 7200, a log ending at 3600 covers it and one starting at 7200
// does not.
bool summary_picture::covered(std::int64_t start, std::int64_t end) const {
    for (std::size_t i = 0; i < log_spans_.size(); ++i) {
        if (log_spans_[i].first < end && log_spans_[i].last >= start) {
            return true;
        }
    }
    return false;
}

namespace {

struct interval_words {
    picture_interval of;
    const char* title;  // behind the figure's name
};
// Looked up by matching the interval, so the order of the entries does not matter.
constexpr interval_words interval_titles[] = {
    {picture_interval::hour, " per hour"},
    {picture_interval::day, " per day"},
    {picture_interval::week, " per week from Monday"},
    {picture_interval::month, " per month"},
    {picture_interval::year, " per year"},
};

// The Monday on or before a day (1970-01-01 was a Thursday).
std::int64_t monday_of(std::int64_t day) {
    return day - (day + 3) % 7;
}

// Months counted from year 0, unlike the month keys and tallies, which count from 1970. Only
// differences between two results are used.
std::int64_t month_of(std::int64_t day) {
    const civil_time date = utc_civil_time(day * seconds_per_day);
    return (date.year + 1900) * std::int64_t{12} + date.month;
}

std::int64_t year_of(std::int64_t day) {
    return utc_civil_time(day * seconds_per_day).year + 1900;
}

// The number of a day's bar, counted from the bar of the first day.
std::int64_t bar_of(picture_interval of, std::int64_t day, std::int64_t first_day) {
    // Bars follow calendar boundaries, not elapsed days: with a Tuesday as first day, the Monday
    // six days later is already in bar 1, as is 1 February after 31 January.
    switch (of) {
        case picture_interval::hour:
        case picture_interval::day:
            return day - first_day;
        case picture_interval::week:
            return (monday_of(day) - monday_of(first_day)) / 7;
        case picture_interval::month:
            return month_of(day) - month_of(first_day);
        case picture_interval::year:
            break;
    }
    return year_of(day) - year_of(first_day);
}

// Takes the finest interval that fits, trying them in order. A span of 92 days is drawn by day and
// one of 93 by week. A last bar number below 100 means at most 100 bars, which keeps weeks and
// months within the arrays of picture_bars.
picture_interval interval_for(std::int64_t first_day, std::int64_t last_day) {
    constexpr std::int64_t most_days = 92;  // about three months
    constexpr std::int64_t most_bars = 100;
    if (first_day == last_day) {
        return picture_interval::hour;
    }
    if (last_day - first_day + 1 <= most_days) {
        return picture_interval::day;
    }
    if (bar_of(picture_interval::week, last_day, first_day) < most_bars) {
        return picture_interval::week;
    }
    if (bar_of(picture_interval::month, last_day, first_day) < most_bars) {
        return picture_interval::month;
    }
    return picture_interval::year;
}

// The seconds of the interval of a bar, from its first day: [start, end).
struct seconds_span {
    std::int64_t start;
    std::int64_t end;
};
// Any day of the interval will do, and the result is the whole interval even where the picture
// starts in the middle of it. The bar number matters only for hours, where all 24 bars share one
// day.
seconds_span interval_seconds(picture_interval of, std::int64_t day, std::size_t bar) {
    const civil_time date = utc_civil_time(day * seconds_per_day);
    const std::int64_t year = date.year + 1900;
    switch (of) {
        case picture_interval::hour: {
            const std::int64_t start =
                day * seconds_per_day + static_cast<std::int64_t>(bar) * seconds_per_hour;
            return {start, start + 3600};
        }
        case picture_interval::day:
            return {day * seconds_per_day, (day + 1) * seconds_per_day};
        case picture_interval::week:
            return {monday_of(day) * seconds_per_day, (monday_of(day) + 7) * seconds_per_day};
        case picture_interval::month: {
            const int month = date.month + 1;
            // December has no month 13, so its end is 1 January of the next year.
            const std::int64_t next =
                month == 12 ? days_from_civil(year + 1, 1, 1) : days_from_civil(year, month + 1, 1);
            return {days_from_civil(year, month, 1) * seconds_per_day, next * seconds_per_day};
        }
        case picture_interval::year:
            break;
    }
    return {days_from_civil(year, 1, 1) * seconds_per_day,
            days_from_civil(year + 1, 1, 1) * seconds_per_day};
}

constexpr std::int64_t bar_width = 50;

}  // namespace

void write_bar_label(line_writer& out, picture_interval of, std::int64_t day) {
    switch (of) {
        case picture_interval::hour:
            // Nothing is written for hours, since a day cannot tell them apart; print writes the
            // hour itself.
            break;
        case picture_interval::day:
            write_day(out, day);
            break;
        case picture_interval::week:
            write_day(out, monday_of(day));
            break;
        case picture_interval::month: {
            const civil_time date = utc_civil_time(day * seconds_per_day);
            out.decimal(date.year + 1900, 4, zero_pad).character('-');
            out.decimal(date.month + 1, 2, zero_pad);
            break;
        }
        case picture_interval::year:
            out.decimal(year_of(day), 4, zero_pad);
            break;
    }
}

// steps * value / widest rounded is (q + 1) / 2 for q, the halves of steps of value / widest
// cut to a whole number, which come exactly from 2 * steps additions of value kept below
// widest: no figure can overflow them.
std::int64_t scaled_to(std::int64_t value, std::int64_t widest, std::int64_t steps) {
    // Figures of zero or below get no marks, and a widest of 0, when no figure is positive, never
    // reaches the loop.
    if (value <= 0 || widest <= 0) {
        return 0;
    }
    const auto whole = static_cast<std::uint64_t>(widest);
    std::uint64_t halves = 0;
    std::uint64_t rest = 0;  // below whole, so that rest + value stays within 64 bits
    for (std::int64_t i = 0; i < 2 * steps; ++i) {
        rest += static_cast<std::uint64_t>(value);
        // One subtraction is enough to bring rest below whole again, provided value is not above
        // widest. For 3 of 4 in 2 steps, rest runs 3, 2, 1, 0 and halves ends at 3, so the result
        // is (3 + 1) / 2 = 2, which is 1.5 rounded up.
        if (rest >= whole) {
            rest -= whole;
            ++halves;
        }
    }
    const auto scaled = static_cast<std::int64_t>((halves + 1) / 2);
    // A small positive figure still gets one mark, so that it does not look like zero: 1 of 1000
    // in 50 steps would otherwise round to 0.
    return scaled > 0 ? scaled : 1;
}

// Copies the tallies from the first record's month or year to the last's, empty ones included, and
// returns how many. The caller's arrays must hold them all. It needs no day tallies, so it works
// after those are released.
std::size_t summary_picture::bars_by_month_or_year(bool by_year, tally* tallies,
                                                   std::int64_t* first_days) const {
    const civil_time first = utc_civil_time(first_day_ * seconds_per_day);
    const civil_time last = utc_civil_time(last_day_ * seconds_per_day);
    const std::int64_t per = by_year ? 1 : 12;
    // The same numbering that add uses for its tallies: years since 1970, or twelve times that
    // plus the month from 0.
    const std::int64_t from = (first.year - 70) * per + (by_year ? 0 : first.month);
    const std::int64_t to = (last.year - 70) * per + (by_year ? 0 : last.month);
    std::size_t bars = 0;
    for (std::int64_t at = from; at <= to; ++at, ++bars) {
        tallies[bars] = by_year ? year_tallies_[at] : month_tallies_[at];
        // A day of the bar's month or year, for its label: its first, or the first day drawn.
        const std::int64_t year = 1970 + (by_year ? at : at / 12);
        const int month = by_year ? 1 : static_cast<int>(at % 12) + 1;
        first_days[bars] = std::max(first_day_, days_from_civil(year, month, 1));
    }
    return bars;
}

// Works out the bars afresh at each call, and gives none before the first record.
picture_bars summary_picture::bars() const {
    picture_bars bars;
    if (!started_) {
        return bars;
    }
    bars.of = interval_for(first_day_, last_day_);
    // 24 bars of the hours, or one for each interval from the first day's to the last's.
    tally tallies[picture_bars::most] = {};
    if (bars.of == picture_interval::hour) {
        // A run of one day keeps its days: its hours are those of the map.
        bars.count = 24;
        for (int hour = 0; hour < 24; ++hour) {
            // The record count here is only 0 or 1, which is enough because it is only tested for
            // zero.
            tallies[hour] = {hour_value(first_day_, hour), hour_has_records(first_day_, hour)};
        }
        std::fill(bars.first_days, bars.first_days + 24, first_day_);
    } else if (bars.of == picture_interval::month || bars.of == picture_interval::year) {
        bars.count =
            bars_by_month_or_year(bars.of == picture_interval::year, tallies, bars.first_days);
    } else {
        // The day tallies still exist here, as the span is within the days kept. Going through the
        // days in order raises the bar number by at most one at a time, so the first day to reach
        // a bar is recorded as its first day and no bar is skipped.
        for (std::int64_t day = first_day_; day <= last_day_; ++day) {
            const auto bar = static_cast<std::size_t>(bar_of(bars.of, day, first_day_));
            if (bar >= bars.count) {
                bars.first_days[bar] = day;
                bars.count = bar + 1;
            }
            tallies[bar].value += day_tallies_[day].value;
            tallies[bar].records += day_tallies_[day].records;
        }
    }
    for (std::size_t i = 0; i < bars.count; ++i) {
        bars.values[i] = tallies[i].value;
        bars.widest = std::max(bars.widest, tallies[i].value);
        const seconds_span span = interval_seconds(bars.of, bars.first_days[i], i);
        // An interval with a record is never marked. An empty one inside a log's span is a real
        // zero: with records on 3 and 5 March and a log from 1 to 6 March, 4 March is an empty
        // bar, not a missing one.
        const bool unrecorded = tallies[i].records == 0 && !covered(span.start, span.end);
        // An unrecorded bar is either missing or unknown, never both. A single undated log makes
        // all of them unknown.
        bars.missing[i] = unrecorded && undated_logs_ == 0;
        bars.unknown[i] = unrecorded && undated_logs_ > 0;
        bars.any_missing = bars.any_missing || bars.missing[i];
        bars.any_unknown = bars.any_unknown || bars.unknown[i];
    }
    bars.undated_logs = undated_logs_;
    return bars;
}

// Applies the same test as bars to one day, without telling missing from unknown. It reads the
// hour arrays, so call it only while hours_kept() is true.
bool summary_picture::day_unrecorded(std::int64_t day) const {
    for (int hour = 0; hour < 24; ++hour) {
        if (hour_has_records(day, hour)) {
            return false;
        }
    }
    return !covered(day * seconds_per_day, (day + 1) * seconds_per_day);
}

void write_picture_title(line_writer& out, const char* figure_name, picture_interval of,
                         std::int64_t first_day, std::int64_t last_day) {
    out.text(figure_name);
    for (const interval_words& words : interval_titles) {
        if (words.of == of) {
            out.text(words.title);
        }
    }
    // The span: the day of the hours; else the first and the last day, month or year.
    const picture_interval span = of == picture_interval::week ? picture_interval::day : of;
    if (of == picture_interval::hour) {
        out.text(" of ");
        write_day(out, first_day);
    } else {
        out.text(", ");
        // For weeks the span is written in days, so a picture starting on Tuesday 1992-03-10 names
        // that day and not its Monday, 1992-03-09.
        write_bar_label(out, span, first_day);
        out.text(" to ");
        write_bar_label(out, span, last_day);
    }
    out.text(" (UTC)");
}

void summary_picture::print(line_writer& out, const char* figure_name) const {
    if (!started_) {
        return;
    }
    const picture_bars drawn = bars();
    out.end_line();
    write_picture_title(out, figure_name, drawn.of, first_day_, last_day_);
    out.character(':').end_line();
    if (drawn.any_missing) {
        out.text("(. for a time that no log covers)").end_line();
    }
    if (drawn.any_unknown) {
        out.text("(? for a time that no dated record covers: ").decimal(drawn.undated_logs);
        out.text(drawn.undated_logs == 1 ? " log holds none to date it)"
                                         : " logs hold none to date them)");
        out.end_line();
    }
    for (std::size_t i = 0; i < drawn.count; ++i) {
        if (drawn.of == picture_interval::hour) {
            // Five spaces and "07:00" make ten characters, the width of a "YYYY-MM-DD" label.
            out.text("     ").decimal(static_cast<std::int64_t>(i), 2, zero_pad).text(":00");
        } else {
            write_bar_label(out, drawn.of, drawn.first_days[i]);
        }
        if (drawn.missing[i] || drawn.unknown[i]) {
            // The row ends without bar or figure, so that unrecorded time is not read as a zero.
            out.text(drawn.missing[i] ? " ." : " ?").end_line();
            continue;
        }
        const std::int64_t marks = scaled_to(drawn.values[i], drawn.widest, bar_width);
        out.character(' ');
        // Pads with spaces to the full width, so the figures behind the bars start in one column.
        for (std::int64_t mark = 0; mark < bar_width; ++mark) {
            out.character(mark < marks ? '#' : ' ');
        }
        out.character(' ').decimal(drawn.values[i]).end_line();
    }
}
