// SPDX-License-Identifier: MIT
// The report line of each activity record: its prefix (time, activity, station) and its detail,
// and the same record for machines.
#include <cstring>

#include "ascii.h"
#include "record_field.h"
#include "sessview.h"

namespace {

// Activity record, the front that all event types share, little-endian:
//   offset width field       meaning
//   0      1     type        event type: 1 to 22 are defined
//   1      1     length      bytes of the whole record, these two included: 2 to 40
//   2      4     log_time    when the event happened
//   6      2     session_no  the FTL0 session (LOGIN and the session events)
//   8      1     rx          the number under "Rx" (LOGIN and the station events)
//   9      6     callsign    the station, NUL-terminated when shorter than six characters
//                            (LOGIN and the station events)
//   15     1     ssid        the SSID of the station's callsign
constexpr record_field type_field = number_field("type", 0, 1);
constexpr record_field length_field = number_field("length", 1, 1);
constexpr record_field event_time = time_field("log_time", 2);
constexpr record_field session_no = number_field("session_no", 6, 2);
constexpr record_field rx = number_field("rx", 8, 1);
constexpr record_field callsign = text_field("callsign", 9, 6);
constexpr record_field ssid = number_field("ssid", 15, 1);

// The payload behind the front: from offset 9 in session and server events, from 16 in station
// events, behind the callsign and SSID. Each event type's fields:
//   event      offset width field             meaning
//   LOGOUT     9      2     reason            why the session ended (disconnect reasons)
//              13     4     download_left     bytes of an unfinished download, 0 for none
//              17     4     upload_left       bytes of an unfinished upload, 0 for none
//   BLOWOFF    9      2     reason            why the server ended it (blow-off reasons)
//   BCST ON    16     4     file_no           the file put on broadcast
//              20     4     duration          its broadcast time ("dur:")
//              24     4     ftl0_error        FTL0 error code, 0 for none
//              28     4     broadcast_length  signed ("l:")
//   BCST OFF   16     4     file_no           the file taken off broadcast
//              24     4     ftl0_error        FTL0 error code
//   FREE DISK  9      4     free_blocks       signed, in blocks of 1008 bytes
//              13     4     dirs              signed count of directories
//   DELETE     16     4     file_no           the file deleted (behind the station)
//   DOWNLOAD   9      4     file_no           the file
//              13     4     file_offset       where the transfer starts
//              17     4     ftl0_error        FTL0 error code
//              21     4     selected          not 0: the file came from a selection
//   UPLOAD     9      4     file_no           the file, 0 for a new one
//              13     4     file_offset       where the transfer starts
//              17     4     ftl0_error        FTL0 error code
//              21     4     upload_length     the file's length ("l#")
//   DIR        9      4     file_no           0 or 0xFFFFFFFF: from the selection
//              13     4     ftl0_error        FTL0 error code
//   ADEL OK    9      4     file_no           the file deleted when it expired
//              21     4     expiry            its expiry, a log time
//   DL DONE    9      4     byte_count        signed
//              13     1     ack               12: acknowledged
//   UL DONE    9      4     start_time        when the upload started, a log time
//              13     4     nak               not 0: not acknowledged
//              17     4     byte_count        signed
//   DIR DONE   9      4     byte_count        signed
//   SEL DONE   9      4     selection_length  signed ("len:")
//              13     4     since_time        what the selection covers from, a log time;
//                                             320673601 (1980-02-29 12:00:01 UTC) marks "since
//                                             the server started"
//              21     4     selected_count    signed ("selected:")
// An FTL0 error code is looked up by its low 16 bits: the server keeps its own flags in the
// high half, which the report does not show.
constexpr record_field logout_reason = coded_field("reason", 9, 2, "reason_text");
constexpr record_field logout_download_left = number_field("download_left", 13, 4);
constexpr record_field logout_upload_left = number_field("upload_left", 17, 4);
constexpr record_field blowoff_reason = coded_field("reason", 9, 2, "reason_text");
constexpr record_field bcst_file_no = number_field("file_no", 16, 4);
constexpr record_field bcst_duration = number_field("duration", 20, 4);
constexpr record_field bcst_error = coded_field("ftl0_error", 24, 4, "error_text");
constexpr record_field bcst_length = number_field("broadcast_length", 28, 4, true);
constexpr record_field free_blocks = number_field("free_blocks", 9, 4, true);
constexpr record_field free_dirs = number_field("dirs", 13, 4, true);
constexpr record_field delete_file_no = number_field("file_no", 16, 4);
constexpr record_field transfer_file_no = number_field("file_no", 9, 4);
constexpr record_field transfer_offset = number_field("file_offset", 13, 4);
constexpr record_field transfer_error = coded_field("ftl0_error", 17, 4, "error_text");
constexpr record_field download_selected = number_field("selected", 21, 4);
constexpr record_field upload_length = number_field("upload_length", 21, 4);
constexpr record_field dir_file_no = number_field("file_no", 9, 4);
constexpr record_field dir_error = coded_field("ftl0_error", 13, 4, "error_text");
constexpr record_field adel_file_no = number_field("file_no", 9, 4);
constexpr record_field adel_expiry = time_field("expiry", 21, "expiry_iso");
constexpr record_field dl_done_bytes = number_field("byte_count", 9, 4, true);
constexpr record_field dl_done_ack = coded_field("ack", 13, 1, "ack_text");
constexpr record_field ul_done_start = time_field("start_time", 9, "start_time_iso");
constexpr record_field ul_done_nak = coded_field("nak", 13, 4, "nak_text");
constexpr record_field ul_done_bytes = number_field("byte_count", 17, 4, true);
constexpr record_field dir_done_bytes = number_field("byte_count", 9, 4, true);
constexpr record_field sel_done_length = number_field("selection_length", 9, 4, true);
constexpr record_field sel_done_since = time_field("since_time", 13, "since_time_iso");
constexpr record_field sel_done_selected = number_field("selected_count", 21, 4, true);

constexpr record_field logout_fields[] = {logout_reason, logout_download_left, logout_upload_left};
constexpr record_field blowoff_fields[] = {blowoff_reason};
constexpr record_field bcst_on_fields[] = {bcst_file_no, bcst_duration, bcst_error, bcst_length};
constexpr record_field bcst_off_fields[] = {bcst_file_no, bcst_error};
constexpr record_field free_disk_fields[] = {free_blocks, free_dirs};
constexpr record_field delete_fields[] = {delete_file_no};
constexpr record_field download_fields[] = {transfer_file_no, transfer_offset, transfer_error,
                                            download_selected};
constexpr record_field upload_fields[] = {transfer_file_no, transfer_offset, transfer_error,
                                          upload_length};
constexpr record_field dir_fields[] = {dir_file_no, dir_error};
constexpr record_field adel_ok_fields[] = {adel_file_no, adel_expiry};
constexpr record_field dl_done_fields[] = {dl_done_bytes, dl_done_ack};
constexpr record_field ul_done_fields[] = {ul_done_start, ul_done_nak, ul_done_bytes};
constexpr record_field dir_done_fields[] = {dir_done_bytes};
constexpr record_field sel_done_fields[] = {sel_done_length, sel_done_since, sel_done_selected};

constexpr std::uint16_t cannot_add = 0xFFFF;
constexpr std::uint32_t download_acknowledged = 12;
// 1980-02-29 12:00:01 UTC: the file server's mark for a selection made since its start.
constexpr log_time since_start = 320673601;
constexpr std::size_t continuation_indent = 41;

// A code table: entries up to one whose code is 0, which holds the default text.
struct code_entry {
    std::uint16_t code;
    const char* text;
};

const code_entry disconnect_reasons[] = {
    {1, "user FRMR"},
    {2, "server FRMR"},
    {3, "server disconnect"},
    {4, "user disconnect"},
    {5, "FTL0 timeout"},
    {6, "reconnection"},
    {7, "quit"},
    {0, "Undefined error"},
};

const code_entry blowoff_reasons[] = {
    {1, "Inactivity timeout"},
    {2, "Unexpected input (uplink command)"},
    {3, "Unexpected input (downlink command)"},
    {4, "Unexpected input (downlink end)"},
    {5, "Unexpected input (uplink data)"},
    {6, "FTL0 packet type unknown."},
    {7, "FTL0 command packet too long."},
    {0, "Undefined error"},
};

const code_entry ftl0_errors[] = {
    {1, "e:PG command bug"},
    {2, "e:cannot continue"},
    {3, "e:PACSAT err"},
    {4, "e:No such file"},
    {5, "e:Selection empty"},
    {6, "e:Mandatory PFH err"},
    {7, "e:PHF err"},
    {8, "e:Bad selection"},
    {9, "e:File locked"},
    {10, "e:No such destination"},
    {11, "e:File partial."},
    {12, "e:File complete."},
    {13, "e:PACSAT file system full"},
    {14, "e:PFH err"},
    {15, "e:PFH checksum failure"},
    {16, "e:body checksum failure"},
    {0, ""},
};

const char* code_text(const code_entry* table, std::uint16_t code) {
    if (code == cannot_add) {
        return "Can't add";
    }
    const code_entry* entry = table;
    while (entry->code != code && entry->code != 0) {
        ++entry;
    }
    return entry->text;
}

const char* error_text(std::uint32_t ftl0_error) {
    if (ftl0_error == 0) {
        return "";
    }
    return code_text(ftl0_errors, static_cast<std::uint16_t>(ftl0_error));
}

std::int64_t value_of(const sessview_state& state, const record_field& field) {
    return field_value(state.record, field);
}
std::uint32_t bits_of(const sessview_state& state, const record_field& field) {
    return field_bits(state.record, field);
}

// The texts of the coded payload fields as the report shows them; an event type has at most
// one coded field.
const char* disconnect_text(const sessview_state& state, const record_field& reason) {
    return code_text(disconnect_reasons, static_cast<std::uint16_t>(bits_of(state, reason)));
}
const char* blowoff_text(const sessview_state& state, const record_field& reason) {
    return code_text(blowoff_reasons, static_cast<std::uint16_t>(bits_of(state, reason)));
}
const char* ftl0_error_text(const sessview_state& state, const record_field& ftl0_error) {
    return error_text(bits_of(state, ftl0_error));
}
const char* acknowledgement_text(const sessview_state& state, const record_field& ack) {
    return bits_of(state, ack) == download_acknowledged ? "Ack'd" : "Nak'd";
}
const char* nak_text(const sessview_state& state, const record_field& nak) {
    return bits_of(state, nak) != 0 ? "Nak'd" : "";
}

// "%03u/%02u:%02u:%02u" of the age of a selection, "start" or "future?".
const char* age_text(sessview_state& state, log_time time, log_time since_time) {
    if (since_time == since_start) {
        return "start";
    }
    const auto age = static_cast<std::int32_t>(time - since_time);
    if (age < 0) {
        return "future?";
    }
    const auto seconds = static_cast<unsigned>(age);
    const unsigned rest = seconds % 86400;
    line_writer text(nullptr, state.age_text, sizeof state.age_text - 1);
    text.decimal(seconds / 86400, 3, zero_pad).text("/");
    text.decimal(rest / 3600, 2, zero_pad).text(":");
    text.decimal(rest % 3600 / 60, 2, zero_pad).text(":");
    text.decimal(rest % 60, 2, zero_pad);
    state.age_text[text.size()] = '\0';
    return state.age_text;
}

// Two decimal digits of a value below 100.
void put_two_digits(char* at, unsigned value) {
    at[0] = static_cast<char>('0' + value / 10);
    at[1] = static_cast<char>('0' + value % 10);
}

// "%02d:%02d:%02d" of the log time's second of the UTC day.
const char* time_of_day(sessview_state& state, log_time time) {
    const unsigned second_of_day = time % 86400;
    put_two_digits(state.time_text, second_of_day / 3600);
    state.time_text[2] = ':';
    put_two_digits(state.time_text + 3, second_of_day / 60 % 60);
    state.time_text[5] = ':';
    put_two_digits(state.time_text + 6, second_of_day % 60);
    state.time_text[8] = '\0';
    return state.time_text;
}

const session_slot* find_slot(const sessview_state& state, std::uint16_t number) {
    for (const session_slot& slot : state.sessions) {
        if (slot.session_no == number) {
            return &slot;
        }
    }
    return nullptr;
}

// A callsign field as text: up to its first NUL byte, at most six characters.
std::size_t callsign_length(const unsigned char* callsign_bytes) {
    std::size_t length = 0;
    while (length < callsign_size && callsign_bytes[length] != '\0') {
        ++length;
    }
    return length;
}

// "%6.6s-%-2u": a station's callsign and SSID.
void write_station(const unsigned char* callsign_bytes, unsigned station_ssid, line_writer& out) {
    out.right(reinterpret_cast<const char*>(callsign_bytes), callsign_length(callsign_bytes), 6)
        .text("-");
    out.decimal(station_ssid, 2, left_align);
}

// Event details, each printed behind its prefix.
void no_detail(sessview_state&, line_writer&) {}

void unknown_detail(sessview_state& state, line_writer& out) {
    out.text("Unknown (").decimal(value_of(state, type_field)).text(")");  // "Unknown (%d)"
}

void login_detail(sessview_state& state, line_writer& out) {
    out.text(" ").decimal(value_of(state, session_no), 6, zero_pad);  // " %06u"
}

void logout_detail(sessview_state& state, line_writer& out) {
    login_detail(state, out);
    out.text(" ").text(disconnect_text(state, logout_reason));
    out.text("  ");  // " %s  "
    // "\n%41.41s Incomplete D/L @ %lu bytes", then the same for U/L
    if (bits_of(state, logout_download_left) != 0) {
        out.text("\n").right("", 0, continuation_indent).text(" Incomplete D/L @ ");
        out.decimal(value_of(state, logout_download_left)).text(" bytes");
    }
    if (bits_of(state, logout_upload_left) != 0) {
        out.text("\n").right("", 0, continuation_indent).text(" Incomplete U/L @ ");
        out.decimal(value_of(state, logout_upload_left)).text(" bytes");
    }
}

void blowoff_detail(sessview_state& state, line_writer& out) {
    out.text(" ").text(blowoff_text(state, blowoff_reason));
    out.text("  ");  // " %s  "
}

void broadcast_on_detail(sessview_state& state, line_writer& out) {
    // "        f#%lx dur:%lu l:%ld %s"
    out.text("        f#").hex(bits_of(state, bcst_file_no));
    out.text(" dur:").decimal(value_of(state, bcst_duration));
    out.text(" l:").decimal(value_of(state, bcst_length));
    out.text(" ").text(ftl0_error_text(state, bcst_error));
}

void broadcast_off_detail(sessview_state& state, line_writer& out) {
    // "        f#%lx  %s"
    out.text("        f#").hex(bits_of(state, bcst_file_no));
    out.text("  ").text(ftl0_error_text(state, bcst_error));
}

// Free space counts blocks of 1008 bytes; the product wraps in 32 bits.
std::int32_t free_bytes(const sessview_state& state) {
    return static_cast<std::int32_t>(bits_of(state, free_blocks) * 1008u);
}

void free_disk_detail(sessview_state& state, line_writer& out) {
    // "                     %ld bytes \\" then " %ld dirs"
    out.text("                     ").decimal(free_bytes(state)).text(" bytes \\");
    out.text(" ").decimal(value_of(state, free_dirs)).text(" dirs");
}

void delete_detail(sessview_state& state, line_writer& out) {
    out.text("        f#").hex(bits_of(state, delete_file_no));  // "        f#%lx"
}

void download_detail(sessview_state& state, line_writer& out) {
    // "        f#%lx off:%lu %s", then "(selected)"
    out.text("        f#").hex(bits_of(state, transfer_file_no));
    out.text(" off:").decimal(value_of(state, transfer_offset));
    out.text(" ").text(ftl0_error_text(state, transfer_error));
    if (bits_of(state, download_selected) != 0) {
        out.text("(selected)");
    }
}

void upload_detail(sessview_state& state, line_writer& out) {
    // "        f#%lx off:%lu l#%lu %s"
    out.text("        f#").hex(bits_of(state, transfer_file_no));
    out.text(" off:").decimal(value_of(state, transfer_offset));
    out.text(" l#").decimal(value_of(state, upload_length));
    out.text(" ").text(ftl0_error_text(state, transfer_error));
}

// A DIR of file 0 or 0xFFFFFFFF lists the selection, not a file.
bool from_selection(const sessview_state& state) {
    const std::uint32_t file = bits_of(state, dir_file_no);
    return file == 0 || file == 0xFFFFFFFF;
}

void dir_detail(sessview_state& state, line_writer& out) {
    if (from_selection(state)) {
        out.text("        from selection.");
        return;
    }
    // "        f#%lx  %s"
    out.text("        f#").hex(bits_of(state, dir_file_no));
    out.text("  ").text(ftl0_error_text(state, dir_error));
}

void adel_ok_detail(sessview_state& state, line_writer& out) {
    // "        f#%lx (exp: (%lx) ", the calendar text, ")"
    out.text("        f#").hex(bits_of(state, adel_file_no));
    out.text(" (exp: (").hex(bits_of(state, adel_expiry)).text(") ");
    out.calendar(bits_of(state, adel_expiry)).text(")");
}

void download_done_detail(sessview_state& state, line_writer& out) {
    // "        %ld bytes ", then "Ack'd" or "Nak'd"
    out.text("        ").decimal(value_of(state, dl_done_bytes)).text(" bytes ");
    out.text(acknowledgement_text(state, dl_done_ack));
}

std::int32_t upload_seconds(const sessview_state& state) {
    return static_cast<std::int32_t>(bits_of(state, event_time) - bits_of(state, ul_done_start));
}

void upload_done_detail(sessview_state& state, line_writer& out) {
    // "        %ld bytes %ld seconds cksum", then " Nak'd"
    out.text("        ").decimal(value_of(state, ul_done_bytes)).text(" bytes ");
    out.decimal(upload_seconds(state)).text(" seconds cksum");
    if (bits_of(state, ul_done_nak) != 0) {
        out.text(" ").text(nak_text(state, ul_done_nak));
    }
}

void dir_done_detail(sessview_state& state, line_writer& out) {
    out.text("        ").decimal(value_of(state, dir_done_bytes)).text(" bytes");  // "%ld bytes"
}

const char* selection_age(sessview_state& state) {
    return age_text(state, bits_of(state, event_time), bits_of(state, sel_done_since));
}

void select_done_detail(sessview_state& state, line_writer& out) {
    // "        %s len:%ld selected:%ld"
    out.text("        ").text(selection_age(state));
    out.text(" len:").decimal(value_of(state, sel_done_length));
    out.text(" selected:").decimal(value_of(state, sel_done_selected));
}

enum class event_kind { server, station, session, refused, undefined };
enum class prefix_kind { plain, login, station, session };

struct event_type {
    const char* name;
    event_kind kind;
    prefix_kind prefix;
    void (*detail)(sessview_state&, line_writer&);
    const record_field* fields;
    std::size_t field_total;
    // The text of the type's coded field, or nullptr when it has none.
    const char* (*coded_text)(const sessview_state&, const record_field&);
};

#define FIELDS(table) table, field_count(table)

// Indexed by the record's type; types beyond the table are undefined and show a blank name.
constexpr event_type event_types[] = {
    {" ", event_kind::undefined, prefix_kind::plain, unknown_detail, nullptr, 0, nullptr},
    {"STARTUP", event_kind::server, prefix_kind::plain, no_detail, nullptr, 0, nullptr},
    {"SHUTDOWN", event_kind::server, prefix_kind::plain, no_detail, nullptr, 0, nullptr},
    {"LOGIN", event_kind::station, prefix_kind::login, login_detail, nullptr, 0, nullptr},
    {"LOGOUT", event_kind::session, prefix_kind::session, logout_detail, FIELDS(logout_fields),
     disconnect_text},
    {"BLOWOFF", event_kind::session, prefix_kind::session, blowoff_detail, FIELDS(blowoff_fields),
     blowoff_text},
    {"REFUSED", event_kind::refused, prefix_kind::plain, no_detail, nullptr, 0, nullptr},
    {"BCST ON", event_kind::station, prefix_kind::station, broadcast_on_detail,
     FIELDS(bcst_on_fields), ftl0_error_text},
    {"BCST OFF", event_kind::station, prefix_kind::station, broadcast_off_detail,
     FIELDS(bcst_off_fields), ftl0_error_text},
    {"FREE DISK", event_kind::server, prefix_kind::plain, free_disk_detail,
     FIELDS(free_disk_fields), nullptr},
    {"DELETE", event_kind::station, prefix_kind::station, delete_detail, FIELDS(delete_fields),
     nullptr},
    {"DOWNLOAD", event_kind::session, prefix_kind::session, download_detail,
     FIELDS(download_fields), ftl0_error_text},
    {"UPLOAD", event_kind::session, prefix_kind::session, upload_detail, FIELDS(upload_fields),
     ftl0_error_text},
    {"SHUT", event_kind::station, prefix_kind::station, no_detail, nullptr, 0, nullptr},
    {"OPEN", event_kind::station, prefix_kind::station, no_detail, nullptr, 0, nullptr},
    {"DIR", event_kind::session, prefix_kind::session, dir_detail, FIELDS(dir_fields),
     ftl0_error_text},
    {"SELECT", event_kind::session, prefix_kind::session, no_detail, nullptr, 0, nullptr},
    {"ADEL OK", event_kind::server, prefix_kind::plain, adel_ok_detail, FIELDS(adel_ok_fields),
     nullptr},
    {"ADEL FAIL", event_kind::server, prefix_kind::plain, unknown_detail, nullptr, 0, nullptr},
    {"DL DONE", event_kind::session, prefix_kind::session, download_done_detail,
     FIELDS(dl_done_fields), acknowledgement_text},
    {"UL DONE", event_kind::session, prefix_kind::session, upload_done_detail,
     FIELDS(ul_done_fields), nak_text},
    {"DIR DONE", event_kind::session, prefix_kind::session, dir_done_detail,
     FIELDS(dir_done_fields), nullptr},
    {"SEL DONE", event_kind::session, prefix_kind::session, select_done_detail,
     FIELDS(sel_done_fields), nullptr},
};

#undef FIELDS

static_assert(sizeof event_types / sizeof event_types[0] == defined_types,
              "one entry for each defined event type and type 0");

constexpr bool fields_fit() {
    for (const event_type& type : event_types) {
        if (type.field_total > most_event_fields) {
            return false;
        }
    }
    return true;
}
static_assert(fields_fit(), "most_event_fields holds every event type's payload");

// A type has a coded-text routine exactly when one of its number fields has a text.
constexpr bool coded_texts_fit() {
    for (const event_type& type : event_types) {
        std::size_t coded = 0;
        for (std::size_t i = 0; i < type.field_total; ++i) {
            if (type.fields[i].kind == field_kind::number && type.fields[i].text_name != nullptr) {
                ++coded;
            }
        }
        if (coded > 1 || (coded == 1) != (type.coded_text != nullptr)) {
            return false;
        }
    }
    return true;
}
static_assert(coded_texts_fit(), "one coded-text routine for each type's coded field");

std::size_t type_index(const sessview_state& state) {
    const std::size_t type = bits_of(state, type_field);
    return type < defined_types ? type : 0;
}

const event_type& type_of_record(const sessview_state& state) {
    return event_types[type_index(state)];
}

event_kind event_class(const sessview_state& state) {
    const std::size_t type = bits_of(state, type_field);
    return type < defined_types ? event_types[type].kind : event_kind::undefined;
}

// "%s  %-9.9s  ": the time of day and the activity name, 21 characters.
void print_plain_prefix(sessview_state& state, line_writer& out) {
    out.text(time_of_day(state, bits_of(state, event_time)), 8).text("  ");
    out.left(type_of_record(state).name, 9).text("  ");
}

// "%6.6s-%-2u  %u " behind the plain prefix: the station the record names.
void print_station_prefix(sessview_state& state, line_writer& out) {
    print_plain_prefix(state, out);
    write_station(state.record + callsign.offset, bits_of(state, ssid), out);
    out.text("  ").decimal(value_of(state, rx)).text(" ");
}

// A LOGIN takes the next slot in turn, whatever the slot held.
void enter_login(sessview_state& state) {
    session_slot& slot = state.sessions[state.next_slot];
    std::memcpy(slot.callsign, state.record + callsign.offset, callsign_size);
    slot.ssid = static_cast<std::uint8_t>(bits_of(state, ssid));
    slot.session_no = static_cast<std::uint16_t>(bits_of(state, session_no));
    state.next_slot = static_cast<std::uint16_t>((state.next_slot + 1) % session_slots);
}

void print_session_prefix(sessview_state& state, line_writer& out) {
    const session_slot* slot =
        find_slot(state, static_cast<std::uint16_t>(bits_of(state, session_no)));
    print_plain_prefix(state, out);
    if (slot != nullptr) {
        write_station(slot->callsign, slot->ssid, out);  // "%6.6s-%-2u    "
        out.text("    ");
    } else {
        out.text("******-**    ");
    }
}

// The station of an event, when it has one: from the record, or through its session's slot.
bool event_station(const sessview_state& state, const unsigned char*& station_callsign,
                   unsigned& station_ssid) {
    switch (type_of_record(state).prefix) {
        case prefix_kind::login:
        case prefix_kind::station:
            station_callsign = state.record + callsign.offset;
            station_ssid = bits_of(state, ssid);
            return true;
        case prefix_kind::session:
            if (const session_slot* slot =
                    find_slot(state, static_cast<std::uint16_t>(bits_of(state, session_no)))) {
                station_callsign = slot->callsign;
                station_ssid = slot->ssid;
                return true;
            }
            return false;
        case prefix_kind::plain:
            break;
    }
    return false;
}

// The detail as the report prints it, without the blanks that only align it: the LOGOUT
// continuation lines keep their line ends.
void set_detail(sessview_state& state, std::size_t column) {
    line_writer text(nullptr, state.detail_buffer, sizeof state.detail_buffer);
    type_of_record(state).detail(state, text);
    const char* from = text.data();
    const char* end = from + text.size();
    char trimmed[sizeof state.detail_buffer];
    std::size_t length = 0;
    bool line_start = true;
    for (; from < end; ++from) {
        if (*from == ' ' && line_start) {
            continue;
        }
        line_start = *from == '\n';
        if (line_start) {
            while (length > 0 && trimmed[length - 1] == ' ') {
                --length;
            }
        }
        trimmed[length++] = *from;
    }
    while (length > 0 && trimmed[length - 1] == ' ') {
        --length;
    }
    state.columns.set_text(column, trimmed, length);
}

}  // namespace

