// SPDX-License-Identifier: MIT
// The tables of a summary: its rows, each found by its day and station, and the sets of the
// distinct things of its rows; in memory of the C library that grows with the rows, never per
// record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "base/growing_table.h"
#include "time/log_time.h"

// The most rows a table of a summary holds, and the most pairs of a row and a distinct thing
// (washview's files hit): far beyond what an archive of decades gives.
constexpr std::size_t summary_rows_most = std::size_t{1} << 22;
constexpr std::size_t summary_distinct_most = std::size_t{1} << 22;

constexpr std::int64_t no_day = -1;
constexpr std::int32_t no_station = -1;
// The station of the text table's row of all stations of a day.
constexpr std::int32_t all_stations = -2;

// What every row has besides its program's figures.
struct summary_head {
    std::int64_t day = no_day;  // days since 1970-01-01
    std::int32_t station = no_station;
    std::int64_t records = 0;
    std::int64_t dated_records = 0;  // those with a time: the first and last time are theirs
    log_time first_time = 0;         // the earliest
    log_time last_time = 0;          // the latest
};

// A set of 64-bit keys, to count the distinct things of each row; what does not fit is not
// counted, and the set says it overflowed.
class distinct_keys {
  public:
    explicit distinct_keys(std::size_t most = summary_distinct_most) : most_(most) {}
    // True when the key is new to the set.
    bool insert(std::uint64_t key);
    void clear();
    bool overflowed() const { return overflowed_; }

  private:
    std::size_t most_;
    growing_array<std::uint64_t> keys_;
    key_index index_;
    bool overflowed_ = false;
};

// The rows of a summary, each found by its day and station; at most most_rows of them, and as
// many pairs of a row and a distinct thing.
template <class Figures, std::size_t most_rows = summary_rows_most,
          std::size_t most_distinct = summary_distinct_most>
class summary_table {
  public:
    struct row {
        summary_head head;
        Figures figures;
    };

    // The row of a record of this day and station, with the record counted in its head (at its
    // time when it has one); nullptr when the table can hold no more rows.
    row* take(std::int64_t day, std::int32_t station, log_time time, bool dated) {
        row* found = find(day, station);
        if (found == nullptr) {
            return nullptr;
        }
        summary_head& head = found->head;
        if (dated) {
            if (head.dated_records == 0 || time < head.first_time) {
                head.first_time = time;
            }
            if (head.dated_records == 0 || time > head.last_time) {
                head.last_time = time;
            }
            ++head.dated_records;
        }
        ++head.records;
        return found;
    }
    // The row of a day and station, made without a record when new; nullptr when full.
    row* find(std::int64_t day, std::int32_t station) {
        if (last_ < rows_.size() && rows_[last_].head.day == day &&
            rows_[last_].head.station == station) {
            return &rows_[last_];
        }
        const std::uint64_t key = key_of(day, station);
        std::size_t entry = 0;
        const auto entry_key = [this](std::size_t i) {
            return key_of(rows_[i].head.day, rows_[i].head.station);
        };
        if (!index_.find_or_take(key, rows_.size(), rows_.size() < most_rows, entry_key, entry)) {
            overflowed_ = true;
            return nullptr;
        }
        if (entry == rows_.size()) {
            row* made = rows_.add();
            if (made == nullptr) {
                overflowed_ = true;
                return nullptr;
            }
            made->head.day = day;
            made->head.station = station;
        }
        last_ = entry;
        return &rows_[entry];
    }
    // Counts a thing of a row (washview's file) once: true when it is new to the row.
    bool first_of_row(const row& in, std::uint32_t thing) {
        const auto number = static_cast<std::uint64_t>(&in - &rows_[0]);
        const bool added = distinct_.insert(number << 32 | thing);
        overflowed_ = overflowed_ || distinct_.overflowed();
        return added;
    }

    std::size_t size() const { return rows_.size(); }
    row& operator[](std::size_t i) { return rows_[i]; }
    const row& operator[](std::size_t i) const { return rows_[i]; }
    bool overflowed() const { return overflowed_; }
    void clear() {
        rows_.clear();
        index_.clear();
        distinct_.clear();
        last_ = 0;
    }

  private:
    static std::uint64_t key_of(std::int64_t day, std::int32_t station) {
        return static_cast<std::uint64_t>(day + 1) << 32 | static_cast<std::uint32_t>(station + 1);
    }

    growing_array<row> rows_;
    key_index index_;
    distinct_keys distinct_{most_distinct};
    std::size_t last_ = 0;  // the row last found: records of one row come in runs
    bool overflowed_ = false;
};
