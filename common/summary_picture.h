// SPDX-License-Identifier: MIT
// The picture of a summary's main figure: bars of its intervals of time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "line_writer.h"
#include "log_time.h"

// The picture of a run's main figure: a bar per hour when every record lies in one UTC day,
// else per day up to 92 days, per week (from Monday) up to 100 weeks, per month up to 100
// months, and per year beyond; every interval from the first record's to the last's has its
// bar, an empty one for nothing.
class summary_picture {
  public:
    summary_picture() = default;
    summary_picture(const summary_picture&) = delete;
    summary_picture& operator=(const summary_picture&) = delete;
    ~summary_picture() {
        std::free(day_values_);
        std::free(month_values_);
    }

    // False when no memory is left for the picture.
    bool add(log_time time, std::int64_t value);
    // The title and the bars, "#" scaled to the widest of 50; nothing without a record.
    void print(line_writer& out, const char* figure_name) const;

  private:
    // A log time's day, month and year lie within these: every day, month and year a value,
    // once the first comes. The days are kept only while their span may be drawn by day or
    // week, about two years: a run of decades is drawn by month or year.
    static constexpr std::size_t day_count = 49711;
    static constexpr std::int64_t most_days_kept = 707;
    static constexpr std::size_t month_count = 137 * 12;
    static constexpr std::size_t year_count = 137;
    std::int64_t* day_values_ = nullptr;
    std::int64_t* month_values_ = nullptr;       // from January 1970
    std::int64_t year_values_[year_count] = {};  // from 1970
    bool days_kept_ = true;
    std::int64_t first_day_ = 0;
    std::int64_t last_day_ = 0;
    std::int64_t hour_values_[24] = {};  // of first_day_, while every record lies in it
    // The month and year of the day last added: records come in runs of a day.
    std::int64_t known_day_ = -1;
    std::size_t known_month_ = 0;
    std::size_t known_year_ = 0;
    bool started_ = false;

    // The bars of a picture by month or year: their values and a day of each.
    std::size_t bars_by_month_or_year(bool by_year, std::int64_t* values,
                                      std::int64_t* first_days) const;
};

// "YYYY-MM-DD" of a day number.
void write_day(line_writer& out, std::int64_t day);
