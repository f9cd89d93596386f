// SPDX-License-Identifier: MIT
// sessview's text report: its head, and each event's line: the prefix (time, activity,
// station) and the detail, whose words the report pads or prefixes as it prints them.
#include "base/count_of.h"
#include "base/digits.h"
#include "sessview.h"

namespace {

constexpr std::size_t continuation_indent = 41;

// "%6.6s-%-2u": a station's callsign and SSID. The callsign comes from the air: on a terminal
// its control bytes are shown as '?'.
void write_station(const unsigned char* callsign_bytes, unsigned station_ssid, line_space& out) {
    out.right_marked_field<callsign_size>(reinterpret_cast<const char*>(callsign_bytes),
                                          callsign_length(callsign_bytes), 6)
        .text("-");
    out.decimal(station_ssid, 2, left_align);
}

// "  %-9.9s  " of each type's activity name, rendered when compiled: one copy of fixed size.
constexpr std::size_t activity_width = 9;
constexpr std::size_t activity_column_width = 2 + activity_width + 2;
struct activity_columns {
    char text[defined_types][activity_column_width] = {};
    constexpr activity_columns() {
        for (std::size_t type = 0; type < defined_types; ++type) {
            const char* name = event_types[type].name;
            char* column = text[type];
            for (std::size_t i = 0; i < activity_column_width; ++i) {
                column[i] = ' ';
            }
            for (std::size_t i = 0; i < activity_width && name[i] != '\0'; ++i) {
                column[2 + i] = name[i];
            }
        }
    }
};
constexpr activity_columns activity_column;

// "%02d:%02d:%02d  %-9.9s  ": the time of day and the activity name, 21 characters.
void print_plain_prefix(const activity_view& event, line_space& out) {
    out.time_of_day(event.at);
    out.text(activity_column.text[event.type], activity_column_width);
}

// The prefix of an event, as its type names its station.
void print_prefix(const activity_view& event, line_space& out) {
    print_plain_prefix(event, out);
    switch (event.event->prefix) {
        case prefix_kind::plain:
            break;
        case prefix_kind::login:
        case prefix_kind::station:
            // "%6.6s-%-2u  %u ": the station the record names.
            write_station(event.station.callsign, event.station.ssid, out);
            out.text("  ").decimal(field_bits(event.bytes, rx_field)).text(" ");
            break;
        case prefix_kind::session:
            if (event.station.callsign != nullptr) {
                write_station(event.station.callsign, event.station.ssid, out);  // "%6.6s-%-2u    "
                out.text("    ");
            } else {
                out.text("******-**    ");
            }
            break;
    }
}

// The pieces of a detail, as each style writes them: the blanks that lead a line and part
// words from what follows are the report's alone. Inlined, each literal's length is known
// when the code is compiled.
template <std::size_t size>
[[gnu::always_inline]] inline void lead(const char (&blanks)[size], detail_style style,
                                        line_space& out) {
    if (style == detail_style::aligned) {
        out.text(blanks, size - 1);
    }
}

// A code's words, their length known.
void write_words(const code_text& words, line_space& out) {
    out.text(words.text, words.length);
}

// The report's words of an FTL0 error behind their separator: the words behind "e:", "Can't
// add" as it is; the separator alone for none, and in the plain style not even that.
template <std::size_t size>
[[gnu::always_inline]] inline void write_error(const activity_view& event,
                                               const char (&separator)[size], detail_style style,
                                               line_space& out) {
    if (event.words == nullptr) {
        lead(separator, style, out);
        return;
    }
    out.text(separator, size - 1);
    if ((event.code & 0xFFFF) != code_not_added) {
        out.text("e:", 2);
    }
    write_words(*event.words, out);
}

// The words of a reason: an undefined one is an "Undefined error".
const code_text& reason_words(const activity_view& event) {
    static constexpr code_text undefined_reason(0, "Undefined error");
    return event.words != nullptr ? *event.words : undefined_reason;
}

// Event details, each printed behind its prefix.
void no_detail(const activity_view&, detail_style, line_space&) {}

void unknown_detail(const activity_view& event, detail_style, line_space& out) {
    out.text("Unknown (").decimal(event.bytes[0]).text(")");  // "Unknown (%d)"
}

void login_detail(const activity_view& event, detail_style style, line_space& out) {
    lead(" ", style, out);
    out.decimal(field_value(event.bytes, session_field), 6, zero_pad);  // " %06u"
}

void logout_detail(const activity_view& event, detail_style style, line_space& out) {
    login_detail(event, style, out);
    out.text(" ");
    write_words(reason_words(event), out);
    lead("  ", style, out);  // " %s  "
    // "\n%41.41s Incomplete D/L @ %lu bytes", then the same for U/L
    const struct {
        const record_field& field;
        const char* what;
    } unfinished[] = {{logout_download_left, "Incomplete D/L @ "},
                      {logout_upload_left, "Incomplete U/L @ "}};
    for (const auto& transfer : unfinished) {
        if (field_bits(event.bytes, transfer.field) != 0) {
            out.text("\n");
            if (style == detail_style::aligned) {
                out.blanks(continuation_indent).text(" ");
            }
            out.text(transfer.what)
                .decimal(field_value(event.bytes, transfer.field))
                .text(" bytes");
        }
    }
}

void blowoff_detail(const activity_view& event, detail_style style, line_space& out) {
    lead(" ", style, out);
    write_words(reason_words(event), out);
    lead("  ", style, out);  // " %s  "
}

void broadcast_on_detail(const activity_view& event, detail_style style, line_space& out) {
    // "        f#%lx dur:%lu l:%ld %s"
    lead("        ", style, out);
    out.text("f#").hex(field_bits(event.bytes, bcst_file_no));
    out.text(" dur:").decimal(field_value(event.bytes, bcst_duration));
    out.text(" l:").decimal(field_value(event.bytes, bcst_length));
    write_error(event, " ", style, out);
}

void broadcast_off_detail(const activity_view& event, detail_style style, line_space& out) {
    // "        f#%lx  %s"
    lead("        ", style, out);
    out.text("f#").hex(field_bits(event.bytes, bcst_file_no));
    write_error(event, "  ", style, out);
}

void free_disk_detail(const activity_view& event, detail_style style, line_space& out) {
    // "                     %ld bytes \\" then " %ld dirs"
    lead("                     ", style, out);
    out.decimal(event.free_bytes).text(" bytes \\");
    out.text(" ").decimal(field_value(event.bytes, free_dirs)).text(" dirs");
}

void delete_detail(const activity_view& event, detail_style style, line_space& out) {
    lead("        ", style, out);
    out.text("f#").hex(field_bits(event.bytes, delete_file_no));  // "        f#%lx"
}

void download_detail(const activity_view& event, detail_style style, line_space& out) {
    // "        f#%lx off:%lu %s", then "(selected)"
    lead("        ", style, out);
    out.text("f#").hex(field_bits(event.bytes, transfer_file_no));
    out.text(" off:").decimal(field_value(event.bytes, transfer_offset));
    write_error(event, " ", style, out);
    if (field_bits(event.bytes, download_selected) != 0) {
        // Behind the blank of an empty error text, which the plain style leaves out otherwise.
        if (event.words == nullptr && style == detail_style::plain) {
            out.character(' ');
        }
        out.text("(selected)");
    }
}

void upload_detail(const activity_view& event, detail_style style, line_space& out) {
    // "        f#%lx off:%lu l#%lu %s"
    lead("        ", style, out);
    out.text("f#").hex(field_bits(event.bytes, transfer_file_no));
    out.text(" off:").decimal(field_value(event.bytes, transfer_offset));
    out.text(" l#").decimal(field_value(event.bytes, upload_length));
    write_error(event, " ", style, out);
}

void dir_detail(const activity_view& event, detail_style style, line_space& out) {
    lead("        ", style, out);
    if (event.dir_of_selection) {
        out.text("from selection.");
        return;
    }
    // "        f#%lx  %s"
    out.text("f#").hex(field_bits(event.bytes, dir_file_no));
    write_error(event, "  ", style, out);
}

void adel_ok_detail(const activity_view& event, detail_style style, line_space& out) {
    // "        f#%lx (exp: (%lx) ", the calendar text, ")"
    lead("        ", style, out);
    out.text("f#").hex(field_bits(event.bytes, adel_file_no));
    out.text(" (exp: (").hex(field_bits(event.bytes, adel_expiry)).text(") ");
    out.calendar(field_bits(event.bytes, adel_expiry)).text(")");
}

void download_done_detail(const activity_view& event, detail_style style, line_space& out) {
    // "        %ld bytes ", then "Ack'd" or "Nak'd"
    lead("        ", style, out);
    out.decimal(field_value(event.bytes, dl_done_bytes)).text(" bytes ");
    write_words(*event.words, out);  // an acknowledgement has words for every code
}

void upload_done_detail(const activity_view& event, detail_style style, line_space& out) {
    // "        %ld bytes %ld seconds cksum", then " Nak'd"; the seconds wrap in 32 bits
    lead("        ", style, out);
    out.decimal(field_value(event.bytes, ul_done_bytes)).text(" bytes ");
    out.decimal(event.upload_seconds).text(" seconds cksum");
    if (event.words != nullptr) {
        out.text(" ");
        write_words(*event.words, out);
    }
}

void dir_done_detail(const activity_view& event, detail_style style, line_space& out) {
    lead("        ", style, out);
    out.decimal(field_value(event.bytes, dir_done_bytes)).text(" bytes");  // "        %ld bytes"
}

void select_done_detail(const activity_view& event, detail_style style, line_space& out) {
    // "        %s len:%ld selected:%ld"
    lead("        ", style, out);
    write_age(event.at, field_bits(event.bytes, sel_done_since), out);
    out.text(" len:").decimal(field_value(event.bytes, sel_done_length));
    out.text(" selected:").decimal(field_value(event.bytes, sel_done_selected));
}

// What each event type shows behind its prefix.
enum class detail_kind : std::uint8_t {
    unknown,
    none,
    login,
    logout,
    blowoff,
    broadcast_on,
    broadcast_off,
    free_disk,
    deletion,
    download,
    upload,
    dir,
    adel_ok,
    download_done,
    upload_done,
    dir_done,
    select_done,
};

// Indexed by the record's type, as event_types.
constexpr detail_kind detail_of_type[] = {
    detail_kind::unknown,   detail_kind::none,          detail_kind::none,
    detail_kind::login,     detail_kind::logout,        detail_kind::blowoff,
    detail_kind::none,      detail_kind::broadcast_on,  detail_kind::broadcast_off,
    detail_kind::free_disk, detail_kind::deletion,      detail_kind::download,
    detail_kind::upload,    detail_kind::none,          detail_kind::none,
    detail_kind::dir,       detail_kind::none,          detail_kind::adel_ok,
    detail_kind::unknown,   detail_kind::download_done, detail_kind::upload_done,
    detail_kind::dir_done,  detail_kind::select_done,
};
static_assert(count_of(detail_of_type) == defined_types, "a detail for each event type");

// The detail of an event. A switch over the kinds, not a table of
// routines: a line is never handed on, and its place stays in a register.
[[gnu::always_inline]] inline void write_detail_to(const activity_view& event, detail_style style,
                                                   line_space& out) {
    switch (detail_of_type[event.type]) {
        case detail_kind::unknown:
            unknown_detail(event, style, out);
            break;
        case detail_kind::none:
            no_detail(event, style, out);
            break;
        case detail_kind::login:
            login_detail(event, style, out);
            break;
        case detail_kind::logout:
            logout_detail(event, style, out);
            break;
        case detail_kind::blowoff:
            blowoff_detail(event, style, out);
            break;
        case detail_kind::broadcast_on:
            broadcast_on_detail(event, style, out);
            break;
        case detail_kind::broadcast_off:
            broadcast_off_detail(event, style, out);
            break;
        case detail_kind::free_disk:
            free_disk_detail(event, style, out);
            break;
        case detail_kind::deletion:
            delete_detail(event, style, out);
            break;
        case detail_kind::download:
            download_detail(event, style, out);
            break;
        case detail_kind::upload:
            upload_detail(event, style, out);
            break;
        case detail_kind::dir:
            dir_detail(event, style, out);
            break;
        case detail_kind::adel_ok:
            adel_ok_detail(event, style, out);
            break;
        case detail_kind::download_done:
            download_done_detail(event, style, out);
            break;
        case detail_kind::upload_done:
            upload_done_detail(event, style, out);
            break;
        case detail_kind::dir_done:
            dir_done_detail(event, style, out);
            break;
        case detail_kind::select_done:
            select_done_detail(event, style, out);
            break;
    }
}

}  // namespace

