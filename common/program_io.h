// File and stream handling shared by the three programs.
#pragma once

#include <cstddef>
#include <cstdio>

// Size of the stdio buffer through which a log is read and the report is written.
constexpr std::size_t stream_buffer_size = 64 * 1024;

// Opens a log for binary reading through the caller's buffer. A directory is no log: it is
// refused as a file that can't be opened, although fopen accepts it on POSIX systems.
std::FILE* open_log(const char* path, char (&buffer)[stream_buffer_size]);

// Standard output through one large buffer when it is not a terminal, so that the report, not
// the number of writes, sets the pace; a terminal keeps its line buffering.
void buffer_standard_output();

// The exit status of a run that ends with this status: write_error_status instead, with
// "PROGRAM: write error on standard output" on err, when the report could not be written.
int run_status(std::FILE* out, std::FILE* err, const char* program, int status,
               int write_error_status);
