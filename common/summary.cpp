// SPDX-License-Identifier: MIT
// The --summary value, the picture of a run's main figure and the day's text.
#include "summary.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "diagnostics.h"

bool summary_mode_of(const char* value, summary_mode& mode) {
    if (value == nullptr) {
        mode = summary_mode::whole;
        return true;
    }
    if (std::strcmp(value, "day") == 0) {
        mode = summary_mode::day;
        return true;
    }
    return false;
}

void summary_bars::add(log_time time, std::int64_t value) {
    const std::int64_t day = time / 86400;
    if (!started_) {
        first_day_ = day;
        started_ = true;
    }
    several_days_ = several_days_ || day != first_day_;
    if (!several_days_) {
        hour_values_[time % 86400 / 3600] += value;
    }
    // The days are kept in their order, so that a log read out of order still draws its days
    // in turn; a log in order adds to its last day or behind it.
    std::int64_t* end = days_ + day_count_;
    std::int64_t* at = day_count_ > 0 && end[-1] <= day ? end - (end[-1] == day ? 1 : 0)
                                                        : std::lower_bound(days_, end, day);
    if (at == end || *at != day) {
        if (day_count_ == summary_rows_most) {
            // Full: a later day goes to the last bar, an earlier one to the bar before it.
            day_values_[at == end ? day_count_ - 1 : static_cast<std::size_t>(at - days_)] += value;
            return;
        }
        const auto index = static_cast<std::size_t>(at - days_);
        std::move_backward(days_ + index, end, end + 1);
        std::move_backward(day_values_ + index, day_values_ + day_count_,
                           day_values_ + day_count_ + 1);
        days_[index] = day;
        day_values_[index] = 0;
        ++day_count_;
    }
    day_values_[at - days_] += value;
}

void write_day(line_writer& out, std::int64_t day) {
    const civil_time date = utc_civil_time(day * 86400);
    out.decimal(date.year + 1900, 4, zero_pad).character('-');
    out.decimal(date.month + 1, 2, zero_pad).character('-');
    out.decimal(date.day, 2, zero_pad);
}

void summary_bars::print(line_writer& out, const char* figure_name) const {
    if (day_count_ == 0) {
        return;
    }
    const bool hours = !several_days_;
    const std::size_t count = hours ? 24 : day_count_;
    const std::int64_t* values = hours ? hour_values_ : day_values_;
    std::int64_t widest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        widest = std::max(widest, values[i]);
    }
    out.end_line();
    out.text(figure_name).text(hours ? " per hour of " : " per day:");
    if (hours) {
        write_day(out, first_day_);
    }
    out.end_line();
    for (std::size_t i = 0; i < count; ++i) {
        if (hours) {
            out.text("     ").decimal(static_cast<std::int64_t>(i), 2, zero_pad).text(":00");
        } else {
            write_day(out, days_[i]);
        }
        // At least one mark for a figure above 0, so that no day with figures looks empty.
        std::int64_t marks = widest > 0 ? (values[i] * 50 + widest / 2) / widest : 0;
        if (values[i] > 0 && marks == 0) {
            marks = 1;
        }
        out.text(" ");
        for (std::int64_t mark = 0; mark < 50; ++mark) {
            out.character(mark < marks ? '#' : ' ');
        }
        out.text(" ").decimal(values[i]).end_line();
    }
}

bool distinct_keys::insert(std::uint64_t key) {
    const std::uint64_t stored = key + 1;
    const std::size_t first = (key * 0x9E3779B97F4A7C15u >> 24) % slot_count;
    for (std::size_t probe = 0; probe < slot_count; ++probe) {
        const std::size_t slot = (first + probe) % slot_count;
        if (keys_[slot] == 0) {
            if (count_ == std::size(used_)) {
                overflowed_ = true;
                return false;
            }
            keys_[slot] = stored;
            used_[count_++] = static_cast<std::uint16_t>(slot);
            return true;
        }
        if (keys_[slot] == stored) {
            return false;
        }
    }
    overflowed_ = true;
    return false;
}

void distinct_keys::clear() {
    for (std::size_t i = 0; i < count_; ++i) {
        keys_[used_[i]] = 0;
    }
    count_ = 0;
    overflowed_ = false;
}

namespace {

// How a log ended, as a summary row names it.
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

// Where a log ended: its length when whole, the record that ended it otherwise.
std::uint64_t end_offset(const log_outcome& outcome) {
    return outcome.end == log_end::whole ? outcome.bytes_read : outcome.offset;
}

}  // namespace

void write_summary_head(record_output& columns, const char* file, const summary_head& head,
                        const log_outcome* outcome) {
    file != nullptr ? columns.set_file_name(0, file) : columns.set_null(0);
    if (head.day == every_day) {
        columns.set_null(1);
    } else {
        char text[16];
        line_writer day(nullptr, text, sizeof text);
        write_day(day, head.day);
        columns.set_text(1, text, day.size());
    }
    columns.set_number(2, head.records);
    head.dated_records > 0 ? columns.set_time(3, head.first_time) : columns.set_null(3);
    head.dated_records > 0 ? columns.set_time(4, head.last_time) : columns.set_null(4);
    outcome != nullptr ? columns.set_text(5, end_name(outcome->end)) : columns.set_null(5);
    columns.set_number_or_null(
        6, outcome != nullptr && outcome->end != log_end::read_error,
        outcome != nullptr ? static_cast<std::int64_t>(end_offset(*outcome)) : 0);
}

void print_summary_title(line_writer& out, summary_mode mode) {
    if (mode == summary_mode::day) {
        out.text("day        ");
    }
    out.text(" records  first_time            last_time             end        ");
}

// "YYYY-MM-DDThh:mm:ssZ", or blanks for a row without a record that has a time.
static void print_time(line_writer& out, const summary_head& head, log_time time) {
    if (head.dated_records == 0) {
        out.blanks(iso_time_length);
        return;
    }
    char text[iso_time_length + 1];
    iso_time_text(time, text);
    out.text(text, iso_time_length);
}

void print_summary_head(line_writer& out, const summary_head& head, const log_outcome* outcome,
                        summary_mode mode) {
    if (mode == summary_mode::day) {
        if (head.day == every_day) {
            out.blanks(10);
        } else {
            write_day(out, head.day);
        }
        out.text(" ");
    }
    out.decimal(head.records, 8).text("  ");
    print_time(out, head, head.first_time);
    out.text("  ");
    print_time(out, head, head.last_time);
    out.text("  ");
    out.left(outcome != nullptr ? end_name(outcome->end) : "", 10).text(" ");
}

void write_summary_overflow(line_writer& out, std::FILE* err, const char* limits) {
    diagnose(out, err, "%s: the summary holds at most %s: some records are left out\n",
             program_name(), limits);
}
