// SPDX-License-Identifier: MIT
// The activity record: its framing, the fields every event type shares, each type's payload,
// the table of event types and the words of the coded fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/code_table.h"
#include "base/count_of.h"
#include "base/record_field.h"
#include "time/log_time.h"

constexpr std::size_t longest_record = 40;
constexpr std::size_t callsign_size = 6;
constexpr std::size_t defined_types = 23;  // 0 to 22; types above 22 are undefined
constexpr std::size_t most_event_fields = 6;
constexpr std::size_t record_head_size = 2;  // the type and length bytes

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
inline constexpr record_field type_field = number_field("type", 0, 1);
inline constexpr record_field length_field = number_field("length", 1, 1);
inline constexpr record_field event_time = time_field("log_time", 2);
inline constexpr record_field session_field = number_field("session_no", 6, 2);
inline constexpr record_field rx_field = number_field("rx", 8, 1);
inline constexpr record_field callsign_field = text_field("callsign", 9, 6);
inline constexpr record_field ssid_field = number_field("ssid", 15, 1);

// A callsign field's six bytes as the low six bytes of a word, put together in a register from
// its first four bytes and its last two: a copy of six bytes into a word in memory, read back
// whole, would wait for both stores.
inline std::uint64_t callsign_word(const unsigned char* field) {
    static_assert(callsign_size == 6, "a callsign field of four bytes and two");
    return read_u32le(field) | std::uint64_t{read_u16le(field + 4)} << 32;
}

// The payload behind the front: from offset 9 in session and server events, from 16 in station
// events, behind the callsign and SSID. Each event type's fields:
//   event      offset width field             meaning
//   LOGOUT     9      2     reason            why the session ended (disconnect reasons)
//              13     4     download_left     bytes of an unfinished download, 0 for none
//              17     4     upload_left       bytes of an unfinished upload, 0 for none
//   BLOWOFF    9      2     reason            why the server ended it (blow-off reasons)
//   BCST ON    16     4     file_number       the file put on broadcast
//              20     4     duration          its broadcast time ("dur:")
//              24     4     ftl0_error        FTL0 error code, 0 for none
//              28     4     broadcast_length  signed ("l:")
//   BCST OFF   16     4     file_number       the file taken off broadcast
//              24     4     ftl0_error        FTL0 error code
//   FREE DISK  9      4     free_blocks       signed, in blocks of 1008 bytes
//              13     4     dirs              signed count of directories
//   DELETE     16     4     file_number       the file deleted (behind the station)
//   DOWNLOAD   9      4     file_number       the file
//              13     4     file_offset       where the transfer starts
//              17     4     ftl0_error        FTL0 error code
//              21     4     selected          not 0: the file came from a selection
//   UPLOAD     9      4     file_number       the file, 0 for a new one
//              13     4     file_offset       where the transfer starts
//              17     4     ftl0_error        FTL0 error code
//              21     4     upload_length     the file's length ("l#")
//   DIR        9      4     file_number       0 or 0xFFFFFFFF: from the selection
//              13     4     ftl0_error        FTL0 error code
//   ADEL OK    9      4     file_number       the file deleted when it expired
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
inline constexpr record_field logout_reason = coded_field("reason", 9, 2, "reason_text");
inline constexpr record_field logout_download_left = number_field("download_left", 13, 4);
inline constexpr record_field logout_upload_left = number_field("upload_left", 17, 4);
inline constexpr record_field blowoff_reason = coded_field("reason", 9, 2, "reason_text");
inline constexpr record_field bcst_file_no = number_field("file_number", 16, 4);
inline constexpr record_field bcst_duration = number_field("duration", 20, 4);
inline constexpr record_field bcst_error = coded_field("ftl0_error", 24, 4, "ftl0_error_text");
inline constexpr record_field bcst_length = number_field("broadcast_length", 28, 4, true);
inline constexpr record_field free_blocks = number_field("free_blocks", 9, 4, true);
inline constexpr record_field free_dirs = number_field("dirs", 13, 4, true);
inline constexpr record_field delete_file_no = number_field("file_number", 16, 4);
inline constexpr record_field transfer_file_no = number_field("file_number", 9, 4);
inline constexpr record_field transfer_offset = number_field("file_offset", 13, 4);
inline constexpr record_field transfer_error = coded_field("ftl0_error", 17, 4, "ftl0_error_text");
inline constexpr record_field download_selected = flag_field("selected", 21, 4);
inline constexpr record_field upload_length = number_field("upload_length", 21, 4);
inline constexpr record_field dir_file_no = number_field("file_number", 9, 4);
inline constexpr record_field dir_error = coded_field("ftl0_error", 13, 4, "ftl0_error_text");
inline constexpr record_field adel_file_no = number_field("file_number", 9, 4);
inline constexpr record_field adel_expiry = time_field("expiry", 21, "expiry_iso");
inline constexpr record_field dl_done_bytes = number_field("byte_count", 9, 4, true);
inline constexpr record_field dl_done_ack = coded_field("ack", 13, 1, "ack_text");
inline constexpr record_field ul_done_start = time_field("start_time", 9, "start_time_iso");
inline constexpr record_field ul_done_nak = coded_field("nak", 13, 4, "nak_text");
inline constexpr record_field ul_done_bytes = number_field("byte_count", 17, 4, true);
inline constexpr record_field dir_done_bytes = number_field("byte_count", 9, 4, true);
inline constexpr record_field sel_done_length = number_field("selection_length", 9, 4, true);
inline constexpr record_field sel_done_since = time_field("since_time", 13, "since_time_iso");
inline constexpr record_field sel_done_selected = number_field("selected_count", 21, 4, true);

