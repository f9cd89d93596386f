// SPDX-License-Identifier: MIT
// sessview: the activity log report of the FTL0 file server, with its callsign filter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "line_writer.h"
#include "log_input.h"
#include "log_time.h"
#include "record_output.h"
#include "summary.h"

constexpr std::size_t longest_record = 40;
constexpr std::size_t session_slots = 20;
constexpr std::size_t callsign_size = 6;
constexpr std::size_t defined_types = 23;  // 0 to 22; types above 22 are undefined
constexpr std::size_t most_event_fields = 6;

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

// What the reader keeps of one log: where it is, and the stations of the last 20 reported
// LOGINs.
struct activity_reader {
    std::uint64_t offset = 0;         // bytes read from the log so far
    std::uint64_t record_offset = 0;  // where the record last read starts
    long record_number = 0;           // of the record last read, from 1
    session_slot sessions[session_slots] = {};
    std::uint16_t next_slot = 0;
};

constexpr std::size_t most_callsigns = 32;  // of one run's filter

class activity_summary;

// How one log is reported: the format, the filters, the columns of machine records and the
// log's name; the report's head waits for the first reported event.
struct activity_report {
    output_format format = output_format::text;
    // Only the events of these stations ("ADMIN": the server's); all events without one.
    const char* callsigns[most_callsigns] = {};
    std::size_t callsign_count = 0;
    record_output* columns = nullptr;
    const char* file = "";
    bool head_pending = true;
    time_range range;                         // the events reported, by their log time
    std::uint32_t types = ~std::uint32_t{0};  // a bit for each event type reported (0 to 22)
    summary_run<activity_summary>* summary = nullptr;  // with --summary: where events go
    activity_summary* stations = nullptr;              // and the stations of its rows
};

// Adds to types the event types that a list of activity names selects, as --type gives them:
// names in any case, '-' or '_' for a blank, separated by commas. False for a name that is
// none.
bool event_types_of(const char* names, std::uint32_t& types);
// The activity names, as --type takes them: "startup, shutdown, login, ...".
void write_type_names(line_writer& out);

// The record loop: reads one activity log from its stream and hands each event that passes the
// filter to the printer of the report's format (the text report under its head, JSON or CSV);
// gives how the log ended.
log_outcome read_activity_log(std::FILE* log, activity_report& report, line_writer& out);

// Names the columns of machine records.
void name_event_columns(record_output& columns);

// The whole program: command line, report; returns the exit status.
int sessview_run(int argc, char** argv, std::FILE* out, std::FILE* err);