log_time record_time(const sessview_state& state) {
    return bits_of(state, event_time);
}

void render_event(sessview_state& state, line_writer& out) {
    const event_type& type = type_of_record(state);
    switch (type.prefix) {
        case prefix_kind::plain:
            print_plain_prefix(state, out);
            break;
        case prefix_kind::login:
            enter_login(state);
            print_station_prefix(state, out);
            break;
        case prefix_kind::station:
            print_station_prefix(state, out);
            break;
        case prefix_kind::session:
            print_session_prefix(state, out);
            break;
    }
    type.detail(state, out);
}

// Compares a callsign field with the argument over at most six characters, the letters A to Z
// folded to lower case; the argument's end counts as a NUL byte.
bool callsign_matches(const unsigned char* field, const char* argument) {
    for (std::size_t i = 0; i < callsign_size; ++i) {
        const auto have = static_cast<char>(field[i]);
        const char wanted = argument[i];
        if (have == '\0' || wanted == '\0') {
            return have == '\0' && wanted == '\0';
        }
        if (ascii_lower(have) != ascii_lower(wanted)) {
            return false;
        }
    }
    return true;
}

bool passes_filter(const sessview_state& state, const char* argument) {
    switch (event_class(state)) {
        case event_kind::server: {
            // The whole argument must be ADMIN in any case; the comparison stops at its end.
            const char admin[] = "admin";
            for (std::size_t i = 0; i < sizeof admin; ++i) {
                if (ascii_lower(argument[i]) != admin[i]) {
                    return false;
                }
            }
            return true;
        }
        case event_kind::station:
            return callsign_matches(state.record + callsign.offset, argument);
        case event_kind::session: {
            const session_slot* slot =
                find_slot(state, static_cast<std::uint16_t>(bits_of(state, session_no)));
            return slot != nullptr && callsign_matches(slot->callsign, argument);
        }
        case event_kind::refused:
        case event_kind::undefined:
            break;
    }
    return false;
}

