// SPDX-License-Identifier: MIT
// Summaries of logs: rows of figures over the records a run reports, one row per log (per log
// and UTC day with --summary=day, and per station where a program keeps them), then the same
// rows for all the logs of the run together; a text table that reads at 80 columns, or one JSON
// object or CSV row per row; and a picture of the main figure, a bar per interval of time.
//
// A program gives its figures as a class P with:
//   using figures = ...;               plain data, all zero for a row without records
//   static constexpr summary_column columns[];  its columns, in their order
//   static constexpr bool records_in_text;      whether the text table shows records
//   static constexpr const char* picture_name;  what the picture shows ("upsets")
//   static constexpr const char* limits;        the limits, as the overflow message says them
//   summary_cell cell(const summary_head&, const figures&, std::size_t column, bool in_text)
//       const;                          a cell of a row, in a record or in the text table
//   bool station_less(std::int32_t, std::int32_t) const;  the order of a row's stations
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <type_traits>

#include "diagnostics.h"
#include "line_writer.h"
#include "log_input.h"
#include "log_time.h"
#include "record_output.h"

// What --summary asks for: a row per log, or per log and UTC day ("day"); "total" keeps only the
// rows of all logs together.
struct summary_request {
    bool wanted = false;
    bool by_day = false;
    bool only_total = false;
};

// Reads the value of --summary: none, or a comma list of "day" and "total".
bool summary_request_of(const char* value, summary_request& request);

// The most rows a table of a summary holds, and the most pairs of a row and a distinct thing
// (washview's files hit): far beyond what an archive of decades gives.
constexpr std::size_t summary_rows_most = std::size_t{1} << 22;
constexpr std::size_t summary_distinct_most = std::size_t{1} << 22;

constexpr std::int64_t no_day = -1;
constexpr std::int32_t no_station = -1;

// What every row has besides its program's figures.
struct summary_head {
    std::int64_t day = no_day;  // days since 1970-01-01
    std::int32_t station = no_station;
    std::int64_t records = 0;
    std::int64_t dated_records = 0;  // those with a time: the first and last time are theirs
    log_time first_time = 0;         // the earliest
    log_time last_time = 0;          // the latest
};

// A growing array of plain data in memory of the C library; nothing grows per record, only
// when a new entry comes (its room doubles).
template <class T>
class growing_array {
    static_assert(std::is_trivially_copyable_v<T>, "entries move with realloc");

  public:
    growing_array() = default;
    growing_array(const growing_array&) = delete;
    growing_array& operator=(const growing_array&) = delete;
    ~growing_array() { std::free(items_); }

    // The new entry, zero; nullptr when no memory is left for it.
    T* add() {
        if (count_ == capacity_) {
            const std::size_t capacity = capacity_ == 0 ? 16 : capacity_ * 2;
            void* grown = std::realloc(items_, capacity * sizeof(T));
            if (grown == nullptr) {
                return nullptr;
            }
            items_ = static_cast<T*>(grown);
            capacity_ = capacity;
        }
        T* item = items_ + count_++;
        std::memset(static_cast<void*>(item), 0, sizeof(T));
        return item;
    }
    T& operator[](std::size_t i) { return items_[i]; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    std::size_t size() const { return count_; }
    void clear() { count_ = 0; }

  private:
    T* items_ = nullptr;
    std::size_t count_ = 0;
    std::size_t capacity_ = 0;
};

// An open-addressing index of numbers of entries by a 64-bit key; the entries themselves live
// elsewhere, and key_of tells an entry's key. Its room doubles as it fills.
class key_index {
  public:
    key_index() = default;
    key_index(const key_index&) = delete;
    key_index& operator=(const key_index&) = delete;
    ~key_index() { std::free(slots_); }

