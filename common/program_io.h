// SPDX-License-Identifier: MIT
// File and stream handling shared by the three programs.
#pragma once

#include <cstddef>
#include <cstdio>

#include "line_writer.h"

// Size of the stdio buffer through which a log is read.
constexpr std::size_t stream_buffer_size = 64 * 1024;

// Opens a log for binary reading through the caller's buffer. A directory is no log: it is
// refused as a file that can't be opened (errno EISDIR), although fopen accepts it on POSIX
// systems. With from_stdin the log is the standard input, which is never closed.
std::FILE* open_log(const char* path, char (&buffer)[stream_buffer_size], bool from_stdin = false);

// Reads up to count bytes of a log, as fread does. A run reads its log from one thread, so the
// stream's lock is left out: it costs more than the copy for records this short.
inline std::size_t read_log(std::FILE* log, void* into, std::size_t count) {
    return fread_unlocked(into, 1, count, log);
}

// Closes a log that open_log opened: 0, or EOF when the close fails.
int close_log(std::FILE* log);

// The exit status of a run that ends with this status, once the report has gone out:
// write_error_status instead, with "PROGRAM: write error on standard output" on err, when any
// of it could not be written.
int run_status(line_writer& out, std::FILE* err, const char* program, int status,
               int write_error_status);
