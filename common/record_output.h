// SPDX-License-Identifier: MIT
// Records for machines: one JSON object per line (JSON Lines), or one CSV row per record under a
// head line of the column names (RFC 4180, LF line ends). A program names its columns once, in
// their fixed order, then for each record sets the values it has and writes the record; a column
// left unset is null in JSON and empty in CSV.
#pragma once

#include <cstddef>
#include <cstdint>

#include "line_writer.h"
#include "log_time.h"

enum class output_format { text, json, csv };

class record_output {
  public:
    static constexpr std::size_t max_columns = 64;

    // The index of a column of this name, added behind the others when it is new.
    std::size_t column(const char* name);
    std::size_t column_count() const { return count_; }
    const char* column_name(std::size_t column) const { return names_[column]; }

    // Every column back to null, for the next record.
    void clear();
    void set_number(std::size_t column, std::int64_t value);
    void set_boolean(std::size_t column, bool value);
    // The text must live until the record is written.
    void set_text(std::size_t column, const char* text, std::size_t length);
    void set_text(std::size_t column, const char* text);
    // Copies the text into the record's own storage.
    void set_copied_text(std::size_t column, const char* text, std::size_t length);
    // A log time as "YYYY-MM-DDThh:mm:ssZ".
    void set_time(std::size_t column, log_time time);

    void write_csv_head(line_writer& out) const;
    void write(line_writer& out, output_format format) const;

  private:
    enum class value_kind : std::uint8_t { null, number, boolean, text };
    struct value {
        value_kind kind;
        std::int64_t number;
        const char* text;
        std::size_t length;
    };

    const char* names_[max_columns] = {};
    std::size_t count_ = 0;
    value values_[max_columns] = {};
    char storage_[1024] = {};
    std::size_t stored_ = 0;
};

// A text as a JSON string, quotes included: control bytes and bytes from 0x80 up as \u00XX.
void write_json_string(line_writer& out, const char* text, std::size_t length);
// A text as a CSV field: quoted, with its quotes doubled, when it holds a comma, a quote or a
// line end.
void write_csv_field(line_writer& out, const char* text, std::size_t length);
