// SPDX-License-Identifier: MIT
// castview: the broadcast log report, its counter views and the spreadsheet export.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "line_writer.h"
#include "log_input.h"
#include "log_time.h"
#include "record_field.h"
#include "record_output.h"
#include "summary.h"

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

// Exit statuses of castview's positional command line besides the result of the last close.
enum castview_status : int {
    castview_usage = 1,
    castview_cannot_open = 2,  // also a read fault of the log
    castview_failure = 255,    // a close or a write that failed
};

// What the reader keeps of one log. Without a version header the first word is the first
// record's length word: the reader keeps it rather than seeking back, so that a pipe reads like
// a file.
struct bl_reader {
    std::int16_t log_version = 0;
    bool length_word_kept = false;
    std::uint16_t kept_length_word = 0;
    std::uint16_t length_word = 0;   // of the record last read
    std::size_t body_length = 0;     // bytes of its body, as its length word gives them
    log_time kept_log_time = 0;      // of the record last read in full to its log time
    bool first_record_read = false;  // newer_format is decided by the first record
    bool newer_format = true;
    std::uint64_t log_offset = 0;     // bytes read from the log so far
    std::uint64_t record_offset = 0;  // where the record last read starts
    long record_number = 0;           // of the record last read, from 1
    char reason[48] = {};             // the words for a version header that can't be read
};

// A record's counters, each as its field's width and sign read it.
using counter_values = std::int64_t[bl_counter_count];
// Totals of counters, each kept in its counter's own width: 32 bits, or the low 16 bits for the
// two short counters.
using bl_totals = std::uint32_t[bl_counter_count];

// The date of the last breakdown: records of one day differ only in their time of day.
struct date_cache {
    civil_time date = {};
    std::uint32_t day = 0;
    bool known = false;
};

class bl_summary;

// How one log is reported: view and format, the head that waits for the first record, and the
// totals, each kept in its counter's own width (32 bits, or the low 16 bits for the two short
// counters).
struct bl_report {
    counter_view view = counter_view::none;
    output_format format = output_format::text;
    record_output* columns = nullptr;
    const char* file = "";
    bool head_pending = true;
    date_cache dates;
    std::uint32_t totals[bl_counter_count] = {};
    summary_run<bl_summary>* summary = nullptr;  // with --summary: where the records go
    time_range range;           // the records reported and totalled, by their log time
    long records_in_range = 0;  // whole, with a body or without
    log_time last_time_in_range = 0;
};

// Log time conversion.
civil_time utc_fields(date_cache& dates, log_time time);
bool after_threshold(log_time time);
double serial_day(log_time time);

// The record loop: reads one broadcast log from its stream (its version header, then each BL
// record), hands each record to the printer of the report's format (the counter report, JSON
// or CSV) and adds it to the totals; gives how the log ended. A version header that can't be
// read ends the log with reader.reason.
log_outcome read_broadcast_log(std::FILE* log, bl_reader& reader, bl_report& report,
                               line_writer& out);

// What bytes_requested leaves when every way a requested byte can go is taken off.
std::int32_t unaccounted_bytes(const counter_values& counters);
// The same of a record whose body ends at body_length: the counters beyond it count 0.
std::int32_t unaccounted_bytes(const counter_values& counters, std::size_t body_length);

// The counter report's head (once) and row of a record.
void print_counter_row(const bl_reader& reader, const counter_values& counters, bl_report& report,
                       line_writer& out);
// The record as one JSON object or CSV row.
void write_machine_record(const bl_reader& reader, const counter_values& counters,
                          const bl_report& report, line_writer& out);
// Names the columns of machine records.
void name_bl_columns(record_output& columns);

// The totals and the spreadsheet export: each counter from the log version on that has it.
void add_counters(const bl_reader& reader, const counter_values& counters, bl_totals& totals);
void add_to_totals(const bl_reader& reader, const counter_values& counters, bl_report& report);
// A total as the spreadsheet row gives it: signed in its width, 0 for the overwritten and
// too-old bytes of the older format.
std::int64_t exported_total(const bl_totals& totals, bl_counter counter, bool newer_format);

// The spreadsheet file of a run, opened once for it (created when missing, appended to).
struct spreadsheet_file {
    int descriptor = -1;
    long rows_written = 0;  // by this run
};
// false with errno when the file can't be opened.
bool open_spreadsheet_file(const char* csv_name, spreadsheet_file& file);
bool close_spreadsheet_file(spreadsheet_file& file);
// Appends the log's totals row, behind the column head line when the file wants one; flushes
// the report first, and tells whether the row went into the file (errno says why not).
bool append_csv_row(const bl_reader& reader, const bl_report& report, spreadsheet_file& file,
                    line_writer& out);
// For a run that exports: a write beyond the file size limit fails (EFBIG) rather than killing
// the run inside a row (SIGXFSZ ignored).
void prepare_export();
// For a run that exports: a closed pipe on standard output must not cost the row, so it is
// made a write error like any other instead of ending the run (SIGPIPE ignored).
void export_through_closed_pipe();

// The option command line: many logs, JSON Lines and CSV records, an export per log.
int castview_run_options(int argc, char** argv, line_writer& out, std::FILE* err);

// The whole program: command line, report, export; returns the exit status.
int castview_run(int argc, char** argv, std::FILE* out, std::FILE* err);
