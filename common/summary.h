// SPDX-License-Identifier: MIT
// Summaries of logs: rows of figures over the records a run reports, one row per log (per log
// and UTC day with --summary=day, and per station where a program keeps them), then the same
// rows for all the logs of the run together; and a picture of the main figure, a bar per day.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "line_writer.h"
#include "log_input.h"
#include "log_time.h"
#include "record_output.h"

enum class summary_mode : std::uint8_t {
    none,   // records, not a summary
    whole,  // a row per log (and station)
    day,    // a row per log, UTC day (and station)
};

// Reads the value of --summary: none for the whole log, "day" for a row a day.
bool summary_mode_of(const char* value, summary_mode& mode);

constexpr std::size_t summary_rows_most = 4096;
constexpr std::int64_t every_day = -1;
constexpr int no_station = -1;

// What every row has besides its program's figures. Every member starts 0, so that tables of
// rows in static storage are zeros, which take no room in the program until they are used.
struct summary_head {
    std::int64_t day = 0;  // days since 1970-01-01, or every_day
    int station = 0;       // the program's number of the station, or no_station
    long records = 0;
    log_time first_time = 0;
    log_time last_time = 0;
};

// The rows of a summary, each found by its day and station, in a table of fixed size: nothing is
// allocated. A key beyond the table's rows finds no row, and the table says it overflowed. A
// table is cleared before its first use; it has no constructor of its own, so that a table in
// static storage needs no code to start.
template <class Figures>
class summary_table {
  public:
    struct row {
        summary_head head;
        Figures figures;
    };

    // Only the slots in use are cleared, so that a table in static storage touches no more of
    // it than its rows take.
    void clear() {
        for (std::size_t i = 0; i < count_; ++i) {
            slots_[row_slot_[i]] = 0;
        }
        count_ = 0;
        overflowed_ = false;
        last_ = nullptr;
    }

    // The row of a record of this time and station, counted in its head; nullptr when full.
    row* take(std::int64_t day, int station, log_time time) {
        row* found = find(day, station);
        if (found == nullptr) {
            return nullptr;
        }
        summary_head& head = found->head;
        if (head.records == 0 || time < head.first_time) {
            head.first_time = time;
        }
        if (head.records == 0 || time > head.last_time) {
            head.last_time = time;
        }
        ++head.records;
        return found;
    }

    // The rows in the order of their days, then of their stations.
    std::size_t sorted(const row* (&order)[summary_rows_most]) const {
        for (std::size_t i = 0; i < count_; ++i) {
            order[i] = &rows_[i];
        }
        std::sort(order, order + count_, [](const row* a, const row* b) {
            return a->head.day != b->head.day ? a->head.day < b->head.day
                                              : a->head.station < b->head.station;
        });
        return count_;
    }

    bool overflowed() const { return overflowed_; }

  private:
    static constexpr std::size_t slot_count = 2 * summary_rows_most;

    row* find(std::int64_t day, int station) {
        if (last_ != nullptr && last_->head.day == day && last_->head.station == station) {
            return last_;
        }
        const auto hash = static_cast<std::uint64_t>(day) * 0x9E3779B97F4A7C15u +
                          static_cast<std::uint64_t>(station + 1) * 0xC2B2AE3D27D4EB4Fu;
        const std::size_t first = (hash >> 20) % slot_count;
        for (std::size_t probe = 0; probe < slot_count; ++probe) {
            const std::size_t slot = (first + probe) % slot_count;
            const std::int32_t at = slots_[slot] - 1;  // 0: an empty slot
            if (at < 0) {
                if (count_ == summary_rows_most) {
                    overflowed_ = true;
                    return nullptr;
                }
                row& made = rows_[count_];
                made = row{};
                made.head.day = day;
                made.head.station = station;
                row_slot_[count_] = static_cast<std::int32_t>(slot);
                slots_[slot] = static_cast<std::int32_t>(++count_);
                return last_ = &made;
            }
            if (rows_[at].head.day == day && rows_[at].head.station == station) {
                return last_ = &rows_[at];
            }
        }
        overflowed_ = true;
        return nullptr;
    }

    row rows_[summary_rows_most];
    std::size_t count_ = 0;
    bool overflowed_ = false;
    std::int32_t slots_[slot_count] = {};            // a row's number + 1, or 0
    std::int32_t row_slot_[summary_rows_most] = {};  // each row's slot
    row* last_ = nullptr;
};

// A set of keys (a row and a thing in it, such as a file number) of fixed size, to count the
// distinct things of each row: what does not fit is not counted, and the set says it overflowed.
class distinct_keys {
  public:
    // True when the key is new to the set.
    bool insert(std::uint64_t key);
    void clear();
    bool overflowed() const { return overflowed_; }

  private:
    static constexpr std::size_t slot_count = 1 << 14;
    std::uint64_t keys_[slot_count] = {};          // a key + 1, or 0 for an empty slot
    std::uint16_t used_[slot_count * 3 / 4] = {};  // the slots in use, to clear them
    std::size_t count_ = 0;
    bool overflowed_ = false;
};

// The key of a thing of a row: its day and station, and the thing's own number.
inline std::uint64_t row_key(const summary_head& head, std::uint32_t thing) {
    return (static_cast<std::uint64_t>(head.day + 1) << 40) ^
           (static_cast<std::uint64_t>(head.station + 1) << 32) ^ thing;
}

// The picture of a run's main figure: a bar per UTC day, or per hour when every record of the
// run lies in one day; at most summary_rows_most days, later ones added to the last bar.
class summary_bars {
  public:
    void add(log_time time, std::int64_t value);
    // The bars, "#" scaled to the widest of 50, each with its label and figure; nothing for a
    // run without a record.
    void print(line_writer& out, const char* figure_name) const;

  private:
    std::int64_t days_[summary_rows_most] = {};
    std::int64_t day_values_[summary_rows_most] = {};
    std::size_t day_count_ = 0;
    std::int64_t hour_values_[24] = {};
    // All 0 at first, as the tables' rows are.
    std::int64_t first_day_ = 0;
    bool started_ = false;
    bool several_days_ = false;
};

// "YYYY-MM-DD" of a day number.
void write_day(line_writer& out, std::int64_t day);

// The columns that every summary row has, in their order, before the program's own figures.
struct summary_column {
    const char* name;
};
constexpr summary_column summary_head_columns[] = {
    {"file"}, {"day"}, {"records"}, {"first_time"}, {"last_time"}, {"end"}, {"end_offset"},
};
constexpr std::size_t summary_head_column_count = std::size(summary_head_columns);

// The head's fields of a row for machines: file (null for the rows of all logs together), day
// (null without --summary=day), records, the first and last time, and how the log ended (null
// for the rows of all logs).
void write_summary_head(record_output& columns, const char* file, const summary_head& head,
                        const log_outcome* outcome);

// The same for a person: a fixed-width start of the row, its day only with --summary=day; and
// the head line of those columns. The program's figures follow, then the file's name.
void print_summary_head(line_writer& out, const summary_head& head, const log_outcome* outcome,
                        summary_mode mode);
void print_summary_title(line_writer& out, summary_mode mode);
