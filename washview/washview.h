// SPDX-License-Identifier: MIT
// washview: the SEU log report, one line per memory upset.
#pragma once

#include <cstddef>
#include <cstdio>

#include "line_writer.h"
#include "program_io.h"
#include "record_output.h"

constexpr std::size_t seu_record_size = 19;

// Exit statuses of washview's positional command line.
enum washview_status : int {
    washview_ok = 0,
    washview_write_error = 253,
    washview_cannot_open = 254,  // also a read fault of the log
    washview_usage = 255,
};

// Everything a run keeps: the record just read, the log's stdio buffer, the report buffer and
// the columns of the machine-readable records.
struct washview_state {
    unsigned char record[seu_record_size] = {};
    char log_buffer[stream_buffer_size] = {};
    char report_buffer[report_buffer_size] = {};
    record_output columns;
};

// The whole program: command line, head, one line per record; returns the exit status.
int washview_run(washview_state& state, int argc, char** argv, std::FILE* out, std::FILE* err);
