// SPDX-License-Identifier: MIT
// The activity record: its framing and layout, the session table, the report line of each event
// (its prefix: time, activity, station; and its detail), the same record for machines, the
// callsign filter, and the record loop.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "activity_summary.h"
#include "ascii.h"
#include "code_table.h"
#include "diagnostics.h"
#include "log_input.h"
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
constexpr record_field bcst_file_no = number_field("file_number", 16, 4);
constexpr record_field bcst_duration = number_field("duration", 20, 4);
constexpr record_field bcst_error = coded_field("ftl0_error", 24, 4, "ftl0_error_text");
constexpr record_field bcst_length = number_field("broadcast_length", 28, 4, true);
constexpr record_field free_blocks = number_field("free_blocks", 9, 4, true);
constexpr record_field free_dirs = number_field("dirs", 13, 4, true);
constexpr record_field delete_file_no = number_field("file_number", 16, 4);
constexpr record_field transfer_file_no = number_field("file_number", 9, 4);
constexpr record_field transfer_offset = number_field("file_offset", 13, 4);
constexpr record_field transfer_error = coded_field("ftl0_error", 17, 4, "ftl0_error_text");
constexpr record_field download_selected = flag_field("selected", 21, 4);
constexpr record_field upload_length = number_field("upload_length", 21, 4);
constexpr record_field dir_file_no = number_field("file_number", 9, 4);
constexpr record_field dir_error = coded_field("ftl0_error", 13, 4, "ftl0_error_text");
constexpr record_field adel_file_no = number_field("file_number", 9, 4);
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

// Each event type's payload fields, in the order of their columns in machine records.
constexpr record_field logout_fields[] = {logout_reason, logout_download_left, logout_upload_left};
constexpr record_field blowoff_fields[] = {blowoff_reason};
constexpr record_field bcst_on_fields[] = {bcst_file_no, bcst_duration, bcst_error, bcst_length};
constexpr record_field bcst_off_fields[] = {bcst_file_no, bcst_error};
constexpr record_field free_disk_fields[] = {free_blocks, free_dirs};
constexpr record_field delete_fields[] = {delete_file_no};
constexpr record_field download_fields[] = {transfer_file_no, transfer_error, transfer_offset,
                                            download_selected};
constexpr record_field upload_fields[] = {transfer_file_no, transfer_error, transfer_offset,
                                          upload_length};
constexpr record_field dir_fields[] = {dir_file_no, dir_error};
constexpr record_field adel_ok_fields[] = {adel_file_no, adel_expiry};
constexpr record_field dl_done_fields[] = {dl_done_bytes, dl_done_ack};
constexpr record_field ul_done_fields[] = {ul_done_bytes, ul_done_start, ul_done_nak};
constexpr record_field dir_done_fields[] = {dir_done_bytes};
constexpr record_field sel_done_fields[] = {sel_done_length, sel_done_since, sel_done_selected};

constexpr std::uint32_t download_acknowledged = 12;
// 1980-02-29 12:00:01 UTC: the file server's mark for a selection made since its start.
constexpr log_time since_start = 320673601;
constexpr std::size_t continuation_indent = 41;
constexpr std::size_t head_size = 2;  // the type and length bytes

// The words of the coded fields. Every table looks its code up by the low 16 bits (the server
// keeps flags of its own in the high half of an FTL0 error), and 0xFFFF, the server's mark of a
// code it could not add, reads "Can't add" in each.
constexpr code_text disconnect_reasons[] = {
    {1, "user FRMR"},
    {2, "server FRMR"},
    {3, "server disconnect"},
    {4, "user disconnect"},
    {5, "FTL0 timeout"},
    {6, "reconnection"},
    {7, "quit"},
    {0xFFFF, "Can't add"},
};

constexpr code_text blowoff_reasons[] = {
    {1, "Inactivity timeout"},
    {2, "Unexpected input (uplink command)"},
    {3, "Unexpected input (downlink command)"},
    {4, "Unexpected input (downlink end)"},
    {5, "Unexpected input (uplink data)"},
    {6, "FTL0 packet type unknown."},
    {7, "FTL0 command packet too long."},
    {0xFFFF, "Can't add"},
};

constexpr code_text ftl0_errors[] = {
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
    {0xFFFF, "Can't add"},
};

// The words of a reason code; an undefined reason is an "Undefined error".
template <std::size_t count>
const char* reason_words(const code_text (&table)[count], std::uint32_t code) {
    return text_of(table, code & 0xFFFF, "Undefined error");
}

// The words of an FTL0 error code: none for 0, nothing for a code the table does not name.
const char* error_words(std::uint32_t ftl0_error) {
    return ftl0_error == 0 ? "" : text_of(ftl0_errors, ftl0_error & 0xFFFF, "");
}

std::int64_t value_of(const unsigned char* record, const record_field& field) {
    return field_value(record, field);
}
std::uint32_t bits_of(const unsigned char* record, const record_field& field) {
    return field_bits(record, field);
}

// The words of the coded payload fields as the report shows them; an event type has at most
// one coded field.
const char* disconnect_text(const unsigned char* record, const record_field& reason) {
    return reason_words(disconnect_reasons, bits_of(record, reason));
}
const char* blowoff_text(const unsigned char* record, const record_field& reason) {
    return reason_words(blowoff_reasons, bits_of(record, reason));
}
const char* ftl0_error_text(const unsigned char* record, const record_field& ftl0_error) {
    return error_words(bits_of(record, ftl0_error));
}
const char* acknowledgement_text(const unsigned char* record, const record_field& ack) {
    return bits_of(record, ack) == download_acknowledged ? "Ack'd" : "Nak'd";
}
const char* nak_text(const unsigned char* record, const record_field& nak) {
    return bits_of(record, nak) != 0 ? "Nak'd" : "";
}