    // The entry of key; or, when may_add, entry_count (the number a new entry would take)
    // after its slot is taken for it. False for a key it does not hold and may not add, or when
    // no memory is left.
    template <class KeyOf>
    bool find_or_take(std::uint64_t key, std::size_t entry_count, bool may_add, KeyOf key_of,
                      std::size_t& entry) {
        if ((entry_count + 1) * 2 > capacity_ && !grow(entry_count, key_of)) {
            return false;
        }
        for (std::size_t slot = first_slot(key);; slot = (slot + 1) & (capacity_ - 1)) {
            if (slots_[slot] == 0) {
                if (!may_add) {
                    return false;
                }
                slots_[slot] = static_cast<std::uint32_t>(entry_count + 1);
                entry = entry_count;
                return true;
            }
            if (key_of(slots_[slot] - 1) == key) {
                entry = slots_[slot] - 1;
                return true;
            }
        }
    }
    void clear() {
        if (slots_ != nullptr) {
            std::memset(slots_, 0, capacity_ * sizeof *slots_);
        }
    }

  private:
    // The top bits of the key times the golden ratio: every bit of the key counts.
    std::size_t first_slot(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> shift_);
    }
    template <class KeyOf>
    bool grow(std::size_t entry_count, KeyOf key_of) {
        const std::size_t capacity = capacity_ == 0 ? 64 : capacity_ * 2;
        auto* slots = static_cast<std::uint32_t*>(std::calloc(capacity, sizeof *slots_));
        if (slots == nullptr) {
            return false;
        }
        std::free(slots_);
        slots_ = slots;
        capacity_ = capacity;
        shift_ = 64;
        for (std::size_t room = capacity; room > 1; room >>= 1) {
            --shift_;
        }
        for (std::size_t entry = 0; entry < entry_count; ++entry) {
            std::size_t slot = first_slot(key_of(entry));
            while (slots_[slot] != 0) {
                slot = (slot + 1) & (capacity_ - 1);
            }
            slots_[slot] = static_cast<std::uint32_t>(entry + 1);
        }
        return true;
    }

    std::uint32_t* slots_ = nullptr;  // an entry's number + 1, or 0 for an empty slot
    std::size_t capacity_ = 0;        // a power of two, at least twice the entries
    int shift_ = 64;                  // 64 less the bits of the capacity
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

// A program's column of summary rows: its name in JSON and CSV, and its head in the text table
// (nullptr for a column the text table leaves out).
struct summary_column {
    const char* name;
    const char* head;
};

// The value of a row's cell.
struct summary_cell {
    enum class kind : std::uint8_t {
        none,     // null; "-" in the text table
        number,   // a figure
        boolean,  // true or false
        time,     // a log time: ISO 8601, and in a day's row of the text table its time of day
        day,      // a day number: YYYY-MM-DD
        words,    // the program's own words
        name,     // a text from a log or a command line, escaped in the text table
    };
    kind is = kind::none;
    std::int64_t value = 0;
    const char* text = nullptr;
    std::size_t length = 0;

    static summary_cell number(std::int64_t figure) { return {kind::number, figure, nullptr, 0}; }
    static summary_cell number_or_none(bool known, std::int64_t figure) {
        return known ? number(figure) : summary_cell{};
    }
    static summary_cell flag(bool value) { return {kind::boolean, value ? 1 : 0, nullptr, 0}; }
    static summary_cell time_of(log_time time) { return {kind::time, time, nullptr, 0}; }
    static summary_cell words_of(const char* words) {
        return {kind::words, 0, words, std::strlen(words)};
    }
    static summary_cell name_of(const char* text, std::size_t length) {
        return {kind::name, 0, text, length};
    }
};

// The cells that every row has, in their order, before the program's own columns.
enum summary_head_column : std::size_t {
    column_scope,
    column_file,
    column_day,
    column_records,
    column_first_time,
    column_last_time,
    column_end,
    column_end_offset,
    summary_head_column_count,
};
extern const summary_column summary_head_columns[summary_head_column_count];

// The text table of a summary: rows of cells under their heads, each column as wide as its
// widest cell, tables under banners. Rows are kept until the end, when the widths are known.
class summary_text {
  public:
    // A table's banner: "==> FILE <==", or "==> all logs <==" for nullptr.
    void begin_table(const char* file);
    // The next row's cells, one per column given to print; false when no memory is left.
    bool add_row(const summary_cell* cells, std::size_t count, bool of_a_day);
    // The head line of the columns, then every table. A column of numbers is right-aligned.
    void print(line_writer& out, const char* const* heads, std::size_t count) const;
    void clear();

