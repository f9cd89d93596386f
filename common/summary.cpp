// SPDX-License-Identifier: MIT
// The --summary value, the sets of distinct things, the picture, the text table and the words
// of a summary row.
#include "summary.h"

#include <cstring>

bool summary_request_of(const char* value, summary_request& request) {
    request = summary_request{};
    request.wanted = true;
    if (value == nullptr) {
        return true;
    }
    // A comma list of the words, each at most once.
    for (const char* word = value;; ++word) {
        const std::size_t length = std::strcspn(word, ",");
        const bool day = length == 3 && std::strncmp(word, "day", 3) == 0;
        const bool total = length == 5 && std::strncmp(word, "total", 5) == 0;
        if ((!day && !total) || (day && request.by_day) || (total && request.only_total)) {
            return false;
        }
        request.by_day = request.by_day || day;
        request.only_total = request.only_total || total;
        word += length;
        if (*word == '\0') {
            return true;
        }
    }
}

bool distinct_keys::insert(std::uint64_t key) {
    std::size_t entry = 0;
    const auto key_of = [this](std::size_t i) { return keys_[i]; };
    if (!index_.find_or_take(key, keys_.size(), keys_.size() < most_, key_of, entry)) {
        overflowed_ = true;
        return false;
    }
    if (entry < keys_.size()) {
        return false;
    }
    std::uint64_t* added = keys_.add();
    if (added == nullptr) {
        overflowed_ = true;
        return false;
    }
    *added = key;
    return true;
}

void distinct_keys::clear() {
    keys_.clear();
    index_.clear();
}

void write_day(line_writer& out, std::int64_t day) {
    const civil_time date = utc_civil_time(day * 86400);
    out.decimal(date.year + 1900, 4, zero_pad).character('-');
    out.decimal(date.month + 1, 2, zero_pad).character('-');
    out.decimal(date.day, 2, zero_pad);
}