// The words of the coded payload fields for machine records: without the report's "e:" prefix
// or aligning blanks, and nullptr for a code without words.
const char* disconnect_words(const unsigned char* record, const record_field& reason) {
    return text_of(disconnect_reasons, bits_of(record, reason) & 0xFFFF, nullptr);
}
const char* blowoff_words(const unsigned char* record, const record_field& reason) {
    return text_of(blowoff_reasons, bits_of(record, reason) & 0xFFFF, nullptr);
}
const char* ftl0_error_words(const unsigned char* record, const record_field& ftl0_error) {
    const std::uint32_t code = bits_of(record, ftl0_error);
    const char* words = code == 0 ? nullptr : text_of(ftl0_errors, code & 0xFFFF, nullptr);
    return words != nullptr && words[0] == 'e' && words[1] == ':' ? words + 2 : words;
}
const char* nak_words(const unsigned char* record, const record_field& nak) {
    return bits_of(record, nak) != 0 ? "Nak'd" : nullptr;
}

// "%03u/%02u:%02u:%02u" of the age of a selection, "start" or "future?".
void write_age(log_time time, log_time since_time, line_writer& out) {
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
    const unsigned rest = seconds % 86400;
    out.decimal(seconds / 86400, 3, zero_pad).text("/");
    out.decimal(rest / 3600, 2, zero_pad).text(":");
    out.decimal(rest % 3600 / 60, 2, zero_pad).text(":");
    out.decimal(rest % 60, 2, zero_pad);
}

// Two decimal digits of a value below 100.
void put_two_digits(char* at, unsigned value) {
    at[0] = static_cast<char>('0' + value / 10);
    at[1] = static_cast<char>('0' + value % 10);
}