  private:
    struct kept_cell {
        summary_cell cell;
        bool of_a_day;
    };
    struct kept_table {
        const char* file;
        std::size_t first_cell;
    };
    growing_array<kept_cell> cells_;
    growing_array<kept_table> tables_;
};

// How a log ended, as a summary row names it.
const char* end_name(log_end end);
// Where a log ended: its length when whole, the record that ended it otherwise.
std::uint64_t end_offset(const log_outcome& outcome);

// "PROGRAM: the summary holds at most LIMITS: some records are left out" on err.
void write_summary_overflow(line_writer& out, std::FILE* err, const char* limits);

// The summary of a run: the rows of the log being read and of all logs, the picture, and the
// text table or machine rows.
template <class P>
class summary_run {
  public:
    using figures = typename P::figures;
    using table = summary_table<figures>;

    summary_run(const P& program, summary_request request, output_format format)
        : program_(program), request_(request), format_(format) {
        columns_.name_columns(summary_head_columns);
        columns_.add_columns(P::columns);
    }

    // Before the first log: the CSV head line.
    void begin(line_writer& out) {
        if (format_ == output_format::csv) {
            columns_.write_csv_head(out);
        }
    }

    // A record: its row of the log and of all logs, each given to add_to(row, its table), and
    // the picture. A record without a time counts in its log's row of no day.
    template <class Add>
    void add(log_time time, bool dated, std::int32_t station, std::int64_t picture_value,
             Add add_to) {
        const std::int64_t day = request_.by_day && dated ? time / 86400 : no_day;
        // With only the rows of all logs asked for, a log's own rows are not kept.
        for (table* rows : {&log_rows_, &all_rows_}) {
            if (rows == &log_rows_ && request_.only_total) {
                continue;
            }
            if (typename table::row* row = rows->take(day, station, time, dated)) {
                add_to(*row, *rows);
            }
        }
        if (dated && !picture_.add(time, picture_value)) {
            overflowed_ = true;
        }
    }

    // A record the summary could not take (a program's own table is full).
    void overflow() { overflowed_ = true; }

    // Once a log is read (or could not be opened): its rows, with its name and how it ended;
    // a log without a record has one row of none.
    void end_log(const log_outcome& outcome, const char* name, line_writer& out) {
        ++logs_;
        if (log_rows_.size() == 0) {
            log_rows_.find(no_day, no_station);
        }
        if (!request_.only_total) {
            emit(log_rows_, name, &outcome, out);
        }
        overflowed_ = overflowed_ || log_rows_.overflowed();
        log_rows_.clear();
    }

    // After the last log: the rows of all logs (after several, or asked for alone), then the
    // text table and the picture; status 2 after a message when the summary could not hold
    // all it was given.
    int end(line_writer& out, std::FILE* err) {
        if (request_.only_total || logs_ > 1) {
            if (all_rows_.size() == 0) {
                all_rows_.find(no_day, no_station);
            }
            emit(all_rows_, nullptr, nullptr, out);
        }
        overflowed_ = overflowed_ || all_rows_.overflowed();
        if (format_ == output_format::text) {
            print_text(out);
            picture_.print(out, P::picture_name);
        }
        if (overflowed_) {
            write_summary_overflow(out, err, P::limits);
            return 2;
        }
        return 0;
    }

  private:
    static constexpr std::size_t program_columns = std::size(P::columns);
    static constexpr std::size_t text_columns_most = program_columns + 3;

    // The rows of a table, in the order of their days, then of their stations.
    void emit(table& rows, const char* file, const log_outcome* outcome, line_writer& out) {
        order_.clear();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (std::uint32_t* at = order_.add()) {
                *at = static_cast<std::uint32_t>(i);
            } else {
                overflowed_ = true;
            }
        }
        std::uint32_t* first = &order_[0];
        std::sort(first, first + order_.size(), [&](std::uint32_t a, std::uint32_t b) {
            const summary_head& x = rows[a].head;
            const summary_head& y = rows[b].head;
            return x.day != y.day ? x.day < y.day : program_.station_less(x.station, y.station);
        });
        if (format_ == output_format::text) {
            text_.begin_table(file);
        }
        for (std::size_t i = 0; i < order_.size(); ++i) {
            const typename table::row& row = rows[order_[i]];
            format_ == output_format::text ? keep_text_row(row, outcome)
                                           : write_row(row, file, outcome, out);
        }
    }

