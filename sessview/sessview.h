// SPDX-License-Identifier: MIT
// sessview: the activity log report of the FTL0 file server, with its callsign filter; the
// program as the engine runs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "activity_layout.h"
#include "contract/program_contract.h"
#include "input/log_input.h"
#include "output/line_writer.h"
#include "output/record_output.h"
#include "time/log_time.h"

constexpr std::size_t session_slots = 20;
constexpr std::size_t most_callsigns = 32;  // of one run's filter

// Exit statuses of sessview's positional command line besides the result of closing the log.
enum sessview_status : int {
    sessview_usage = 1,
    sessview_cannot_open = 2,  // also a read fault of the log
    sessview_failure = 255,    // the close or a write to standard output failed
};

// A reported LOGIN: the station that later events of its session belong to, and whether the
// LOGIN's own bytes named it (a LOGIN cut short leaves an earlier record's bytes in its place).
struct session_slot {
    unsigned char callsign[callsign_size];
    std::uint8_t ssid;
    std::uint16_t session_no;
    bool callsign_known;
    bool ssid_known;
};

// The station of an event as the report names it: the record's own, or through its session's
// slot; and whether the bytes of the record (or of its session's LOGIN) hold it.
struct event_station {
    const unsigned char* callsign;  // the six bytes of the field; nullptr: the event names none
    unsigned ssid;
    bool callsign_known;
    bool ssid_known;
};

// An activity record, decoded once: its type's row, its bytes, time and session, its station
// resolved through the session table, and the words of its coded field.
struct activity_view {
    // The record's own length bytes, and behind them what an earlier, longer record left in the
    // record buffer, as the report has always shown it: the record buffer, or the log's buffer
    // where the record's own bytes hold all that its type shows. Good until the next record.
    const unsigned char* bytes;
    const event_type* event;
    std::size_t type;  // the index of event, 0 for an undefined type
    std::size_t length;
    log_time at;
    bool has_time;     // the record's own bytes hold its time
    bool has_session;  // and its session number
    event_station station;
    std::uint32_t code;      // of the type's coded field
    bool code_held;          // which lies within the record's own bytes
    const code_text* words;  // its words, or nullptr for a code without words
    // The figures that the report, the records and the summary each show: a FREE DISK's bytes
    // (blocks of 1008 bytes, the product in 32 bits), whether a DIR lists the selection (file 0
    // or 0xFFFFFFFF, no error then), and an UL DONE's seconds since its start (in 32 bits); each
    // known when the record's own bytes hold it.
    std::int32_t free_bytes;
    bool free_bytes_known;
    bool dir_of_selection;
    std::int32_t upload_seconds;
    bool upload_seconds_known;
    long number;  // in its log, from 1
    std::uint64_t offset;

    bool dated() const { return has_time; }
    log_time time() const { return at; }
    bool within(const record_field& field) const { return field_within(field, length); }
};

// A station a run asks for. By --call: its callsign whole, in any case, and with "-SSID" that
// SSID only; by the positional callsign: at most its first six characters, every SSID. "ADMIN"
// (the whole word, in any case) is the server.
struct wanted_station {
    const char* word;    // as given
    std::size_t length;  // of its callsign, without "-SSID"
    int ssid;            // -1 for every SSID
    bool first_six;      // the positional rule
};

// The stations a run asks for.
struct callsign_filter {
    wanted_station stations[most_callsigns] = {};
    std::size_t count = 0;

    // The positional callsign, and one of --call.
    void add_positional(const char* word);
    void add_option(const char* word);
};

// Whether a word that names no file reads as a callsign: 3 to 6 letters and digits, a digit
// among them, and an optional -SSID.
bool looks_like_callsign(const char* word);

