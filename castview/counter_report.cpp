// SPDX-License-Identifier: MIT
// The printers of a BL record: the counter report (its head, once, and one row per record in
// the chosen view) and the machine record.
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "ascii.h"
#include "bl_layout.h"
#include "castview.h"
#include "diagnostics.h"

namespace {

// One counter of a view's row: its printf conversion, as a width and flags.
struct view_column {
    bl_counter counter;
    int width;
    unsigned flags;
    std::size_t blanks;      // behind the number
    bool newer_format_only;  // left out of the older format's rows
};

struct view_layout {
    counter_view view;
    char option_letter;  // of the positional option "-b", "-c", "-d"; 0 for none
    const char* name;    // of --view=NAME
    const char* tag;
    const char* column_head;        // with newer_format set
    const char* older_column_head;  // with newer_format clear
    const view_column* columns;
    std::size_t column_count;
    bool remainder;  // the bytes not accounted for, with newer_format set
};

// "%8ld %8ld %10lu %8ld %8ld %8ld %8ld %8ld  (%7ld)"; OvrWr and TooOld in the newer format only.
constexpr view_column bytes_columns[] = {
    {bytes_requested, 8, no_flags, 1, false},   {bytes_sent, 8, no_flags, 1, false},
    {bytes_overwritten, 10, no_flags, 1, true}, {bytes_too_old, 8, no_flags, 1, true},
    {bytes_ended, 8, no_flags, 1, false},       {bytes_fopen_error, 8, no_flags, 1, false},
    {bytes_pfh_error, 8, no_flags, 1, false},   {bytes_eof, 8, no_flags, 1, false},
};

// "% 5ld % 5ld % 5ld % 5d % 5ld % 5ld % 5ld % 5d"
constexpr view_column commands_columns[] = {
    {start_cmds, 5, space_sign, 1, false},   {fill_cmds, 5, space_sign, 1, false},
    {end_cmds, 5, space_sign, 1, false},     {long_cmds, 5, space_sign, 1, false},
    {no_replies_a, 5, space_sign, 1, false}, {no_replies_b, 5, space_sign, 1, false},
    {no_replies_c, 5, space_sign, 1, false}, {stations_heard, 5, space_sign, 0, false},
};

// "% 5ld  % 8ld "
constexpr view_column directories_columns[] = {
    {dir_requests, 5, space_sign, 2, false},
    {dir_bytes_sent, 8, space_sign, 1, false},
};

template <std::size_t count>
constexpr std::size_t count_of(const view_column (&)[count]) {
    return count;
}

// Indexed by counter_view.
constexpr view_layout view_layouts[] = {
    {counter_view::none, '\0', "none", "", "", "", nullptr, 0, false},
    {counter_view::bytes, 'b', "bytes", "(Bytes)\n",
     "HH:MM   Req'd     Tx'd    OvrWr     TooOld    Ended    Fopen   PFHerr   EOF\n",
     "HH:MM   Req'd     Tx'd    Ended    Fopen   PFHerr\n", bytes_columns, count_of(bytes_columns),
     true},
    {counter_view::commands, 'c', "commands", "(Commands)\n",
     "HH:MM Start  Fill   End  Long  NO-1  NO-2  NO-3  Stations\n",
     "HH:MM Start  Fill   End  Long  NO-1  NO-2  NO-3  Stations\n", commands_columns,
     count_of(commands_columns), false},
    {counter_view::directories, 'd', "directories", "(Directories)\n",
     "HH:MM Requests  Bytes Tx'd\n", "HH:MM Requests  Bytes Tx'd\n", directories_columns,
     count_of(directories_columns), false},
};

constexpr bool layouts_follow_the_views() {
    for (std::size_t i = 0; i < counter_view_count; ++i) {
        if (static_cast<std::size_t>(view_layouts[i].view) != i) {
            return false;
        }
    }
    return true;
}
static_assert(sizeof view_layouts / sizeof view_layouts[0] == counter_view_count &&
                  layouts_follow_the_views(),
              "one view layout for each counter view, in the order of the enum");

}  // namespace

counter_view view_of_option(const char* word) {
    if (word[0] != '-' || word[1] == '\0' || word[2] != '\0') {
        return counter_view::none;
    }
    const char letter = ascii_lower(word[1]);
    for (const view_layout& layout : view_layouts) {
        if (layout.option_letter != '\0' && layout.option_letter == letter) {
            return layout.view;
        }
    }
    return counter_view::none;
}

bool view_of_name(const char* name, counter_view& view) {
    for (const view_layout& layout : view_layouts) {
        std::size_t i = 0;
        while (layout.name[i] != '\0' && layout.name[i] == ascii_lower(name[i])) {
            ++i;
        }
        if (layout.name[i] == '\0' && name[i] == '\0') {
            view = layout.view;
            return true;
        }
    }
    return false;
}

std::int32_t unaccounted_bytes(const counter_values& counters) {
    return unaccounted_bytes(counters, bl_body_size);
}