// Each event type's payload fields, in the order of their columns in machine records.
inline constexpr record_field logout_fields[] = {logout_reason, logout_download_left,
                                                 logout_upload_left};
inline constexpr record_field blowoff_fields[] = {blowoff_reason};
inline constexpr record_field bcst_on_fields[] = {bcst_file_no, bcst_duration, bcst_error,
                                                  bcst_length};
inline constexpr record_field bcst_off_fields[] = {bcst_file_no, bcst_error};
inline constexpr record_field free_disk_fields[] = {free_blocks, free_dirs};
inline constexpr record_field delete_fields[] = {delete_file_no};
inline constexpr record_field download_fields[] = {transfer_file_no, transfer_error,
                                                   transfer_offset, download_selected};
inline constexpr record_field upload_fields[] = {transfer_file_no, transfer_error, transfer_offset,
                                                 upload_length};
inline constexpr record_field dir_fields[] = {dir_file_no, dir_error};
inline constexpr record_field adel_ok_fields[] = {adel_file_no, adel_expiry};
inline constexpr record_field dl_done_fields[] = {dl_done_bytes, dl_done_ack};
inline constexpr record_field ul_done_fields[] = {ul_done_bytes, ul_done_start, ul_done_nak};
inline constexpr record_field dir_done_fields[] = {dir_done_bytes};
inline constexpr record_field sel_done_fields[] = {sel_done_length, sel_done_since,
                                                   sel_done_selected};

constexpr std::uint32_t download_acknowledged = 12;
// 1980-02-29 12:00:01 UTC: the file server's mark for a selection made since its start.
constexpr log_time since_start = 320673601;

// Which events are whose, for the callsign filter: the server's own, a station's (which names
// it), a session's (whose LOGIN names it), a refused one, and the undefined types.
enum class event_class : std::uint8_t { server, station, session, refused, undefined };
// The line prefix of a type: plain, a LOGIN's (which enters its session), a station's, or a
// session's.
enum class prefix_kind : std::uint8_t { plain, login, station, session };

// The words of a type's coded field, from its code.
enum class coded_words : std::uint8_t {
    none,
    disconnect,       // LOGOUT's reason
    blowoff,          // BLOWOFF's reason
    ftl0_error,       // an FTL0 error code: none for 0
    acknowledgement,  // DL DONE: acknowledged or not
    nak,              // UL DONE: not acknowledged, or none
};

// A column of machine records that an event type adds beside its payload fields.
enum class derived_column : std::uint8_t {
    none,
    free_bytes,        // FREE DISK: the free space in bytes
    duration_seconds,  // UL DONE: the upload's seconds
    age,               // SEL DONE: the selection's age, in seconds and as the report shows it
};

