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
    ~summary_picture() { std::free(day_values_); }

    // False when no memory is left for the picture.
    bool add(log_time time, std::int64_t value);
    // The title and the bars, "#" scaled to the widest of 50; nothing without a record.
    void print(line_writer& out, const char* figure_name) const;

  private:
    // A log time's day lies within these: every day a value, once the first comes.
    static constexpr std::size_t day_count = 49711;
    std::int64_t* day_values_ = nullptr;
    std::int64_t first_day_ = 0;
    std::int64_t last_day_ = 0;
    std::int64_t hour_values_[24] = {};  // of first_day_, while every record lies in it
    bool started_ = false;
};

// "YYYY-MM-DD" of a day number.
void write_day(line_writer& out, std::int64_t day);
