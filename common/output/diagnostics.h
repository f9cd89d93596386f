// SPDX-License-Identifier: MIT
// Messages to standard error, and the exit status once the report has gone out. Every message
// begins with the program's name, set once by the program's run routine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "output/line_writer.h"

// Exit statuses of the option command line; the highest of a run wins.
enum option_status : int {
    status_whole = 0,    // every log whole
    status_damaged = 1,  // a log damaged or cut short
    status_failure = 2,  // a file that can't be opened or read, a usage or a write error
};

// The name that begins every message of the run: "castview", "sessview", "washview".
void set_program_name(const char* name);
const char* program_name();

// Flushes the report to its stream and then writes a message to err, so that the two streams
// keep their order when they go to one file.
void diagnose(line_writer& out, std::FILE* err, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// A file's name as messages and banners show it: a line end, a carriage return, a tab, an
// escape and every other control character are written as \n, \r, \t, \033 and \xHH for
// each of its bytes, C1 controls too (U+0080 to U+009F, C2 80 to C2 9F, and a byte from 0x80
// to 0x9F that is part of no UTF-8 character), so that no name can split a message or drive
// the terminal; every other byte as it is.
void write_escaped_name(line_writer& out, const char* name);
// "==> NAME <==", as head(1) stands a file's name over its lines ("all logs" for nullptr), with
// no line end.
void write_banner(line_writer& out, const char* name);
// The same of a text of length bytes (a callsign), and the columns it takes on a terminal.
void write_escaped_text(line_writer& out, const char* text, std::size_t length);
std::size_t escaped_columns(const char* text, std::size_t length);

// A word of the command line as a usage error echoes it, shown as write_escaped_name shows a
// name (at most 1024 bytes of it): kept until the call after the next, so that a message may
// show two. Of its first length bytes, or of all of it.
const char* escaped_value(const char* word, std::size_t length);
const char* escaped_value(const char* word);

// "PROGRAM: FILE: reason", the file's name shown as write_escaped_name shows it.
void file_diagnostic(line_writer& out, std::FILE* err, const char* file, const char* reason);
// The same of a reason that names another file: reason, the other file's name shown as
// write_escaped_name shows it, then closing.
void file_diagnostic(line_writer& out, std::FILE* err, const char* file, const char* reason,
                     const char* other_file, const char* closing);
// The same with the system's reason for an errno value.
void file_error(line_writer& out, std::FILE* err, const char* file, int error);
// "PROGRAM: FILE: damaged record at byte N (length L)".
void damaged_record(line_writer& out, std::FILE* err, const char* file, std::uint64_t offset,
                    unsigned length);
// "PROGRAM: FILE: record cut short at byte N".
void record_cut_short(line_writer& out, std::FILE* err, const char* file, std::uint64_t offset);

// "PROGRAM: FILE: compressed (gzip): read it through zcat FILE | PROGRAM -", for a format
// that this build does not read.
void compressed_log(line_writer& out, std::FILE* err, const char* file, const char* format,
                    const char* command);

// A usage error of the option command line: "PROGRAM: " and the problem, formatted as printf
// formats it, then "Try 'PROGRAM --help' for more information."; gives status 2.
int usage_error(line_writer& out, std::FILE* err, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The exit status of a run that ends with status: the report is flushed and its stream closed
// (flushed, checked with ferror, fclose), as a careful program ends its standard output. When
// any of the report could not be written: write_error_status instead, with "PROGRAM: write
// error: REASON" on err (with_reason) or the positional command lines' "PROGRAM: write error on
// standard output".
int run_status(line_writer& out, std::FILE* err, int status, int write_error_status,
               bool with_reason = false);