void name_event_columns(sessview_state& state) {
    record_output& columns = state.columns;
    event_columns& named = state.named;
    named.file = columns.column("file");
    named.record = columns.column("record");
    named.offset = columns.column("offset");
    named.log_time = columns.column(event_time.name);
    named.time = columns.column("time");
    named.type = columns.column(type_field.name);
    named.type_name = columns.column("type_name");
    named.length = columns.column(length_field.name);
    named.session = columns.column("session");
    named.callsign = columns.column(callsign.name);
    named.ssid = columns.column(ssid.name);
    named.rx = columns.column(rx.name);
    for (std::size_t type = 0; type < defined_types; ++type) {
        const std::size_t total = event_types[type].field_total;
        for (std::size_t i = 0; i < total; ++i) {
            const record_field& field = event_types[type].fields[i];
            named.values[type][i] = static_cast<std::uint8_t>(columns.column(field.name));
            named.texts[type][i] = static_cast<std::uint8_t>(
                field.text_name != nullptr ? columns.column(field.text_name) : 0);
            // Insertion by value column: a record's fields go out in the columns' order.
            std::size_t at = i;
            for (; at > 0 && named.values[type][named.order[type][at - 1]] > named.values[type][i];
                 --at) {
                named.order[type][at] = named.order[type][at - 1];
            }
            named.order[type][at] = static_cast<std::uint8_t>(i);
        }
    }
    named.free_bytes = columns.column("free_bytes");
    named.duration_seconds = columns.column("duration_seconds");
    named.age = columns.column("age");
    named.detail = columns.column("detail");
}

