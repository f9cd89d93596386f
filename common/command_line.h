// SPDX-License-Identifier: MIT
// The two command lines of the three programs. The positional one of each program is its own;
// beside it, the option command line that they share:
//     PROGRAM [OPTION]... [FILE]...
// with long options only, --name=value or --name value, "--" ending the options, and "-" (or no
// FILE at all) for standard input. One driver reads the FILEs of that command line in turn.
#pragma once

#include <getopt.h>

#include <cstdint>
#include <cstdio>

#include "line_writer.h"
#include "log_input.h"
#include "log_time.h"
#include "record_output.h"
#include "summary.h"

// True when a run's words call for the option command line: any word begins with "--", or the
// first word is "-". A positional run has no word that begins with "--".
bool option_command_line(int argc, char** argv);

// Exit statuses of the option command line; the highest of a run wins.
enum option_status : int {
    status_whole = 0,    // every log whole
    status_damaged = 1,  // a log damaged or cut short
    status_failure = 2,  // a file that can't be opened or read, a usage or a write error
};

// Ids of the options that every program has; a program numbers its own from program_option.
enum common_option : int {
    option_json = 256,
    option_csv,
    option_text,
    option_help,
    option_version,
    option_label,
    option_since,
    option_until,
    option_summary,
    program_option,
};

// The long options of every program, to be followed by the program's own and a zero entry.
#define PACSAT_COMMON_OPTIONS                                                                     \
    {"json", no_argument, nullptr, option_json}, {"csv", no_argument, nullptr, option_csv},       \
        {"text", no_argument, nullptr, option_text}, {"help", no_argument, nullptr, option_help}, \
        {"version", no_argument, nullptr, option_version},                                        \
        {"label", required_argument, nullptr, option_label},                                      \
        {"since", required_argument, nullptr, option_since},                                      \
        {"until", required_argument, nullptr, option_until}, {                                    \
        "summary", optional_argument, nullptr, option_summary                                     \
    }

struct common_options {
    output_format format = output_format::text;
    unsigned formats_given = 0;  // a bit for each format option: two of them are a usage error
    bool help = false;
    bool version = false;
    const char* label = nullptr;  // the name of standard input in messages and records
    time_range range;             // the records reported: since <= time < until
    summary_request summary;
    bool usage_failed = false;  // a value was refused, its usage error already told
};

// Starts the option scan of a run over argv; getopt_long keeps its place between runs.
void start_option_scan();

// Takes a common option's id (its value in optarg) into options; false for an id that is not
// one of them. A value that can't be taken is a usage error, told on err, with
// options.usage_failed set.
bool take_common_option(int id, common_options& options, line_writer& out, std::FILE* err);

// Reports a usage error getopt_long met with the long options of the scan: an unknown option
// (named by its whole word), an abbreviation that fits several options, a missing value.
// Gives status 2.
int option_error(line_writer& out, std::FILE* err, int result, int argc, char** argv,
                 const option* long_options);

// The value of an option, which may not be empty: false after the usage error (status 2).
bool value_given(const char* value, const char* option_name, line_writer& out, std::FILE* err);

// After the scan: a usage error when two formats are given, or the answer to --help
// (help_text, to which the place of the manual is added) and --version. True when that ends the
// run, with its status in status.
bool answered_without_logs(const common_options& options, line_writer& out, std::FILE* err,
                           const char* help_text, int& status);

// The log files that follow the options, or standard input alone, which is named by its label
// when it has one.
struct file_list {
    char** names;
    int count;
    const char* label;
    bool is_stdin(int i) const;
    const char* name(int i) const;
};
file_list files_after_options(int argc, char** argv, const char* label);

// A program's part in the option command line's file loop.
struct log_job {
    // Reads one opened log, handing its records to the printer of the run's format; gives how
    // the log ended.
    log_outcome (*read)(void* program, std::FILE* log, const char* name, line_writer& out);
    // Before the first log, once the run is to read logs (castview opens its spreadsheet file):
    // a status of 2 ends the run there; or nullptr.
    int (*before_logs)(void* program, line_writer& out, std::FILE* err);
    // After the log and its message (castview's export): the status it adds, or nullptr.
    int (*after_log)(void* program, const log_outcome& outcome, const char* name, line_writer& out,
                     std::FILE* err);
    // After the last log (castview closes its spreadsheet file): the status it adds, or
    // nullptr.
    int (*after_logs)(void* program, line_writer& out, std::FILE* err);
    void* program;
    // Whether the loop goes on to the next log once standard output has failed (castview's
    // export still wants each log's totals).
    bool reads_on_after_write_error;
    // Whether a closed pipe on standard output is a write error like any other rather than the
    // quiet end of the run (SIGPIPE ignored), so that the run goes on to what it must still do.
    bool closed_pipe_is_write_error;
};

// Reads each file in turn: with banners, the line "==> FILE <==" before each log of several
// (a blank line before each but the first), "PROGRAM: FILE: reason" for a file that can't be opened
// or for a log that did not end whole. Gives the highest status of the files.
int report_files(const file_list& files, bool banners, const log_job& job, line_writer& out,
                 std::FILE* err);

// After the option scan: the answer to --help or --version, or else the CSV head line (for
// --csv) and the files of the run in turn. Gives the run's status.
int report_option_files(const common_options& options, const char* help_text,
                        const record_output& columns, const log_job& job, int argc, char** argv,
                        line_writer& out, std::FILE* err);

// A program's two command lines, each given the run's report writer on standard output.
using command_line_run = int (*)(int argc, char** argv, line_writer& out, std::FILE* err);

// The whole program: the option command line when the words call for it (its status, or 2 for
// a write error), else the positional one, which settles its own status.
int run_program(const char* name, command_line_run positional, command_line_run options, int argc,
                char** argv, std::FILE* stream, std::FILE* err);

// The positional command lines: what a program says of each way a log can end.
enum class message_stream : std::uint8_t { none, out, err };
constexpr int status_of_close = -1;  // the status stays that of closing the log
struct outcome_message {
    log_end end;
    const char* text;  // "%s" stands for the log's name
    message_stream stream;
    int status;
};

// Says the message and gives its status (close_status for status_of_close).
int tell_message(const outcome_message& message, const char* path, int close_status,
                 line_writer& out, std::FILE* err);

// Says what the table says for the outcome's end, and gives its status (close_status for
// status_of_close).
template <std::size_t count>
int tell_outcome(const outcome_message (&table)[count], const log_outcome& outcome,
                 const char* path, int close_status, line_writer& out, std::FILE* err) {
    for (const outcome_message& message : table) {
        if (message.end == outcome.end) {
            return tell_message(message, path, close_status, out, err);
        }
    }
    return close_status;
}