struct event_type {
    const char* name;
    event_class kind;
    prefix_kind prefix;
    const record_field* fields;  // the payload, in the order of its machine columns
    std::size_t field_total;
    coded_words words;
    derived_column derived;
    // DIR: a DIR of file 0 or 0xFFFFFFFF lists the selection and shows no error.
    bool selection_without_error;
};

#define PACSAT_FIELDS(table) table, count_of(table)

// Indexed by the record's type; types beyond the table are undefined and show a blank name.
inline constexpr event_type event_types[] = {
    {" ", event_class::undefined, prefix_kind::plain, nullptr, 0, coded_words::none,
     derived_column::none, false},
    {"STARTUP", event_class::server, prefix_kind::plain, nullptr, 0, coded_words::none,
     derived_column::none, false},
    {"SHUTDOWN", event_class::server, prefix_kind::plain, nullptr, 0, coded_words::none,
     derived_column::none, false},
    {"LOGIN", event_class::station, prefix_kind::login, nullptr, 0, coded_words::none,
     derived_column::none, false},
    {"LOGOUT", event_class::session, prefix_kind::session, PACSAT_FIELDS(logout_fields),
     coded_words::disconnect, derived_column::none, false},
    {"BLOWOFF", event_class::session, prefix_kind::session, PACSAT_FIELDS(blowoff_fields),
     coded_words::blowoff, derived_column::none, false},
    {"REFUSED", event_class::refused, prefix_kind::plain, nullptr, 0, coded_words::none,
     derived_column::none, false},
    {"BCST ON", event_class::station, prefix_kind::station, PACSAT_FIELDS(bcst_on_fields),
     coded_words::ftl0_error, derived_column::none, false},
    {"BCST OFF", event_class::station, prefix_kind::station, PACSAT_FIELDS(bcst_off_fields),
     coded_words::ftl0_error, derived_column::none, false},
    {"FREE DISK", event_class::server, prefix_kind::plain, PACSAT_FIELDS(free_disk_fields),
     coded_words::none, derived_column::free_bytes, false},
    {"DELETE", event_class::station, prefix_kind::station, PACSAT_FIELDS(delete_fields),
     coded_words::none, derived_column::none, false},
    {"DOWNLOAD", event_class::session, prefix_kind::session, PACSAT_FIELDS(download_fields),
     coded_words::ftl0_error, derived_column::none, false},
    {"UPLOAD", event_class::session, prefix_kind::session, PACSAT_FIELDS(upload_fields),
     coded_words::ftl0_error, derived_column::none, false},
    {"SHUT", event_class::station, prefix_kind::station, nullptr, 0, coded_words::none,
     derived_column::none, false},
    {"OPEN", event_class::station, prefix_kind::station, nullptr, 0, coded_words::none,
     derived_column::none, false},
    {"DIR", event_class::session, prefix_kind::session, PACSAT_FIELDS(dir_fields),
     coded_words::ftl0_error, derived_column::none, true},
    {"SELECT", event_class::session, prefix_kind::session, nullptr, 0, coded_words::none,
     derived_column::none, false},
    {"ADEL OK", event_class::server, prefix_kind::plain, PACSAT_FIELDS(adel_ok_fields),
     coded_words::none, derived_column::none, false},
    {"ADEL FAIL", event_class::server, prefix_kind::plain, nullptr, 0, coded_words::none,
     derived_column::none, false},
    {"DL DONE", event_class::session, prefix_kind::session, PACSAT_FIELDS(dl_done_fields),
     coded_words::acknowledgement, derived_column::none, false},
    {"UL DONE", event_class::session, prefix_kind::session, PACSAT_FIELDS(ul_done_fields),
     coded_words::nak, derived_column::duration_seconds, false},
    {"DIR DONE", event_class::session, prefix_kind::session, PACSAT_FIELDS(dir_done_fields),
     coded_words::none, derived_column::none, false},
    {"SEL DONE", event_class::session, prefix_kind::session, PACSAT_FIELDS(sel_done_fields),
     coded_words::none, derived_column::age, false},
};