void write_event_record(sessview_state& state, const char* file, output_format format,
                        line_writer& out) {
    record_output& columns = state.columns;
    const event_columns& named = state.named;
    const std::size_t type = type_index(state);
    const event_type& event = event_types[type];
    if (event.prefix == prefix_kind::login) {
        enter_login(state);
    }
    columns.begin(out, format);
    columns.set_file_name(named.file, file);
    columns.set_number(named.record, state.record_number);
    columns.set_number(named.offset, static_cast<std::int64_t>(state.record_offset));
    columns.set_number(named.log_time, bits_of(state, event_time));
    columns.set_time(named.time, bits_of(state, event_time));
    columns.set_number(named.type, bits_of(state, type_field));
    columns.set_text(named.type_name, event.name);
    columns.set_number(named.length, bits_of(state, length_field));
    if (event.prefix == prefix_kind::login || event.prefix == prefix_kind::session) {
        columns.set_number(named.session, bits_of(state, session_no));
    } else {
        columns.set_null(named.session);
    }
    const unsigned char* station_callsign = nullptr;
    unsigned station_ssid = 0;
    if (event_station(state, station_callsign, station_ssid)) {
        columns.set_text(named.callsign, reinterpret_cast<const char*>(station_callsign),
                         callsign_length(station_callsign));
        columns.set_number(named.ssid, station_ssid);
    } else {
        columns.set_null(named.callsign);
        columns.set_null(named.ssid);
    }
    if (event.prefix == prefix_kind::login || event.prefix == prefix_kind::station) {
        columns.set_number(named.rx, bits_of(state, rx));
    } else {
        columns.set_null(named.rx);
    }
    for (std::size_t place = 0; place < event.field_total; ++place) {
        const std::size_t i = named.order[type][place];
        const record_field& field = event.fields[i];
        // A DIR from the selection shows no error.
        if (event.detail == dir_detail && field.kind == field_kind::number &&
            field.text_name != nullptr && from_selection(state)) {
            columns.set_null(named.values[type][i]);
            columns.set_null(named.texts[type][i]);
            continue;
        }
        columns.set_number(named.values[type][i], value_of(state, field));
        if (field.kind == field_kind::time && field.text_name != nullptr) {
            columns.set_time(named.texts[type][i], bits_of(state, field));
        } else if (field.text_name != nullptr) {
            columns.set_text(named.texts[type][i], event.coded_text(state, field));
        }
    }
    if (event.detail == free_disk_detail) {
        columns.set_number(named.free_bytes, free_bytes(state));
    } else if (event.detail == upload_done_detail) {
        columns.set_number(named.duration_seconds, upload_seconds(state));
    } else if (event.detail == select_done_detail) {
        columns.set_text(named.age, selection_age(state));
    }
    set_detail(state, named.detail);
    columns.end();
}
