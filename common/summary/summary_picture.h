// SPDX-License-Identifier: MIT
// The picture of a summary's main figure: bars of its intervals of time, the intervals no log
// covers, and the figure of each UTC hour of each day.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "contract/run_request.h"
#include "output/line_writer.h"
#include "summary/summary_table.h"
#include "time/log_time.h"

// The intervals of a picture's bars, from the finest on; each fits its span of days.
enum class picture_interval : std::uint8_t { hour, day, week, month, year };

// The bars of a picture, worked out once for the text and the SVG.
struct picture_bars {
    static constexpr std::size_t most = 140;  // 137 years of log times, 100 of any other interval
    picture_interval of = picture_interval::hour;
    std::size_t count = 0;
    std::int64_t values[most] = {};
    // The first day of each bar's interval that the picture spans (the span's own first day
    // for the first bar of a week, month or year); for bars of hours, the day of the hours.
    std::int64_t first_days[most] = {};
    // A bar of an interval that no log of the run covers: no record in it, and outside every
    // log's first-to-last time.
    bool missing[most] = {};
    // While a log of the run holds no dated record (its span unknown), such a bar is unknown
    // instead: a log may hold it.
    bool unknown[most] = {};
    std::int64_t widest = 0;
    bool any_missing = false;
    bool any_unknown = false;
    long undated_logs = 0;
};

// The picture of a run's main figure: a bar per hour when every record lies in one UTC day,
// else per day up to 92 days, per week (from Monday) up to 100 weeks, per month up to 100
// months, and per year beyond; every interval from the first record's to the last's has its
// bar, an empty one for nothing, a missing one where no log covers it.
class summary_picture {
  public:
    summary_picture() = default;
    summary_picture(const summary_picture&) = delete;
    summary_picture& operator=(const summary_picture&) = delete;
    ~summary_picture() {
        release_days();
        std::free(month_tallies_);
    }

    // False when no memory is left for the picture.
    bool add(log_time time, std::int64_t value);
    // A log's first and last dated record: the time the log covers. False when no memory is
    // left for it.
    bool add_log_span(log_time first, log_time last);
    // A log that holds no dated record: the time it covers is not known.
    void add_undated_log() { ++undated_logs_; }
    // Whether a day is drawn as a time that no log covers, or one that is unknown.
    bool day_unrecorded(std::int64_t day) const;
    long undated_logs() const { return undated_logs_; }

    bool started() const { return started_; }
    std::int64_t first_day() const { return first_day_; }
    std::int64_t last_day() const { return last_day_; }
    picture_bars bars() const;

    // The figure of each hour of each day, kept while the days are: the map of hours.
    bool hours_kept() const { return started_ && days_kept_; }
    std::int64_t hour_value(std::int64_t day, int hour) const {
        return hour_values_of_days_[day * 24 + hour];
    }
    bool hour_has_records(std::int64_t day, int hour) const {
        return hour_records_of_days_[day * 24 + hour] != 0;
    }

    // The title, a legend when an interval is missing, and the bars, "#" scaled to the widest
    // of 50 ("." for a missing one); nothing without a record.
    void print(line_writer& out, const char* figure_name) const;

  private:
    // A log time's day, month and year lie within these: every day, month and year a value,
    // once the first comes. The days are kept only while their span may be drawn by day or
    // week, about two years: a run of decades is drawn by month or year.
    static constexpr std::size_t day_count = 49711;
    static constexpr std::int64_t most_days_kept = 707;
    static constexpr std::size_t month_count = 137 * 12;
    static constexpr std::size_t year_count = 137;
    // Each figure, and how many records it sums: an interval of none is missing when no log
    // covers it.
    struct tally {
        std::int64_t value;
        std::int64_t records;
    };
    tally* day_tallies_ = nullptr;
    tally* month_tallies_ = nullptr;  // from January 1970
    std::int64_t* hour_values_of_days_ = nullptr;
    std::uint8_t* hour_records_of_days_ = nullptr;  // 1 where an hour has a record
    tally year_tallies_[year_count] = {};           // from 1970
    bool days_kept_ = true;
    std::int64_t first_day_ = 0;
    std::int64_t last_day_ = 0;
    // The month and year of the day last added: records come in runs of a day.
    std::int64_t known_day_ = -1;
    std::size_t known_month_ = 0;
    std::size_t known_year_ = 0;
    bool started_ = false;
    long undated_logs_ = 0;
    struct log_span {
        log_time first;
        log_time last;
    };
    growing_array<log_span> log_spans_;

    void release_days();
    bool covered(std::int64_t start, std::int64_t end) const;
    // The bars of a picture by month or year: their tallies and a day of each.
    std::size_t bars_by_month_or_year(bool by_year, tally* tallies, std::int64_t* first_days) const;
};

// "YYYY-MM-DD" of a day number.
void write_day(line_writer& out, std::int64_t day);

// A summary row's interval: the key of a log time's interval (hours, days, the Monday of its
// ISO week, months or years since 1970), the interval's name ("hour", "day" ...), and the text
// of a key: "1992-03-10 07:00", "1992-03-10", "1992-W11", "1992-03", "1992".
std::int64_t row_key(row_interval interval, log_time time);
const char* interval_name(row_interval interval);
constexpr std::size_t row_label_room = 24;
const char* row_label(row_interval interval, std::int64_t key, char (&text)[row_label_room]);
// The label of the bar that holds a day: its day, its week's Monday, its month or year.
void write_bar_label(line_writer& out, picture_interval of, std::int64_t day);
// The title of a picture: "FIGURE per INTERVAL, FIRST to LAST (UTC)", or "... of DAY (UTC)".
void write_picture_title(line_writer& out, const char* figure_name, picture_interval of,
                         std::int64_t first_day, std::int64_t last_day);
// The parts of steps that a figure is of the widest, to the nearest (a half rounds up), at
// least one for a figure above 0; exact for any figures.
std::int64_t scaled_to(std::int64_t value, std::int64_t widest, std::int64_t steps);
