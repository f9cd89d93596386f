// SPDX-License-Identifier: MIT
// castview: the broadcast log report, its counter views and the spreadsheet export.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "line_writer.h"
#include "log_time.h"
#include "program_io.h"
#include "record_field.h"
#include "record_output.h"

// The calendar functions of the platform on which the conversion runs. The platform's time
// count may start elsewhere than the log time; the conversion finds out where, once per run.
struct calendar_platform {
    // UTC breakdown of a count of the platform's seconds.
    civil_time (*utc_breakdown)(std::uint32_t count);
    // Composition of local standard-time fields into the platform's count.
    std::uint32_t (*compose_local)(const civil_time& fields);
};

// The project's own calendar arithmetic, counting from 1970 and reading TZ with its own parser.
extern const calendar_platform project_calendar;

// Seconds west of UTC that a TZ value names: unset or empty is 28800; otherwise the zone name
// is skipped and the offset read as [+|-]hh[:mm[:ss]], east negative; no digits is 0.
std::int32_t tz_west_seconds(const char* tz);

// The views of the counter report; view_layouts (counter_report.cpp) has one entry for each.
enum class counter_view { none, bytes, commands, directories };
constexpr std::size_t counter_view_count = 4;

// The view an option word selects ("-b", "-c", "-d", letters in any case), or none.
counter_view view_of_option(const char* word);
// The view a name selects ("bytes", "commands", "directories", "none"); false for another.
bool view_of_name(const char* name, counter_view& view);

// The named counters of a BL record body, in body order; bl_body_layout (bl_layout.h) has one
// field each.
enum bl_counter : int {
    fill_cmds,
    start_cmds,
    end_cmds,
    no_replies_a,
    no_replies_b,
    no_replies_c,
    bytes_requested,
    bytes_overwritten,
    bytes_too_old,
    bytes_pfh_error,
    bytes_fopen_error,
    bytes_ended,
    bytes_sent,
    dir_requests,
    dir_bytes_sent,
    dir_ticks,
    file_ticks,
    stations_heard,
    bytes_eof,
    long_cmds,
    bl_counter_count
};

constexpr std::size_t bl_body_size = 80;

enum class record_result {
    delivered,   // a record with a body is in the body buffer
    empty_body,  // a length word of 4: nothing to report, the next record follows
    end_of_log,  // no byte left at a record boundary
    cut_short,   // the log ended inside the record
    damaged,     // a length word below 4
};

// Exit statuses of castview's positional command line besides the result of the last close.
enum castview_status : int {
    castview_usage = 1,
    castview_cannot_open = 2,  // also a read fault of the log
    castview_failure = 255,    // a close or a write that failed
};

// Everything a run keeps.
struct castview_state {
    // Calendar conversion.
    const calendar_platform* platform = &project_calendar;
    std::uint32_t calendar_offset = 0;
    bool calendar_offset_known = false;
    // The date of the last breakdown: records of one day differ only in their time of day.
    civil_time cached_date = {};
    std::uint32_t cached_day = 0;
    bool date_cached = false;

    // Reader. Without a version header the first word is the first record's length word: the
    // reader keeps it rather than seeking back, so that a pipe reads like a file.
    unsigned char body[bl_body_size] = {};
    // The body buffer's counters, each read once per record as its field's width and sign read it.
    std::int64_t counters[bl_counter_count] = {};
    log_time kept_log_time = 0;
    bool first_record_read = false;
    bool newer_format = true;
    std::int16_t log_version = 0;
    bool length_word_kept = false;
    std::uint16_t kept_length_word = 0;
    std::uint16_t length_word = 0;    // of the record last read
    std::uint64_t log_offset = 0;     // bytes read from the log so far
    std::uint64_t record_offset = 0;  // where the record last read starts
    long record_number = 0;           // of the record last read, from 1

    // Report.
    counter_view view = counter_view::none;
    bool head_pending = true;

    // Totals, each kept in its counter's own width: 32 bits, or the low 16 bits for the two
    // short counters.
    std::uint32_t totals[bl_counter_count] = {};

    char log_buffer[stream_buffer_size] = {};
    char report_buffer[report_buffer_size] = {};
    record_output columns;
};

// Log time conversion.
civil_time utc_fields(castview_state& state, log_time time);
bool after_threshold(castview_state& state, log_time time);
double serial_day(log_time time);

// The broadcast log reader.
std::int16_t read_log_version(castview_state& state, std::FILE* log);
record_result read_bl_record(castview_state& state, std::FILE* log);
// Clears what the reader, the report and the totals keep of a log, for the next one.
void start_log(castview_state& state);

// A counter of the body buffer, as its field's width and sign read it.
inline std::int64_t body_counter(const castview_state& state, bl_counter counter) {
    return state.counters[counter];
}
// What bytes_requested leaves when every way a requested byte can go is taken off.
std::int32_t unaccounted_bytes(const castview_state& state);

// The counter report.
void print_counter_row(castview_state& state, line_writer& out);

// The totals and the spreadsheet export. append_csv_row flushes the report first, and tells
// whether the row went into the file (errno says why not).
void add_to_totals(castview_state& state);
bool append_csv_row(castview_state& state, const char* csv_name, line_writer& out);
// For a run that exports: a closed pipe on standard output must not cost the row, so it is
// made a write error like any other instead of ending the run (SIGPIPE ignored).
void export_through_closed_pipe();

// The option command line: many logs, JSON Lines and CSV records, an export per log.
int castview_run_options(castview_state& state, int argc, char** argv, line_writer& out,
                         std::FILE* err);

// The whole program: command line, report, export; returns the exit status.
int castview_run(castview_state& state, int argc, char** argv, std::FILE* out, std::FILE* err);
