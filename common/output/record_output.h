// SPDX-License-Identifier: MIT
// Records for machines: one JSON object per line (JSON Lines), or one CSV row per record under a
// head line of the column names (RFC 4180, LF line ends). A program's columns are a constant
// table, named once per run in their fixed order; then each record is written field by field as
// its values are given, in the order of their columns. A null field is null in JSON and empty in
// CSV; a column that a record does not give is not a field of that record at all: JSON leaves its
// key out, CSV leaves its place empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "output/line_writer.h"
#include "time/log_time.h"

enum class output_format { text, json, csv, svg };  // svg: of a summary only

// A text as a JSON string, quotes included, always valid UTF-8: a valid UTF-8 sequence passes
// as it is, a byte that is part of none becomes U+FFFD, and control characters are \u00XX;
// the line and paragraph separators are \u2028 and \u2029, so that no line reader splits a
// record at them.
// Kept out of line: the record loop is flattened, and a text's checks belong in one place.
[[gnu::noinline]] void write_json_string(line_writer& out, const char* text, std::size_t length);
// A text as a CSV field, valid UTF-8 as in JSON: quoted, with its quotes doubled, when it holds
// a comma, a quote, a line end or another control character. On a terminal each byte of a
// control character is shown as '?'.
[[gnu::noinline]] void write_csv_field(line_writer& out, const char* text, std::size_t length);

class record_output {
  public:
    static constexpr std::size_t max_columns = 64;

    // Names the columns of a program's column table, each entry with its name: once per run.
    template <class Column, std::size_t count>
    void name_columns(const Column (&table)[count]) {
        if (count_ != 0) {
            return;
        }
        for (const Column& entry : table) {
            add_column(entry.name);
        }
    }
    // Names more columns behind those named so far.
    template <class Column, std::size_t count>
    void add_columns(const Column (&table)[count]) {
        for (const Column& entry : table) {
            add_column(entry.name);
        }
    }
    // Names one more column behind those named so far.
    void add_column(const char* name);
    void write_csv_head(line_writer& out) const;

    // Starts a record on out. Its fields follow, each column at most once and in the order of
    // the columns; end() closes the record and its line.
    void begin(line_writer& out, output_format format);
    void set_null(std::size_t column) {
        start_field(column);
        if (json_) {
            out_->text("null", 4);
        }
    }
    void set_number(std::size_t column, std::int64_t value) {
        start_field(column);
        out_->decimal(value);
    }
    // The value when the record has one, else null: one field either way.
    void set_number_or_null(std::size_t column, bool present, std::int64_t value) {
        start_field(column);
        if (present) {
            out_->decimal(value);
        } else if (json_) {
            out_->text("null", 4);
        }
    }
    void set_boolean(std::size_t column, bool value);
    // Columns first, first + 1, ... each the value of its entry when bit i of present is set,
    // else null: the counters of a record, with the order checked and the format chosen once.
    void set_numbers_or_null(std::size_t first, const std::int64_t* values, std::size_t count,
                             std::uint32_t present);
    void set_text(std::size_t column, const char* text, std::size_t length) {
        start_field(column);
        if (json_) {
            write_json_string(*out_, text, length);
        } else {
            write_csv_field(*out_, text, length);
        }
    }
    void set_text(std::size_t column, const char* text);
    // A log time as "YYYY-MM-DDThh:mm:ssZ".
    void set_time(std::size_t column, log_time time);
    // The name of the log, the same text for all its records: rendered once per log.
    void set_file_name(std::size_t column, const char* name);
    void end();

  private:
    // Writes what stands between the last field and this column's value: the separators of the
    // columns passed over and, in JSON, the key.
    // Inlined into every field's writer: it is most of the work of a number's field.
    [[gnu::always_inline]] void start_field(std::size_t column) {
        if (column < next_column_ || column >= count_) {
            std::abort();  // fields out of their columns' order are a fault of the program
        }
        if (json_) {
            // Each key is kept with the comma that goes before it in all but the first field.
            const std::size_t skip = first_field_ ? 1 : 0;
            out_->padded_text(keys_ + key_start_[column] + skip, key_length_[column] - skip);
        } else if (column == next_column_) {
            // Most fields follow the one before them: one comma, none before the first.
            if (column > 0) {
                out_->character(',');
            }
        } else {
            start_csv_gap(column);
        }
        first_field_ = false;
        next_column_ = column + 1;
    }
    // The commas of the columns a CSV row passes over before this one.
    void start_csv_gap(std::size_t column);

    const char* names_[max_columns] = {};
    std::size_t count_ = 0;
    // Each column's JSON key, ,"name":, rendered once, with room behind the last to be copied
    // in one piece of line_writer::padded_text_room bytes.
    char keys_[2048 + line_writer::padded_text_room] = {};
    std::size_t key_start_[max_columns] = {};
    std::size_t key_length_[max_columns] = {};
    std::size_t keys_used_ = 0;
    std::size_t longest_key_ = 0;
    // The record being written.
    line_writer* out_ = nullptr;
    bool json_ = false;
    std::size_t next_column_ = 0;
    bool first_field_ = false;  // set by begin()
    // The last file name set, as JSON or CSV renders it, keyed on the name's pointer and the
    // format: every record of a log is given the same pointer, the one its run names it by.
    const char* file_name_ = nullptr;
    bool file_name_json_ = false;
    char file_name_text_[512] = {};
    std::size_t file_name_length_ = 0;
    // The date part "YYYY-MM-DDT" of the last time set: records of one day share it.
    char date_text_[12] = {};
    std::uint32_t date_day_ = 0;
    bool date_known_ = false;
};
