// washview: the SEU log report, one line per memory upset.
#pragma once

#include <cstddef>
#include <cstdio>

#include "program_io.h"

constexpr std::size_t seu_record_size = 19;

// Exit statuses of washview.
enum washview_status : int {
    washview_ok = 0,
    washview_write_error = 253,
    washview_cannot_open = 254,  // also a read fault of the log
    washview_usage = 255,
};

// Everything a run keeps: the record just read and the log's stdio buffer.
struct washview_state {
    unsigned char record[seu_record_size];
    char log_buffer[stream_buffer_size];
};

// Prints the line of the SEU record in state.record, line end included.
void print_seu_line(const washview_state& state, std::FILE* out);

// The whole program: command line, head, one line per record; returns the exit status.
int washview_run(washview_state& state, int argc, char** argv, std::FILE* out, std::FILE* err);