std::int32_t unaccounted_bytes(const counter_values& counters, std::size_t body_length) {
    const auto counted = [&](bl_counter counter) {
        return field_within(bl_body_layout[counter], body_length)
                   ? static_cast<std::uint32_t>(counters[counter])
                   : 0u;
    };
    // 32-bit two's-complement arithmetic, as the counters themselves wrap.
    std::uint32_t remainder = counted(bytes_requested);
    for (bl_counter spent : {bytes_overwritten, bytes_too_old, bytes_pfh_error, bytes_fopen_error,
                             bytes_ended, bytes_sent, bytes_eof}) {
        remainder -= counted(spent);
    }
    return static_cast<std::int32_t>(remainder);
}

void print_counter_row(const bl_reader& reader, const counter_values& counters, bl_report& report,
                       line_writer& out) {
    const civil_time fields = utc_fields(report.dates, reader.kept_log_time);
    const view_layout& layout = view_layouts[static_cast<int>(report.view)];
    if (report.head_pending) {
        // "Broadcast activity %02d/%02d/%02d - ", the year counted from 1900
        out.text("Broadcast activity ");
        out.decimal(fields.day, 2, zero_pad).text("/");
        out.decimal(fields.month + 1, 2, zero_pad).text("/");
        out.decimal(fields.year, 2, zero_pad).text(" - ");
        out.text(layout.tag);
        out.text("Log is version ").decimal(reader.log_version).text(".\n");
        out.text(reader.newer_format ? layout.column_head : layout.older_column_head);
        report.head_pending = false;
    }
    out.decimal(fields.hour, 2, zero_pad).text(":");  // "%02d:%02d "
    out.decimal(fields.minute, 2, zero_pad).text(" ");
    for (std::size_t i = 0; i < layout.column_count; ++i) {
        const view_column& column = layout.columns[i];
        if (reader.newer_format || !column.newer_format_only) {
            out.decimal(counters[column.counter], column.width, column.flags);
            out.blanks(column.blanks);
        }
    }
    if (layout.remainder && reader.newer_format) {
        out.text(" (").decimal(unaccounted_bytes(counters), 7).text(")");  // " (%7ld)"
    }
    out.end_line();
}

namespace {

// The columns of a machine record, in their order, and where each value comes from: the
// record's place and time, then every counter of the body layout under its own name.
enum class bl_source : std::uint8_t {
    file,
    record,
    offset,
    log_time,
    time,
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
    {"file", bl_source::file, fill_cmds},
    {"record", bl_source::record, fill_cmds},
    {"offset", bl_source::offset, fill_cmds},
    {"log_time", bl_source::log_time, fill_cmds},
    {"time", bl_source::time, fill_cmds},
    {"version", bl_source::version, fill_cmds},
    {"newer_format", bl_source::newer_format, fill_cmds},
    {"length", bl_source::length, fill_cmds},
};

struct bl_column_table {
    bl_column entries[std::size(record_columns) + bl_counter_count + 1];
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

void name_bl_columns(record_output& columns) {
    columns.name_columns(bl_columns.entries);
}

void write_machine_record(const bl_reader& reader, const counter_values& counters,
                          const bl_report& report, line_writer& out) {
    record_output& columns = *report.columns;
    const bool newer = reader.newer_format;
    // Most records hold every counter: then no counter's place needs checking.
    const bool whole_body = reader.body_length >= bl_body_size;
    columns.begin(out, report.format);
    // The table is constant: unrolled, each column's case is chosen when the code is compiled.
#pragma GCC unroll 64
    for (std::size_t i = 0; i < std::size(bl_columns.entries); ++i) {
        const bl_column& column = bl_columns.entries[i];
        switch (column.source) {
            case bl_source::file:
                columns.set_file_name(i, report.file);
                break;
            case bl_source::record:
                columns.set_number(i, reader.record_number);
                break;
            case bl_source::offset:
                columns.set_number(i, static_cast<std::int64_t>(reader.record_offset));
                break;
            case bl_source::log_time:
                columns.set_number(i, reader.kept_log_time);
                break;
            case bl_source::time:
                columns.set_time(i, reader.kept_log_time);
                break;
            case bl_source::version:
                columns.set_number(i, reader.log_version);
                break;
            case bl_source::newer_format:
                columns.set_boolean(i, newer);
                break;
            case bl_source::length:
                columns.set_number(i, reader.length_word);
                break;
            case bl_source::counter:
                // The older format has no meaningful overwritten and too-old bytes, and a
                // counter beyond the record's body is none of this record's.
                if ((!newer &&
                     (column.counter == bytes_overwritten || column.counter == bytes_too_old)) ||
                    (!whole_body &&
                     !field_within(bl_body_layout[column.counter], reader.body_length))) {
                    columns.set_null(i);
                } else {
                    columns.set_number(i, counters[column.counter]);
                }
                break;
            case bl_source::unaccounted_bytes:
                newer ? columns.set_number(i, unaccounted_bytes(counters, reader.body_length))
                      : columns.set_null(i);
                break;
        }
    }
    columns.end();
}
