// SPDX-License-Identifier: MIT
// castview's machine records: the columns every record has, the log's version and format, the
// record's length word, every counter of the body layout under its own name, and the bytes not
// accounted for.

#include "base/count_of.h"
#include "bl_layout.h"
#include "castview.h"

namespace {

// Where a column's value comes from, behind the columns every record has.
enum class bl_source : std::uint8_t {
    version,
    newer_format,
    length,
    counter,
    unaccounted_bytes,
};

struct bl_column {
    const char* name;
    bl_source source;
    bl_counter counter;
};

constexpr bl_column record_columns[] = {
    {"version", bl_source::version, fill_cmds},
    {"newer_format", bl_source::newer_format, fill_cmds},
    {"length", bl_source::length, fill_cmds},
};

struct bl_column_table {
    bl_column entries[count_of(record_columns) + bl_counter_count + 1];
};

constexpr bl_column_table bl_columns_in_order() {
    bl_column_table table{};
    std::size_t at = 0;
    for (const bl_column& column : record_columns) {
        table.entries[at++] = column;
    }
    for (int counter = 0; counter < bl_counter_count; ++counter) {
        table.entries[at++] = {bl_body_layout[counter].name, bl_source::counter,
                               static_cast<bl_counter>(counter)};
    }
    table.entries[at] = {"unaccounted_bytes", bl_source::unaccounted_bytes, fill_cmds};
    return table;
}
constexpr bl_column_table bl_columns = bl_columns_in_order();

}  // namespace

void castview_program::name_columns(record_output& columns) {
    name_record_head(columns);
    columns.add_columns(bl_columns.entries);
}

void castview_program::write_record(record_output& columns, const char* file, const reader& log,
                                    const view& record) {
    write_record_head(columns, file, record.number, record.offset, true, record.at);
    // In the order bl_columns_in_order lays them out: the record's own columns, the counters,
    // the bytes not accounted for.
    std::size_t at = record_head_columns;
    for (const bl_column& column : record_columns) {
        switch (column.source) {
            case bl_source::version:
                columns.set_number(at++, log.log_version);
                break;
            case bl_source::newer_format:
                columns.set_boolean(at++, log.newer_format);
                break;
            case bl_source::length:
                columns.set_number(at++, record.length_word);
                break;
            default:  // the counters and the bytes not accounted for come after these
                break;
        }
    }
    columns.set_numbers_or_null(at, record.counters, bl_counter_count, record.held);
    at += bl_counter_count;
    // The older format has no meaningful overwritten and too-old bytes.
    log.newer_format ? columns.set_number(at, unaccounted_bytes(record.counters, record.held))
                     : columns.set_null(at);
}
