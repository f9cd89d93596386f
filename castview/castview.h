// SPDX-License-Identifier: MIT
// castview: the broadcast log report, its counter views, the spreadsheet export and the
// summary; the program as the engine runs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/record_field.h"
#include "bl_layout.h"
#include "contract/program_contract.h"
#include "input/log_input.h"
#include "output/line_writer.h"
#include "output/record_output.h"
#include "time/log_time.h"

// Exit statuses of castview's positional command line besides the result of the last close.
enum castview_status : int {
    castview_usage = 1,
    castview_cannot_open = 2,  // also a read fault of the log
    castview_failure = 255,    // a close or a write that failed
};

// The views of the counter report; view_layouts (bl_report.cpp) has one entry for each.
enum class counter_view { none, bytes, commands, directories };
constexpr std::size_t counter_view_count = 4;

// The view an option word selects ("-b", "-c", "-d", letters in any case), or none.
counter_view view_of_option(const char* word);
// The view a name selects ("bytes", "commands", "directories", "none"); false for another.
bool view_of_name(const char* name, counter_view& view);

// Log time conversion: UTC calendar fields for the report, local standard time under TZ for
// the format threshold, and the spreadsheet's serial day.
// Seconds west of UTC that a TZ value names: unset or empty is 28800; otherwise the zone name
// is skipped and the offset read as [+|-]hh[:mm[:ss]], east negative; no digits is 0.
std::int32_t tz_west_seconds(const char* tz);
// The date of the last breakdown: records of one day differ only in their time of day.
struct date_cache {
    civil_time date = {};
    std::uint32_t day = 0;
    bool known = false;
};
civil_time utc_fields(date_cache& dates, log_time time);
bool after_threshold(log_time time);
double serial_day(log_time time);

// A record's counters, each as its field's width and sign read it.
using counter_values = std::int64_t[bl_counter_count];

// A BL record, decoded once: its counters as the body buffer holds them (where the record's
// body ends, the bytes of an earlier record, as the report has always shown them), and which of
// them are the record's own: within its body, and for the overwritten and too-old bytes, of the
// newer format (the machine records give null for the others, and a summary counts nothing).
struct bl_view {
    counter_values counters;
    std::uint32_t held;  // a bit per counter
    log_time at;
    std::uint16_t length_word;
    std::size_t body_length;
    long number;  // in its log, from 1, empty bodies counted
    std::uint64_t offset;

    bool holds(bl_counter counter) const { return (held >> counter & 1u) != 0; }
    bool dated() const { return true; }
    log_time time() const { return at; }
};

// What the reader keeps of one log. Without a version header the first word is the first
// record's length word: the reader keeps it rather than seeking back, so that a pipe reads like
// a file.
struct bl_reader {
    std::int16_t log_version = 0;
    bool header_read = false;
    // The version header could not be read (an empty log among them); the option command line
    // takes an empty log for one without records.
    bool version_unreadable = false;
    bool length_word_kept = false;
    std::uint16_t kept_length_word = 0;
    log_time kept_log_time = 0;      // of the record last read in full to its log time
    bool first_record_read = false;  // newer_format is decided by the first record
    bool newer_format = true;
    std::uint32_t format_held = ~0u;  // the counters the log's format holds
    std::uint64_t offset = 0;         // bytes read from the log so far
    std::uint64_t record_offset = 0;  // where the record last read starts
    long record_number = 0;           // of the record last read, from 1
    // A body shorter than the buffer leaves the bytes of the record before it behind.
    unsigned char body[bl_body_size] = {};
    // The hash of the bytes beyond the buffer of the last body longer than it.
    std::uint64_t passed_over_hash = 0;
    // The counters that decode() reads: every one, or only those a report of one view shows.
    std::uint32_t counters_read = every_counter;
    log_outcome ended;
    char reason[48] = {};  // the words for a version header that can't be read

    next_record next(std::FILE* log, bl_view& record);
    void decode(bl_view& record) const;
    log_outcome outcome() const { return ended; }
    log_outcome stopped() const;
    const char* end_reason() const { return reason[0] != '\0' ? reason : nullptr; }
    // The body kept, told apart by the length word and the log time before it, and by the
    // bytes of a longer body beyond the buffer.
    record_bytes raw(const bl_view& record) const {
        const std::size_t kept =
            record.body_length < bl_body_size ? record.body_length : bl_body_size;
        const std::uint64_t tag = std::uint64_t{record.at} << 16 | record.length_word;
        return {body, kept, record.body_length > bl_body_size ? tag ^ passed_over_hash : tag};
    }
};

