// SPDX-License-Identifier: MIT
// The counter report of a broadcast log: its head, once, and one row per record in the view
// the command line chose.
#include <cstring>
#include <initializer_list>

#include "base/ascii.h"
#include "base/count_of.h"
#include "castview.h"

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
static_assert(count_of(view_layouts) == counter_view_count && layouts_follow_the_views(),
              "one view layout for each counter view, in the order of the enum");

// The counters of a view's row, column by column, written for each view apart so that every
// column's width and flags are constants where its number is written.
template <counter_view view>
[[gnu::always_inline]] inline void write_counters(bool newer_format, const counter_values& counters,
                                                  line_space& line) {
    constexpr view_layout layout = view_layouts[static_cast<int>(view)];
#pragma GCC unroll 8
    for (std::size_t i = 0; i < layout.column_count; ++i) {
        const view_column& column = layout.columns[i];
        if (newer_format || !column.newer_format_only) {
            line.decimal(counters[column.counter], column.width, column.flags);
            line.blanks(column.blanks);
        }
    }
    if (layout.remainder && newer_format) {
        line.text(" (").decimal(unaccounted_bytes(counters), 7).text(")");  // " (%7ld)"
    }
}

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

std::int32_t unaccounted_bytes(const counter_values& counters, std::uint32_t held) {
    const auto counted = [&](bl_counter counter) {
        return (held >> counter & 1u) != 0 ? static_cast<std::uint32_t>(counters[counter]) : 0u;
    };
    // 32-bit two's-complement arithmetic, as the counters themselves wrap.
    std::uint32_t remainder = counted(bytes_requested);
    for (bl_counter spent : {bytes_overwritten, bytes_too_old, bytes_pfh_error, bytes_fopen_error,
                             bytes_ended, bytes_sent, bytes_eof}) {
        remainder -= counted(spent);
    }
    return static_cast<std::int32_t>(remainder);
}

std::uint32_t bl_report::counters_shown() const {
    const view_layout& layout = view_layouts[static_cast<int>(view_)];
    std::uint32_t shown = 0;
    for (std::size_t i = 0; i < layout.column_count; ++i) {
        shown |= 1u << layout.columns[i].counter;
    }
    // The bytes not accounted for are worked out from the counters of bytes, all of them shown.
    return shown;
}

void bl_report::take(const bl_reader& log, const bl_view& record, line_writer& out) {
    const civil_time fields = utc_fields(dates_, record.at);
    const view_layout& layout = view_layouts[static_cast<int>(view_)];
    if (head_pending_) {
        // "Broadcast activity %02d/%02d/%02d - ", the year counted from 1900
        out.text("Broadcast activity ");
        out.decimal(fields.day, 2, zero_pad).text("/");
        out.decimal(fields.month + 1, 2, zero_pad).text("/");
        out.decimal(fields.year, 2, zero_pad).text(" - ");
        out.text(layout.tag);
        out.text("Log is version ").decimal(log.log_version).text(".\n");
        out.text(log.newer_format ? layout.column_head : layout.older_column_head);
        head_pending_ = false;
    }
    line_space line(out);
    line.two_digits(fields.hour).text(":");  // "%02d:%02d "
    line.two_digits(fields.minute).text(" ");
    // A switch, not a table of routines: the line is never handed on, and its place stays in
    // a register.
    switch (view_) {
        case counter_view::bytes:
            write_counters<counter_view::bytes>(log.newer_format, record.counters, line);
            break;
        case counter_view::commands:
            write_counters<counter_view::commands>(log.newer_format, record.counters, line);
            break;
        case counter_view::directories:
            write_counters<counter_view::directories>(log.newer_format, record.counters, line);
            break;
        case counter_view::none:
            break;
    }
    line.end_line();
}
