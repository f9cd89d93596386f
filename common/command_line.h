// SPDX-License-Identifier: MIT
// The option command line that the three programs share beside their positional one:
//     PROGRAM [OPTION]... [FILE]...
// with long options only, --name=value or --name value, "--" ending the options, and "-" (or no
// FILE at all) for standard input.
#pragma once

#include <getopt.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "line_writer.h"
#include "program_io.h"
#include "record_output.h"

// True when a run's words call for the option command line: the first word is "-" or begins
// with "--". Any other first word keeps the positional command line.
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
    program_option,
};

// The long options of every program, to be followed by the program's own and a zero entry.
#define PACSAT_COMMON_OPTIONS                                                                     \
    {"json", no_argument, nullptr, option_json}, {"csv", no_argument, nullptr, option_csv},       \
        {"text", no_argument, nullptr, option_text}, {"help", no_argument, nullptr, option_help}, \
    {                                                                                             \
        "version", no_argument, nullptr, option_version                                           \
    }

struct common_options {
    output_format format = output_format::text;
    bool json = false;
    bool csv = false;
    bool help = false;
    bool version = false;
};

// Starts the option scan of a run over argv; getopt_long keeps its place between runs.
void start_option_scan();

// Takes a common option's id into options; false for an id that is not one of them.
bool take_common_option(int id, common_options& options);

// Reports a usage error getopt_long met (an unknown option or a missing value) on err, with
// "Try 'PROGRAM --help'": returns status_failure.
int option_error(line_writer& out, std::FILE* err, const char* program, int result, char** argv);

// After the scan: settles the output format (a usage error when --json and --csv are both
// given) and answers --help with help_text and --version. True when that ends the run, with
// its status in status.
bool answered_without_logs(common_options& options, line_writer& out, std::FILE* err,
                           const char* program, const char* help_text, int& status);

// The log files that follow the options, or standard input alone.
struct file_list {
    char** names;
    int count;
    bool is_stdin(int i) const;
    const char* name(int i) const;
};
file_list files_after_options(int argc, char** argv);

// Opens the index-th log of the run, behind the line "==> FILE <==" and a blank line when a
// text report of several files asks for it. nullptr after "PROGRAM: FILE: reason".
std::FILE* open_next_log(const file_list& files, int index, output_format format,
                         char (&buffer)[stream_buffer_size], line_writer& out, std::FILE* err,
                         const char* program);

// "PROGRAM: FILE: reason" on err, after the report so far.
void file_diagnostic(line_writer& out, std::FILE* err, const char* program, const char* file,
                     const char* reason);
// The same with the system's reason for errno.
void file_error(line_writer& out, std::FILE* err, const char* program, const char* file);
// "PROGRAM: FILE: damaged record at byte N (length L)".
void damaged_record(line_writer& out, std::FILE* err, const char* program, const char* file,
                    std::uint64_t offset, unsigned length);
// "PROGRAM: FILE: record cut short at byte N".
void record_cut_short(line_writer& out, std::FILE* err, const char* program, const char* file,
                      std::uint64_t offset);
