// SPDX-License-Identifier: MIT
// Summaries of logs: rows of figures over the records a run reports, one row per log (per log
// and UTC day with --summary=day, and per station where a program keeps them), then the same
// rows for all the logs of the run together; and a picture of the main figure, a bar per day.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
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
    long dated_records = 0;  // those with a time: first_time and last_time are theirs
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

    // The row of a record of this time (none unless dated) and station, counted in its head;
    // nullptr when full.
    row* take(std::int64_t day, int station, log_time time, bool dated = true) {
        row* found = find(day, station);
        if (found == nullptr) {
            return nullptr;
        }
        summary_head& head = found->head;
        if (dated && (head.dated_records == 0 || time < head.first_time)) {
            head.first_time = time;
        }
        if (dated && (head.dated_records == 0 || time > head.last_time)) {
            head.last_time = time;
        }
        head.dated_records += dated ? 1 : 0;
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
    static constexpr std::size_t slot_count = 1 << 13;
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

// "PROGRAM: the summary holds at most LIMITS: some records are left out" on err.
void write_summary_overflow(line_writer& out, std::FILE* err, const char* limits);

// The summary of a run for a program's figures: the rows of the log being read and of all logs,
// the picture and the columns of machine rows, with the program's part given by start(): the
// title of its figures in the text table, the figure of the picture, and a row's figures as text
// and for machines. Its members start as zeros, so that a summary in static storage takes no
// room until it is used.
template <class Figures>
class summary_run {
  public:
    using figures_printer = void (*)(const void* owner, const summary_head& head,
                                     const Figures& figures, line_writer& out);
    using figures_writer = void (*)(const void* owner, const summary_head& head,
                                    const Figures& figures, record_output& columns);

    summary_table<Figures> log_rows;
    summary_table<Figures> run_rows;
    summary_bars bars;
    summary_mode mode = summary_mode::none;

    // Ready for a run, its columns named: the head's, then the figures'.
    template <class Column, std::size_t count>
    void start(summary_mode run_mode, output_format run_format,
               const Column (&figure_columns)[count], const char* title, const char* figure,
               figures_printer printer, figures_writer writer, const void* program) {
        mode = run_mode;
        format_ = run_format;
        log_rows.clear();
        run_rows.clear();
        bars = summary_bars{};
        columns_ = record_output{};
        columns_.name_columns(summary_head_columns);
        columns_.add_columns(figure_columns);
        title_ = title;
        figure_name_ = figure;
        print_ = printer;
        write_ = writer;
        owner_ = program;
        logs_ = 0;
    }

    // Before the first log: the CSV head line, or the title line of the text table.
    void begin(line_writer& out) {
        if (format_ == output_format::csv) {
            columns_.write_csv_head(out);
        } else if (format_ == output_format::text) {
            print_summary_title(out, mode);
            out.text(title_).text("  file").end_line();
        }
    }

    // Once a log is read: its rows, with its name and how it ended.
    void end_log(const log_outcome& outcome, const char* name, line_writer& out) {
        emit(log_rows, name, &outcome, out);
        log_rows.clear();
        ++logs_;
    }

    // After the last log: the rows of all logs (after several), the picture under a text
    // summary; status 2 after a message when the summary could not hold all it was given.
    int end(bool overflowed, const char* limits, line_writer& out, std::FILE* err) {
        if (logs_ > 1) {
            emit(run_rows, nullptr, nullptr, out);
        }
        if (format_ == output_format::text) {
            bars.print(out, figure_name_);
        }
        if (overflowed) {
            write_summary_overflow(out, err, limits);
            return 2;
        }
        return 0;
    }

  private:
    void emit(const summary_table<Figures>& table, const char* file, const log_outcome* outcome,
              line_writer& out) {
        static const typename summary_table<Figures>::row* order[summary_rows_most];
        const std::size_t count = table.sorted(order);
        for (std::size_t i = 0; i < count; ++i) {
            const summary_head& head = order[i]->head;
            if (format_ == output_format::text) {
                print_summary_head(out, head, outcome, mode);
                print_(owner_, head, order[i]->figures, out);
                out.text("  ").text(file != nullptr ? file : "(all)").end_line();
                continue;
            }
            columns_.begin(out, format_);
            write_summary_head(columns_, file, head, outcome);
            write_(owner_, head, order[i]->figures, columns_);
            columns_.end();
        }
    }

    output_format format_ = output_format::text;
    record_output columns_;
    const char* title_ = nullptr;
    const char* figure_name_ = nullptr;
    figures_printer print_ = nullptr;
    figures_writer write_ = nullptr;
    const void* owner_ = nullptr;
    int logs_ = 0;
};
