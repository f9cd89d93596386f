// SPDX-License-Identifier: MIT
// The picture of a summary: the day of each value, the interval that fits the span, and the
// bars, scaled without overflow for any figure.
#include "summary_picture.h"

#include <algorithm>

#include "count_of.h"

// civil_time counts years from 1900 and months from 0: day 0 comes as 70, 0, 1 and is written
// 1970-01-01.
void write_day(line_writer& out, std::int64_t day) {
    const civil_time date = utc_civil_time(day * 86400);
    out.decimal(date.year + 1900, 4, zero_pad).character('-');
    out.decimal(date.month + 1, 2, zero_pad).character('-');
    out.decimal(date.day, 2, zero_pad);
}

bool summary_picture::add(log_time time, std::int64_t value) {
    const std::int64_t day = time / 86400;
    if (month_values_ == nullptr) {
        // Pages that no day reaches stay untouched.
        day_values_ = static_cast<std::int64_t*>(std::calloc(day_count, sizeof *day_values_));
        month_values_ = static_cast<std::int64_t*>(std::calloc(month_count, sizeof *month_values_));
        if (day_values_ == nullptr || month_values_ == nullptr) {
            return false;
        }
    }
    if (!started_) {
        first_day_ = last_day_ = day;
        started_ = true;
    }
    if (day == first_day_ && first_day_ == last_day_) {
        hour_values_[time % 86400 / 3600] += value;
    }
    first_day_ = std::min(first_day_, day);
    last_day_ = std::max(last_day_, day);
    if (day != known_day_) {
        const civil_time date = utc_civil_time(day * 86400);
        known_day_ = day;
        known_year_ = static_cast<std::size_t>(date.year - 70);
        known_month_ = known_year_ * 12 + static_cast<std::size_t>(date.month);
    }
    month_values_[known_month_] += value;
    year_values_[known_year_] += value;
    if (days_kept_ && last_day_ - first_day_ + 1 > most_days_kept) {
        days_kept_ = false;  // drawn by month or year from now on
        std::free(day_values_);
        day_values_ = nullptr;
    }
    if (days_kept_) {
        day_values_[day] += value;
    }
    return true;
}

namespace {

// The intervals of a picture's bars, from the finest on; each fits its span of days.
enum class interval : std::uint8_t { hour, day, week, month, year };

struct interval_words {
    interval of;
    const char* title;  // behind the figure's name
};
constexpr interval_words interval_titles[] = {
    {interval::hour, " per hour"},
    {interval::day, " per day"},
    {interval::week, " per week from Monday"},
    {interval::month, " per month"},
    {interval::year, " per year"},
};

// The Monday on or before a day (1970-01-01 was a Thursday).
std::int64_t monday_of(std::int64_t day) {
    // Day 0 gives -3, the Monday before it, and day 4, itself a Monday, gives 4. Below day -3 the
    // remainder would turn negative and the result would be wrong.
    return day - (day + 3) % 7;
}

std::int64_t month_of(std::int64_t day) {
    const civil_time date = utc_civil_time(day * 86400);
    // Numbers months without a break over the turn of the year: December 2023 is 24287 and January
    // 2024 is 24288.
    return (date.year + 1900) * std::int64_t{12} + date.month;
}

std::int64_t year_of(std::int64_t day) {
    return utc_civil_time(day * 86400).year + 1900;
}

// The number of a day's bar, counted from the bar of the first day.
std::int64_t bar_of(interval of, std::int64_t day, std::int64_t first_day) {
    switch (of) {
        case interval::hour:
        case interval::day:
            return day - first_day;
        case interval::week:
            return (monday_of(day) - monday_of(first_day)) / 7;
        case interval::month:
            return month_of(day) - month_of(first_day);
        case interval::year:
            break;
    }
    return year_of(day) - year_of(first_day);
}

interval interval_for(std::int64_t first_day, std::int64_t last_day) {
    constexpr std::int64_t most_days = 92;  // about three months
    constexpr std::int64_t most_bars = 100;
    if (first_day == last_day) {
        return interval::hour;
    }
    if (last_day - first_day + 1 <= most_days) {
        return interval::day;
    }
    if (bar_of(interval::week, last_day, first_day) < most_bars) {
        return interval::week;
    }
    if (bar_of(interval::month, last_day, first_day) < most_bars) {
        return interval::month;
    }
    return interval::year;
}

// The label of the bar that holds a day: its day, its week's Monday, its month or year.
void write_bar_label(line_writer& out, interval of, std::int64_t day) {
    switch (of) {
        case interval::hour:
            break;
        case interval::day:
            write_day(out, day);
            break;
        case interval::week:
            write_day(out, monday_of(day));
            break;
        case interval::month: {
            const civil_time date = utc_civil_time(day * 86400);
            out.decimal(date.year + 1900, 4, zero_pad).character('-');
            out.decimal(date.month + 1, 2, zero_pad);
            break;
        }
        case interval::year:
            out.decimal(year_of(day), 4, zero_pad);
            break;
    }
}

constexpr std::int64_t bar_width = 50;

// The marks of a figure against the widest: the nearest whole mark (a half rounds up), at
// least one for a figure above 0. 50 * value / widest rounded is (q + 1) / 2 for q, the
// hundredths of value / widest cut to a whole number, which come exactly from a hundred
// additions of value kept below widest: no figure can overflow them.
std::int64_t marks_of(std::int64_t value, std::int64_t widest) {
    if (value <= 0 || widest <= 0) {
        return 0;
    }
    const auto whole = static_cast<std::uint64_t>(widest);
    std::uint64_t hundredths = 0;
    std::uint64_t rest = 0;  // below whole, so that rest + value stays within 64 bits
    for (std::int64_t i = 0; i < 2 * bar_width; ++i) {
        rest += static_cast<std::uint64_t>(value);
        if (rest >= whole) {
            rest -= whole;
            ++hundredths;
        }
    }
    const auto marks = static_cast<std::int64_t>((hundredths + 1) / 2);
    return marks > 0 ? marks : 1;
}

}  // namespace

