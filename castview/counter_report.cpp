// The counter report: its head, once, and one row per BL counter record in the chosen view.
#include <initializer_list>

#include "castview.h"

namespace {

enum class conversion { signed_long, unsigned_long, signed_short };

struct view_column {
    const char* format;
    bl_counter counter;
    conversion as;
    bool newer_format_only;
};

struct view_layout {
    const char* tag;
    const char* column_head;        // with newer_format set
    const char* older_column_head;  // with newer_format clear
    const view_column* columns;
    std::size_t column_count;
    bool remainder;  // the bytes not accounted for, with newer_format set
};

constexpr view_column bytes_columns[] = {
    {"%8ld ", bytes_requested, conversion::signed_long, false},
    {"%8ld ", bytes_sent, conversion::signed_long, false},
    {"%10lu ", bytes_overwritten, conversion::unsigned_long, true},
    {"%8ld ", bytes_too_old, conversion::signed_long, true},
    {"%8ld ", bytes_ended, conversion::signed_long, false},
    {"%8ld ", bytes_fopen_error, conversion::signed_long, false},
    {"%8ld ", bytes_pfh_error, conversion::signed_long, false},
    {"%8ld ", bytes_eof, conversion::signed_long, false},
};

constexpr view_column commands_columns[] = {
    {"% 5ld ", start_cmds, conversion::signed_long, false},
    {"% 5ld ", fill_cmds, conversion::signed_long, false},
    {"% 5ld ", end_cmds, conversion::signed_long, false},
    {"% 5d ", long_cmds, conversion::signed_short, false},
    {"% 5ld ", no_replies_a, conversion::signed_long, false},
    {"% 5ld ", no_replies_b, conversion::signed_long, false},
    {"% 5ld ", no_replies_c, conversion::signed_long, false},
    {"% 5d", stations_heard, conversion::signed_short, false},
};

constexpr view_column directories_columns[] = {
    {"% 5ld  ", dir_requests, conversion::signed_long, false},
    {"% 8ld ", dir_bytes_sent, conversion::signed_long, false},
};

template <std::size_t count>
constexpr std::size_t count_of(const view_column (&)[count]) {
    return count;
}

constexpr view_layout bytes_view = {
    "(Bytes)\n",
    "HH:MM   Req'd     Tx'd    OvrWr     TooOld    Ended    Fopen   PFHerr   EOF\n",
    "HH:MM   Req'd     Tx'd    Ended    Fopen   PFHerr\n",
    bytes_columns,
    count_of(bytes_columns),
    true,
};

constexpr view_layout commands_view = {
    "(Commands)\n",
    "HH:MM Start  Fill   End  Long  NO-1  NO-2  NO-3  Stations\n",
    "HH:MM Start  Fill   End  Long  NO-1  NO-2  NO-3  Stations\n",
    commands_columns,
    count_of(commands_columns),
    false,
};

constexpr view_layout directories_view = {
    "(Directories)\n",   "HH:MM Requests  Bytes Tx'd\n", "HH:MM Requests  Bytes Tx'd\n",
    directories_columns, count_of(directories_columns),  false,
};

constexpr view_layout no_view = {"", "", "", nullptr, 0, false};

// Indexed by counter_view.
constexpr const view_layout* view_layouts[] = {&no_view, &bytes_view, &commands_view,
                                               &directories_view};

// What bytes_requested leaves when every way a requested byte can go is taken off, in 32-bit
// two's-complement arithmetic.
std::int32_t unaccounted_bytes(const castview_state& state) {
    std::uint32_t remainder = static_cast<std::uint32_t>(body_counter(state, bytes_requested));
    for (bl_counter spent : {bytes_overwritten, bytes_too_old, bytes_pfh_error, bytes_fopen_error,
                             bytes_ended, bytes_sent, bytes_eof}) {
        remainder -= static_cast<std::uint32_t>(body_counter(state, spent));
    }
    return static_cast<std::int32_t>(remainder);
}

void print_column(const castview_state& state, const view_column& column, std::FILE* out) {
    const std::int32_t value = body_counter(state, column.counter);
    switch (column.as) {
        case conversion::signed_long:
            std::fprintf(out, column.format, static_cast<long>(value));
            break;
        case conversion::unsigned_long:
            std::fprintf(out, column.format,
                         static_cast<unsigned long>(static_cast<std::uint32_t>(value)));
            break;
        case conversion::signed_short:
            std::fprintf(out, column.format, static_cast<int>(value));
            break;
    }
}

}  // namespace

void print_counter_row(castview_state& state, std::FILE* out) {
    const calendar_fields fields = utc_fields(state, state.kept_log_time);
    const view_layout& layout = *view_layouts[static_cast<int>(state.view)];
    if (state.head_pending) {
        std::fprintf(out, "Broadcast activity %02d/%02d/%02d - ", fields.tm_mday, fields.tm_mon + 1,
                     fields.tm_year);
        std::fputs(layout.tag, out);
        std::fprintf(out, "Log is version %d.\n", state.log_version);
        std::fputs(state.newer_format ? layout.column_head : layout.older_column_head, out);
        state.head_pending = false;
    }
    std::fprintf(out, "%02d:%02d ", fields.tm_hour, fields.tm_min);
    for (std::size_t i = 0; i < layout.column_count; ++i) {
        const view_column& column = layout.columns[i];
        if (state.newer_format || !column.newer_format_only) {
            print_column(state, column, out);
        }
    }
    if (layout.remainder && state.newer_format) {
        std::fprintf(out, " (%7ld)", static_cast<long>(unaccounted_bytes(state)));
    }
    std::fprintf(out, "\n");
}