// "%02d:%02d:%02d" of the log time's second of the UTC day.
void write_time_of_day(log_time time, line_writer& out) {
    const unsigned second_of_day = time % 86400;
    char text[8];
    put_two_digits(text, second_of_day / 3600);
    text[2] = ':';
    put_two_digits(text + 3, second_of_day / 60 % 60);
    text[5] = ':';
    put_two_digits(text + 6, second_of_day % 60);
    out.text(text, sizeof text);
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
void no_detail(const unsigned char*, line_writer&) {}

void unknown_detail(const unsigned char* record, line_writer& out) {
    out.text("Unknown (").decimal(value_of(record, type_field)).text(")");  // "Unknown (%d)"
}

void login_detail(const unsigned char* record, line_writer& out) {
    out.text(" ").decimal(value_of(record, session_no), 6, zero_pad);  // " %06u"
}

void logout_detail(const unsigned char* record, line_writer& out) {
    login_detail(record, out);
    out.text(" ").text(disconnect_text(record, logout_reason));
    out.text("  ");  // " %s  "
    // "\n%41.41s Incomplete D/L @ %lu bytes", then the same for U/L
    if (bits_of(record, logout_download_left) != 0) {
        out.text("\n").blanks(continuation_indent).text(" Incomplete D/L @ ");
        out.decimal(value_of(record, logout_download_left)).text(" bytes");
    }
    if (bits_of(record, logout_upload_left) != 0) {
        out.text("\n").blanks(continuation_indent).text(" Incomplete U/L @ ");
        out.decimal(value_of(record, logout_upload_left)).text(" bytes");
    }
}

void blowoff_detail(const unsigned char* record, line_writer& out) {
    out.text(" ").text(blowoff_text(record, blowoff_reason));
    out.text("  ");  // " %s  "
}

void broadcast_on_detail(const unsigned char* record, line_writer& out) {
    // "        f#%lx dur:%lu l:%ld %s"
    out.text("        f#").hex(bits_of(record, bcst_file_no));
    out.text(" dur:").decimal(value_of(record, bcst_duration));
    out.text(" l:").decimal(value_of(record, bcst_length));
    out.text(" ").text(ftl0_error_text(record, bcst_error));
}

void broadcast_off_detail(const unsigned char* record, line_writer& out) {
    // "        f#%lx  %s"
    out.text("        f#").hex(bits_of(record, bcst_file_no));
    out.text("  ").text(ftl0_error_text(record, bcst_error));
}

// Free space counts blocks of 1008 bytes; the product wraps in 32 bits.
std::int32_t free_bytes(const unsigned char* record) {
    return static_cast<std::int32_t>(bits_of(record, free_blocks) * 1008u);
}

void free_disk_detail(const unsigned char* record, line_writer& out) {
    // "                     %ld bytes \\" then " %ld dirs"
    out.text("                     ").decimal(free_bytes(record)).text(" bytes \\");
    out.text(" ").decimal(value_of(record, free_dirs)).text(" dirs");
}

void delete_detail(const unsigned char* record, line_writer& out) {
    out.text("        f#").hex(bits_of(record, delete_file_no));  // "        f#%lx"
}

void download_detail(const unsigned char* record, line_writer& out) {
    // "        f#%lx off:%lu %s", then "(selected)"
    out.text("        f#").hex(bits_of(record, transfer_file_no));
    out.text(" off:").decimal(value_of(record, transfer_offset));
    out.text(" ").text(ftl0_error_text(record, transfer_error));
    if (bits_of(record, download_selected) != 0) {
        out.text("(selected)");
    }
}

void upload_detail(const unsigned char* record, line_writer& out) {
    // "        f#%lx off:%lu l#%lu %s"
    out.text("        f#").hex(bits_of(record, transfer_file_no));
    out.text(" off:").decimal(value_of(record, transfer_offset));
    out.text(" l#").decimal(value_of(record, upload_length));
    out.text(" ").text(ftl0_error_text(record, transfer_error));
}

// A DIR of file 0 or 0xFFFFFFFF lists the selection, not a file.
bool from_selection(const unsigned char* record) {
    const std::uint32_t file = bits_of(record, dir_file_no);
    return file == 0 || file == 0xFFFFFFFF;
}

void dir_detail(const unsigned char* record, line_writer& out) {
    if (from_selection(record)) {
        out.text("        from selection.");
        return;
    }
    // "        f#%lx  %s"
    out.text("        f#").hex(bits_of(record, dir_file_no));
    out.text("  ").text(ftl0_error_text(record, dir_error));
}

void adel_ok_detail(const unsigned char* record, line_writer& out) {
    // "        f#%lx (exp: (%lx) ", the calendar text, ")"
    out.text("        f#").hex(bits_of(record, adel_file_no));
    out.text(" (exp: (").hex(bits_of(record, adel_expiry)).text(") ");
    out.calendar(bits_of(record, adel_expiry)).text(")");
}

void download_done_detail(const unsigned char* record, line_writer& out) {
    // "        %ld bytes ", then "Ack'd" or "Nak'd"
    out.text("        ").decimal(value_of(record, dl_done_bytes)).text(" bytes ");
    out.text(acknowledgement_text(record, dl_done_ack));
}

std::int32_t upload_seconds(const unsigned char* record) {
    return static_cast<std::int32_t>(bits_of(record, event_time) - bits_of(record, ul_done_start));
}

void upload_done_detail(const unsigned char* record, line_writer& out) {
    // "        %ld bytes %ld seconds cksum", then " Nak'd"
    out.text("        ").decimal(value_of(record, ul_done_bytes)).text(" bytes ");
    out.decimal(upload_seconds(record)).text(" seconds cksum");
    if (bits_of(record, ul_done_nak) != 0) {
        out.text(" ").text(nak_text(record, ul_done_nak));
    }
}

void dir_done_detail(const unsigned char* record, line_writer& out) {
    out.text("        ").decimal(value_of(record, dir_done_bytes)).text(" bytes");  // "%ld bytes"
}

bool since_the_start(const unsigned char* record) {
    return bits_of(record, sel_done_since) == since_start;
}

// The seconds from the time a selection covers to the event, negative for one in the future.
std::int32_t selection_age_seconds(const unsigned char* record) {
    return static_cast<std::int32_t>(bits_of(record, event_time) - bits_of(record, sel_done_since));
}

void write_selection_age(const unsigned char* record, line_writer& out) {
    write_age(bits_of(record, event_time), bits_of(record, sel_done_since), out);
}

void select_done_detail(const unsigned char* record, line_writer& out) {
    // "        %s len:%ld selected:%ld"
    out.text("        ");
    write_selection_age(record, out);
    out.text(" len:").decimal(value_of(record, sel_done_length));
    out.text(" selected:").decimal(value_of(record, sel_done_selected));
}

enum class event_kind { server, station, session, refused, undefined };
enum class prefix_kind { plain, login, station, session };

// A column of machine records that an event type adds beside its payload fields.
enum class derived_column : std::uint8_t {
    none,
    free_bytes,               // FREE DISK: the free space in bytes
    duration_seconds,         // UL DONE: the upload's seconds
    age,                      // SEL DONE: the selection's age as the report shows it
    no_error_from_selection,  // DIR: a DIR from the selection shows no error
};

struct event_type {
    const char* name;
    event_kind kind;
    prefix_kind prefix;
    void (*detail)(const unsigned char*, line_writer&);
    const record_field* fields;
    std::size_t field_total;
    // The words of the type's coded field for machine records (nullptr for a code without
    // words), or nullptr when it has none.
    const char* (*coded_words)(const unsigned char*, const record_field&);
    derived_column derived;
};

#define FIELDS(table) table, field_count(table)

// Indexed by the record's type; types beyond the table are undefined and show a blank name.
constexpr event_type event_types[] = {
    {" ", event_kind::undefined, prefix_kind::plain, unknown_detail, nullptr, 0, nullptr,
     derived_column::none},
    {"STARTUP", event_kind::server, prefix_kind::plain, no_detail, nullptr, 0, nullptr,
     derived_column::none},
    {"SHUTDOWN", event_kind::server, prefix_kind::plain, no_detail, nullptr, 0, nullptr,
     derived_column::none},
    {"LOGIN", event_kind::station, prefix_kind::login, login_detail, nullptr, 0, nullptr,
     derived_column::none},
    {"LOGOUT", event_kind::session, prefix_kind::session, logout_detail, FIELDS(logout_fields),
     disconnect_words, derived_column::none},
    {"BLOWOFF", event_kind::session, prefix_kind::session, blowoff_detail, FIELDS(blowoff_fields),
     blowoff_words, derived_column::none},
    {"REFUSED", event_kind::refused, prefix_kind::plain, no_detail, nullptr, 0, nullptr,
     derived_column::none},
    {"BCST ON", event_kind::station, prefix_kind::station, broadcast_on_detail,
     FIELDS(bcst_on_fields), ftl0_error_words, derived_column::none},
    {"BCST OFF", event_kind::station, prefix_kind::station, broadcast_off_detail,
     FIELDS(bcst_off_fields), ftl0_error_words, derived_column::none},
    {"FREE DISK", event_kind::server, prefix_kind::plain, free_disk_detail,
     FIELDS(free_disk_fields), nullptr, derived_column::free_bytes},
    {"DELETE", event_kind::station, prefix_kind::station, delete_detail, FIELDS(delete_fields),
     nullptr, derived_column::none},
    {"DOWNLOAD", event_kind::session, prefix_kind::session, download_detail,
     FIELDS(download_fields), ftl0_error_words, derived_column::none},
    {"UPLOAD", event_kind::session, prefix_kind::session, upload_detail, FIELDS(upload_fields),
     ftl0_error_words, derived_column::none},
    {"SHUT", event_kind::station, prefix_kind::station, no_detail, nullptr, 0, nullptr,
     derived_column::none},
    {"OPEN", event_kind::station, prefix_kind::station, no_detail, nullptr, 0, nullptr,
     derived_column::none},
    {"DIR", event_kind::session, prefix_kind::session, dir_detail, FIELDS(dir_fields),
     ftl0_error_words, derived_column::no_error_from_selection},
    {"SELECT", event_kind::session, prefix_kind::session, no_detail, nullptr, 0, nullptr,
     derived_column::none},
    {"ADEL OK", event_kind::server, prefix_kind::plain, adel_ok_detail, FIELDS(adel_ok_fields),
     nullptr, derived_column::none},
    {"ADEL FAIL", event_kind::server, prefix_kind::plain, unknown_detail, nullptr, 0, nullptr,
     derived_column::none},
    {"DL DONE", event_kind::session, prefix_kind::session, download_done_detail,
     FIELDS(dl_done_fields), acknowledgement_text, derived_column::none},
    {"UL DONE", event_kind::session, prefix_kind::session, upload_done_detail,
     FIELDS(ul_done_fields), nak_words, derived_column::duration_seconds},
    {"DIR DONE", event_kind::session, prefix_kind::session, dir_done_detail,
     FIELDS(dir_done_fields), nullptr, derived_column::none},
    {"SEL DONE", event_kind::session, prefix_kind::session, select_done_detail,
     FIELDS(sel_done_fields), nullptr, derived_column::age},
};

#undef FIELDS

static_assert(std::size(event_types) == defined_types,
              "one entry for each defined event type and type 0");

// The columns of a machine record, in their order, and where each value comes from.
enum class event_source : std::uint8_t {
    file,
    record,
    offset,
    log_time,
    time,
    type,
    type_text,
    length,
    session,
    station_call,  // the station's callsign and SSID, its own or its session's
    station_ssid,
    receiver,
    payload,  // a payload field of some event types, by its name or the name of its text
    free_bytes,
    duration_seconds,
    age,
    age_text,
    detail,
};

struct event_column {
    const char* name;
    event_source source;
};

constexpr event_column event_columns[] = {
    {"file", event_source::file},
    {"record", event_source::record},
    {"offset", event_source::offset},
    {"log_time", event_source::log_time},
    {"time", event_source::time},
    {"type", event_source::type},
    {"type_text", event_source::type_text},
    {"length", event_source::length},
    {"session", event_source::session},
    {"callsign", event_source::station_call},
    {"ssid", event_source::station_ssid},
    {"rx", event_source::receiver},
    {"reason", event_source::payload},
    {"reason_text", event_source::payload},
    {"download_left", event_source::payload},
    {"upload_left", event_source::payload},
    {"file_number", event_source::payload},
    {"duration", event_source::payload},
    {"ftl0_error", event_source::payload},
    {"ftl0_error_text", event_source::payload},
    {"broadcast_length", event_source::payload},
    {"free_blocks", event_source::payload},
    {"dirs", event_source::payload},
    {"file_offset", event_source::payload},
    {"selected", event_source::payload},
    {"upload_length", event_source::payload},
    {"expiry", event_source::payload},
    {"expiry_iso", event_source::payload},
    {"byte_count", event_source::payload},
    {"ack", event_source::payload},
    {"ack_text", event_source::payload},
    {"start_time", event_source::payload},
    {"start_time_iso", event_source::payload},
    {"nak", event_source::payload},
    {"nak_text", event_source::payload},
    {"selection_length", event_source::payload},
    {"since_time", event_source::payload},
    {"since_time_iso", event_source::payload},
    {"selected_count", event_source::payload},
    {"free_bytes", event_source::free_bytes},
    {"duration_seconds", event_source::duration_seconds},
    {"age", event_source::age},
    {"age_text", event_source::age_text},
    {"detail", event_source::detail},
};

constexpr bool same_name(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

constexpr std::size_t column_of(const char* name) {
    for (std::size_t i = 0; i < std::size(event_columns); ++i) {
        if (same_name(event_columns[i].name, name)) {
            return i;
        }
    }
    return std::size(event_columns);
}

constexpr std::size_t column_of(event_source source) {
    for (std::size_t i = 0; i < std::size(event_columns); ++i) {
        if (event_columns[i].source == source) {
            return i;
        }
    }
    return std::size(event_columns);
}

// Per event type, the columns of each payload field's value and of its text (0 for none).
struct payload_column_table {
    std::uint8_t value[defined_types][most_event_fields] = {};
    std::uint8_t text[defined_types][most_event_fields] = {};
};

constexpr payload_column_table payload_columns_of_types() {
    payload_column_table table;
    for (std::size_t type = 0; type < defined_types; ++type) {
        for (std::size_t i = 0; i < event_types[type].field_total; ++i) {
            const record_field& field = event_types[type].fields[i];
            table.value[type][i] = static_cast<std::uint8_t>(column_of(field.name));
            if (field.text_name != nullptr) {
                table.text[type][i] = static_cast<std::uint8_t>(column_of(field.text_name));
            }
        }
    }
    return table;
}
constexpr payload_column_table payload_columns = payload_columns_of_types();

// Every payload field has its columns, and a type's fields come in the order of their columns,
// each text right behind its value, so that a record is written in one pass.
constexpr bool payload_columns_in_order() {
    for (std::size_t type = 0; type < defined_types; ++type) {
        const event_type& event = event_types[type];
        if (event.field_total > most_event_fields ||
            !fields_fit(event.fields, event.field_total, longest_record)) {
            return false;
        }
        std::size_t last = column_of(event_source::receiver);
        for (std::size_t i = 0; i < event.field_total; ++i) {
            const std::size_t value = payload_columns.value[type][i];
            if (value <= last || value >= std::size(event_columns)) {
                return false;
            }
            last = value;
            if (event.fields[i].text_name != nullptr) {
                if (payload_columns.text[type][i] != value + 1) {
                    return false;
                }
                last = value + 1;
            }
        }
    }
    return true;
}
static_assert(payload_columns_in_order(),
              "each event type's payload fields have columns, in the order of the columns");

// A type has a coded-text routine exactly when one of its number fields has a text.
constexpr bool coded_texts_fit() {
    for (const event_type& type : event_types) {
        std::size_t coded = 0;
        for (std::size_t i = 0; i < type.field_total; ++i) {
            if (type.fields[i].kind == field_kind::number && type.fields[i].text_name != nullptr) {
                ++coded;
            }
        }
        if (coded > 1 || (coded == 1) != (type.coded_words != nullptr)) {
            return false;
        }
    }
    return true;
}
static_assert(coded_texts_fit(), "one coded-text routine for each type's coded field");

std::size_t type_index(const unsigned char* record) {
    const std::size_t type = bits_of(record, type_field);
    return type < defined_types ? type : 0;
}

const event_type& type_of_record(const unsigned char* record) {
    return event_types[type_index(record)];
}

event_kind event_class(const unsigned char* record) {
    const std::size_t type = bits_of(record, type_field);
    return type < defined_types ? event_types[type].kind : event_kind::undefined;
}

const session_slot* find_slot(const activity_reader& reader, std::uint16_t number) {
    for (const session_slot& slot : reader.sessions) {
        if (slot.session_no == number) {
            return &slot;
        }
    }
    return nullptr;
}

const session_slot* session_of(const activity_reader& reader, const unsigned char* record) {
    return find_slot(reader, static_cast<std::uint16_t>(bits_of(record, session_no)));
}

// Whether the record's own bytes hold its callsign: the whole field, or its text up to a NUL.
bool callsign_within(const unsigned char* record, std::size_t length) {
    if (field_within(callsign, length)) {
        return true;
    }
    for (std::size_t at = callsign.offset; at < length; ++at) {
        if (record[at] == '\0') {
            return true;
        }
    }
    return false;
}

// A reported LOGIN takes the next slot in turn, whatever the slot held.
void enter_login(activity_reader& reader, const unsigned char* record) {
    session_slot& slot = reader.sessions[reader.next_slot];
    const std::size_t length = bits_of(record, length_field);
    std::memcpy(slot.callsign, record + callsign.offset, callsign_size);
    slot.ssid = static_cast<std::uint8_t>(bits_of(record, ssid));
    slot.session_no = static_cast<std::uint16_t>(bits_of(record, session_no));
    slot.callsign_known = callsign_within(record, length);
    slot.ssid_known = field_within(ssid, length);
    reader.next_slot = static_cast<std::uint16_t>((reader.next_slot + 1) % session_slots);
}

// "%s  %-9.9s  ": the time of day and the activity name, 21 characters.
void print_plain_prefix(const unsigned char* record, line_writer& out) {
    write_time_of_day(bits_of(record, event_time), out);
    out.text("  ");
    out.left(type_of_record(record).name, 9).text("  ");
}

// "%6.6s-%-2u  %u " behind the plain prefix: the station the record names.
void print_station_prefix(const unsigned char* record, line_writer& out) {
    print_plain_prefix(record, out);
    write_station(record + callsign.offset, bits_of(record, ssid), out);
    out.text("  ").decimal(value_of(record, rx)).text(" ");
}

void print_session_prefix(const activity_reader& reader, const unsigned char* record,
                          line_writer& out) {
    const session_slot* slot = session_of(reader, record);
    print_plain_prefix(record, out);
    if (slot != nullptr) {
        write_station(slot->callsign, slot->ssid, out);  // "%6.6s-%-2u    "
        out.text("    ");
    } else {
        out.text("******-**    ");
    }
}

// The report line of a record, without its line end: prefix and detail.
void print_event(const activity_reader& reader, const unsigned char* record, line_writer& out) {
    const event_type& type = type_of_record(record);
    switch (type.prefix) {
        case prefix_kind::plain:
            print_plain_prefix(record, out);
            break;
        case prefix_kind::login:
        case prefix_kind::station:
            print_station_prefix(record, out);
            break;
        case prefix_kind::session:
            print_session_prefix(reader, record, out);
            break;
    }
    type.detail(record, out);
}

void print_head(const unsigned char* record, line_writer& out) {
    out.text("FTL0 Activity Log for ").calendar(bits_of(record, event_time)).text("\n");
    out.text("\n");
    out.text("Time      Activity   Call      Rx Session\n");
}

// The station of an event, as the report shows it: from the record, or through its session's
// slot; and whether the bytes of the record (or of its session's LOGIN) name it.
struct event_station_of {
    const unsigned char* callsign = nullptr;  // nullptr: the event names no station
    unsigned ssid = 0;
    bool callsign_known = false;
    bool ssid_known = false;
};

event_station_of event_station(const activity_reader& reader, const unsigned char* record) {
    event_station_of station;
    const std::size_t length = bits_of(record, length_field);
    switch (type_of_record(record).prefix) {
        case prefix_kind::login:
        case prefix_kind::station:
            station.callsign = record + callsign.offset;
            station.ssid = bits_of(record, ssid);
            station.callsign_known = callsign_within(record, length);
            station.ssid_known = field_within(ssid, length);
            break;
        case prefix_kind::session:
            if (const session_slot* slot = session_of(reader, record)) {
                const bool session_known = field_within(session_no, length);
                station.callsign = slot->callsign;
                station.ssid = slot->ssid;
                station.callsign_known = session_known && slot->callsign_known;
                station.ssid_known = session_known && slot->ssid_known;
            }
            break;
        case prefix_kind::plain:
            break;
    }
    return station;
}

// The detail as the report prints it, without the blanks that only align it: the LOGOUT
// continuation lines keep their line ends.
void set_detail(record_output& columns, std::size_t column, const unsigned char* record) {
    char detail[256];
    line_writer text(nullptr, detail, sizeof detail);
    type_of_record(record).detail(record, text);
    const char* from = text.data();
    const char* end = from + text.size();
    char trimmed[sizeof detail];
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
    // An event without a detail has none, not an empty one.
    length != 0 ? columns.set_text(column, trimmed, length) : columns.set_null(column);
}

// The payload fields of the record's type, each beside its text; a field that lies beyond the
// record's own bytes is null.
void set_payload(record_output& columns, const unsigned char* record) {
    const std::size_t type = type_index(record);
    const event_type& event = event_types[type];
    const std::size_t length = bits_of(record, length_field);
    for (std::size_t i = 0; i < event.field_total; ++i) {
        const record_field& field = event.fields[i];
        const std::size_t value_column = payload_columns.value[type][i];
        const std::size_t text_column = payload_columns.text[type][i];
        const bool has_text = field.text_name != nullptr;
        if (!field_within(field, length) ||
            (event.derived == derived_column::no_error_from_selection && has_text &&
             from_selection(record))) {
            columns.set_null(value_column);
            if (has_text) {
                columns.set_null(text_column);
            }
            continue;
        }
        if (field.kind == field_kind::flag) {
            columns.set_boolean(value_column, bits_of(record, field) != 0);
            continue;
        }
        columns.set_number(value_column, value_of(record, field));
        if (field.kind == field_kind::time && has_text) {
            columns.set_time(text_column, bits_of(record, field));
        } else if (has_text) {
            const char* words = event.coded_words(record, field);
            words != nullptr ? columns.set_text(text_column, words) : columns.set_null(text_column);
        }
    }
}

void write_event_record(const activity_reader& reader, const activity_report& report,
                        const unsigned char* record, line_writer& out) {
    record_output& columns = *report.columns;
    const event_type& event = type_of_record(record);
    const bool in_session =
        event.prefix == prefix_kind::login || event.prefix == prefix_kind::session;
    const bool own_station =
        event.prefix == prefix_kind::login || event.prefix == prefix_kind::station;
    // A field that lies beyond the record's own bytes is null: the buffer holds what an earlier
    // record left there.
    const std::size_t length = bits_of(record, length_field);
    const bool has_session = in_session && field_within(session_no, length);
    const bool has_time = field_within(event_time, length);
    const event_station_of station = event_station(reader, record);
    const unsigned char* station_callsign = station.callsign;
    const unsigned station_ssid = station.ssid;
    const bool has_callsign = station.callsign_known && callsign_length(station_callsign) != 0;
    const bool has_ssid = station.ssid_known;
    columns.begin(out, report.format);
    // The table is constant: unrolled, each column's case is chosen when the code is compiled.
#pragma GCC unroll 64
    for (std::size_t i = 0; i < std::size(event_columns); ++i) {
        switch (event_columns[i].source) {
            case event_source::file:
                columns.set_file_name(i, report.file);
                break;
            case event_source::record:
                columns.set_number(i, reader.record_number);
                break;
            case event_source::offset:
                columns.set_number(i, static_cast<std::int64_t>(reader.record_offset));
                break;
            case event_source::log_time:
                columns.set_number_or_null(i, has_time, bits_of(record, event_time));
                break;
            case event_source::time:
                has_time ? columns.set_time(i, bits_of(record, event_time)) : columns.set_null(i);
                break;
            case event_source::type:
                columns.set_number(i, bits_of(record, type_field));
                break;
            case event_source::type_text:
                // An undefined type has no name.
                type_index(record) != 0 ? columns.set_text(i, event.name) : columns.set_null(i);
                break;
            case event_source::length:
                columns.set_number(i, bits_of(record, length_field));
                break;
            case event_source::session:
                columns.set_number_or_null(i, has_session, bits_of(record, session_no));
                break;
            case event_source::station_call:
                has_callsign ? columns.set_text(i, reinterpret_cast<const char*>(station_callsign),
                                                callsign_length(station_callsign))
                             : columns.set_null(i);
                break;
            case event_source::station_ssid:
                columns.set_number_or_null(i, has_ssid, station_ssid);
                break;
            case event_source::receiver:
                columns.set_number_or_null(i, own_station && field_within(rx, length),
                                           bits_of(record, rx));
                break;
            case event_source::payload:
                // The type's payload fields, all at once at the first payload column.
                if (i == column_of(event_source::payload)) {
                    set_payload(columns, record);
                }
                break;
            case event_source::free_bytes:
                if (event.derived == derived_column::free_bytes) {
                    columns.set_number_or_null(i, field_within(free_blocks, length),
                                               free_bytes(record));
                }
                break;
            case event_source::duration_seconds:
                if (event.derived == derived_column::duration_seconds) {
                    columns.set_number_or_null(i, field_within(ul_done_start, length),
                                               upload_seconds(record));
                }
                break;
            case event_source::age:
                if (event.derived == derived_column::age) {
                    // No figure for a selection made since the server started.
                    columns.set_number_or_null(
                        i, field_within(sel_done_since, length) && !since_the_start(record),
                        selection_age_seconds(record));
                }
                break;
            case event_source::age_text:
                if (event.derived == derived_column::age) {
                    if (field_within(sel_done_since, length)) {
                        char age[16];
                        line_writer text(nullptr, age, sizeof age);
                        write_selection_age(record, text);
                        columns.set_text(i, age, text.size());
                    } else {
                        columns.set_null(i);
                    }
                }
                break;
            case event_source::detail:
                set_detail(columns, i, record);
                break;
        }
    }
    columns.end();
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

// Whether the record belongs to the callsign argument ("ADMIN": the server).
bool passes_filter(const activity_reader& reader, const unsigned char* record,
                   const char* argument) {
    switch (event_class(record)) {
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
            return callsign_matches(record + callsign.offset, argument);
        case event_kind::session: {
            const session_slot* slot = session_of(reader, record);
            return slot != nullptr && callsign_matches(slot->callsign, argument);
        }
        case event_kind::refused:
        case event_kind::undefined:
            break;
    }
    return false;
}

bool passes_any_filter(const activity_reader& reader, const unsigned char* record,
                       const activity_report& report) {
    // One station is the common filter: tested without the loop, which costs the filtered
    // report some 5% per record.
    if (report.callsign_count == 1) {
        return passes_filter(reader, record, report.callsigns[0]);
    }
    for (std::size_t i = 0; i < report.callsign_count; ++i) {
        if (passes_filter(reader, record, report.callsigns[i])) {
            return true;
        }
    }
    return false;
}

// Reads the next record into record: each record tells its own length in its second byte.
enum class record_read : std::uint8_t { whole, end, damaged, cut_short, fault };

record_read read_activity_record(std::FILE* log, unsigned char (&record)[longest_record],
                                 activity_reader& reader) {
    reader.record_offset = reader.offset;
    const piece head = read_piece(log, record, head_size, reader.offset);
    if (head != piece::whole) {
        // A log may end inside a record's first two bytes: cut short there.
        return head == piece::fault       ? record_read::fault
               : head == piece::cut_short ? record_read::cut_short
                                          : record_read::end;
    }
    ++reader.record_number;
    // A length below the two bytes just read frames no record, like one above the buffer.
    const std::size_t length = record[1];
    if (length < head_size || length > longest_record) {
        return record_read::damaged;
    }
    switch (read_piece(log, record + head_size, length - head_size, reader.offset)) {
        case piece::whole:
            return record_read::whole;
        case piece::fault:
            return record_read::fault;
        case piece::end:
        case piece::cut_short:
            break;
    }
    return record_read::cut_short;
}

// How the log ended, once a read gave no whole record.
log_outcome outcome_of_read(record_read got, const activity_reader& reader,
                            const unsigned char (&record)[longest_record]) {
    switch (got) {
        case record_read::damaged:
            return {log_end::damaged, reader.record_offset, record[1], 0, nullptr};
        case record_read::cut_short:
            return outcome_of(piece::cut_short, reader.record_offset);
        case record_read::fault:
            return outcome_of(piece::fault, reader.record_offset);
        case record_read::whole:
        case record_read::end:
            break;
    }
    return {};
}

// The event types that a summary counts by name, their numbers as event_types has them.
enum counted_type : std::size_t {
    act_type_startup = 1,
    act_type_shutdown = 2,
    act_type_login = 3,
    act_type_logout = 4,
    act_type_blowoff = 5,
    act_type_free_disk = 9,
    act_type_download = 11,
    act_type_upload = 12,
    act_type_dl_done = 19,
    act_type_ul_done = 20,
};
static_assert(same_name(event_types[act_type_startup].name, "STARTUP") &&
                  same_name(event_types[act_type_shutdown].name, "SHUTDOWN") &&
                  same_name(event_types[act_type_login].name, "LOGIN") &&
                  same_name(event_types[act_type_logout].name, "LOGOUT") &&
                  same_name(event_types[act_type_blowoff].name, "BLOWOFF") &&
                  same_name(event_types[act_type_free_disk].name, "FREE DISK") &&
                  same_name(event_types[act_type_download].name, "DOWNLOAD") &&
                  same_name(event_types[act_type_upload].name, "UPLOAD") &&
                  same_name(event_types[act_type_dl_done].name, "DL DONE") &&
                  same_name(event_types[act_type_ul_done].name, "UL DONE"),
              "the counted types are the event types of their names");

// Per event type, its ftl0_error field's place in its fields, or most_event_fields for none:
// found once, when the code is compiled, not per event.
struct error_field_table {
    std::size_t index[defined_types] = {};
};
constexpr error_field_table error_fields_of_types() {
    error_field_table table;
    for (std::size_t type = 0; type < defined_types; ++type) {
        table.index[type] = most_event_fields;
        for (std::size_t i = 0; i < event_types[type].field_total; ++i) {
            const char* text_name = event_types[type].fields[i].text_name;
            if (text_name != nullptr && same_name(text_name, "ftl0_error_text")) {
                table.index[type] = i;
            }
        }
    }
    return table;
}
constexpr error_field_table error_fields = error_fields_of_types();

// The ftl0_error field of a record's type, or nullptr.
const record_field* error_field(const unsigned char* record) {
    const std::size_t type = type_index(record);
    const std::size_t index = error_fields.index[type];
    return index < most_event_fields ? &event_types[type].fields[index] : nullptr;
}

void add_event(activity_summary_figures& figures, const event_type& event,
               const unsigned char* record) {
    const std::size_t length = bits_of(record, length_field);
    const auto signed_field = [&](const record_field& field) {
        return field_within(field, length) ? value_of(record, field) : 0;
    };
    switch (type_index(record)) {
        case act_type_login:
            ++figures.logins;
            break;
        case act_type_logout:
            ++figures.logouts;
            break;
        case act_type_blowoff:
            ++figures.blowoffs;
            break;
        case act_type_download:
            ++figures.downloads_started;
            break;
        case act_type_upload:
            ++figures.uploads_started;
            break;
        case act_type_dl_done:
            ++figures.downloads_done;
            figures.bytes_downloaded += signed_field(dl_done_bytes);
            break;
        case act_type_ul_done:
            ++figures.uploads_done;
            figures.bytes_uploaded += signed_field(ul_done_bytes);
            break;
        case act_type_startup:
            ++figures.startups;
            break;
        case act_type_shutdown:
            ++figures.shutdowns;
            break;
        case act_type_free_disk:
            if (field_within(free_blocks, length)) {
                figures.free_disk_known = true;
                figures.free_disk_bytes = free_bytes(record);
            }
            break;
        default:
            break;
    }
    const record_field* error = error_field(record);
    if (error != nullptr && field_within(*error, length) && bits_of(record, *error) != 0 &&
        !(event.derived == derived_column::no_error_from_selection && from_selection(record))) {
        ++figures.ftl0_errors;
    }
}

// The station of an event's row: the server's for an event that names none; else the station
// its bytes (or its session's LOGIN) name by their callsign, or unknown.
std::int32_t summary_station_of(activity_summary& stations, const activity_reader& reader,
                                const unsigned char* record) {
    if (type_of_record(record).prefix == prefix_kind::plain) {
        return activity_summary::server;
    }
    const event_station_of named = event_station(reader, record);
    if (named.callsign == nullptr || !named.callsign_known) {
        return activity_summary::unknown;
    }
    return stations.station_of(named.callsign, callsign_length(named.callsign));
}

[[gnu::noinline]] void add_to_summary(activity_summary_run& summary, activity_summary& stations,
                                      const activity_reader& reader, const unsigned char* record) {
    const std::int32_t station = summary_station_of(stations, reader, record);
    if (station == no_station) {
        summary.overflow();
        return;
    }
    // A record too short for its time counts in its log's row of no day, at no time.
    const bool dated = field_within(event_time, bits_of(record, length_field));
    const event_type& event = type_of_record(record);
    summary.add(bits_of(record, event_time), dated, station, 1,
                [&](auto& row, auto&) { add_event(row.figures, event, record); });
}

}  // namespace

bool event_types_of(const char* names, std::uint32_t& types) {
    for (const char* name = names;; ++name) {
        const std::size_t length = std::strcspn(name, ",");
        bool found = false;
        for (std::size_t type = 1; type < defined_types && !found; ++type) {
            const char* activity = event_types[type].name;
            std::size_t i = 0;
            while (i < length && activity[i] != '\0' &&
                   (ascii_lower(name[i]) == ascii_lower(activity[i]) ||
                    ((name[i] == '-' || name[i] == '_') && activity[i] == ' '))) {
                ++i;
            }
            if (i == length && activity[i] == '\0') {
                types |= std::uint32_t{1} << type;
                found = true;
            }
        }
        if (!found) {
            return false;
        }
        name += length;
        if (*name == '\0') {
            return true;
        }
    }
}

void write_type_names(line_writer& out) {
    for (std::size_t type = 1; type < defined_types; ++type) {
        out.text(type == 1 ? "" : ", ");
        for (const char* c = event_types[type].name; *c != '\0'; ++c) {
            out.character(*c == ' ' ? '-' : ascii_lower(*c));
        }
    }
}

void name_event_columns(record_output& columns) {
    columns.name_columns(event_columns);
}

log_outcome read_activity_log(std::FILE* log, activity_report& report, line_writer& out) {
    // The buffer starts zero and is never cleared within a log: a short record leaves the bytes
    // of a longer one behind it, as the report has always shown them.
    unsigned char record[longest_record] = {};
    activity_reader reader;
    const bool may_wait = log_may_wait(log);
    const bool selects = report.types != ~std::uint32_t{0} || report.range.limited();
    for (;;) {
        if (may_wait && log_buffer_empty(log)) {
            out.flush_through();
        }
        const record_read got = read_activity_record(log, record, reader);
        if (got != record_read::whole || out.failed()) {
            log_outcome outcome = outcome_of_read(got, reader, record);
            outcome.bytes_read = reader.offset;
            return outcome;
        }
        if (report.callsign_count != 0 && !passes_any_filter(reader, record, report)) {
            continue;
        }
        // The session table sees every LOGIN of the stations asked for, also outside the
        // types and times reported, so that later events are attributed as in the full report.
        if (type_of_record(record).prefix == prefix_kind::login) {
            enter_login(reader, record);
        }
        // A record too short for its time lies outside every range.
        if (selects &&
            ((report.types & (std::uint32_t{1} << type_index(record))) == 0 ||
             (report.range.limited() && (!field_within(event_time, bits_of(record, length_field)) ||
                                         !report.range.contains(bits_of(record, event_time)))))) {
            continue;
        }
        if (report.summary != nullptr) {
            add_to_summary(*report.summary, *report.stations, reader, record);
            continue;
        }
        if (report.format != output_format::text) {
            write_event_record(reader, report, record, out);
            continue;
        }
        if (report.head_pending) {
            print_head(record, out);
            report.head_pending = false;
        }
        print_event(reader, record, out);
        out.end_line();
    }
}