std::size_t summary_picture::bars_by_month_or_year(bool by_year, std::int64_t* values,
                                                   std::int64_t* first_days) const {
    const civil_time first = utc_civil_time(first_day_ * 86400);
    const civil_time last = utc_civil_time(last_day_ * 86400);
    const std::int64_t per = by_year ? 1 : 12;
    const std::int64_t from = (first.year - 70) * per + (by_year ? 0 : first.month);
    const std::int64_t to = (last.year - 70) * per + (by_year ? 0 : last.month);
    std::size_t bars = 0;
    for (std::int64_t at = from; at <= to; ++at, ++bars) {
        values[bars] = by_year ? year_values_[at] : month_values_[at];
        // A day of the bar's month or year, for its label: its first, or the first day drawn.
        const std::int64_t year = 1970 + (by_year ? at : at / 12);
        const int month = by_year ? 1 : static_cast<int>(at % 12) + 1;
        first_days[bars] = std::max(first_day_, days_from_civil(year, month, 1));
    }
    return bars;
}

void summary_picture::print(line_writer& out, const char* figure_name) const {
    if (!started_) {
        return;
    }
    const interval of = interval_for(first_day_, last_day_);
    // The bars: 24 of the hours, or one for each interval from the first day's to the last's.
    constexpr std::size_t most_bars = 140;  // 137 years of log times, 100 of any other interval
    std::int64_t values[most_bars] = {};
    std::int64_t first_days[most_bars] = {};
    std::size_t bars = 0;
    if (of == interval::hour) {
        bars = 24;
        std::copy(hour_values_, hour_values_ + count_of(hour_values_), values);
    } else if (of == interval::month || of == interval::year) {
        bars = bars_by_month_or_year(of == interval::year, values, first_days);
    } else {
        for (std::int64_t day = first_day_; day <= last_day_; ++day) {
            const auto bar = static_cast<std::size_t>(bar_of(of, day, first_day_));
            if (bar >= bars) {
                first_days[bar] = day;
                bars = bar + 1;
            }
            values[bar] += day_values_[day];
        }
    }
    std::int64_t widest = 0;
    for (std::size_t i = 0; i < bars; ++i) {
        widest = std::max(widest, values[i]);
    }
    out.end_line();
    out.text(figure_name);
    for (const interval_words& words : interval_titles) {
        if (words.of == of) {
            out.text(words.title);
        }
    }
    // The span: the day of the hours; else the first and the last day, month or year.
    const interval span = of == interval::week ? interval::day : of;
    if (of == interval::hour) {
        out.text(" of ");
        write_day(out, first_day_);
    } else {
        out.text(", ");
        write_bar_label(out, span, first_day_);
        out.text(" to ");
        write_bar_label(out, span, last_day_);
    }
    out.text(" (UTC):").end_line();
    for (std::size_t i = 0; i < bars; ++i) {
        if (of == interval::hour) {
            out.text("     ").decimal(static_cast<std::int64_t>(i), 2, zero_pad).text(":00");
        } else {
            write_bar_label(out, of, first_days[i]);
        }
        const std::int64_t marks = marks_of(values[i], widest);
        out.character(' ');
        for (std::int64_t mark = 0; mark < bar_width; ++mark) {
            out.character(mark < marks ? '#' : ' ');
        }
        out.character(' ').decimal(values[i]).end_line();
    }
}