std::size_t callsign_length(const unsigned char* callsign_bytes) {
    // The six bytes as one word with two NULs above them: its lowest NUL byte found by the
    // word's bits, with no branch on where it stands. Borrows only ever mark bytes above it.
    const std::uint64_t word = callsign_word(callsign_bytes);
    constexpr std::uint64_t each = 0x0101010101010101u;
    const std::uint64_t nul = (word - each) & ~word & each * 0x80;
    return static_cast<std::size_t>(__builtin_ctzll(nul)) / 8;
}

void write_age(log_time time, log_time since_time, line_space& out) {
    if (since_time == since_start) {
        out.text("start");
        return;
    }
    const auto age = static_cast<std::int32_t>(time - since_time);
    if (age < 0) {
        out.text("future?");
        return;
    }
    const auto seconds = static_cast<unsigned>(age);
    const unsigned rest = seconds % seconds_per_day;
    out.decimal(seconds / seconds_per_day, 3, zero_pad).text("/");
    out.decimal(rest / 3600, 2, zero_pad).text(":");
    out.decimal(rest % 3600 / 60, 2, zero_pad).text(":");
    out.decimal(rest % 60, 2, zero_pad);
}

[[gnu::noinline]] void write_detail(const activity_view& event, detail_style style,
                                    line_space& out) {
    write_detail_to(event, style, out);
}

void activity_report::take(const activity_reader&, const activity_view& event, line_writer& out) {
    if (head_pending_) {
        out.text("FTL0 Activity Log for ").calendar(event.at).text("\n");
        out.text("\n");
        out.text("Time      Activity   Call      Rx Session\n");
        head_pending_ = false;
    }
    line_space line(out);
    print_prefix(event, line);
    write_detail_to(event, detail_style::aligned, line);
    line.end_line();
}