#undef PACSAT_FIELDS

static_assert(count_of(event_types) == defined_types,
              "one entry for each defined event type and type 0");

// The types that other rooms name, their numbers as event_types has them.
enum activity_type_number : std::size_t {
    type_startup = 1,
    type_shutdown = 2,
    type_login = 3,
    type_logout = 4,
    type_blowoff = 5,
    type_free_disk = 9,
    type_download = 11,
    type_upload = 12,
    type_dir = 15,
    type_dl_done = 19,
    type_ul_done = 20,
};

constexpr bool same_name(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}
static_assert(same_name(event_types[type_startup].name, "STARTUP") &&
                  same_name(event_types[type_shutdown].name, "SHUTDOWN") &&
                  same_name(event_types[type_login].name, "LOGIN") &&
                  same_name(event_types[type_logout].name, "LOGOUT") &&
                  same_name(event_types[type_blowoff].name, "BLOWOFF") &&
                  same_name(event_types[type_free_disk].name, "FREE DISK") &&
                  same_name(event_types[type_download].name, "DOWNLOAD") &&
                  same_name(event_types[type_upload].name, "UPLOAD") &&
                  same_name(event_types[type_dir].name, "DIR") &&
                  same_name(event_types[type_dl_done].name, "DL DONE") &&
                  same_name(event_types[type_ul_done].name, "UL DONE"),
              "the named types are the event types of their names");

// The plain words of the coded fields. Every table looks its code up by the low 16 bits (the
// server keeps flags of its own in the high half of an FTL0 error), and 0xFFFF, the server's
// mark of a code it could not add, reads "Can't add" in each.
constexpr std::uint32_t code_not_added = 0xFFFF;
inline constexpr code_text disconnect_reasons[] = {
    {1, "user FRMR"},
    {2, "server FRMR"},
    {3, "server disconnect"},
    {4, "user disconnect"},
    {5, "FTL0 timeout"},
    {6, "reconnection"},
    {7, "quit"},
    {code_not_added, "Can't add"},
};
inline constexpr code_text blowoff_reasons[] = {
    {1, "Inactivity timeout"},
    {2, "Unexpected input (uplink command)"},
    {3, "Unexpected input (downlink command)"},
    {4, "Unexpected input (downlink end)"},
    {5, "Unexpected input (uplink data)"},
    {6, "FTL0 packet type unknown."},
    {7, "FTL0 command packet too long."},
    {code_not_added, "Can't add"},
};
inline constexpr code_text ftl0_errors[] = {
    {1, "PG command bug"},
    {2, "cannot continue"},
    {3, "PACSAT err"},
    {4, "No such file"},
    {5, "Selection empty"},
    {6, "Mandatory PFH err"},
    {7, "PHF err"},
    {8, "Bad selection"},
    {9, "File locked"},
    {10, "No such destination"},
    {11, "File partial."},
    {12, "File complete."},
    {13, "PACSAT file system full"},
    {14, "PFH err"},
    {15, "PFH checksum failure"},
    {16, "body checksum failure"},
    {code_not_added, "Can't add"},
};

// An acknowledgement's words, which need no table: "Ack'd" for its one code, "Nak'd" for any
// other (the entry's code is not looked at).
inline constexpr code_text acknowledged_words(download_acknowledged, "Ack'd");
inline constexpr code_text nak_words(0, "Nak'd");

// The words of a type's coded field for its code, or nullptr for a code without words.
inline const code_text* words_of(coded_words words, std::uint32_t code) {
    switch (words) {
        case coded_words::disconnect:
            return entry_of(disconnect_reasons, code & 0xFFFF);
        case coded_words::blowoff:
            return entry_of(blowoff_reasons, code & 0xFFFF);
        case coded_words::ftl0_error:
            return code == 0 ? nullptr : entry_of(ftl0_errors, code & 0xFFFF);
        case coded_words::acknowledgement:
            return code == download_acknowledged ? &acknowledged_words : &nak_words;
        case coded_words::nak:
            return code != 0 ? &nak_words : nullptr;
        case coded_words::none:
            break;
    }
    return nullptr;
}
