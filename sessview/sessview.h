// SPDX-License-Identifier: MIT
// sessview: the activity log report of the FTL0 file server, with its callsign filter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "line_writer.h"
#include "log_time.h"
#include "program_io.h"
#include "record_output.h"

constexpr std::size_t longest_record = 40;
constexpr std::size_t session_slots = 20;
constexpr std::size_t callsign_size = 6;
constexpr std::size_t defined_types = 23;  // 0 to 22; types above 22 are undefined
constexpr std::size_t most_event_fields = 6;

enum class read_result { record_read, end_of_log, damaged_length, damaged_short, read_fault };

// Exit statuses of sessview's positional command line besides the result of closing the log.
enum sessview_status : int {
    sessview_usage = 1,
    sessview_cannot_open = 2,  // also a read fault of the log
    sessview_failure = 255,    // the close or a write to standard output failed
};

// A reported LOGIN: the station that later events of its session belong to.
struct session_slot {
    unsigned char callsign[callsign_size];
    std::uint8_t ssid;
    std::uint16_t session_no;
};

// Columns of the machine-readable records: the common ones, then every payload field of the
// event types, each once by name.
struct event_columns {
    std::size_t file, record, offset, log_time, time, type, type_name, length, session, callsign,
        ssid, rx;
    // Per event type, the value column and the text column (or none) of each payload field.
    std::uint8_t values[defined_types][most_event_fields];
    std::uint8_t texts[defined_types][most_event_fields];
    // Per event type, its payload fields in the order of their columns.
    std::uint8_t order[defined_types][most_event_fields];
    std::size_t free_bytes, duration_seconds, age, detail;
};

// Everything a run keeps. The record buffer and the session table start zero and are never
// cleared within a log: a short record leaves the bytes of a longer one behind it.
struct sessview_state {
    unsigned char record[longest_record] = {};
    session_slot sessions[session_slots] = {};
    std::uint16_t next_slot = 0;
    bool head_pending = true;
    char time_text[9] = {};
    char age_text[16] = {};
    std::uint64_t log_offset = 0;     // bytes read from the log so far
    std::uint64_t record_offset = 0;  // where the record last read starts
    long record_number = 0;           // of the record last read, from 1
    char log_buffer[stream_buffer_size] = {};
    char report_buffer[report_buffer_size] = {};
    char detail_buffer[256] = {};
    record_output columns;
    event_columns named = {};
};

// Reads the next record into the record buffer; prints nothing.
read_result read_record(sessview_state& state, std::FILE* log);

// Whether the record in the buffer belongs to the callsign argument ("ADMIN": the server).
bool passes_filter(const sessview_state& state, const char* argument);

// The report line of the record in the buffer, without its line end: prefix and detail. A
// LOGIN enters its station in the session table.
void render_event(sessview_state& state, line_writer& out);

// Names the machine-readable columns, once per run.
void name_event_columns(sessview_state& state);
// The record in the buffer as one JSON object or CSV row; a LOGIN enters the session table.
void write_event_record(sessview_state& state, const char* file, output_format format,
                        line_writer& out);

// The calendar text of the record's log time, for the report head.
log_time record_time(const sessview_state& state);

// The whole program: command line, report; returns the exit status.
int sessview_run(sessview_state& state, int argc, char** argv, std::FILE* out, std::FILE* err);