    summary_cell head_cell(std::size_t column, const summary_head& head, const char* file,
                           const log_outcome* outcome) const {
        switch (column) {
            case column_scope:
                return summary_cell::words_of(file != nullptr ? "log" : "all");
            case column_file:
                return file != nullptr ? summary_cell::name_of(file, std::strlen(file))
                                       : summary_cell{};
            case column_day:
                return head.day == no_day ? summary_cell{}
                                          : summary_cell{summary_cell::kind::day, head.day};
            case column_records:
                return summary_cell::number(head.records);
            case column_first_time:
                return head.dated_records > 0 ? summary_cell::time_of(head.first_time)
                                              : summary_cell{};
            case column_last_time:
                return head.dated_records > 0 ? summary_cell::time_of(head.last_time)
                                              : summary_cell{};
            case column_end:
                return outcome != nullptr ? summary_cell::words_of(end_name(outcome->end))
                                          : summary_cell{};
            default:
                return outcome != nullptr && outcome->end != log_end::read_error
                           ? summary_cell::number(static_cast<std::int64_t>(end_offset(*outcome)))
                           : summary_cell{};
        }
    }

    void write_row(const typename table::row& row, const char* file, const log_outcome* outcome,
                   line_writer& out) {
        columns_.begin(out, format_);
        for (std::size_t column = 0; column < summary_head_column_count + program_columns;
             ++column) {
            const summary_cell cell =
                column < summary_head_column_count
                    ? head_cell(column, row.head, file, outcome)
                    : program_.cell(row.head, row.figures, column - summary_head_column_count,
                                    false);
            write_field(column, cell);
        }
        columns_.end();
    }

    void write_field(std::size_t column, const summary_cell& cell) {
        switch (cell.is) {
            case summary_cell::kind::none:
                columns_.set_null(column);
                break;
            case summary_cell::kind::number:
                columns_.set_number(column, cell.value);
                break;
            case summary_cell::kind::boolean:
                columns_.set_boolean(column, cell.value != 0);
                break;
            case summary_cell::kind::time:
                columns_.set_time(column, static_cast<log_time>(cell.value));
                break;
            case summary_cell::kind::day: {
                char text[16];
                line_writer day_text(nullptr, text, sizeof text);
                write_day(day_text, cell.value);
                columns_.set_text(column, text, day_text.size());
                break;
            }
            case summary_cell::kind::words:
            case summary_cell::kind::name:
                columns_.set_text(column, cell.text, cell.length);
                break;
        }
    }

    // The text table's columns: the day (by day), the records (where the program shows them),
    // the program's columns with a head, and how the log ended.
    std::size_t text_heads(const char* (&heads)[text_columns_most]) const {
        std::size_t count = 0;
        if (request_.by_day) {
            heads[count++] = "day";
        }
        if (P::records_in_text) {
            heads[count++] = "records";
        }
        for (const summary_column& column : P::columns) {
            if (column.head != nullptr) {
                heads[count++] = column.head;
            }
        }
        heads[count++] = "end";
        return count;
    }

    void keep_text_row(const typename table::row& row, const log_outcome* outcome) {
        summary_cell cells[text_columns_most];
        std::size_t count = 0;
        if (request_.by_day) {
            cells[count++] = head_cell(column_day, row.head, nullptr, nullptr);
        }
        if (P::records_in_text) {
            cells[count++] = summary_cell::number(row.head.records);
        }
        for (std::size_t column = 0; column < program_columns; ++column) {
            if (P::columns[column].head != nullptr) {
                cells[count++] = program_.cell(row.head, row.figures, column, true);
            }
        }
        cells[count++] = head_cell(column_end, row.head, nullptr, outcome);
        if (!text_.add_row(cells, count, row.head.day != no_day)) {
            overflowed_ = true;
        }
    }

    void print_text(line_writer& out) {
        const char* heads[text_columns_most];
        text_.print(out, heads, text_heads(heads));
    }

    const P& program_;
    summary_request request_;
    output_format format_;
    record_output columns_;
    table log_rows_;
    table all_rows_;
    summary_picture picture_;
    summary_text text_;
    growing_array<std::uint32_t> order_;
    int logs_ = 0;
    bool overflowed_ = false;
};