// What the reader keeps of one log: where it is, the record last read, and the stations of the
// last 20 reported LOGINs; the callsign filter of the run.
struct activity_reader {
    const callsign_filter* filter = nullptr;
    std::uint64_t offset = 0;         // bytes read from the log so far
    std::uint64_t record_offset = 0;  // where the record last read starts
    long record_number = 0;           // of the record last read, from 1
    // The record buffer starts zero and is never cleared within a log.
    unsigned char record[longest_record] = {};
    // The bytes of the record last read, as its view reads them: in the log's buffer where
    // the record's own bytes hold all that its type shows, else the record buffer.
    const unsigned char* view_bytes = nullptr;
    session_slot sessions[session_slots] = {};
    std::uint16_t next_slot = 0;
    // The slot last found for a session number (nullptr for none): the events of a session
    // follow each other, and the table changes only at a LOGIN, which forgets it.
    mutable const session_slot* found_slot = nullptr;
    mutable std::uint16_t found_session = 0;
    mutable bool found_known = false;
    log_outcome ended;

    // The next record that passes the filter; a LOGIN that passes enters its session.
    next_record next(std::FILE* log, activity_view& event);
    // Its station, through the session table, and its coded field's words.
    void decode(activity_view& event) const;
    record_bytes raw(const activity_view& event) const { return {event.bytes, event.length, 0}; }
    log_outcome outcome() const { return ended; }
    log_outcome stopped() const;
    const char* end_reason() const { return nullptr; }
};

// What a run keeps from one log to the next, as over the logs one after the other: the record
// buffer and the session table, so that a session whose LOGIN stands in an earlier log keeps
// its station.
struct activity_stream {
    unsigned char record[longest_record] = {};
    session_slot sessions[session_slots] = {};
    std::uint16_t next_slot = 0;
};

// sessview as the engine runs it: the callsign filter in the reader, the selection of types.
struct sessview_program : no_program_steps {
    using reader = activity_reader;
    using view = activity_view;
    static constexpr bool reads_on_after_write_error = false;

    callsign_filter filter;
    std::uint32_t types = ~std::uint32_t{0};  // a bit for each event type reported (0 to 22)
    activity_stream stream;

    reader new_reader() const;
    template <class Reader>
    int after_log(const Reader& log, const log_outcome&, const range_tally&, const char*,
                  line_writer&, std::FILE*) {
        keep_stream(log);
        return status_whole;
    }
    void keep_stream(const reader& log);
    // A file that can't be opened, with a hint where its name reads as a callsign.
    void tell_unopened(line_writer& out, std::FILE* err, const char* name, int error) const;
    bool selected(const view& event) const {
        return (types & (std::uint32_t{1} << event.type)) != 0;
    }

    // The machine records: their columns, named once per run, and an event's fields.
    static void name_columns(record_output& columns);
    static void write_record(record_output& columns, const char* file, const reader&,
                             const view& event);
};

// The text report: its head before the first reported event of a log, then a line per event.
class activity_report {
  public:
    void begin_run(line_writer&) {}
    void begin_log(const char*, line_writer&) { head_pending_ = true; }
    void take(const activity_reader&, const activity_view& event, line_writer& out);
    void end_log(const log_outcome&, const char*, line_writer&) {}
    int end_run(line_writer&, std::FILE*) { return status_whole; }

  private:
    bool head_pending_ = true;
};

// An event's detail: as the report prints it behind its prefix, or for machine records
// without the blanks that only align it.
enum class detail_style : std::uint8_t { aligned, plain };
void write_detail(const activity_view& event, detail_style style, line_space& out);
// "%03u/%02u:%02u:%02u" of the age of a selection, "start" or "future?".
void write_age(log_time time, log_time since_time, line_space& out);
// A callsign field as text: up to its first NUL byte, at most six characters.
std::size_t callsign_length(const unsigned char* callsign);

// Adds to types the event types that a list of activity names selects, as --type gives them:
// names in any case, '-' or '_' for a blank, separated by commas. False for a name that is
// none.
bool event_types_of(const char* names, std::uint32_t& types);
// The activity names, as --type takes them: "startup, shutdown, login, ...".
void write_type_names(line_writer& out);

// The whole program: command line, report; returns the exit status.
int sessview_run(int argc, char** argv, std::FILE* out, std::FILE* err);