// What bytes_requested leaves when every way a requested byte can go is taken off, in 32-bit
// two's-complement arithmetic as the counters wrap: of every counter as the report shows them,
// or of the record's own (held) counters alone.
std::int32_t unaccounted_bytes(const counter_values& counters, std::uint32_t held = ~0u);

// The totals of a log's records for its spreadsheet row, each kept in its counter's own width
// (32 bits, or the low 16 bits for the two short counters) and summed from the log version on
// that has it.
using bl_totals = std::uint32_t[bl_counter_count];
void add_counters(std::int16_t log_version, const counter_values& counters, bl_totals& totals);

// The spreadsheet file of a run, opened once for it (created when missing, appended to).
struct spreadsheet_file {
    int descriptor = -1;
    long rows_written = 0;     // by this run
    long rows_lost = 0;        // since the reader of its pipe left
    bool head_unread = false;  // a file with bytes, opened for writing only: it can't be read
};
// Why the spreadsheet file may take no row, a reason for its message: it is one of the logs of
// the run, it holds a log or compressed data, or its bytes can't be read; nullptr when it may.
// Asked of its name before it is opened, and again of the file opened, before anything is written
// to it.
const char* export_refusal_of(const char* csv_name, const file_list& logs);
const char* opened_export_refusal(const spreadsheet_file& file, const file_list& logs);
// false with errno when the file can't be opened. When it is the file that the report goes to
// (report, standard output) or that of standard error, its rows are written through that
// stream's open file.
bool open_spreadsheet_file(const char* csv_name, spreadsheet_file& file, std::FILE* report);
bool close_spreadsheet_file(spreadsheet_file& file);
// Appends a log's totals row, dated by date, behind the column head line when the file wants
// one; flushes the report first, and tells whether the row went into the file (errno says why
// not).
bool append_csv_row(const bl_totals& totals, bool newer_format, log_time date,
                    spreadsheet_file& file, line_writer& out);
// For a run that exports: a write beyond the file size limit fails (EFBIG) rather than killing
// the run inside a row (SIGXFSZ ignored).
void prepare_export();

// castview as the engine runs it: every record's counters into its log's totals, and with an
// export, each log's totals row appended to the spreadsheet file.
struct castview_program {
    using reader = bl_reader;
    using view = bl_view;
    // Once standard output has failed, the records stop but the totals go on.
    static constexpr bool reads_on_after_write_error = true;

    const char* export_name = nullptr;
    bool sums_totals = false;  // a spreadsheet row wants them
    file_list logs = {};       // of the run: none of them takes a row
    bool limited = false;      // a range is given: a row is dated by its last record in it
    bl_totals totals = {};     // of the log being read
    spreadsheet_file spreadsheet;

    reader new_reader() const { return {}; }
    bool selected(const view&) const { return true; }
    void took(const reader& log, const view& record) {
        if (sums_totals) {
            add_counters(log.log_version, record.counters, totals);
        }
    }
    int before_logs(line_writer& out, std::FILE* err);
    int after_log(const reader& log, const log_outcome& outcome, const range_tally& tally,
                  const char* name, line_writer& out, std::FILE* err);
    int after_logs(line_writer& out, std::FILE* err);
    bool closed_pipe_is_write_error() const { return export_name != nullptr; }
    void tell_unopened(line_writer& out, std::FILE* err, const char* name, int error) const {
        file_error(out, err, name, error);
    }

    // The machine records: their columns, named once per run, and a record's fields.
    static void name_columns(record_output& columns);
    static void write_record(record_output& columns, const char* file, const reader& log,
                             const view& record);
};

// The counter report: its head before the first record of a log, then a row per record in the
// view it shows.
class bl_report {
  public:
    explicit bl_report(counter_view view) : view_(view) {}
    void begin_run(line_writer&) {}
    void begin_log(const char*, line_writer&) {
        head_pending_ = true;
        dates_ = date_cache{};
    }
    void take(const bl_reader& log, const bl_view& record, line_writer& out);
    void end_log(const log_outcome&, const char*, line_writer&) {}
    int end_run(line_writer&, std::FILE*) { return status_whole; }
    // A bit for each counter that the view's rows show.
    std::uint32_t counters_shown() const;

  private:
    counter_view view_;
    bool head_pending_ = true;
    date_cache dates_;
};

// The whole program: command line, report, export; returns the exit status.
int castview_run(int argc, char** argv, std::FILE* out, std::FILE* err);
