// SPDX-License-Identifier: MIT
// Records for machines: one JSON object per line (JSON Lines), or one CSV row per record under a
// head line of the column names (RFC 4180, LF line ends). A program names its columns once, in
// their fixed order, then for each record sets the values it has and writes the record. A null
// column is null in JSON and empty in CSV; a column left unset is not a field of this record at
// all: JSON leaves its key out, CSV leaves its place empty.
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

    // Every column unset, for the next record.
    void clear();
    void set_null(std::size_t column);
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
    // plain_text needs no escaping in JSON nor quotes in CSV: it holds no quote, comma,
    // backslash, control byte or byte from 0x80 up.
    enum class value_kind : std::uint8_t { unset, null, number, boolean, text, plain_text };
    struct value {
        value_kind kind;
        std::int64_t number;
        const char* text;
        std::size_t length;
    };

    const char* names_[max_columns] = {};
    std::size_t count_ = 0;
    // Each column's JSON key, "name":, rendered once, with room to be copied a word at a time.
    char keys_[2048 + 8] = {};
    std::size_t key_start_[max_columns] = {};
    std::size_t key_length_[max_columns] = {};
    std::size_t keys_used_ = 0;
    value values_[max_columns] = {};
    char storage_[1024] = {};
    std::size_t stored_ = 0;
    // The date part "YYYY-MM-DDT" of the last time set: records of one day share it.
    char date_text_[12] = {};
    std::uint32_t date_day_ = 0;
    bool date_known_ = false;
};

// A text as a JSON string, quotes included: control bytes and bytes from 0x80 up as \u00XX.
void write_json_string(line_writer& out, const char* text, std::size_t length);
// A text as a CSV field: quoted, with its quotes doubled, when it holds a comma, a quote or a
// line end.
void write_csv_field(line_writer& out, const char* text, std::size_t length);