bool summary_picture::add(log_time time, std::int64_t value) {
    const std::int64_t day = time / 86400;
    if (day_values_ == nullptr) {
        // A value for every day a log time can name; pages that no day reaches stay untouched.
        day_values_ = static_cast<std::int64_t*>(std::calloc(day_count, sizeof *day_values_));
        if (day_values_ == nullptr) {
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
    day_values_[day] += value;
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
    return day - (day + 3) % 7;
}

std::int64_t month_of(std::int64_t day) {
    const civil_time date = utc_civil_time(day * 86400);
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
// least one for a figure above 0; computed in 128 bits, so that no figure overflows.
std::int64_t marks_of(std::int64_t value, std::int64_t widest) {
    if (value <= 0 || widest <= 0) {
        return 0;
    }
    __extension__ using wide = unsigned __int128;
    const wide twice = static_cast<wide>(value) * (2 * bar_width) + static_cast<wide>(widest);
    const auto marks = static_cast<std::int64_t>(twice / (2 * static_cast<wide>(widest)));
    return marks > 0 ? marks : 1;
}

}  // namespace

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
        std::copy(std::begin(hour_values_), std::end(hour_values_), values);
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

const summary_column summary_head_columns[summary_head_column_count] = {
    {"scope", nullptr},      {"file", nullptr},      {"day", nullptr}, {"records", nullptr},
    {"first_time", nullptr}, {"last_time", nullptr}, {"end", nullptr}, {"end_offset", nullptr},
};

const char* end_name(log_end end) {
    switch (end) {
        case log_end::whole:
            return "whole";
        case log_end::cut_short:
            return "cut_short";
        case log_end::damaged:
            return "damaged";
        case log_end::read_error:
            break;
    }
    return "read_error";
}

std::uint64_t end_offset(const log_outcome& outcome) {
    return outcome.end == log_end::whole ? outcome.bytes_read : outcome.offset;
}

void write_summary_overflow(line_writer& out, std::FILE* err, const char* limits) {
    diagnose(out, err, "%s: the summary holds at most %s: some records are left out\n",
             program_name(), limits);
}

void summary_text::begin_table(const char* file) {
    if (kept_table* table = tables_.add()) {
        table->file = file;
        table->first_cell = cells_.size();
    }
}

bool summary_text::add_row(const summary_cell* cells, std::size_t count, bool of_a_day) {
    for (std::size_t i = 0; i < count; ++i) {
        kept_cell* kept = cells_.add();
        if (kept == nullptr) {
            return false;
        }
        kept->cell = cells[i];
        kept->of_a_day = of_a_day;
    }
    return true;
}

void summary_text::clear() {
    cells_.clear();
    tables_.clear();
}

namespace {

// A cell as the text table shows it, into text (other than a name, which is written escaped).
std::size_t cell_text(const summary_cell& cell, bool of_a_day, char (&text)[32]) {
    line_writer out(nullptr, text, sizeof text);
    switch (cell.is) {
        case summary_cell::kind::none:
            out.character('-');
            break;
        case summary_cell::kind::number:
            out.decimal(cell.value);
            break;
        case summary_cell::kind::boolean:
            out.text(cell.value != 0 ? "true" : "false");
            break;
        case summary_cell::kind::time: {
            char iso[iso_time_length + 1];
            iso_time_text(static_cast<log_time>(cell.value), iso);
            // A day's row shows the time of its day: "hh:mm:ss" of "YYYY-MM-DDThh:mm:ssZ".
            of_a_day ? out.text(iso + 11, 8) : out.text(iso, iso_time_length);
            break;
        }
        case summary_cell::kind::day:
            write_day(out, cell.value);
            break;
        case summary_cell::kind::words:
        case summary_cell::kind::name:
            break;
    }
    return out.size();
}

std::size_t cell_columns(const summary_cell& cell, bool of_a_day) {
    if (cell.is == summary_cell::kind::words) {
        return cell.length;
    }
    if (cell.is == summary_cell::kind::name) {
        return shown_columns(cell.text, cell.length);
    }
    char text[32];
    return cell_text(cell, of_a_day, text);
}

void write_cell(line_writer& out, const summary_cell& cell, bool of_a_day) {
    if (cell.is == summary_cell::kind::words) {
        out.text(cell.text, cell.length);
    } else if (cell.is == summary_cell::kind::name) {
        write_shown_text(out, cell.text, cell.length);
    } else {
        char text[32];
        out.text(text, cell_text(cell, of_a_day, text));
    }
}

}  // namespace

void summary_text::print(line_writer& out, const char* const* heads, std::size_t count) const {
    constexpr std::size_t most_columns = 64;
    std::size_t widths[most_columns] = {};
    bool numbers[most_columns] = {};
    count = std::min(count, most_columns);
    for (std::size_t column = 0; column < count; ++column) {
        widths[column] = std::strlen(heads[column]);
    }
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const std::size_t column = i % count;
        widths[column] = std::max(widths[column], cell_columns(cells_[i].cell, cells_[i].of_a_day));
        numbers[column] = numbers[column] || cells_[i].cell.is == summary_cell::kind::number;
    }
    // A number is right-aligned under its head, a text left-aligned; no blanks end a line.
    const auto pad = [&](std::size_t column, std::size_t used, bool before) {
        const bool right_aligned = numbers[column];
        const bool last = column + 1 == count;
        if (before ? right_aligned : !right_aligned && !last) {
            out.blanks(widths[column] - used);
        }
    };
    for (std::size_t column = 0; column < count; ++column) {
        const std::size_t used = std::strlen(heads[column]);
        pad(column, used, true);
        out.text(heads[column]);
        pad(column, used, false);
        out.text(column + 1 < count ? " " : "");
    }
    out.end_line();
    for (std::size_t table = 0; table < tables_.size(); ++table) {
        out.text("==> ");
        tables_[table].file != nullptr ? write_shown_name(out, tables_[table].file)
                                       : static_cast<void>(out.text("all logs"));
        out.text(" <==").end_line();
        const std::size_t end =
            table + 1 < tables_.size() ? tables_[table + 1].first_cell : cells_.size();
        for (std::size_t i = tables_[table].first_cell; i < end; ++i) {
            const std::size_t column = (i - tables_[table].first_cell) % count;
            const kept_cell& kept = cells_[i];
            const std::size_t used = cell_columns(kept.cell, kept.of_a_day);
            pad(column, used, true);
            write_cell(out, kept.cell, kept.of_a_day);
            pad(column, used, false);
            column + 1 < count ? static_cast<void>(out.character(' ')) : out.end_line();
        }
    }
}
